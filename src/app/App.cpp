#include "app/App.h"

bool App::Start()
{
    return true;
}

bool App::Loop()
{
    return false;
}

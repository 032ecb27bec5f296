#include "scripting/Interpreter.h"

bool Interpreter::inprotectedcall = false;

void Interpreter::CollectGarbage()
{
}

bool Interpreter::IsConnected()
{
    return false;
}

void Interpreter::ReportError(const std::string&)
{
}

void Interpreter::ReportStop()
{
}

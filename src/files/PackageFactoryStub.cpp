#include "files/FileFactory.h"

// Packages are not mounted until the package factory exists.
FileFactory* CreatePackageFactory()
{
    return nullptr;
}

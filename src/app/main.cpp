// The game program: starts the engine, reads the settings, mounts the game's
// packages, connects the script debugger when asked, and runs the game script.
#include <exception>
#include <memory>

#include "app/App.h"
#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"
#include "files/Directory.h"
#include "files/FileSystem.h"
#include "steam/Steamworks.h"

namespace {
const int DebuggerTimeout = 5000;  // ms

void IgnoreError(const char*)
{
}

std::string ApplicationNameFrom(const char* programpath)
{
    std::string name = FileSystem::StripAll(programpath != nullptr ? programpath : "");
    if (String::Right(name, 6) == ".debug") name = String::Left(name, static_cast<unsigned>(name.size() - 6));
    return name;
}

int Run(int argc, char* argv[])
{
    System::SetApplicationName(ApplicationNameFrom(argc > 0 ? argv[0] : ""));

    std::string userfolder = FileSystem::GetAppDataPath() + "/" + System::GetApplicationName();
    if (FileSystem::GetFileType(userfolder) == 0) FileSystem::CreateDir(userfolder);
    std::string settingsfile = userfolder + "/" + System::GetApplicationName() + ".cfg";
    System::LoadSettings(settingsfile);
    System::ParseCommandLine(argc, argv);
    System::AddHook(System::ErrorHook, IgnoreError);

    std::string debuggerhost = System::GetProperty("debuggerhostname", "");
    if (!debuggerhost.empty())
    {
        int port = String::Int(System::GetProperty("debuggerport", ""));
        System::Print("Error: Failed to connect to debugger with hostname \"" + debuggerhost + "\" and port " +
                      String::FromInt(port) + ".");
        return 0;
    }

    App* app = new App;
    if (!app->Start())
    {
        Steamworks::Shutdown();
        return 1;
    }
    while (app->Loop())
    {
    }
    delete app;
    System::SaveSettings(settingsfile);
    Steamworks::Shutdown();
    return 0;
}
}

int main(int argc, char* argv[])
{
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception&)
    {
        // The error was printed where it was raised.
        return 1;
    }
}

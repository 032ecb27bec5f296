// The game program: registers the engine's drivers, reads the settings, mounts
// the game's packages, connects the script debugger when asked, and runs the
// game script.
#include <exception>
#include <memory>

#include "app/App.h"
#include "app/Defaults.h"
#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"
#include "files/Directory.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "files/SettingsFile.h"
#include "platform/MessageBox.h"
#include "scripting/Debugger.h"
#include "scripting/Interpreter.h"
#include "steam/Steamworks.h"

namespace {
const int DebuggerTimeout = 5000;  // ms

void IgnoreError(const char*)
{
}

// Mounts every zip package of the working folder.
void MountPackages()
{
    std::unique_ptr<Directory> listing(FileSystem::LoadDir("."));
    if (listing == nullptr) return;
    for (int i = 0; i < listing->CountFiles(); ++i)
    {
        std::string name = listing->GetFile(i);
        if (String::Lower(FileSystem::ExtractExt(name)) != "zip") continue;
        Package::Load(name, "");  // mounted for the life of the program; a failure prints its own line
    }
}

// False when the debugger named by the settings could not be reached.
bool ConnectDebugger()
{
    std::string host = System::GetProperty("debuggerhostname", "");
    if (host.empty()) return true;
    int port = String::Int(System::GetProperty("debuggerport", ""));
    if (!Interpreter::Connect(host, port, DebuggerTimeout))
    {
        System::Print("Error: Failed to connect to debugger with hostname \"" + host + "\" and port " +
                      String::FromInt(port) + ".");
        return false;
    }
    System::Print("Successfully connected to debugger.");
    std::string breakpoints = System::GetProperty("breakpointsfile", "");
    if (!breakpoints.empty() && !Debugger::LoadBreakpoints(breakpoints))
        System::Print("Error: Failed to load breakpoints file \"" + breakpoints + "\".");
    return true;
}

std::string ApplicationNameFrom(const char* programpath)
{
    std::string name = FileSystem::StripAll(programpath != nullptr ? programpath : "");
    if (String::Right(name, 6) == ".debug") name = String::Left(name, static_cast<unsigned>(name.size() - 6));
    return name;
}

int Run(int argc, char* argv[])
{
    RegisterDefaults();
    System::SetMessageBox(ShowMessageBox);
    System::SetApplicationName(ApplicationNameFrom(argc > 0 ? argv[0] : ""));

    // Without a user data folder there is nowhere to keep settings: the run
    // goes on without them rather than writing beside the file-system root.
    std::string settingsfile;
    std::string appdata = FileSystem::GetAppDataPath();
    if (appdata.empty())
    {
        System::Print("Warning: No user data folder: settings are not kept.");
    }
    else
    {
        std::string userfolder = appdata + "/" + System::GetApplicationName();
        if (FileSystem::GetFileType(userfolder) == 0) FileSystem::CreateDir(userfolder);
        settingsfile = userfolder + "/" + System::GetApplicationName() + ".cfg";
        SettingsFile::Load(settingsfile);
    }
    System::ParseCommandLine(argc, argv);
    System::AddHook(System::ErrorHook, IgnoreError);

    MountPackages();
    // A debugger that was asked for but cannot be reached ends the run quietly: nothing is saved.
    if (!ConnectDebugger()) return 0;

    // A failed start leaves the settings as they are.
    auto app = std::make_unique<App>();
    if (!app->Start())
    {
        Interpreter::Disconnect(DebuggerTimeout);
        Steamworks::Shutdown();
        return 1;
    }
    while (app->Loop())
    {
    }
    Interpreter::Disconnect(DebuggerTimeout);
    app.reset();
    if (!settingsfile.empty()) SettingsFile::Save(settingsfile);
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

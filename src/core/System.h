#pragma once
#include <map>
#include <string>

class Event;
class Object;
class Stream;

// Process-wide services: printing with print hooks, system hooks, the
// properties of the settings file and the command line, garbage-collection
// suspension, and a few queries.
class System
{
public:
    using Hook = void (*)(const char* text);
    using EventCallback = void (*)(Event* event);
    using ErrorCallback = void (*)(const char* text);
    using TexturePathCallback = const char* (*)(const char* path);

    // System hook ids.
    static constexpr int PrintHook = 1;
    static constexpr int NavTileUpdateHook = 5;
    static constexpr int ErrorHook = 100;

    // Callback types of SetCallback.
    static constexpr int EventCallbackType = 1;
    static constexpr int ErrorCallbackType = 3;
    static constexpr int TexturePathCallbackType = 4;

    static void Print(const std::string& text);
    static void Print(const char* text) { Print(std::string(text)); }
    static void Print(Object& object);
    static void Print(Object* object);
    static void Print(int value);
    static void Print(long value);
    static void Print(unsigned long value);
    static void Print(float value);
    static void Print(double value);
    static void SetPrintEnabled(bool enabled);

    static void AddHook(int id, Hook function);
    static void RemoveHook(int id, Hook function);
    // Calls every system hook stored under id with the text (null for none).
    static void CallHooks(int id, const std::string& text);
    static void CallHooks(int id);

    // The command-line value, else the settings value, else the default.
    static std::string GetProperty(const std::string& key, const std::string& defaultvalue = "");
    // Drops a command-line value; an empty value removes the setting.
    static void SetProperty(const std::string& key, const std::string& value);
    // The settings file's format, on streams (the file is opened by files/SettingsFile.h):
    // one "key=value" line per setting. Reading skips a line unless String::Split at "="
    // gives exactly two pieces ("key=" gives one), trims both, and replaces the settings
    // it names.
    static void ReadSettings(Stream* stream);
    // Writes every non-empty setting in key order, each line ending in CR LF; a setting
    // holding a line break is left out with a warning. False when the stream could not
    // take it all.
    static bool WriteSettings(Stream* stream);
    static void ParseCommandLine(int argc, const char* const* argv);
    // Forgets every property (tests start from a clean slate).
    static void ClearProperties();

    static int GCSuspend();
    static void GCResume();
    static void CollectGarbage();
    static int GetGCSuspendCount() { return gcsuspendcount; }
    // The engine's own suspensions (core/GCSuspension.h), around the work that
    // calls scripts while it holds objects: a world's update and render (the
    // physics step with them), the script walks, clears and scene loads. They
    // count in GetGCSuspendCount like a script's, but no script ends them:
    // while one lasts, GCResume never takes the count below them and
    // CollectGarbage leaves the released objects waiting. With
    // postponedeletions, the work cannot survive outright deletions either
    // (DeletionsPostponed).
    static void BeginEngineSuspension(bool postponedeletions);
    static void EndEngineSuspension(bool postponedeletions);
    // A release to 0 queues the object instead of deleting it.
    static bool ReleasesWait() { return gcsuspendcount != 0 || enginesuspendcount != 0; }
    // Work is under way that outright deletions must wait for (AfterPostponedDeletions).
    static bool DeletionsPostponed() { return postponingcount != 0; }
    // Calls work(object) once the work that postpones deletions has ended,
    // before what was released meanwhile is deleted; not at all when the
    // object is gone by then. Outside such work, at once.
    static void AfterPostponedDeletions(Object* object, void (*work)(Object* object));

    // Bytes the process has allocated on its heap.
    static long GetMemoryUsage();
    static std::string GetPlatformName() { return "Linux"; }
    // Names the per-user folder, the settings file, window titles and screenshots.
    static const std::string& GetApplicationName() { return applicationname; }
    static void SetApplicationName(const std::string& name) { applicationname = name; }
    // A modal message box with the text and an OK button, shown by the function the
    // window layer offers (installed with SetMessageBox); printed when there is none or
    // it could not show the box.
    static void ShowMessage(const std::string& text);
    // Shows a message box; false when it could not (no display).
    using MessageBoxFunction = bool (*)(const std::string& text);
    static void SetMessageBox(MessageBoxFunction function) { messagebox = function; }

    // Type 1: void(Event*); type 3: void(const char*); type 4: const char*(const char*).
    static void SetCallback(int type, void* function);
    static EventCallback GetEventCallback() { return eventcallback; }
    static ErrorCallback GetErrorCallback() { return errorcallback; }
    static TexturePathCallback GetTexturePathCallback() { return texturepathcallback; }

private:
    static std::string applicationname;
    static int gcsuspendcount;
    static int enginesuspendcount;  // of gcsuspendcount, the engine's own
    static int postponingcount;     // of enginesuspendcount, those that postpone deletions
    static EventCallback eventcallback;
    static ErrorCallback errorcallback;
    static TexturePathCallback texturepathcallback;
    static MessageBoxFunction messagebox;
};

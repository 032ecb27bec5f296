// The script API as scripts see it: snippets with what they print, return or raise.
#include <cstdio>
#include <string>
#include <utility>

#include "program/ScriptSnippets.h"

namespace {
// Each row is a piece of Lua and the text its run should give: printed lines first, joined by " /
// ", then "ok: " with the returned values or "error: " with the message. A "|" in a message stands
// for a line break and {dir} for the game folder. Row order matters, because later rows use what
// earlier ones left behind: t.bin is written once and then read by several rows, and x/y/z can be
// created only when the second argument asks for the missing parents.
const std::vector<Snippet> snippets = {
    // Calling conventions and their errors.
    {"return Time.Millisecs()", "error: snippet:1: error in function 'Millisecs'.|     argument #1 is '[no object]'; 'Time' expected.|"},
    {"return Time:Millisecs(1)", "error: snippet:1: error in function 'Millisecs'.|     argument #2 is 'number'; '[no object]' expected.|"},
    {"return System.Print('x')", "error: snippet:1: error in function 'Print'.|     argument #1 is 'string'; 'System' expected.|"},
    {"return Time:Delay()", "error: snippet:1: error in function 'Delay'.|     argument #2 is '[no object]'; 'number' expected.|"},
    {"return Object.GetClass(nil)", "error: snippet:1: invalid 'self' in function 'GetClass'"},
    {"return Object.GetClass()", "error: snippet:1: error in function 'GetClass'.|     argument #1 is '[no object]'; 'Object' expected.|"},
    {"return Object.GetClass(Object)", "error: snippet:1: error in function 'GetClass'.|     argument #1 is 'class Object'; 'Object' expected.|"},
    {"return Event():GetClass(1)", "error: snippet:1: error in function 'GetClass'.|     argument #2 is 'number'; '[no object]' expected.|"},
    {"return Stream.GetPos(nil)", "error: snippet:1: invalid 'self' in function 'GetPos'"},
    {"return Stream.EOF(nil)", "error: snippet:1: invalid 'self' in function 'EOF'"},
    {"return Component.CallOutputs(nil, 'x')", "error: snippet:1: invalid 'self' in function 'CallOutputs'"},
    {"return Event.id", "error: invalid 'self' in accessing variable 'id'"},
    {"local e = Event() e.id = 'x'", "error: invalid type in variable assignment.|     value is 'string'; 'number' expected.|"},
    {"return Event() < Event()", "error: snippet:1: Attempt to perform operation on an invalid operand"},
    {"return Object()", "error: snippet:1: Attempt to call a non-callable object."},
    // A derived class's table does not find a base class's static function.
    {"return Event:GetAddress(nil)", "error: snippet:1: attempt to call method 'GetAddress' (a nil value)"},

    // Asset and Driver.
    {"return Asset.Unmanaged, Asset.CreateNew, Asset.LoadQuiet", "ok: 1, 2, 4"},
    {"return Asset.GetPath(nil)", "error: snippet:1: invalid 'self' in function 'GetPath'"},
    {"return Driver.GetName(Event())", "error: snippet:1: error in function 'GetName'.|     argument #1 is 'Event'; 'Driver' expected.|"},

    // Object.
    {"return Object.PivotClass, Object.AttractorClass, Object.JointClass, Object.ComponentClass", "ok: 1, 15, 17, 25"},
    {"return Event().ComponentClass", "ok: 25"},
    {"return Object:GetAddress(nil)", "ok: 0x00000000"},
    {"local e = Event:new(7) local a, b, c = e:GetRefCount(), e:AddRef(), e:Release() e:Release() return a, b, c", "ok: 1, 2, 1"},
    {"local e = Event() e:SetUserData(nil) return e:GetUserData(), e:GetClass(), e:GetClassName()", "ok: nil, 0, Event"},
    {"local e, f = Event(), Event() e:SetUserData(f) return e:GetUserData() ~= nil", "ok: true"},
    {"return Event(1, nil, 0, 2.9, -2.9, 0):Debug()", "ok: {id=1,source=0x00000000,data=0,x=2,y=-2,z=0}"},

    // Event.
    {"local e = Event:new(7) local r = {e.id, tostring(e.source), e.data} e:Release() return unpack(r)", "ok: 7, nil, 0"},
    {"local e, s = Event(), Event() e.source = s e.data = 2.9 return e.source == s, e.data", "ok: true, 2"},
    {"return Event.TouchDown, Event.WindowMove, Event.WindowActivate, Event.MouseMove", "ok: 1, 13, 6, 12"},
    {"local e = Event(3) e.mine = 'kept' return e.mine", "ok: kept"},

    // System.
    {"return System:Print('hello')", "hello / ok: hello"},
    {"return System:Print(12)", "12 / ok: "},
    {"return System:Print('3.10')", "3.1 / ok: "},
    {"return System:Print(nil)", "0x00000000 / ok: "},
    {"return System:Print(true)", "error: snippet:1: error in function 'Print'.|     argument #2 is 'boolean'; 'string' expected.|"},
    {"return System:Print()", "error: snippet:1: error in function 'Print'.|     argument #2 is '[no object]'; 'string' expected.|"},
    {"return System:GetProperty('missing')", "ok: , missing"},
    {"return System:GetProperty('missing', '7')", "ok: 7, missing"},
    {"local a, b = System:SetProperty('volume', '5') return a, b, System:GetProperty('volume')", "ok: volume, 5, 5, volume"},
    {"System:SetProperty('volume', '') return System:GetProperty('volume', 'x')", "ok: x, volume"},
    {"return System:GetPlatformName()", "ok: Linux"},
    {"return type(System:GetMemoryUsage())", "ok: number"},
    {"System:GCSuspend() System:GCResume() System:CollectGarbage() return true", "ok: true"},

    // Time.
    {"return Time:GetSpeed(), Time:UPS()", "ok: 1, 60"},
    {"return type(Time:Millisecs()), Time:Delay(1.9)", "ok: number"},

    // Debug.
    {"return Debug:Assert(true)", "ok: "},
    {"return Debug:Assert(true, 'ok')", "ok: ok"},
    {"return Debug:Assert(1)", "error: snippet:1: error in function 'Assert'.|     argument #2 is 'number'; 'boolean' expected.|"},
    {"return Debug:Stop()", "Interpreter is not connected to debugger. / ok: "},

    // FileSystem and Stream.
    {"return FileSystem:ReadFile('nothing/here')", "ok: nil, nothing/here"},
    {"return FileSystem:GetFileType('Scripts'), FileSystem.Dir, FileSystem.File", "ok: 2, 2, 1"},
    {"return FileSystem:StripAll('a/b/c.lua')", "ok: c, a/b/c.lua"},
    {"return FileSystem:ExtractExt('a/b/c.lua')", "ok: lua, a/b/c.lua"},
    {"return FileSystem:CreateDir('x/y/z')", "ok: false, x/y/z"},
    {"return FileSystem:CreateDir('x/y/z', true), FileSystem:GetFileType('x/y/z')", "ok: true, 2, x/y/z"},
    {"local s = FileSystem:WriteFile('t.bin') local r = {s:WriteString('ab'), s:WriteLine('c')} s:WriteInt(-1) s:WriteUChar(256) s:WriteUChar(-1) s:WriteUShort(-1) s:Release() return unpack(r)", "ok: ab, c"},
    {"local s = FileSystem:ReadFile('t.bin') local r = {s:ReadString(), s:ReadLine(), s:ReadUInt(), s:ReadUChar(), s:ReadUChar(), s:ReadUShort(), s:EOF(), s:GetPos(), s:GetSize()} s:Release() return unpack(r)", "ok: ab, c, 4294967295, 0, 255, 65535, true, 14, 14"},
    {"local s = FileSystem:ReadFile('t.bin') s:Seek(6) local r = {s:ReadInt(), s:ReadShort()} s:Seek(-5) r[3] = s:GetPos() s:Release() return unpack(r)", "ok: -1, -256, 12"},
    {"local s = FileSystem:ReadFile('t.bin') local r = {s:ReadString('1')} s:Release() return r[1]", "ok: a"},
    {"local s = FileSystem:ReadFile('t.bin') local ok, e = pcall(s.Read, s, nil, 1) s:Release() return ok, e", "ok: false, invalid buffer in function 'Read'"},
    {"local s = FileSystem:ReadFile('t.bin') local ok, e = pcall(s.Write, s, s, 4) s:Release() return ok, e", "ok: false, invalid buffer in function 'Write'"},
    {"local s = FileSystem:ReadFile('t.bin') local ok, e = pcall(s.Read, s, io.stdout, 8) s:Release() return ok, e", "ok: false, invalid buffer in function 'Read'"},
    {"local s = FileSystem:ReadFile('t.bin') s:Read(newproxy(), 0) local p = s:GetPos() s:Release() return p", "ok: 0"},
    {"return Stream.Seek(nil)", "error: snippet:1: error in function 'Seek'.|     argument #2 is '[no object]'; 'number' expected.|"},

    // Interpreter: its operations act on the frame of the script's own call.
    {"return Interpreter:GetStackSize()", "ok: 1"},
    {"return Interpreter:PushInt(5), Interpreter:GetStackSize()", "ok: nil, 1"},
    {"return Interpreter:GetGlobal('App')", "ok: App"},
    {"return Interpreter:SetGlobal('flag'), flag", "ok: flag, flag"},
    {"local r = Interpreter:SetField('x') local v = Interpreter.x Interpreter.x = nil return r, v", "ok: x, x"},
    {"return Interpreter:PushString('hi'), Interpreter:NewTable(), Interpreter:PushNull()", "ok: hi"},
    {"return Interpreter:IsTable(), Interpreter:IsNumber(), Interpreter:IsString(), Interpreter:IsFunction(), Interpreter:IsObject(), Interpreter:IsBool()", "ok: true, false, false, false, false, false"},
    {"return Interpreter:IsNumber(-1), Interpreter:IsString(-1), Interpreter:ToBool(), Interpreter:ToObject() == nil", "ok: true, true, true, true"},
    {"return Interpreter:ToNumber(-1), Interpreter:ToString(2)", "ok: -1, 2"},
    {"return Interpreter:IsTable(9), Interpreter:ToBool(9)", "ok: false, false"},
    {"local ok, text = Interpreter:ExecuteString('y = 1 + 1') return ok, text, y", "ok: true, y = 1 + 1, 2"},
    {"return Interpreter:EvaluateString('x =')", "Lua:[string \"\"]:1: unexpected symbol near '<eof>' / ok: false, x ="},
    {"local ok, text = Interpreter:EvaluateString('x = 1') return ok, text, x", "ok: true, x = 1"},
    {"return Interpreter:EvaluateFile('nothing.lua')", "ok: false, nothing.lua"},
    {"return Interpreter:GetField('len')", "ok: len"},
    {"return Interpreter:GetField('x', -1)", "error: attempt to index a number value"},
    {"return Interpreter:Connect()", "ok: false"},
    {"return Interpreter:Connect('localhost', 1, 1)", "ok: false, localhost"},
    {"return Interpreter:Disconnect(), Interpreter:IsConnected()", "ok: true, false"},
    {"Interpreter:CollectGarbage() return Interpreter:SetStackSize(1)", "ok: "},
    {"return Interpreter:ExecuteFile('nothing.lua')", "Executing file \"{dir}/nothing.lua\" / Error: Failed to read file \"{dir}/nothing.lua\". / ok: false, nothing.lua"},

    // import.
    {"return import('Scripts/Error.lua')", "ok: true, Scripts/Error.lua"},
    {"return import()", "error: snippet:1: error in function 'import'.|     argument #1 is '[no object]'; 'string' expected.|"},
};
}

// Runs the whole table. Two rules explain many rows. Argument numbers count self, so the first
// value written after a colon call is argument #2. A string passed in comes back as an extra
// result after the function's own, which is why StripAll('a/b/c.lua') gives "c, a/b/c.lua".
// Fractions given for integers are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
TEST(ScriptApi, SnippetsPrintReturnAndFailAsDocumented)
{
    // The t.bin rows depend on its layout of 14 bytes: "ab" with its terminator takes 3, the line
    // "c" with its ending 3, the int 4, the two bytes 1 each and the short 2. The bytes wrap, so
    // 256 is stored as 0 and -1 as 255. Seek(6) therefore lands on the int and reads -1; the short
    // after it takes the bytes 0 and 255, low byte first, which makes -256. That leaves the
    // position at 12, and Seek(-5) does not move it.
    ExpectSnippets(snippets);
}

// Overloads are tried from the last registered to the first, and a call that
// none accepts names what the first registered one expects.
TEST(ScriptApi, EntityOverloadsNameTheFirstRegisteredFormWhenNoneMatches)
{
    // Filled with the function's name and then the expected type. It has no "snippet:1:" prefix,
    // unlike most errors in the table above, because the function is called directly by pcall,
    // which is not a line of Lua that could be named.
    const char* const noform = "error: error in function '%s'.|     argument #2 is '[no object]'; '%s' expected.|";
    // Functions with several forms, each with the type its first registered form wants as argument
    // #2. SetScale, for example, also takes a Vec3, but the message has to name the number. A
    // change in registration order shows up here as a different type.
    const std::pair<const char*, const char*> firstforms[] = {
        {"AlignToVector", "number"}, {"GetKeyValue", "string"}, {"Move", "const Vec3"},
        {"SetColor", "number"},      {"SetPosition", "const dVec3"}, {"SetRotation", "const Vec3"},
        {"SetScale", "number"},      {"Turn", "const Vec3"},
    };
    // codes and expectations run in parallel: entry i of one belongs to entry i of the other, so
    // every push to the first needs a matching push to the second.
    std::vector<std::string> codes;
    std::vector<std::string> expectations;
    for (const auto& [function, expected] : firstforms)
    {
        // Calls the method with nothing but the pivot, so argument #2 is missing and no form fits.
        // pcall catches the error so that the pivot is released first; error(e, 0) then raises the
        // same message again, and level 0 keeps Lua from adding a position to it. The std::string
        // conversion is needed because two C strings cannot be joined with +.
        codes.push_back("local p = Pivot:Create() local ok, e = pcall(p." + std::string(function) +
                        ", p) p:Release() error(e, 0)");
        // The longest message, the one for SetPosition, comes to about a hundred characters. A
        // much longer name would be cut off by snprintf and show up as a mismatch.
        char text[160];
        std::snprintf(text, sizeof(text), noform, function, expected);
        // Copies the buffer into a string, so the next round is free to overwrite it.
        expectations.push_back(text);
    }
    // Each form is still reached.
    codes.push_back(
        "local p = Pivot:Create() p:SetScale(2) local r = {p:GetScale().y} p:SetScale(1, 3, 1) r[2] = p:GetScale().y "
        "p:SetScale(Vec3(4, 4, 4)) r[3] = p:GetScale().y p:SetPosition(dVec3(1, 2, 3)) r[4] = p:GetPosition().y "
        "p:SetRotation(Quat(Vec3(0, 90, 0))) r[5] = math.floor(p:GetRotation().y + 0.5) p:SetKeyValue('k', 'v') "
        "r[6] = p:GetKeyValue('k') r[7] = p:GetKeyValue('missing', 'dflt') p:Release() return unpack(r)");
    // In order: SetScale with one number gives 2, with three numbers the y of 3, with a Vec3 the
    // 4; SetPosition with a dVec3 gives the y of 2. The rotation made from a Quat reads back as 90
    // after rounding to a whole number, which hides small float errors of the conversion. The
    // stored key gives v, and the missing key gives the default passed with it.
    expectations.push_back("ok: 2, 3, 4, 2, 90, v, dflt");
    // Hides the file's table of the same name, so this test runs just the nine snippets built
    // here: eight failing calls and the one that reaches the other forms.
    std::vector<Snippet> snippets;
    // The pointers are taken only after both vectors are complete. A later push_back could move
    // the strings and leave earlier pointers dangling, so new cases belong above this loop.
    for (size_t i = 0; i < codes.size(); ++i) snippets.push_back({codes[i].c_str(), expectations[i].c_str()});
    // codes and expectations must still be alive during this call, since the rows were built from
    // pointers into their strings.
    ExpectSnippets(snippets);
}

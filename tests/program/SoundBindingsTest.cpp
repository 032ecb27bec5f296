// The script API of sound as scripts see it: the driver tables, sounds,
// sources and listeners, with what they print, return or raise.
#include "program/ScriptSnippets.h"

namespace {
// Order matters, because the snippets share one Lua state. The SetLoopMode snippet stores a source
// in the global "held" before its call raises the error, so the assignment survives and the
// following error snippets can use it; moving them ahead of it would make them fail on a nil value
// instead. In a colon call the object itself is argument #1, so the first written argument is
// reported as #2, while a dot call such as Sound.Load('x.wav') puts the string at #1. Snippets
// that release an object first gather its values in a table, so nothing is read after Release.
const std::vector<Snippet> snippets = {
    // Drivers.
    {"return SoundDriver:GetCurrent() == SoundDriver:GetCurrent(), tolua.type(SoundDriver:GetCurrent())",
     "ok: true, SoundDriver"},
    {"local d = SoundDriver:GetCurrent() SoundDriver:SetCurrent(d) return SoundDriver:GetCurrent() == d", "ok: true"},
    {"local d = OpenALSoundDriver:Create() local r = {tolua.type(d), SoundDriver:GetCurrent() ~= d} d:Release() return unpack(r)",
     "ok: OpenALSoundDriver, true"},
    {"return SoundDriver.GetCurrent()", "error: snippet:1: error in function 'GetCurrent'.|     argument #1 is '[no object]'; 'SoundDriver' expected.|"},
    {"return SoundDriver:SetCurrent(1)", "error: snippet:1: error in function 'SetCurrent'.|     argument #2 is 'number'; 'SoundDriver' expected.|"},
    {"return OpenALSoundDriver:GetCurrent()", "error: snippet:1: attempt to call method 'GetCurrent' (a nil value)"},

    // Sounds.
    {"return Sound.Mono8, Sound.Stereo8, Sound.Mono16, Sound.Stereo16, Sound.Mono32, Sound.Stereo32", "ok: 1, 2, 3, 4, 5, 6"},
    {"return Sound:Load('missing.wav')",
     "Loading sound \"{dir}/missing.wav...\" / Error: Failed to load sound \"{dir}/missing.wav\" / Deleting sound \"\" / ok: nil, missing.wav"},
    {"return Sound:Load()", "error: snippet:1: error in function 'Load'.|     argument #2 is '[no object]'; 'string' expected.|"},
    {"return Sound.Load('x.wav')", "error: snippet:1: error in function 'Load'.|     argument #1 is 'string'; 'Sound' expected.|"},
    {"return Sound.GetLength(nil)", "error: snippet:1: invalid 'self' in function 'GetLength'"},
    {"return Sound.Play(nil)", "error: snippet:1: invalid 'self' in function 'Play'"},

    // Sources.
    {"return Source.Stopped, Source.Playing, Source.Paused", "ok: 0, 1, 2"},
    {"local s = Source:Create() local r = {tolua.type(s), s:GetState(), s:GetVolume(), s:GetPitch(), s:GetTime()} s:Release() return unpack(r)",
     "ok: Source, 0, 1, 1, 0"},
    {"local s = Source:Create() s:SetLoopMode(nil) s:SetSound(nil) s:SetVelocity(3) s:SetRange(-1) s:SetPosition(Vec3(1, 2, 3)) s:Play() local r = s:GetState() s:Release() return r",
     "ok: 0"},
    {"local s = Source:Create() s:SetVolume(0.5) s:SetPitch(2) local r = {s:GetVolume(), s:GetPitch()} s:Release() return unpack(r)",
     "ok: 0.5, 2"},
    {"return Source.Create()", "error: snippet:1: error in function 'Create'.|     argument #1 is '[no object]'; 'Source' expected.|"},
    {"return Source.Play(nil)", "error: snippet:1: invalid 'self' in function 'Play'"},
    {"return Source.GetState(nil)", "error: snippet:1: invalid 'self' in function 'GetState'"},
    {"held = Source:Create() return held:SetLoopMode()", "error: snippet:1: error in function 'SetLoopMode'.|     argument #2 is '[no object]'; 'boolean' expected.|"},
    {"return held:SetVelocity(Vec3(1, 2, 3))", "error: snippet:1: error in function 'SetVelocity'.|     argument #2 is 'Vec3'; 'number' expected.|"},
    {"return held:SetPosition(nil)", "error: snippet:1: error in function 'SetPosition'.|     argument #2 is 'nil'; 'value' expected.|"},
    {"return held:SetSound(1)", "error: snippet:1: error in function 'SetSound'.|     argument #2 is 'number'; 'Sound' expected.|"},
    {"return held:SetTime()", "error: snippet:1: error in function 'SetTime'.|     argument #2 is '[no object]'; 'number' expected.|"},

    // Listeners (made ones in tests/sound: the first entity starts the graphics driver, which prints).
    {"return Listener:Create(1)", "error: snippet:1: error in function 'Create'.|     argument #2 is 'number'; 'Entity' expected.|"},
};
}

// Three forms of result are compared here. Plain values follow "ok: " joined by commas, a raised
// error follows "error: ", and lines printed on the way stand in front, so the failed load gives
// its three messages and then "ok: nil, missing.wav". The last "|" in the argument errors is the
// line break that ends their message. A source without a sound still reports state 0, which is
// Source.Stopped, after Play.
TEST(ScriptApi, SoundSnippetsPrintReturnAndFailAsDocumented)
{
    // Without extra files the working folder keeps its mixed-case path, and "{dir}" in the
    // missing.wav texts is replaced by that path before comparing. A snippet that differs is
    // reported with its own code, and the remaining ones are still checked.
    ExpectSnippets(snippets);
}

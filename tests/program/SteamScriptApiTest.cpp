// The Steamworks table as scripts see it, with and without a store client
// folder (steam_client/) in the game's working folder.
#include "fixtures/StoreClientFiles.h"
#include "program/GameFolder.h"
#include "program/ScriptSnippets.h"

namespace {
// What every member does with a wrong argument list.
const std::vector<Snippet> ArgumentErrors = {
    {"return Steamworks.Initialize()", "error: snippet:1: error in function 'Initialize'.|     argument #1 is '[no object]'; 'Steamworks' expected.|"},
    {"return Steamworks:GetInitialized(1)", "error: snippet:1: error in function 'GetInitialized'.|     argument #2 is 'number'; '[no object]' expected.|"},
    {"return Steamworks.Shutdown(Vec2())", "error: snippet:1: error in function 'Shutdown'.|     argument #1 is 'Vec2'; 'Steamworks' expected.|"},
    {"return Steamworks:GetUserID(0)", "error: snippet:1: error in function 'GetUserID'.|     argument #2 is 'number'; '[no object]' expected.|"},
    {"return Steamworks.GetUserID()", "error: snippet:1: error in function 'GetUserID'.|     argument #1 is '[no object]'; 'Steamworks' expected.|"},
    {"return Steamworks:IsControllerEnabled()", "error: snippet:1: error in function 'IsControllerEnabled'.|     argument #2 is '[no object]'; 'number' expected.|"},
    {"return Steamworks:GetMaxSteamControllers({})", "error: snippet:1: error in function 'GetMaxSteamControllers'.|     argument #2 is 'table'; '[no object]' expected.|"},
    {"return Steamworks:TriggerHapticPulse(0, 0)", "error: snippet:1: error in function 'TriggerHapticPulse'.|     argument #4 is '[no object]'; 'number' expected.|"},
    {"return Steamworks:ButtonDown(0)", "error: snippet:1: error in function 'ButtonDown'.|     argument #3 is '[no object]'; 'number' expected.|"},
    {"return Steamworks:ButtonHit('a', 1)", "error: snippet:1: error in function 'ButtonHit'.|     argument #2 is 'string'; 'number' expected.|"},
    {"return Steamworks:GetPadPosition(0, 0, 0)", "error: snippet:1: error in function 'GetPadPosition'.|     argument #4 is 'number'; '[no object]' expected.|"},
};

// The first list is taken by value so it can grow and be returned. Its order is kept and the
// second list comes after it, which matters because later snippets use globals that earlier ones
// set.
std::vector<Snippet> With(std::vector<Snippet> snippets, const std::vector<Snippet>& more)
{
    snippets.insert(snippets.end(), more.begin(), more.end());
    return snippets;
}

// Gives the lines of the client's log that begin with the prefix, in the order logged; a line
// shorter than the prefix simply does not match. Call it after the program has run.
std::vector<std::string> LoggedCalls(const GameFolder& game, const std::string& prefix)
{
    std::vector<std::string> calls;
    for (const std::string& line : SplitLines(game.Folder().Read("steam_client/calls.log")))
        if (line.compare(0, prefix.size(), prefix) == 0) calls.push_back(line);
    return calls;
}
}

// Without a client the queries answer false, 0 or a zero vector instead of raising an error. The
// argument errors follow in the same list to show that wrong calls are reported alike with and
// without a client.
TEST(SteamScriptApi, WithoutAClientEverythingAnswersNeutrally)
{
    ExpectSnippets(With(
        {
            {"return Steamworks:Initialize(), Steamworks:GetInitialized(), Steamworks:GetMaxSteamControllers()", "ok: false, false, 0"},
            {"return Steamworks:IsControllerEnabled(0), Steamworks:ButtonDown(0, 1), Steamworks:ButtonHit(0, 1)", "ok: false, false, false"},
            {"local p = Steamworks:GetPadPosition(0, 0) return tolua.type(p), p.x, p.y", "ok: Vec2, 0, 0"},
            {"return Steamworks:TriggerHapticPulse(0, 0, 500), Steamworks:Shutdown(), Steamworks:GetInitialized()", "ok: nil, nil, false"},
            // The id is a value of its own, holding 0 here.
            {"local id = Steamworks:GetUserID() return type(id), tolua.type(id)", "ok: userdata, uint64_t"},
            {"return Steamworks.x == nil, Steamworks.started == nil", "ok: true, true"},
        },
        ArgumentErrors));
}

// The client's files must be written before the program runs. The snippets then form one sequence
// that builds on the current frame, the presses already asked for and the window left open, so
// moving one can change later answers.
TEST(SteamScriptApi, WithAClientTheControllersAnswer)
{
    GameFolder game;
    game.Folder().Write("steam_client/client.cfg", ClientConfig({{"userid", "76561190000000042"}}));
    const uint64_t button1 = 1;
    // Scripts count buttons from 1, so button n is bit n - 1: 33 is bit 32 and 64 is the top bit.
    // The constant is widened first, as shifting a 32-bit int this far is undefined.
    const uint64_t button33 = uint64_t(1) << 32;
    const uint64_t button64 = uint64_t(1) << 63;
    // Over the four frames button 1 is down, still down, up, and down again, while 33 and 64 are
    // down in the first alone. The last four numbers of the first row are the x and y of the two
    // pads; divided by 32767 they give 1, -1.0000305, 0.50002 (printed as 0.5000) and 0.
    game.Folder().Write("steam_client/controllers.txt",
                        ControllerFrames({{1, 0, 1, button1 | button33 | button64, 32767, -32768, 16384, 0},
                                          {2, 0, 2, button1},
                                          {3, 0, 3, 0},
                                          {4, 0, 4, button1}}));
    // ButtonHit answers true once for a press and then false until the button is released and
    // pressed again, which the three Sync snippets walk through. Button 1.9 is cut to 1, while 0
    // and 65 lie outside the range 1 to 64. After Shutdown a query starts the client again; button
    // 33 is down then because playback is back at the first frame.
    ExpectSnippets(game, With(
        {
            {"return Steamworks:Initialize(), Steamworks:GetInitialized(), Steamworks:GetMaxSteamControllers()", "ok: true, true, 8"},
            {"return Steamworks:IsControllerEnabled(0), Steamworks:IsControllerEnabled(1), Steamworks:IsControllerEnabled(8), Steamworks:IsControllerEnabled(-1)",
             "ok: true, false, false, false"},
            {"return Steamworks:ButtonDown(0, 1), Steamworks:ButtonDown(0, 33), Steamworks:ButtonDown(0, 64), Steamworks:ButtonDown(0, 2)",
             "ok: true, true, true, false"},
            {"return Steamworks:ButtonDown(0, 0), Steamworks:ButtonDown(0, 65), Steamworks:ButtonDown(1, 1), Steamworks:ButtonDown(0, 1.9)",
             "ok: false, false, false, true"},
            {"return Steamworks:ButtonHit(0, 1), Steamworks:ButtonHit(0, 1), Steamworks:ButtonHit(0, 33)", "ok: true, false, true"},
            {"local l, r = Steamworks:GetPadPosition(0, 0), Steamworks:GetPadPosition(0, 1)"
             " return l.x, string.format('%.7f', l.y), string.format('%.4f', r.x), r.y",
             "ok: 1, -1.0000305, 0.5000, 0"},
            {"local a, b = Steamworks:GetPadPosition(0, 2), Steamworks:GetPadPosition(8, 0) return a.x, a.y, b.x, b.y", "ok: 0, 0, 0, 0"},
            {"for _, d in ipairs({99, 100, 2000, 2001}) do Steamworks:TriggerHapticPulse(0, 1, d) end", "ok: "},
            // Each frame's buffer swap polls: held, released, pressed anew.
            {"w = Window:Create('Pad', 0, 0, 32, 32, Window.Hidden) c = Context:Create(w) System:Print('#0')"
             " c:Sync() return Steamworks:ButtonDown(0, 1), Steamworks:ButtonHit(0, 1)",
             "ok: true, false"},
            {"c:Sync() return Steamworks:ButtonDown(0, 1), Steamworks:ButtonHit(0, 1)", "ok: false, false"},
            {"c:Sync() return Steamworks:ButtonDown(0, 1), Steamworks:ButtonHit(0, 1), Steamworks:ButtonHit(0, 1)", "ok: true, true, false"},
            // A screenshot of the context goes to the client's library too.
            {"c:Clear() return c:Screenshot('shot.tga')", "Writing screenshot \"shot.tga\"... / Saved screenshot \"shot.tga\". / ok: true, shot.tga"},
            // A shutdown stops both; the next query starts them again from the first frame.
            {"Steamworks:Shutdown() return Steamworks:GetInitialized()", "ok: false"},
            {"return Steamworks:ButtonDown(0, 33), Steamworks:GetInitialized()", "ok: true, true"},
            // Each id is a new value that Lua owns and collects.
            {"local a, b = Steamworks:GetUserID(), Steamworks:GetUserID()"
             " return tolua.type(a), a == b, rawequal(a, b), string.match(tostring(a), '^userdata: ') ~= nil",
             "ok: uint64_t, false, false, true"},
            {"local id = Steamworks:GetUserID() return type(rawget(getmetatable(id), '.collector'))", "ok: function"},
            {"for i = 1, 100 do Steamworks:GetUserID() end collectgarbage('collect') c:Release() w:Release()", "ok: "},
        },
        ArgumentErrors));

    // Of the durations 99, 100, 2000 and 2001 the two outer ones do not reach the client. The
    // extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((std::vector<std::string>{"controller.TriggerHapticPulse(0, 1, 100)", "controller.TriggerHapticPulse(0, 1, 2000)"}),
              LoggedCalls(game, "controller.TriggerHapticPulse"));
    EXPECT_EQ(game.Folder().Read("shot.tga"), game.Folder().Read("steam_client/screenshots/1.tga"));
    // Two empty files would also compare equal, so this makes sure there was a picture.
    EXPECT_NE("", game.Folder().Read("shot.tga"));
    // The program shuts the client down at its end.
    std::vector<std::string> calls = SplitLines(game.Folder().Read("steam_client/calls.log"));
    // Stops the test here if the log is too short, since size() - 2 is unsigned and would wrap
    // round to a huge index.
    ASSERT_GE(calls.size(), 2u);
    // The controller part must close before the client itself. A script also called Shutdown
    // earlier in the run, so the end of the log is checked and not just the presence of the calls.
    EXPECT_EQ("controller.Shutdown()", calls[calls.size() - 2]);
    EXPECT_EQ("SteamAPI_Shutdown()", calls.back());
}

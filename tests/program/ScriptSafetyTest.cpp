// Wrong scripts get Lua errors, never a crash: each snippet runs in the game
// program under pcall, and the program goes on to the next one.
#include "program/ScriptSnippets.h"

TEST(ScriptSafety, NumbersBeyondTheIntRangeSaturateAndNaNGivesZero)
{
    ExpectSnippets({
        {"return Event(2^40).id, Event(-2^40).id, Event(0/0).id, Event(2.9).id", "ok: 2147483647, -2147483648, 0, 2"},
        {"return Event(1, nil, 0, 1e10, -1e10, 0/0):Debug()",
         "ok: {id=1,source=0x00000000,data=0,x=2147483647,y=-2147483648,z=0}"},
        {"local e = Event() e.data = 1e100 local a = e.data e.data = -1/0 return a, e.data", "ok: 2147483647, -2147483648"},
        {"return Interpreter:IsTable(-2^31), Interpreter:IsTable(0/0), Interpreter:ToBool(-1e300), Interpreter:IsNumber(2^31)",
         "ok: false, false, false, false"},
    });
}

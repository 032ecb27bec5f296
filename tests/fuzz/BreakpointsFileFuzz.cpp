// Breakpoints files from arbitrary bytes (a source line, then its line numbers
// separated by commas, in turn), read by Debugger::LoadBreakpoints.
#include "FuzzSupport.h"
#include "scripting/Debugger.h"

std::vector<std::string> FuzzSeeds()
{
    return {"Scripts/App.lua\n3,7,12\nScripts/Other.lua\n1\n", "a.lua\r\n0x10,-1,99999999999\r\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Debugger::LoadBreakpoints(FuzzFile("fuzz.breakpoints", data, size));
    return 0;
}

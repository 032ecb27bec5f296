// The store client's client.cfg from arbitrary bytes.
#include "FuzzSupport.h"
#include "fixtures/StoreClientFiles.h"
#include "steam/client/ClientSettings.h"

// Hands each input to a fresh ClientSettings as one string, zero bytes included, so nothing read
// in one run carries into the next.
std::vector<std::string> FuzzSeeds()
{
    // The second seed mixes CRLF, lone CR and LF line ends with the largest 64-bit userid and an
    // empty key.
    return {ClientConfig({{"running", "1"}, {"loggedon", "true"}, {"userid", "76561190000000042"}, {"appid", "0x10e1"},
                          {"cloudaccount", "0"}, {"cloudapp", "false"}, {"quota", "104857600"}, {"answerpumps", "3"},
                          {"downloadbytesperpump", "2560"}}),
            "# comment\r\n\r\nuserid = 18446744073709551615\rquota=-1\nanswerpumps=1000001\n="};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClientSettings settings;
    settings.Read(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

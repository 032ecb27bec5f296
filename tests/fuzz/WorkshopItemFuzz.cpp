// The store client's workshop item files (item.cfg) from arbitrary bytes, and
// the details records they fill.
#include "FuzzSupport.h"
#include "fixtures/StoreClientFiles.h"
#include "steam/client/WorkshopItem.h"

std::vector<std::string> FuzzSeeds()
{
    TestWorkshopItem item;
    item.owner = 76561190000000042ull;
    item.app = 4321;
    item.title = "A map";
    item.description = "Two lines\nwith a \\ backslash";
    item.filename = "maps/start.map";
    item.preview = "start.jpg";
    item.created = 1700000000;
    item.updated = 1700000001;
    item.type = 5;
    item.tags = {"maps", "small"};
    return {ItemConfig(item), "title=" + std::string(9000, 't') + "\nurl=a\\\nvideo=\\n\\r\\\\\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkshopItem item;
    item.Read(std::string(reinterpret_cast<const char*>(data), size));
    RemoteStorageGetPublishedFileDetailsResult_t details = item.Details();
    // The record's texts are terminated, whatever the file held.
    if (details.title[TitleFieldSize - 1] != 0 || details.description[DescriptionFieldSize - 1] != 0 ||
        details.filename[FileNameFieldSize - 1] != 0 || details.url[UrlFieldSize - 1] != 0)
        __builtin_trap();
    // What the client writes back reads as the same item.
    WorkshopItem again;
    if (!again.Read(item.Write()).empty() || again.Write() != item.Write()) __builtin_trap();
    return 0;
}

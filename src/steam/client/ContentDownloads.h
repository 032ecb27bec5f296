#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "steam/client/SteamRecords.h"

// Downloads of items' files and previews. A download takes a copy of the
// content when it is asked for and receives it over the following pumps, a
// set number of bytes per pump (all at once for 0); its answer is due when
// everything has arrived. A finished download is read in pieces by offset.
class ContentDownloads
{
public:
    // Starts a download; pumps is how many pumps it takes to arrive.
    RemoteStorageDownloadUGCResult_t Start(ContentHandle content, int& pumps);
    // Bytes received and expected; false before a download of content began.
    bool Progress(ContentHandle content, int32_t& received, int32_t& expected) const;
    // Copies up to count bytes from offset of a finished download; the bytes copied.
    int32_t Read(ContentHandle content, void* buffer, int32_t count, uint32_t offset);
    // One pump: each download receives its next bytes.
    void Pump();
    // Drops every download (the client shut down).
    void Forget() { downloads.clear(); }
    // Test control: read number index (from 0) of every download answers count; -1 index for none.
    void CutRead(int index, int32_t count)
    {
        cutread = index;
        cutcount = count;
    }

private:
    struct Download
    {
        std::string bytes;
        int32_t received = 0;
        int reads = 0;  // reads so far
    };

    std::map<ContentHandle, Download> downloads;
    int cutread = -1;
    int32_t cutcount = 0;
};

#include "steam/client/ContentDownloads.h"

#include <algorithm>
#include <cstring>

#include "steam/client/ClientFiles.h"
#include "steam/client/ClientText.h"
#include "steam/client/LocalClient.h"
#include "steam/client/WorkshopItem.h"

RemoteStorageDownloadUGCResult_t ContentDownloads::Start(ContentHandle content, int& pumps)
{
    RemoteStorageDownloadUGCResult_t answer{};
    answer.file = content;
    pumps = 0;
    LocalClient& client = LocalClient::Get();
    WorkshopItem item;
    bool preview = content % 2 == 1;
    std::string bytes;
    if (!client.Items().Load(content / 2, item) ||
        !ClientFiles::Read(client.Items().FolderOf(item.id) / (preview ? "preview" : "file"), ClientFiles::MaxContentSize,
                           bytes))
    {
        answer.result = ResultMissing;
        return answer;
    }
    answer.result = ResultSuccess;
    answer.app = item.app;
    answer.sizeinbytes = static_cast<int32_t>(bytes.size());
    answer.owner = item.owner;
    ClientText::CopyToField(answer.filename, preview ? item.previewname : item.filename);

    int32_t perpump = client.Settings().downloadbytesperpump;
    int64_t size = static_cast<int64_t>(bytes.size());
    pumps = perpump <= 0 || size == 0 ? 1 : static_cast<int>(std::min<int64_t>((size + perpump - 1) / perpump, 1 << 30));
    Download& download = downloads[content];
    download = Download();
    download.bytes.swap(bytes);
    return answer;
}

bool ContentDownloads::Progress(ContentHandle content, int32_t& received, int32_t& expected) const
{
    auto found = downloads.find(content);
    if (found == downloads.end()) return false;
    received = found->second.received;
    expected = static_cast<int32_t>(found->second.bytes.size());
    return true;
}

int32_t ContentDownloads::Read(ContentHandle content, void* buffer, int32_t count, uint32_t offset)
{
    auto found = downloads.find(content);
    if (found == downloads.end() || buffer == nullptr || count <= 0) return 0;
    Download& download = found->second;
    if (download.reads++ == cutread) count = std::min(count, cutcount);
    if (count < 0) return count;
    const std::string& bytes = download.bytes;
    if (download.received != static_cast<int32_t>(bytes.size()) || offset >= bytes.size()) return 0;
    size_t copied = std::min(bytes.size() - offset, static_cast<size_t>(count));
    std::memcpy(buffer, bytes.data() + offset, copied);
    return static_cast<int32_t>(copied);
}

void ContentDownloads::Pump()
{
    int32_t perpump = LocalClient::Get().Settings().downloadbytesperpump;
    for (auto& entry : downloads)
    {
        Download& download = entry.second;
        int64_t size = static_cast<int64_t>(download.bytes.size());
        int64_t next = perpump <= 0 ? size : std::min<int64_t>(size, int64_t(download.received) + perpump);
        download.received = static_cast<int32_t>(next);
    }
}

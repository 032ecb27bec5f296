#include "steam/client/CloudStorage.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "steam/client/ClientFiles.h"
#include "steam/client/ClientText.h"
#include "steam/client/LocalClient.h"

namespace fs = std::filesystem;

bool CloudStorage::Exists(const std::string& name) const
{
    uintmax_t size = 0;
    fs::path path = PathOf(name);
    return !path.empty() && ClientFiles::Size(path, ClientFiles::MaxContentSize, size);
}

int32_t CloudStorage::Size(const std::string& name) const
{
    uintmax_t size = 0;
    fs::path path = PathOf(name);
    if (path.empty() || !ClientFiles::Size(path, ClientFiles::MaxContentSize, size)) return 0;
    return static_cast<int32_t>(size);
}

int32_t CloudStorage::Read(const std::string& name, void* buffer, int32_t count) const
{
    std::string bytes;
    if (buffer == nullptr || count <= 0 || !Load(name, bytes)) return 0;
    size_t copied = std::min(bytes.size(), static_cast<size_t>(count));
    std::memcpy(buffer, bytes.data(), copied);
    return static_cast<int32_t>(copied);
}

bool CloudStorage::Load(const std::string& name, std::string& bytes) const
{
    fs::path path = PathOf(name);
    return !path.empty() && ClientFiles::Read(path, ClientFiles::MaxContentSize, bytes);
}

bool CloudStorage::Delete(const std::string& name)
{
    fs::path path = PathOf(name);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) return false;
    return fs::remove(path, error);
}

void CloudStorage::Quota(int32_t& total, int32_t& available) const
{
    total = LocalClient::Get().Settings().quota;
    uint64_t used = Used();
    available = used >= static_cast<uint64_t>(total) ? 0 : static_cast<int32_t>(total - static_cast<int64_t>(used));
}

WriteStreamHandle CloudStorage::Open(const std::string& name)
{
    if (PathOf(name).empty()) return 0;
    WriteStreamHandle handle = nextstream++;
    streams[handle].name = name;
    return handle;
}

bool CloudStorage::WriteChunk(WriteStreamHandle stream, const void* data, int32_t count)
{
    auto found = streams.find(stream);
    if (found == streams.end() || count < 0 || (count > 0 && data == nullptr)) return false;
    WriteStream& writing = found->second;
    if (writing.chunks++ == failingchunk) return false;
    if (writing.bytes.size() + static_cast<size_t>(count) > ClientFiles::MaxContentSize) return false;
    writing.bytes.append(static_cast<const char*>(data), static_cast<size_t>(count));
    return true;
}

bool CloudStorage::Close(WriteStreamHandle stream)
{
    auto found = streams.find(stream);
    if (found == streams.end()) return false;
    WriteStream writing = std::move(found->second);
    streams.erase(found);
    uint64_t used = Used();
    uint64_t replaced = static_cast<uint64_t>(Size(writing.name));
    uint64_t after = used - std::min(used, replaced) + writing.bytes.size();
    if (after > static_cast<uint64_t>(LocalClient::Get().Settings().quota)) return false;
    return ClientFiles::Write(PathOf(writing.name), writing.bytes);
}

bool CloudStorage::Cancel(WriteStreamHandle stream)
{
    return streams.erase(stream) > 0;
}

fs::path CloudStorage::PathOf(const std::string& name) const
{
    if (!ClientText::IsSafeRelativeName(name)) return {};
    return LocalClient::Get().UserFolder() / "cloud" / name;
}

uint64_t CloudStorage::Used() const
{
    uint64_t used = 0;
    std::error_code error;
    fs::path folder = LocalClient::Get().UserFolder() / "cloud";
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        std::error_code sizeerror;
        if (!entry->is_regular_file(sizeerror)) continue;
        uintmax_t size = entry->file_size(sizeerror);
        if (!sizeerror) used += size;
    }
    return used;
}

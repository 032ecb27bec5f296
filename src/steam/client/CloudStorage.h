#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "steam/client/SteamRecords.h"

// The logged-on user's cloud files: users/<user id>/cloud/<name>. A name that
// is not a safe relative name (ClientText::IsSafeRelativeName) names no file.
// A file written through a stream lands whole when the stream closes.
class CloudStorage
{
public:
    bool Exists(const std::string& name) const;
    // 0 for a missing file.
    int32_t Size(const std::string& name) const;
    // Copies up to count bytes; the bytes copied.
    int32_t Read(const std::string& name, void* buffer, int32_t count) const;
    // The whole file; false when it is missing.
    bool Load(const std::string& name, std::string& bytes) const;
    bool Delete(const std::string& name);
    // The quota and what the files leave of it.
    void Quota(int32_t& total, int32_t& available) const;

    // 0 for a name that names no file.
    WriteStreamHandle Open(const std::string& name);
    bool WriteChunk(WriteStreamHandle stream, const void* data, int32_t count);
    // Stores the file when it fits the quota; the stream ends either way.
    bool Close(WriteStreamHandle stream);
    bool Cancel(WriteStreamHandle stream);

    // Drops open streams (the client shut down).
    void Forget() { streams.clear(); }
    // Test control: chunk number index (from 0) of every stream is refused; -1 for none.
    void FailChunk(int index) { failingchunk = index; }

private:
    struct WriteStream
    {
        std::string name;
        std::string bytes;
        int chunks = 0;  // chunks written so far
    };

    // The file's path; empty for a name that names no file.
    std::filesystem::path PathOf(const std::string& name) const;
    // Bytes of every file in the cloud folder.
    uint64_t Used() const;

    std::map<WriteStreamHandle, WriteStream> streams;
    WriteStreamHandle nextstream = 1;
    int failingchunk = -1;
};

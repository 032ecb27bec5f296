// The logged-on user's cloud files.
#include <algorithm>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Debug.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "steam/SteamworksClient.h"

namespace {
// Chunks of a cloud write: small with a progress callback, so that it reports
// often; without one, any file up to 90 MiB goes in one call.
const int ProgressChunkSize = 10240;
const int PlainChunkSize = 94371840;
}

bool Steamworks::CloudFileExists(const std::string& name)
{
    return CloudAvailable() && storageapi->FileExists(name.c_str());
}

int Steamworks::GetCloudFileSize(const std::string& name)
{
    return CloudAvailable() ? storageapi->GetFileSize(name.c_str()) : 0;
}

bool Steamworks::DeleteCloudFile(const std::string& name)
{
    if (!CloudAvailable() || !CloudFileExists(name)) return false;
    return storageapi->FileDelete(name.c_str());
}

Stream* Steamworks::ReadCloudFile(const std::string& name)
{
    if (!CloudFileExists(name)) return nullptr;
    int size = storageapi->GetFileSize(name.c_str());
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(new Bank, true));
    if (size > 0)
    {
        Bank* bank = stream->GetBank();
        if (!bank->TryResize(size)) return nullptr;
        // Only the bytes the client really copied belong to the file.
        int read = storageapi->FileRead(name.c_str(), bank->GetBuffer(), size);
        bank->Resize(std::clamp(read, 0, size));
    }
    return stream.Detach();
}

bool Steamworks::WriteCloudFile(const std::string& name, const void* data, int size, ProgressCallback progress)
{
    if (!CloudAvailable() || size < 0 || (size > 0 && data == nullptr)) return false;
    int32_t total = 0;
    int32_t available = 0;
    if (!storageapi->GetQuota(&total, &available)) return false;
    if (available < size)
    {
        // The engine's fixed text, spelling included.
        return Debug::Warning("File quata exceeded.");
    }
    WriteStreamHandle stream = storageapi->FileWriteStreamOpen(name.c_str());
    const int chunksize = progress != nullptr ? ProgressChunkSize : PlainChunkSize;
    const int chunks = static_cast<int>((int64_t(size) + chunksize - 1) / chunksize);
    const char* bytes = static_cast<const char*>(data);
    for (int i = 0; i < chunks; ++i)
    {
        int offset = i * chunksize;
        int length = std::min(chunksize, size - offset);
        // A refused chunk or a cancel drops the stream: an older file of the name stays.
        if (!storageapi->FileWriteStreamWriteChunk(stream, bytes + offset, length) ||
            (progress != nullptr && progress(static_cast<float>(i) / static_cast<float>(chunks)) == 0))
        {
            storageapi->FileWriteStreamCancel(stream);
            return false;
        }
    }
    return storageapi->FileWriteStreamClose(stream);
}

bool Steamworks::UploadStream(Stream* source, const std::string& name, ProgressCallback progress)
{
    if (source == nullptr || !Initialize() || !userapi->BLoggedOn()) return false;
    int position = source->GetPos();
    source->Seek(0);
    int size = source->GetSize();
    Ref<Bank> bank = Ref<Bank>::Adopt(new Bank);
    if (size > 0 && !bank->TryResize(size))
    {
        source->Seek(position);
        return false;
    }
    if (size > 0) source->Read(bank->GetBuffer(), size);
    source->Seek(position);
    return WriteCloudFile(name, bank->GetBuffer(), size, progress);
}

std::vector<std::string> Steamworks::ListCloudFiles()
{
    CloudAvailable();
    return {};
}

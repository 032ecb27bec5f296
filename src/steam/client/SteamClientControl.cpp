#include "steam/client/SteamClientControl.h"

#include "steam/client/LocalClient.h"

namespace SteamClientControl
{
void SetRootFolder(const std::string& path)
{
    LocalClient::Get().SetRootFolder(path);
}

void Reset()
{
    LocalClient::Get().Reset();
}

bool ApplySetting(const std::string& line)
{
    return LocalClient::Get().ApplySetting(line);
}

void ForceResult(const std::string& request, int32_t result, uint64_t item)
{
    LocalClient::Get().ForceResult(request, result, item);
}

void Refuse(const std::string& request)
{
    LocalClient::Get().Refuse(request);
}

void FailWriteChunk(int index)
{
    LocalClient::Get().Cloud().FailChunk(index);
}

void CutRead(int index, int32_t count)
{
    LocalClient::Get().Downloads().CutRead(index, count);
}

void Warn(int severity, const std::string& text)
{
    LocalClient::Get().Warn(severity, text);
}

const std::vector<std::string>& CallLog()
{
    return LocalClient::Get().CallLog();
}

void ClearCallLog()
{
    LocalClient::Get().ClearCallLog();
}
}

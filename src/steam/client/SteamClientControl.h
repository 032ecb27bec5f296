#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The store client's folder and how tests script it.
//
// The folder ("steam_client" in the working folder unless SetRootFolder says
// otherwise) holds:
//   client.cfg                  "key=value" lines (ClientSettings.h): running,
//                               logged on, user id, app id, cloud switches,
//                               quota, pumps per answer, download speed
//   controllers.txt             controller states frame by frame (ControllerScript.h)
//   users/<user id>/cloud/      the user's cloud files
//   users/<user id>/subscriptions.txt   one subscribed item id per line
//   workshop/<item id>/         item.cfg (WorkshopItem.h), file, preview
//   screenshots/                the screenshot library
//   calls.log                   every call made to the client, one per line
// A malformed line of any of these files is skipped with a warning through
// the warning hook.
//
// Call-log lines name the call as "interface.Method(arguments)", for example
// "remotestorage.FileExists(Workshop/start.map)"; the entry points log as
// "SteamAPI_Init()". The controls below name a call by the part before "(".
namespace SteamClientControl
{
// The folder read by the next start; a relative one is taken from the working folder then.
void SetRootFolder(const std::string& path);
// As at program start: the client is shut down and forgets its controls, its
// registrations, its pending answers and its call log; the folder is the default.
void Reset();
// Changes one setting of the running client as a line of client.cfg would; false when the line is malformed.
bool ApplySetting(const std::string& line);
// Answers to the request carry this result code instead of their own (and
// change nothing), for the item given or, with 0, for every item; a second
// call for the same request and item replaces the result.
void ForceResult(const std::string& request, int32_t result, uint64_t item = 0);
// The request answers its failure value: the call handle 0, false or 0.
void Refuse(const std::string& request);
// Chunk number index (from 0) of every cloud write stream is refused.
void FailWriteChunk(int index);
// Read number index (from 0) of every download answers count (a negative count is an error).
void CutRead(int index, int32_t count);
// A message through the warning hook (held until a hook is given).
void Warn(int severity, const std::string& text);
// Every call since the last Reset or ClearCallLog, oldest first.
const std::vector<std::string>& CallLog();
void ClearCallLog();
}

#include "steam/client/ClientSettings.h"

#include <limits>

#include "steam/client/ClientText.h"

bool ClientSettings::Apply(const std::string& line)
{
    std::string key;
    std::string value;
    if (!ClientText::SplitSetting(line, key, value)) return false;
    uint64_t number = 0;
    int64_t count = 0;
    if (key == "running") return ClientText::ParseSwitch(value, running);
    if (key == "loggedon") return ClientText::ParseSwitch(value, loggedon);
    if (key == "cloudaccount") return ClientText::ParseSwitch(value, cloudaccount);
    if (key == "cloudapp") return ClientText::ParseSwitch(value, cloudapp);
    if (key == "userid")
    {
        if (!ClientText::ParseUnsigned(value, std::numeric_limits<uint64_t>::max(), number)) return false;
        userid = number;
        return true;
    }
    if (key == "appid")
    {
        if (!ClientText::ParseUnsigned(value, std::numeric_limits<AppId>::max(), number)) return false;
        appid = static_cast<AppId>(number);
        return true;
    }
    if (key == "quota")
    {
        if (!ClientText::ParseSigned(value, 0, std::numeric_limits<int32_t>::max(), count)) return false;
        quota = static_cast<int32_t>(count);
        return true;
    }
    if (key == "answerpumps")
    {
        if (!ClientText::ParseSigned(value, 1, MaxAnswerPumps, count)) return false;
        answerpumps = static_cast<int>(count);
        return true;
    }
    if (key == "downloadbytesperpump")
    {
        if (!ClientText::ParseSigned(value, 0, std::numeric_limits<int32_t>::max(), count)) return false;
        downloadbytesperpump = static_cast<int32_t>(count);
        return true;
    }
    return false;
}

std::vector<int> ClientSettings::Read(const std::string& text)
{
    std::vector<int> malformed;
    std::vector<std::string> lines = ClientText::Lines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (ClientText::IsBlankOrComment(lines[i])) continue;
        if (!Apply(lines[i])) malformed.push_back(static_cast<int>(i + 1));
    }
    return malformed;
}

#pragma once
#include <string>
#include <vector>

#include "steam/client/SteamRecords.h"

// A list of texts as the client's requests take it: pointers into the list,
// which must outlive the request; null and 0 when the list is empty.
class SteamTags
{
public:
    explicit SteamTags(const std::vector<std::string>& tags)
    {
        for (const std::string& tag : tags) pointers.push_back(tag.c_str());
        array.strings = pointers.empty() ? nullptr : pointers.data();
        array.count = static_cast<int32_t>(pointers.size());
    }
    SteamTags(const SteamTags&) = delete;
    SteamTags& operator=(const SteamTags&) = delete;

    const SteamParamStringArray_t* Get() const { return &array; }

private:
    std::vector<const char*> pointers;
    SteamParamStringArray_t array{};
};

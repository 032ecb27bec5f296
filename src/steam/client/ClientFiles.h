#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// File access of the store client. Sizes are checked before anything is read,
// and writes land whole: they go to a temporary file that replaces the old one
// only when everything was written.
namespace ClientFiles
{
// The settings, item, subscription and controller files are small.
constexpr uintmax_t MaxTextFileSize = 1 << 20;
// Cloud and workshop files, whose sizes the records carry as 32-bit signed values.
constexpr uintmax_t MaxContentSize = 0x7fffffff;

// The whole regular file when it is at most limit bytes; false otherwise.
bool Read(const std::filesystem::path& path, uintmax_t limit, std::string& bytes);
// Its size when it is a regular file of at most limit bytes; false otherwise.
bool Size(const std::filesystem::path& path, uintmax_t limit, uintmax_t& size);
// Creates the parent folders and replaces the file at once; false when anything failed (the old file stays).
bool Write(const std::filesystem::path& path, const std::string& bytes);
// Appends one line.
void AppendLine(const std::filesystem::path& path, const std::string& line);
bool IsFolder(const std::filesystem::path& path);
}

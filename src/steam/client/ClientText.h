#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Text helpers of the store client's own files, which it reads as untrusted
// bytes: every number is range-checked and every text cut to its field.
namespace ClientText
{
// The lines of text (LF, CR LF or CR endings).
std::vector<std::string> Lines(const std::string& text);
// Without leading and trailing blanks and tabs.
std::string Trim(const std::string& text);
// True for lines a reader skips: blank, or a comment starting with "#".
bool IsBlankOrComment(const std::string& line);
// Splits "key=value" at the first "="; both trimmed. False when there is no
// "=" or the key is empty.
bool SplitSetting(const std::string& line, std::string& key, std::string& value);
// Decimal, or hexadecimal after "0x"; false when anything else is in the text or the value exceeds max.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value);
// Decimal with an optional "-"; false outside min to max.
bool ParseSigned(const std::string& text, int64_t min, int64_t max, int64_t& value);
// "1"/"true" or "0"/"false".
bool ParseSwitch(const std::string& text, bool& value);
// A value on one line: backslash, CR and LF as "\\", "\r" and "\n".
std::string Escape(const std::string& text);
// The inverse of Escape; false for a backslash followed by anything else.
bool Unescape(const std::string& text, std::string& result);
// A relative name that stays inside the folder it is joined to: not empty, not
// absolute, no backslash, no drive letter, no empty, "." or ".." segment.
bool IsSafeRelativeName(const std::string& name);

// Copies text into a fixed field, cut to fit and always terminated.
template <size_t Size>
void CopyToField(char (&field)[Size], const std::string& text)
{
    size_t length = text.size() < Size - 1 ? text.size() : Size - 1;
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}
}

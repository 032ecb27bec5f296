/*
 * Turns text into numbers and back, and trims, cuts, searches, replaces and splits it, returning
 * fresh values and keeping no state between calls. Numbers become text through StreamText, or
 * through HexDigits for the two hexadecimal forms. Positions and lengths count bytes, so a
 * multi-byte character is several units to these functions.
 */
#include "core/String.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace {
// The cast is needed because std::isspace is undefined for negative values other than EOF, which
// bytes above 127 would be where char is signed.
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

template <class T>
std::string StreamText(T value)
{
    // A new stream for every call, so no format flags carry over from one conversion to the next.
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Digits of String::Hex at the least, and of every address.
const int MinimumHexDigits = 8;
const int AddressHexDigits = 16;

// Fills the buffer from its end towards its start, lowest digit first, then pads with zeros: 255
// with a minimum of 8 gives "0x000000ff". The buffer holds sixteen digits, all a 64-bit value can
// need, so minimumdigits must not exceed AddressHexDigits.
std::string HexDigits(uint64_t value, int minimumdigits)
{
    static const char digits[] = "0123456789abcdef";
    char text[2 + AddressHexDigits + 1];
    char* end = text + sizeof(text) - 1;
    char* cursor = end;
    *cursor = '\0';
    int count = 0;
    // Runs at least once, so that 0 still yields a digit.
    do
    {
        *--cursor = digits[value % 16];
        value /= 16;
        ++count;
    } while (value != 0);
    while (count < minimumdigits)
    {
        *--cursor = '0';
        ++count;
    }
    *--cursor = 'x';
    *--cursor = '0';
    return cursor;
}
}

int String::Asc(const std::string& text)
{
    // Bytes above 127 come out negative: "\xFF" gives -1.
    return text.empty() ? 0 : static_cast<int>(static_cast<signed char>(text[0]));
}

std::string String::Chr(int code)
{
    // Only the low eight bits count, so 321 gives "A"; code 0 gives a string of one zero byte, not
    // an empty one.
    return std::string(1, static_cast<char>(code));
}

int String::Find(const std::string& text, const std::string& token)
{
    size_t position = text.find(token);
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

float String::Float(const std::string& text)
{
    // Parsing stops at the first character that does not fit: "1.5abc" gives 1.5, and text without
    // a number gives 0.
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

int String::Int(const std::string& text)
{
    // Out-of-range values saturate, in both forms: long is wider than int here.
    bool hex = text.compare(0, 2, "0x") == 0;
    // Only a lower-case "0x" at the very start selects hexadecimal, so "-0x10" is read as decimal
    // and stops at the x, giving 0.
    long value = hex ? std::strtol(text.c_str() + 2, nullptr, 16) : std::strtol(text.c_str(), nullptr, 10);
    // "0xFFFFFFFF" is 4294967295 as a long and so becomes 2147483647, not -1.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string String::LTrim(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start])) ++start;
    return text.substr(start);
}

std::string String::RTrim(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string String::Trim(const std::string& text)
{
    return LTrim(RTrim(text));
}

std::string String::Left(const std::string& text, unsigned int count)
{
    return text.substr(0, count);
}

std::string String::Right(const std::string& text, int count)
{
    // A negative count must be caught before the cast to size_t, which would turn it into a huge
    // one.
    if (count <= 0) return "";
    size_t n = static_cast<size_t>(count);
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string String::Mid(const std::string& text, int start, int count)
{
    // substr throws when the start lies beyond the end, hence the check; a count reaching past the
    // end is merely cut short.
    if (start < 0 || count <= 0 || static_cast<size_t>(start) >= text.size()) return "";
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

std::string String::Lower(const std::string& text)
{
    std::string result = text;
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string String::Upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string String::Replace(const std::string& text, const std::string& token, const std::string& replacement)
{
    // An empty token would match at every position without moving forward, and the loop would
    // never end.
    if (text.empty() || token.empty()) return text;
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    while (position < text.size())
    {
        size_t found = text.find(token, position);
        if (found == std::string::npos)
        {
            result.append(text, position, std::string::npos);
            break;
        }
        result.append(text, position, found - position);
        result += replacement;
        // Continues behind the token in the source text, so matches never overlap: replacing "aa"
        // by "b" in "aaa" gives "ba".
        position = found + token.size();
    }
    return result;
}

// Pieces between adjacent separators are kept as empty strings, but a separator at the very end
// adds none: "a,,b," at "," gives "a", "", "b". Empty text gives no pieces.
std::vector<std::string> String::Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    std::string prepared;
    std::string sep = separator;
    if (sep.empty())
    {
        // Tabs count as blanks and runs of blanks as one.
        prepared.reserve(text.size());
        for (char c : text)
        {
            if (c == '\t') c = ' ';
            // A leading run also shrinks to one blank rather than vanishing, so "  a b" gives "",
            // "a", "b".
            if (c == ' ' && !prepared.empty() && prepared.back() == ' ') continue;
            prepared += c;
        }
        sep = " ";
    }
    const std::string& source = separator.empty() ? prepared : text;

    size_t start = 0;
    while (start < source.size())
    {
        size_t found = source.find(sep, start);
        if (found == std::string::npos)
        {
            pieces.emplace_back(source, start, std::string::npos);
            break;
        }
        pieces.emplace_back(source, start, found - start);
        start = found + sep.size();
    }
    return pieces;
}

std::string String::FromInt(int value) { return StreamText(value); }
std::string String::FromUInt(unsigned int value) { return StreamText(value); }
std::string String::FromLong(long value) { return StreamText(value); }
std::string String::FromULong(unsigned long value) { return StreamText(value); }
std::string String::FromDouble(double value) { return StreamText(value); }
std::string String::FromInt64(int64_t value) { return StreamText(value); }

std::string String::Hex(int64_t value)
{
    return HexDigits(static_cast<uint64_t>(value), MinimumHexDigits);
}

std::string String::HexAddress(const void* pointer)
{
    return HexDigits(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)), AddressHexDigits);
}

std::string IntToString(int value)
{
    return String::FromInt(value);
}

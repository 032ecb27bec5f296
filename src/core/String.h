#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Helpers on 8-bit strings. None changes its argument.
class String
{
public:
    static int Asc(const std::string& text);
    static std::string Chr(int code);
    // Position of the first occurrence, -1 when absent; "" is found at 0.
    static int Find(const std::string& text, const std::string& token);
    static float Float(const std::string& text);
    // Reads "0x" + hexadecimal, else decimal; out-of-range values saturate.
    static int Int(const std::string& text);
    static std::string LTrim(const std::string& text);
    static std::string RTrim(const std::string& text);
    static std::string Trim(const std::string& text);
    static std::string Left(const std::string& text, unsigned int count);
    static std::string Right(const std::string& text, int count);
    static std::string Mid(const std::string& text, int start, int count);
    static int Length(const std::string& text) { return static_cast<int>(text.size()); }
    static std::string Lower(const std::string& text);
    static std::string Upper(const std::string& text);
    // Replaces every non-overlapping occurrence; the replacement is never searched again.
    static std::string Replace(const std::string& text, const std::string& token, const std::string& replacement);
    // Splits at the separator; "" splits at runs of blanks and tabs.
    static std::vector<std::string> Split(const std::string& text, const std::string& separator);

    static std::string FromInt(int value);
    static std::string FromUInt(unsigned int value);
    static std::string FromLong(long value);
    static std::string FromULong(unsigned long value);
    // Six significant digits, as the standard stream prints them ("1e+06").
    static std::string FromDouble(double value);
    static std::string FromInt64(int64_t value);
    // "0x" and the lower-case hex digits, at least eight; a negative value
    // prints its 64-bit two's complement.
    static std::string Hex(int64_t value);
    // "0x" and all sixteen hex digits of the address (debug texts name objects by it).
    static std::string HexAddress(const void* pointer);
};

std::string IntToString(int value);

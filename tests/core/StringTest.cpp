/*
 * Pins down the results of String's helper functions for splitting, replacing, cutting, searching,
 * trimming and number conversion. The calls share no state, so the checks can run in any order.
 * Most of the inputs are edge cases, such as empty text, counts beyond the end and numbers too
 * large for an int.
 */
#include "core/String.h"

#include "support/TestSupport.h"

using Pieces = std::vector<std::string>;

TEST(String, SplitCases)
{
    struct Case
    {
        std::string text, separator;
        Pieces pieces;
    };
    // Leading and doubled separators produce empty pieces, but a trailing one does not: ",a,b"
    // gives three pieces and "a," just one. An empty separator means splitting at runs of spaces
    // and tabs, where a whole run counts as one break. A longer separator such as "<>" is matched
    // as a unit.
    const Case cases[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {",a,b", ",", {"", "a", "b"}},
        {"", ",", {}},
        {"x=", "=", {"x"}},
        {"k=v=w", "=", {"k", "v", "w"}},
        {"a  b\tc", "", {"a", "b", "c"}},
        {"a\t\t  b", "", {"a", "b"}},
        {"one<>two<>", "<>", {"one", "two"}},
        {"=55", "=", {"", "55"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pieces, String::Split(c.text, c.separator)) << '"' << c.text << '"';
}

TEST(String, ReplaceCases)
{
    EXPECT_EQ("a/b/c", String::Replace("a\\b\\c", "\\", "/"));
    EXPECT_EQ("aX", String::Replace("abc", "bc", "X"));
    EXPECT_EQ("abc", String::Replace("abc", "cd", "X"));
    EXPECT_EQ("", String::Replace("", "a", "b"));
    EXPECT_EQ("bbbb", String::Replace("aa", "a", "bb")) << "the replacement is never searched again";
    EXPECT_EQ("Xa", String::Replace("aaa", "aa", "X")) << "matches do not overlap";
}

TEST(String, SubstringsAndSearch)
{
    // Counts larger than the text are cut to its length, for Left, Right and Mid alike.
    EXPECT_EQ("abc", String::Left("abc", 5));
    EXPECT_EQ("ab", String::Left("abc", 2));
    EXPECT_EQ("bc", String::Right("abc", 2));
    EXPECT_EQ("abc", String::Right("abc", 9));
    EXPECT_EQ("", String::Right("", 2));
    EXPECT_EQ("bc", String::Mid("abc", 1, 5));
    // Positions count from zero, so 3 is just past the end of "abc" and gives an empty text.
    EXPECT_EQ("", String::Mid("abc", 3, 1));
    EXPECT_EQ(-1, String::Find("abc", "x"));
    EXPECT_EQ(1, String::Find("abcbc", "bc"));
    EXPECT_EQ(0, String::Find("abc", ""));
    EXPECT_EQ("x y", String::Trim(" \tx y\r\n"));
    EXPECT_EQ("x ", String::LTrim("  x "));
    EXPECT_EQ("  x", String::RTrim("  x \v\f"));
    // Bytes outside ASCII pass through the case change untouched.
    EXPECT_EQ("abc\xC4", String::Lower("ABC\xC4"));
    EXPECT_EQ("ABC", String::Upper("abc"));
    EXPECT_EQ(3, String::Length("abc"));
}

TEST(String, NumberConversions)
{
    EXPECT_EQ(0, String::Asc(""));
    EXPECT_EQ(65, String::Asc("A"));
    // The byte is read as a signed char, so 0xFF comes out as -1, not 255.
    EXPECT_EQ(-1, String::Asc("\xFF"));
    EXPECT_EQ("A", String::Chr(65));

    struct IntCase
    {
        const char* text;
        int value;
    };
    // Only a lower-case "0x" introduces hexadecimal; "0X10" is read as decimal and stops at the X,
    // giving 0. Leading blanks are skipped and trailing letters ignored. Values out of range stop
    // at the int limits, so 0xFFFFFFFF gives 2147483647 and not -1.
    const IntCase ints[] = {{"", 0}, {"10", 10}, {"0x10", 16}, {"0xfF", 255}, {"0X10", 0},
                            {"  -7", -7}, {"12abc", 12}, {"0xFFFFFFFF", 2147483647},
                            {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const IntCase& c : ints) EXPECT_EQ(c.value, String::Int(c.text)) << c.text;

    EXPECT_FLOAT_EQ(1.5f, String::Float(" 1.5x"));
    EXPECT_FLOAT_EQ(0.0f, String::Float("x"));

    EXPECT_EQ("1", String::FromDouble(1.0));
    EXPECT_EQ("0.5", String::FromDouble(0.5));
    // Six significant digits are kept, as with printf's %g: a million turns into 1e+06 and
    // 123456.7 is rounded to 123457.
    EXPECT_EQ("1e+06", String::FromDouble(1000000.0));
    EXPECT_EQ("123457", String::FromDouble(123456.7));
    EXPECT_EQ("1e-05", String::FromDouble(0.00001));
    EXPECT_EQ("-12", String::FromInt(-12));
    EXPECT_EQ("4294967295", String::FromUInt(4294967295u));
    EXPECT_EQ("-9000000000", String::FromInt64(-9000000000LL));
    EXPECT_EQ("-3", IntToString(-3));
}

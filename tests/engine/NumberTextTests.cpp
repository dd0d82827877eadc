#include <gtest/gtest.h>

#include "engine/NumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
juce::uint64 bitsOf (double value)
{
    juce::uint64 bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Same number, same sign of zero, or both NaN.
::testing::AssertionResult sameDouble (double actual, double expected)
{
    if ((std::isnan (actual) && std::isnan (expected)) || bitsOf (actual) == bitsOf (expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << juce::String (actual, 20, true) << " instead of "
                                         << juce::String (expected, 20, true);
}
} // namespace

TEST (NumberText, ExponentsTooLongForAnIntReadAsInfinityOrZero)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const auto longExponent = juce::String::repeatedString ("9", 5000);

    const struct { juce::String text; double expected; } cases[] = {
        { "1e99999999999", inf },
        { "-1e99999999999", -inf },
        { "1e-99999999999", 0.0 },
        { "-1e-99999999999", -0.0 },
        { "+7.5E+99999999999999999999", inf },
        { "1e" + longExponent, inf },
        { "1e-" + longExponent, 0.0 },
        { "1e2147483648", inf },   // one past the int range
        { "1e-2147483649", 0.0 },
        // A long exponent and many digits that scale the other way still end on the exponent's side.
        { juce::String::repeatedString ("7", 400) + "e-99999999999", 0.0 },
        { "0." + juce::String::repeatedString ("0", 30) + "1e99999999999", inf },
        // More integer digits than any double holds, without an exponent.
        { juce::String::repeatedString ("1", 2000), inf },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (sameDouble (NumberText::read (c.text), c.expected)) << c.text.substring (0, 60);
}

// Short texts of every odd form; each is read as the framework's parser reads it (none of them
// has an exponent long enough to reach its overflow), and a few are pinned to their value.
TEST (NumberText, OddFormsReadAsTheFrameworkReadsThem)
{
    const struct { const char* text; double expected; } cases[] = {
        { "0x10", 0.0 },          // no hexadecimal: the number is the 0 before the x
        { "0x1p4", 0.0 },
        { "0X1A", 0.0 },
        { "  +12.5abc", 12.5 },   // white space, a plus sign and trailing text
        { "\t\n-3", -3.0 },
        { "1,5", 1.0 },           // a comma is never a decimal point
        { "", 0.0 },
        { "abc", 0.0 },
        { "-", 0.0 },
        { ".", 0.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "1e-", 1.0 },
        { "2E3", 2000.0 },
        { "-0", 0.0 },            // the framework's reading: no digit kept, so no sign either
        { "0e400", std::numeric_limits<double>::infinity() }, // the framework's own reading
        { "nan", std::numeric_limits<double>::quiet_NaN() },
        { "-NaN", std::numeric_limits<double>::quiet_NaN() },
        { "inf", std::numeric_limits<double>::infinity() },
        { "-Infinity", -std::numeric_limits<double>::infinity() },
        { "in", 0.0 },
        { "1e308", 1.0e308 },
        { "1e309", std::numeric_limits<double>::infinity() },
        { "4.9e-324", 0.0 },      // the framework's reading: exponents below -308 give zero
        { "1e-400", 0.0 },
        { "12345678901234567890123", 12345678901234567800000.0 }, // digits past the 18th only scale
        { "0.1234567890123456789999", 0.123456789012345678 },
    };

    for (const auto& c : cases)
    {
        const juce::String text = juce::CharPointer_UTF8 (c.text);
        EXPECT_TRUE (sameDouble (NumberText::read (text), c.expected)) << c.text;
        EXPECT_TRUE (sameDouble (NumberText::read (text), text.getDoubleValue())) << c.text;
    }

    // Digits of other scripts are not digits.
    EXPECT_EQ (NumberText::read (juce::String (juce::CharPointer_UTF8 ("\xef\xbc\x91"))), 0.0);
}

// Every form in which the framework writes a number reads back bit for bit as its own parser
// reads it: the parameter tree's number text, String (double), String (float), and fixed and
// scientific forms with given decimals, over many magnitudes.
TEST (NumberText, EveryNumberTheFrameworkWritesReadsBitIdentically)
{
    std::mt19937_64 rng (0x1e14);
    std::uniform_real_distribution<double> mantissa (-1.0, 1.0);
    std::uniform_int_distribution<int> exponent (-320, 308);
    std::uniform_int_distribution<int> decimals (0, 20);

    int compared = 0;
    auto check = [&] (const juce::String& text)
    {
        ++compared;
        EXPECT_TRUE (sameDouble (NumberText::read (text), text.getDoubleValue())) << text;
    };

    for (int i = 0; i < 10000; ++i)
    {
        double value = mantissa (rng) * std::pow (10.0, exponent (rng));
        if (i % 4 == 1)
            value = (double) (float) (mantissa (rng) * std::pow (10.0, exponent (rng) % 38));
        else if (i % 4 == 2)
            value = std::round (mantissa (rng) * 100000.0) / std::pow (10.0, decimals (rng) % 6);

        check (juce::var (value).toString());
        check (juce::String (value));
        check (juce::String ((float) value));
        check (juce::String (value, decimals (rng), false));
        check (juce::String (value, decimals (rng), true));
        if (HasFailure())
            return;
    }

    // Exact values the parameters hold, including the ends of every range.
    for (const double v : { 0.0, -0.0, 1.0, -1.0, 0.1, -0.3, 12.3, 100.0, -60.0, 20000.0, 1.0e-5, 1.0e6,
                            (double) std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::min(),
                            (double) std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min() })
    {
        check (juce::var (v).toString());
        check (juce::var (-v).toString());
    }

    EXPECT_GT (compared, 50000);
}

// Random texts built from the pieces of numbers, with exponents short enough for the
// framework's parser to stay defined, compared with it.
TEST (NumberText, RandomNumberLikeTextsReadAsTheFrameworkReadsThem)
{
    std::mt19937 rng (0x14e);
    auto pick = [&] (int n) { return (int) (rng() % (unsigned) n); };
    const char* const leads[] = { "", " ", "\t", "  \n", "+", "-", "- ", "+-", "n", "nA", "nan", "I", "inF", "x" };
    const char* const tails[] = { "", " ", "x", "e", "E+", ".", "..5", "e-", ",5", "0x1", "\xc3\xa9" };

    for (int i = 0; i < 50000; ++i)
    {
        juce::String text (leads[pick ((int) std::size (leads))]);

        for (int d = pick (30); --d >= 0;)
            text << (pick (6) == 0 ? juce::String (".") : juce::String (pick (10)));

        if (pick (2) == 0)
        {
            text << (pick (2) == 0 ? "e" : "E") << juce::String (pick (3) == 0 ? "-" : pick (2) == 0 ? "+" : "");
            for (int d = pick (7); --d >= 0;)
                text << pick (10);
        }

        text << tails[pick ((int) std::size (tails))];
        ASSERT_TRUE (sameDouble (NumberText::read (text), text.getDoubleValue())) << "\"" << text << "\"";
    }
}

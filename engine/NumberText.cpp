#include "engine/NumberText.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <locale.h>
 #if JUCE_MAC
  #include <xlocale.h>
 #endif
#endif

namespace NumberText
{
namespace
{
constexpr int maxSignificantDigits = 17 + 1; // one more than a double holds, for the rounding

// Exponents are added up in 64 bits and stop growing here, far beyond any that changes the
// result (a double's decimal exponents lie within about ±330), far below any overflow.
constexpr juce::int64 exponentCeiling = (juce::int64) 1 << 40;

// Reads the canonical text built below; "C" conventions whatever locale the host has set.
double readCanonical (const char* text) noexcept
{
   #if JUCE_WINDOWS
    static const _locale_t cLocale = _create_locale (LC_ALL, "C");
    return _strtod_l (text, nullptr, cLocale);
   #else
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    if (cLocale == nullptr)
        return std::strtod (text, nullptr);
    return strtod_l (text, nullptr, cLocale);
   #endif
}

void writeThreeDigits (juce::int64 value, char*& destination) noexcept
{
    *destination++ = (char) ('0' + value / 100);
    *destination++ = (char) ('0' + (value / 10) % 10);
    *destination++ = (char) ('0' + value % 10);
}
} // namespace

double read (const juce::String& text) noexcept
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    // The significant digits with sign, point and exponent, in the form the framework's parser
    // hands on: at most 18 digits, a point, "e-" and three exponent digits, the terminator.
    char buffer[maxSignificantDigits + 8] = {};
    char* write = buffer;

    auto t = text.getCharPointer().findEndOfWhitespace();
    bool isNegative = false;

    if (*t == '-')
    {
        isNegative = true;
        *write++ = '-';
        ++t;
    }
    else if (*t == '+')
    {
        ++t;
    }

    const auto c = *t;
    if (c == 'n' || c == 'N')
    {
        const auto rest = t + 1;
        if ((rest[0] == 'a' || rest[0] == 'A') && (rest[1] == 'n' || rest[1] == 'N'))
            return std::numeric_limits<double>::quiet_NaN();
        return 0.0;
    }

    if (c == 'i' || c == 'I')
    {
        const auto rest = t + 1;
        if ((rest[0] == 'n' || rest[0] == 'N') && (rest[1] == 'f' || rest[1] == 'F'))
            return isNegative ? -inf : inf;
        return 0.0;
    }

    int numSigFigs = 0;
    juce::int64 extraExponent = 0;
    bool decimalPointFound = false, leadingZeros = false;

    for (;;)
    {
        if (t.isDigit())
        {
            const auto digit = (int) t.getAndAdvance() - '0';

            if (decimalPointFound)
            {
                if (numSigFigs >= maxSignificantDigits)
                    continue;
            }
            else
            {
                if (numSigFigs >= maxSignificantDigits)
                {
                    extraExponent = std::min (extraExponent + 1, exponentCeiling);
                    continue;
                }

                if (numSigFigs == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }
            }

            *write++ = (char) ('0' + digit);
            ++numSigFigs;
        }
        else if (! decimalPointFound && *t == '.')
        {
            ++t;
            *write++ = '.';
            decimalPointFound = true;
        }
        else
        {
            break;
        }
    }

    if (! leadingZeros && numSigFigs == 0)
        return 0.0;

    if (*t == 'e' || *t == 'E')
    {
        ++t;
        bool exponentIsPositive = true;
        if (*t == '-')
        {
            exponentIsPositive = false;
            ++t;
        }
        else if (*t == '+')
        {
            ++t;
        }

        juce::int64 exponent = 0;
        while (t.isDigit())
            exponent = std::min (exponent * 10 + ((int) t.getAndAdvance() - '0'), exponentCeiling);

        exponent = extraExponent + (exponentIsPositive ? exponent : -exponent);

        if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
            return isNegative ? -0.0 : 0.0;

        if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
            return isNegative ? -inf : inf;

        *write++ = 'e';
        if (exponent < 0)
        {
            *write++ = '-';
            exponent = -exponent;
        }
        writeThreeDigits (exponent, write);
    }
    else if (extraExponent > 0)
    {
        // More than 310 integer digits beyond the 18 kept: no double is that large. (From 1000 on
        // the framework's parser writes a malformed exponent and returns the leading digits.)
        if (extraExponent > std::numeric_limits<double>::max_exponent10 + 1)
            return isNegative ? -inf : inf;

        *write++ = 'e';
        writeThreeDigits (extraExponent, write);
    }

    return readCanonical (buffer);
}
} // namespace NumberText

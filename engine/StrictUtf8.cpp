#include "engine/StrictUtf8.h"

namespace StrictUtf8
{
bool isValid (const char* text, int numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    int i = 0;

    auto continuationIn = [&] (int offset, unsigned char low, unsigned char high)
    {
        return i + offset < numBytes && bytes[i + offset] >= low && bytes[i + offset] <= high;
    };

    while (i < numBytes && bytes[i] != 0)
    {
        const unsigned char lead = bytes[i];
        int length = 0;

        // The ranges of the second byte rule out overlong forms (after E0, F0), surrogates
        // (after ED) and values above U+10FFFF (after F4); every later byte is 80 to BF.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = continuationIn (1, 0x80, 0xbf) ? 2 : 0;
        else if (lead == 0xe0)
            length = continuationIn (1, 0xa0, 0xbf) && continuationIn (2, 0x80, 0xbf) ? 3 : 0;
        else if (lead == 0xed)
            length = continuationIn (1, 0x80, 0x9f) && continuationIn (2, 0x80, 0xbf) ? 3 : 0;
        else if (lead >= 0xe1 && lead <= 0xef)
            length = continuationIn (1, 0x80, 0xbf) && continuationIn (2, 0x80, 0xbf) ? 3 : 0;
        else if (lead == 0xf0)
            length = continuationIn (1, 0x90, 0xbf) && continuationIn (2, 0x80, 0xbf) && continuationIn (3, 0x80, 0xbf) ? 4 : 0;
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = continuationIn (1, 0x80, 0xbf) && continuationIn (2, 0x80, 0xbf) && continuationIn (3, 0x80, 0xbf) ? 4 : 0;
        else if (lead == 0xf4)
            length = continuationIn (1, 0x80, 0x8f) && continuationIn (2, 0x80, 0xbf) && continuationIn (3, 0x80, 0xbf) ? 4 : 0;

        // 80 to C1 and F5 to FF never lead a sequence.
        if (length == 0)
            return false;

        i += length;
    }

    return true;
}
} // namespace StrictUtf8

/*
 * Parses the header and table directory of a WOFF file and of an sfnt file into plain structs,
 * reading every field as big-endian through u32 and u16 at fixed byte offsets. The WOFF entries
 * hold where each table sits and how long it is stored and originally, and woffTableData uses one
 * entry to recover that table's original bytes. checksum sums bytes the way sfnt table checksums
 * are computed. Nothing here checks bounds, so callers must first make sure the block is long
 * enough for every offset read.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// An independent reader of WOFF 1.0 and sfnt (TrueType) table directories for the tests. It does
// not share code with the build's unpacking tool, so the tests check that tool's output from the
// outside.
namespace SfntReader
{
// Four bytes at the given offset, most significant first: bytes 00 01 00 00 give 0x00010000. The
// caller must ensure at + 4 does not pass the block's size.
inline std::uint32_t u32 (const juce::MemoryBlock& b, size_t at)
{
    const auto* p = static_cast<const std::uint8_t*> (b.getData()) + at;
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// Same as u32 for two bytes: bytes 01 02 give 0x0102.
inline std::uint16_t u16 (const juce::MemoryBlock& b, size_t at)
{
    const auto* p = static_cast<const std::uint8_t*> (b.getData()) + at;
    return std::uint16_t ((p[0] << 8) | p[1]);
}

// Sums the data as big-endian 32-bit words, letting the sum wrap, and pads a last partial word
// with zeros. For the six bytes 01..06 this is 0x01020304 + 0x05060000 = 0x06080304.
inline std::uint32_t checksum (const std::uint8_t* data, size_t length)
{
    std::uint32_t sum = 0;

    for (size_t i = 0; i < length; i += 4)
    {
        std::uint32_t word = 0;

        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? data[i + k] : 0u);

        sum += word;
    }

    return sum;
}

// Turns a tag into four characters, one per byte from the high byte down, for the tests' trace
// messages.
inline juce::String tagName (std::uint32_t tag)
{
    juce::String s;

    for (int shift = 24; shift >= 0; shift -= 8)
        s << juce::String::charToString ((juce::juce_wchar) ((tag >> shift) & 0xff));

    return s;
}

struct WoffTable
{
    std::uint32_t tag, offset, compLength, origLength, origChecksum;
};

struct Woff
{
    std::uint32_t flavor = 0, length = 0, totalSfntSize = 0;
    std::uint16_t numTables = 0;
    std::vector<WoffTable> tables;
};

inline Woff readWoff (const juce::MemoryBlock& b)
{
    Woff w;
    w.flavor = u32 (b, 4);
    w.length = u32 (b, 8);
    w.numTables = u16 (b, 12);
    w.totalSfntSize = u32 (b, 16);

    for (size_t i = 0; i < w.numTables; ++i)
    {
        // The WOFF header is 44 bytes long, and each directory entry after it is 20 bytes.
        const auto at = 44 + 20 * i;
        w.tables.push_back ({ u32 (b, at), u32 (b, at + 4), u32 (b, at + 8), u32 (b, at + 12), u32 (b, at + 16) });
    }

    return w;
}

// The table's original bytes: inflated with zlib when stored compressed, else as stored.
inline juce::MemoryBlock woffTableData (const juce::MemoryBlock& woff, const WoffTable& t)
{
    const auto* start = static_cast<const char*> (woff.getData()) + t.offset;

    // Equal stored and original lengths mark a table kept uncompressed, so its bytes are returned
    // as they are.
    if (t.compLength == t.origLength)
        return { start, t.origLength };

    // The stream reads straight from the WOFF block without copying. The size of the inflated
    // result is not checked here; callers compare it with origLength.
    juce::MemoryInputStream packed (start, t.compLength, false);
    juce::GZIPDecompressorInputStream inflater (&packed, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock out;
    inflater.readIntoMemoryBlock (out);
    return out;
}

struct SfntTable
{
    std::uint32_t tag, checksum, offset, length;
};

struct Sfnt
{
    std::uint32_t version = 0;
    std::uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    std::vector<SfntTable> tables;
};

inline Sfnt readSfnt (const juce::MemoryBlock& b)
{
    Sfnt s;
    s.version = u32 (b, 0);
    s.numTables = u16 (b, 4);
    s.searchRange = u16 (b, 6);
    s.entrySelector = u16 (b, 8);
    s.rangeShift = u16 (b, 10);

    for (size_t i = 0; i < s.numTables; ++i)
    {
        // The sfnt header is 12 bytes long, and each directory entry after it is 16 bytes.
        const auto at = 12 + 16 * i;
        s.tables.push_back ({ u32 (b, at), u32 (b, at + 4), u32 (b, at + 8), u32 (b, at + 12) });
    }

    return s;
}
} // namespace SfntReader

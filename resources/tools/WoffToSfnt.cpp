// Build-time tool: unpacks a WOFF 1.0 font into the sfnt (TrueType/OpenType) file it was made from.
//
//     tarnwick_woff_to_sfnt INPUT.woff OUTPUT.ttf
//
// A WOFF 1.0 file holds the original font's tables, each zlib-compressed when that made it smaller,
// plus the original table directory entries (tag, checksum, original length). Decoding restores the
// sfnt header and directory and lays the tables out in their original order, each on a four-byte
// boundary padded with zeros, which reproduces the original file byte for byte. Every table is
// checked against its recorded length and checksum, and the total against the recorded sfnt size;
// any mismatch or malformed input fails the build rather than embedding a damaged font.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

std::uint32_t readU32 (const Bytes& b, std::size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error ("truncated file");

    return (std::uint32_t (b[at]) << 24) | (std::uint32_t (b[at + 1]) << 16)
         | (std::uint32_t (b[at + 2]) << 8) | std::uint32_t (b[at + 3]);
}

std::uint16_t readU16 (const Bytes& b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error ("truncated file");

    return std::uint16_t ((b[at] << 8) | b[at + 1]);
}

void writeU32 (Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t (v >> 24);
    b[at + 1] = std::uint8_t (v >> 16);
    b[at + 2] = std::uint8_t (v >> 8);
    b[at + 3] = std::uint8_t (v);
}

void writeU16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t (v >> 8);
    b[at + 1] = std::uint8_t (v);
}

// The sfnt checksum: the sum of the big-endian 32-bit words, the last one zero-padded.
std::uint32_t tableChecksum (const std::uint8_t* data, std::size_t length)
{
    std::uint32_t sum = 0;

    for (std::size_t i = 0; i < length; i += 4)
    {
        std::uint32_t word = 0;

        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? data[i + k] : 0u);

        sum += word;
    }

    return sum;
}

struct TableEntry
{
    std::uint32_t tag = 0, offset = 0, compLength = 0, origLength = 0, origChecksum = 0;
};

std::string tagText (std::uint32_t tag)
{
    std::string s;

    for (int shift = 24; shift >= 0; shift -= 8)
        s += char ((tag >> shift) & 0xff);

    return s;
}

Bytes unpackWoff (const Bytes& woff)
{
    constexpr std::size_t headerSize = 44, entrySize = 20;

    if (woff.size() < headerSize || readU32 (woff, 0) != 0x774F4646) // "wOFF"
        throw std::runtime_error ("not a WOFF 1.0 file");

    const auto flavor = readU32 (woff, 4);
    const auto length = readU32 (woff, 8);
    const auto numTables = readU16 (woff, 12);
    const auto reserved = readU16 (woff, 14);
    const auto totalSfntSize = readU32 (woff, 16);

    if (length != woff.size())
        throw std::runtime_error ("header length does not match the file size");

    if (reserved != 0 || numTables == 0)
        throw std::runtime_error ("malformed header");

    const std::size_t sfntDirectoryEnd = 12 + 16 * std::size_t (numTables);

    std::vector<TableEntry> tables (numTables);

    for (std::size_t i = 0; i < numTables; ++i)
    {
        const auto at = headerSize + i * entrySize;
        auto& t = tables[i];
        t.tag = readU32 (woff, at);
        t.offset = readU32 (woff, at + 4);
        t.compLength = readU32 (woff, at + 8);
        t.origLength = readU32 (woff, at + 12);
        t.origChecksum = readU32 (woff, at + 16);

        if (std::size_t (t.offset) + t.compLength > woff.size() || t.compLength > t.origLength)
            throw std::runtime_error ("table " + tagText (t.tag) + " lies outside the file or grew");

        if (i > 0 && t.tag <= tables[i - 1].tag)
            throw std::runtime_error ("table directory is not sorted by tag");
    }

    // The tables keep the order they had in the original file, which is the order of their data.
    std::vector<std::size_t> dataOrder (numTables);

    for (std::size_t i = 0; i < numTables; ++i)
        dataOrder[i] = i;

    std::stable_sort (dataOrder.begin(), dataOrder.end(),
                      [&] (std::size_t a, std::size_t b) { return tables[a].offset < tables[b].offset; });

    Bytes sfnt (sfntDirectoryEnd, 0);
    std::vector<std::uint32_t> sfntOffsets (numTables);

    for (auto index : dataOrder)
    {
        const auto& t = tables[index];
        sfntOffsets[index] = std::uint32_t (sfnt.size());

        Bytes data (t.origLength);

        if (t.compLength < t.origLength)
        {
            uLongf produced = t.origLength;

            if (uncompress (data.data(), &produced, woff.data() + t.offset, t.compLength) != Z_OK
                || produced != t.origLength)
                throw std::runtime_error ("table " + tagText (t.tag) + " does not inflate to its length");
        }
        else
        {
            std::copy_n (woff.begin() + t.offset, t.origLength, data.begin());
        }

        // The head table's checksum is taken with its whole-file adjustment field set to zero.
        auto check = data;

        if (t.tag == 0x68656164 && check.size() >= 12) // "head"
            std::fill_n (check.begin() + 8, 4, std::uint8_t (0));

        if (tableChecksum (check.data(), check.size()) != t.origChecksum)
            throw std::runtime_error ("table " + tagText (t.tag) + " fails its checksum");

        sfnt.insert (sfnt.end(), data.begin(), data.end());
        sfnt.resize ((sfnt.size() + 3) & ~std::size_t (3), 0);
    }

    if (sfnt.size() != totalSfntSize)
        throw std::runtime_error ("unpacked size " + std::to_string (sfnt.size())
                                  + " differs from the recorded " + std::to_string (totalSfntSize));

    std::uint16_t entrySelector = 0;

    while ((2u << entrySelector) <= numTables)
        ++entrySelector;

    const auto searchRange = std::uint16_t (16u << entrySelector);

    writeU32 (sfnt, 0, flavor);
    writeU16 (sfnt, 4, numTables);
    writeU16 (sfnt, 6, searchRange);
    writeU16 (sfnt, 8, entrySelector);
    writeU16 (sfnt, 10, std::uint16_t (numTables * 16 - searchRange));

    for (std::size_t i = 0; i < numTables; ++i)
    {
        const auto at = 12 + 16 * i;
        writeU32 (sfnt, at, tables[i].tag);
        writeU32 (sfnt, at + 4, tables[i].origChecksum);
        writeU32 (sfnt, at + 8, sfntOffsets[i]);
        writeU32 (sfnt, at + 12, tables[i].origLength);
    }

    return sfnt;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s INPUT.woff OUTPUT.ttf\n", argv[0]);
        return 2;
    }

    try
    {
        std::ifstream in (argv[1], std::ios::binary);

        if (! in)
            throw std::runtime_error ("cannot read the input");

        const Bytes woff ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        const auto sfnt = unpackWoff (woff);

        // Written to a temporary name first, so a failed run never leaves a partial font behind.
        const std::string target = argv[2], temporary = target + ".partial";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (sfnt.data()), std::streamsize (sfnt.size()));

            if (! out)
                throw std::runtime_error ("cannot write the output");
        }

        if (std::rename (temporary.c_str(), target.c_str()) != 0)
            throw std::runtime_error ("cannot move the output into place");
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
        return 1;
    }

    return 0;
}

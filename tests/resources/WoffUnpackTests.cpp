// The embedded Inter TrueType files are unpacked at build time from the WOFF files of the pinned
// npm package. These tests check the result against the WOFF files themselves, and the unpacking
// tool's handling of table order, uncompressed tables and damaged input.

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "resources/SfntReader.h"

#include <juce_core/juce_core.h>

#include <cstring>

using namespace SfntReader;

namespace
{
// Pairs each source WOFF file name with the embedded TrueType bytes that should have been unpacked
// from it.
struct EmbeddedFont
{
    const char* woffName;
    const char* data;
    int size;
};

const EmbeddedFont embeddedFonts[] {
    { "Inter-Regular.woff", BinaryData::InterRegular_ttf, BinaryData::InterRegular_ttfSize },
    { "Inter-Medium.woff", BinaryData::InterMedium_ttf, BinaryData::InterMedium_ttfSize },
    { "Inter-SemiBold.woff", BinaryData::InterSemiBold_ttf, BinaryData::InterSemiBold_ttfSize },
};

// If the file is missing, the block stays empty, and the size assertion in the test then stops
// that font.
juce::MemoryBlock readWoffFile (const char* name)
{
    juce::MemoryBlock block;
    juce::File (TARNWICK_INTER_WOFF_DIR).getChildFile (name).loadFileAsData (block);
    return block;
}
} // namespace

TEST (EmbeddedInterFonts, AreTheWoffTablesRestoredByteForByte)
{
    for (const auto& font : embeddedFonts)
    {
        SCOPED_TRACE (font.woffName);
        const auto woffBytes = readWoffFile (font.woffName);
        // The header must be present before readWoff reads its fixed fields.
        ASSERT_GT (woffBytes.getSize(), 44u);
        ASSERT_EQ (u32 (woffBytes, 0), 0x774F4646u); // "wOFF"

        const auto woff = readWoff (woffBytes);
        const juce::MemoryBlock ttf (font.data, (size_t) font.size);
        const auto sfnt = readSfnt (ttf);

        // A TrueType-outline font of exactly the size the WOFF recorded for its original.
        EXPECT_EQ (sfnt.version, 0x00010000u);
        // The flavor 0x00010000 marks TrueType outlines, the same value the unpacked file must
        // carry as its version.
        EXPECT_EQ (woff.flavor, 0x00010000u);
        EXPECT_EQ (ttf.getSize(), (size_t) woff.totalSfntSize);

        // Header fields derived from the table count.
        ASSERT_EQ (sfnt.numTables, woff.numTables);
        // power ends as the largest power of two not above the table count. With 15 tables: power
        // 8, log2 3, searchRange 128, entrySelector 3, rangeShift 240 − 128 = 112.
        int power = 1, log2 = 0;
        while (power * 2 <= sfnt.numTables) { power *= 2; ++log2; }
        EXPECT_EQ (sfnt.searchRange, 16 * power);
        EXPECT_EQ (sfnt.entrySelector, log2);
        EXPECT_EQ (sfnt.rangeShift, 16 * sfnt.numTables - 16 * power);

        // Entries are compared by position, so the unpacked directory must keep the WOFF
        // directory's order.
        for (size_t i = 0; i < woff.tables.size(); ++i)
        {
            const auto& w = woff.tables[i];
            const auto& t = sfnt.tables[i];
            SCOPED_TRACE (tagName (w.tag).toStdString());

            EXPECT_EQ (t.tag, w.tag);
            EXPECT_EQ (t.length, w.origLength);
            EXPECT_EQ (t.checksum, w.origChecksum);
            // Each table must begin on a four-byte boundary.
            EXPECT_EQ (t.offset % 4, 0u);
            ASSERT_LE ((size_t) t.offset + t.length, ttf.getSize());

            const auto original = woffTableData (woffBytes, w);
            ASSERT_EQ (original.getSize(), (size_t) w.origLength);
            EXPECT_EQ (std::memcmp (static_cast<const char*> (ttf.getData()) + t.offset, original.getData(), t.length), 0);

            // The bytes themselves sum to the recorded checksum (head without its file adjustment).
            juce::MemoryBlock bytes (static_cast<const char*> (ttf.getData()) + t.offset, t.length);
            // 0x68656164 is the head table's tag. Its bytes 8 to 11 hold the whole-file
            // adjustment, which the recorded checksum leaves out, so they are zeroed before
            // summing.
            if (t.tag == 0x68656164 && bytes.getSize() >= 12)
                for (size_t k = 8; k < 12; ++k)
                    bytes[k] = 0;
            EXPECT_EQ (checksum (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), w.origChecksum);
        }

        // head's adjustment makes the whole file sum to the fixed sfnt magic: the file is complete.
        EXPECT_EQ (checksum (static_cast<const std::uint8_t*> (ttf.getData()), ttf.getSize()), 0xB1B0AFBAu);
    }
}

namespace
{
// The casts to signed types keep the bit pattern, so values above the signed range are written
// unchanged.
void put32 (juce::MemoryOutputStream& out, std::uint32_t v) { out.writeIntBigEndian ((int) v); }
void put16 (juce::MemoryOutputStream& out, std::uint16_t v) { out.writeShortBigEndian ((short) v); }

juce::MemoryBlock zlibCompress (const juce::MemoryBlock& data)
{
    juce::MemoryOutputStream packed;
    {
        // The inner scope destroys the compressor, which flushes its last bytes into packed before
        // they are taken.
        juce::GZIPCompressorOutputStream zip (packed, 9);
        zip.write (data.getData(), data.getSize());
    }
    return packed.getMemoryBlock();
}

struct ToolRun
{
    // Stays −1 when the tool could not be started.
    int exitCode = -1;
    bool wroteOutput = false;
    juce::MemoryBlock output;
};

ToolRun runTool (const juce::MemoryBlock& input)
{
    // createTempFile names an unused path, which is then made a folder, so each run gets a folder
    // of its own.
    const auto folder = juce::File::createTempFile ("woff-tool");
    folder.createDirectory();
    const auto in = folder.getChildFile ("in.woff"), out = folder.getChildFile ("out.ttf");
    in.replaceWithData (input.getData(), input.getSize());

    ToolRun run;
    juce::ChildProcess process;

    if (process.start (juce::StringArray { TARNWICK_WOFF_TO_SFNT_TOOL, in.getFullPathName(), out.getFullPathName() },
                       juce::ChildProcess::wantStdErr))
    {
        // Only standard error is requested, and it is read to the end before waiting up to 10
        // seconds for the exit code.
        process.readAllProcessOutput();
        process.waitForProcessToFinish (10000);
        run.exitCode = (int) process.getExitCode();
    }

    // A leftover out.ttf.partial also counts as output, so a tool that stops part-way after
    // starting a file is noticed.
    run.wroteOutput = out.existsAsFile() || folder.getChildFile ("out.ttf.partial").existsAsFile();
    out.loadFileAsData (run.output);
    // The output is loaded before the folder is removed.
    folder.deleteRecursively();
    return run;
}

// Two tables whose data lies in the opposite order to their (tag-sorted) directory entries: one
// stored as is (too short to gain from zlib), one zlib-compressed.
struct SyntheticFont
{
    juce::MemoryBlock woff, expectedSfnt;
};

// In the sfnt, the header (12 bytes) plus two entries (32 bytes) end at 44. bbbb fills 44 to 144,
// and aaaa fills 144 to 150, plus 2 padding bytes for a total of 152.
SyntheticFont makeSyntheticFont()
{
    const juce::MemoryBlock aaaa ("\x01\x02\x03\x04\x05\x06", 6);
    juce::MemoryBlock bbbb (100);
    for (size_t i = 0; i < bbbb.getSize(); ++i)
        bbbb[i] = (char) (i % 7);
    const auto bbbbPacked = zlibCompress (bbbb);

    const auto sum = [] (const juce::MemoryBlock& b)
    { return checksum (static_cast<const std::uint8_t*> (b.getData()), b.getSize()); };

    // sfnt: header, two entries, then bbbb (first in the original file) and aaaa, padded to 4.
    juce::MemoryOutputStream sfnt;
    put32 (sfnt, 0x00010000);
    // Two tables give searchRange 16 × 2 = 32, entrySelector 1 and rangeShift 32 − 32 = 0,
    // matching the formula the real fonts are checked against.
    put16 (sfnt, 2); put16 (sfnt, 32); put16 (sfnt, 1); put16 (sfnt, 0);
    // The directory is tag-sorted, so aaaa comes first although its data lies after bbbb's.
    put32 (sfnt, 0x61616161); put32 (sfnt, sum (aaaa)); put32 (sfnt, 144); put32 (sfnt, 6);
    put32 (sfnt, 0x62626262); put32 (sfnt, sum (bbbb)); put32 (sfnt, 44); put32 (sfnt, 100);
    sfnt.write (bbbb.getData(), bbbb.getSize());
    sfnt.write (aaaa.getData(), aaaa.getSize());
    sfnt.writeRepeatedByte (0, 2);

    // The WOFF header (44 bytes) plus two 20-byte entries puts the first table data at 84.
    const auto bbbbOffset = 44u + 40u;
    // Rounds up to a multiple of 4: if the packed bbbb were 30 bytes, 84 + 30 = 114 would become
    // 116.
    const auto aaaaOffset = (std::uint32_t) ((bbbbOffset + bbbbPacked.getSize() + 3) & ~size_t (3));
    const auto total = aaaaOffset + 6u + 2u;

    juce::MemoryOutputStream woff;
    put32 (woff, 0x774F4646); put32 (woff, 0x00010000); put32 (woff, total);
    // After the table count comes a reserved zero, then the sfnt size, which is 152 here.
    put16 (woff, 2); put16 (woff, 0); put32 (woff, (std::uint32_t) sfnt.getDataSize());
    // Version 1.0 of the font data.
    put16 (woff, 1); put16 (woff, 0);
    for (int i = 0; i < 5; ++i) put32 (woff, 0); // metadata and private blocks: none
    // aaaa has stored length equal to original length (6), so readers treat it as uncompressed.
    put32 (woff, 0x61616161); put32 (woff, aaaaOffset); put32 (woff, 6); put32 (woff, 6); put32 (woff, sum (aaaa));
    put32 (woff, 0x62626262); put32 (woff, bbbbOffset); put32 (woff, (std::uint32_t) bbbbPacked.getSize());
    put32 (woff, 100); put32 (woff, sum (bbbb));
    woff.write (bbbbPacked.getData(), bbbbPacked.getSize());
    // Zeros fill the gap up to aaaaOffset.
    woff.writeRepeatedByte (0, aaaaOffset - (bbbbOffset + bbbbPacked.getSize()));
    woff.write (aaaa.getData(), aaaa.getSize());
    woff.writeRepeatedByte (0, 2);

    return { woff.getMemoryBlock(), sfnt.getMemoryBlock() };
}
} // namespace

// The output must equal the hand-built sfnt byte for byte: bbbb's data first despite its later
// entry, and aaaa copied as stored.
TEST (WoffToSfntTool, KeepsTheOriginalTableOrderAndCopiesStoredTables)
{
    const auto font = makeSyntheticFont();
    const auto run = runTool (font.woff);

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.output, font.expectedSfnt);
}

TEST (WoffToSfntTool, RefusesDamagedInputAndLeavesNoFile)
{
    // Each case below changes one thing in a font that the tool otherwise unpacks correctly.
    const auto good = makeSyntheticFont().woff;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    std::vector<Case> cases;

    cases.push_back ({ "empty file", {} });

    auto truncated = good;
    // Cutting 5 bytes leaves the length field at offset 8 larger than the file.
    truncated.setSize (good.getSize() - 5);
    cases.push_back ({ "truncated (length field no longer matches)", truncated });

    auto notWoff = good;
    notWoff[0] = 'x';
    cases.push_back ({ "wrong signature", notWoff });

    auto badChecksum = good;
    // The file ends with aaaa's last two bytes and two padding bytes, so getSize() − 4 is aaaa's
    // fifth byte, 0x05, which becomes 0x45.
    badChecksum[badChecksum.getSize() - 4] ^= 0x40; // a byte of the stored table aaaa
    cases.push_back ({ "table bytes do not match their checksum", badChecksum });

    auto badSize = good;
    // totalSfntSize occupies bytes 16 to 19. Flipping bit 2 of its low byte turns 152 into 156.
    badSize[19] ^= 0x04; // totalSfntSize
    cases.push_back ({ "recorded sfnt size is wrong", badSize });

    auto badDeflate = good;
    // Offset 87 lies 3 bytes into bbbb's compressed data, which starts at 84.
    badDeflate[44 + 40 + 3] ^= 0x5a; // inside the compressed table bbbb
    cases.push_back ({ "compressed table is damaged", badDeflate });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runTool (c.bytes);
        EXPECT_NE (run.exitCode, 0);
        // Neither the final file nor a partial one may remain.
        EXPECT_FALSE (run.wroteOutput);
    }
}

// The generated resource table: names, original file names, lookups and the logo picture.

#include <gtest/gtest.h>

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace
{
struct Resource
{
    const char* name;
    const char* originalFile;
    const char* data;
    int size;
};

const Resource resources[] {
    { "quellbrook_symbol_png", "quellbrook_symbol.png", BinaryData::quellbrook_symbol_png, BinaryData::quellbrook_symbol_pngSize },
    { "InterRegular_ttf", "Inter-Regular.ttf", BinaryData::InterRegular_ttf, BinaryData::InterRegular_ttfSize },
    { "InterMedium_ttf", "Inter-Medium.ttf", BinaryData::InterMedium_ttf, BinaryData::InterMedium_ttfSize },
    { "InterSemiBold_ttf", "Inter-SemiBold.ttf", BinaryData::InterSemiBold_ttf, BinaryData::InterSemiBold_ttfSize },
};

std::uint32_t beU32 (const char* p)
{
    const auto* b = reinterpret_cast<const std::uint8_t*> (p);
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}
} // namespace

TEST (EmbeddedResources, TableListsTheFourResourcesInOrder)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].originalFile);
    }
}

TEST (EmbeddedResources, LookupByNameGivesEachResourceAndItsSize)
{
    for (const auto& r : resources)
    {
        SCOPED_TRACE (r.name);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (r.name, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_GT (size, 1000);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.originalFile);
    }

    // Fonts start with the TrueType signature.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (beU32 (resources[i].data), 0x00010000u) << resources[i].name;
}

TEST (EmbeddedResources, UnknownEmptyAndNullNamesFindNothing)
{
    for (const char* name : { "no_such_resource", "", "Inter-SemiBold.ttf", "intermedium_ttf" })
    {
        SCOPED_TRACE (name);
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    // Original file names are found by resource name only.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("Inter-SemiBold.ttf"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("unknown"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (""), nullptr);
}

TEST (EmbeddedResources, LookupComparesNameHashesOnly)
{
    // h = 31 h + c over the bytes: raising one character by 1 and lowering the next by 31 keeps
    // the hash, so this different name finds the Medium font.
    const char* collidingName = "JOterMedium_ttf"; // from "InterMedium_ttf"
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (collidingName, size), BinaryData::InterMedium_ttf);
    EXPECT_EQ (size, BinaryData::InterMedium_ttfSize);

    // ...while the file-name lookup compares whole names.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (collidingName), nullptr);
}

TEST (EmbeddedResources, LogoIsA1536By1024RgbaPng)
{
    const auto* png = BinaryData::quellbrook_symbol_png;
    ASSERT_GT (BinaryData::quellbrook_symbol_pngSize, 33);

    const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ (std::memcmp (png, signature, 8), 0);
    EXPECT_EQ (std::memcmp (png + 12, "IHDR", 4), 0);
    EXPECT_EQ (beU32 (png + 16), 1536u);
    EXPECT_EQ (beU32 (png + 20), 1024u);
    EXPECT_EQ ((int) (unsigned char) png[24], 8); // bit depth
    EXPECT_EQ ((int) (unsigned char) png[25], 6); // colour type: RGB with alpha

    // It decodes, and its mark lies in the square the editor's header shows (390, 95, 756, 756):
    // light and opaque in the middle, nothing outside the square.
    const auto image = juce::ImageCache::getFromMemory (png, BinaryData::quellbrook_symbol_pngSize);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1536);
    EXPECT_EQ (image.getHeight(), 1024);
    EXPECT_TRUE (image.hasAlphaChannel());

    const auto middle = image.getPixelAt (768, 473);
    EXPECT_EQ (middle.getAlpha(), 255);
    EXPECT_GT (middle.getBrightness(), 0.9f);

    int outsideInk = 0, insideInk = 0;
    for (int y = 0; y < 1024; y += 4)
        for (int x = 0; x < 1536; x += 4)
            (juce::Rectangle<int> (390, 95, 756, 756).contains (x, y) ? insideInk : outsideInk)
                += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_EQ (outsideInk, 0);
    EXPECT_GT (insideInk, 5000);
}

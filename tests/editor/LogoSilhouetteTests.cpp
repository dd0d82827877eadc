/*
 * Tests the editor's convertToSilhouette, which makes each pixel white and sets its opacity from
 * its perceived brightness times its own alpha. expectedAlpha restates that rule: squared channels
 * are weighted 0.241, 0.691 and 0.068, summed, square-rooted, clamped and rounded to a byte. The
 * tests apply it to hand-picked pixels and to a sampled copy of the embedded logo. They also check
 * that opening the editor twice leaves the cached logo unchanged and that an invalid image stays
 * invalid.
 */
#include "support/EditorFixture.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
using Editor = QuellbrookTarnwickAudioProcessorEditor;

struct PixelCase
{
    juce::Colour in;
    juce::uint8 alpha;
};

juce::uint8 expectedAlpha (juce::Colour c)
{
    const float r = c.getRed() / 255.0f, g = c.getGreen() / 255.0f, b = c.getBlue() / 255.0f, a = c.getAlpha() / 255.0f;
    const float alpha = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) * a;
    // Clamping keeps values outside 0 to 1 from wrapping when cast to a byte; e.g. 0xff808080
    // gives sqrt (0.502 x 0.502) = 0.502, times 255 = 128.
    return alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f));
}

juce::Image logoFromResources()
{
    return juce::ImageCache::getFromMemory (BinaryData::quellbrook_symbol_png, BinaryData::quellbrook_symbol_pngSize);
}
} // namespace

TEST (LogoSilhouette, PixelsBecomeWhiteWithTheirPerceivedBrightnessAsOpacity)
{
    // 0x80ffffff gives full brightness scaled by its own alpha, 128 / 255, so 128 again.
    const PixelCase cases[] {
        { juce::Colour (0xffffffff), 255 },
        { juce::Colour (0xff000000), 0 },
        { juce::Colour (0xff00ff00), 212 }, // 255 x sqrt (0.691)
        { juce::Colour (0xffff0000), 125 }, // 255 x sqrt (0.241)
        { juce::Colour (0xff0000ff), 67 },  // 255 x sqrt (0.068)
        { juce::Colour (0x00ffffff), 0 },
        { juce::Colour (0x0000ff00), 0 },
        { juce::Colour (0x80ffffff), 128 },
        { juce::Colour (0xff808080), 128 },
    };

    // One row with one pixel per case, so x indexes both the image and the cases.
    juce::Image image (juce::Image::ARGB, (int) std::size (cases), 1, true);
    for (int x = 0; x < image.getWidth(); ++x)
        image.setPixelAt (x, 0, cases[x].in);

    Editor::convertToSilhouette (image);

    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto out = image.getPixelAt (x, 0);
        EXPECT_NEAR (out.getAlpha(), cases[x].alpha, 1) << cases[x].in.toDisplayString (true);
        if (out.getAlpha() > 0)
        {
            EXPECT_GE (out.getRed(), 250) << x; // stored premultiplied, so a partly clear white reads back a little under 255
            EXPECT_GE (out.getGreen(), 250) << x;
            EXPECT_GE (out.getBlue(), 250) << x;
        }
    }
    // The exact cases of full opacity, where no premultiplication rounds the alpha.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 0).getAlpha(), 212);
    EXPECT_EQ (image.getPixelAt (5, 0).getAlpha(), 0);
}

TEST (LogoSilhouette, TheEmbeddedLogoTurnsIntoItsWhiteSilhouetteAndTheCachedImageStaysAsItWas)
{
    const auto original = logoFromResources();
    ASSERT_TRUE (original.isValid());
    ASSERT_EQ (original.getWidth(), 1536);
    ASSERT_EQ (original.getHeight(), 1024);

    // Converts a copy so the untouched original can still be sampled as the input.
    auto copy = original.createCopy();
    Editor::convertToSilhouette (copy);

    int checked = 0, opaqueSeen = 0;
    // Every 37th row and 41st column gives 28 x 38 = 1064 samples, which is why the count must
    // exceed 1000.
    for (int y = 0; y < 1024; y += 37)
        for (int x = 0; x < 1536; x += 41)
        {
            const auto in = original.getPixelAt (x, y);
            const auto out = copy.getPixelAt (x, y);
            EXPECT_NEAR (out.getAlpha(), expectedAlpha (in), 2) << x << "," << y;
            // Whiteness is checked only where alpha exceeds 40, because premultiplied channels of
            // faint pixels read back further below 255.
            if (out.getAlpha() > 40)
            {
                ++opaqueSeen;
                EXPECT_GE (out.getRed(), 250);
                EXPECT_GE (out.getBlue(), 250);
            }
            ++checked;
        }
    EXPECT_GT (checked, 1000);
    EXPECT_GT (opaqueSeen, 0) << "the artwork has light parts that stay visible";
}

class LogoInTheWindow : public EditorFixture
{
};

TEST_F (LogoInTheWindow, OpeningTheWindowLeavesTheFrameworksCachedLogoUntouched)
{
    // Loads the logo through the image cache and samples every 29th row and 31st column as packed
    // ARGB words.
    const auto sampled = []
    {
        const auto image = logoFromResources();
        std::vector<juce::uint32> pixels;
        for (int y = 0; y < image.getHeight(); y += 29)
            for (int x = 0; x < image.getWidth(); x += 31)
                pixels.push_back (image.getPixelAt (x, y).getARGB());
        return pixels;
    };
    const auto before = sampled();
    open();
    // Opens, destroys and reopens the editor before sampling the cached logo again.
    editor.reset();
    open();
    EXPECT_EQ (sampled(), before);
}

TEST (LogoSilhouette, AnInvalidImageIsLeftAlone)
{
    juce::Image none;
    Editor::convertToSilhouette (none);
    EXPECT_FALSE (none.isValid());
}

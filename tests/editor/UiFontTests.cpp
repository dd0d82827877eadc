// The three Inter typefaces made from the embedded fonts, the editor's font function and the
// look-and-feel's typeface choice.

#include <gtest/gtest.h>

#include "editor/TarnwickLookAndFeel.h"
#include "editor/UiFonts.h"
#include "support/PixelTools.h"

TEST (UiFonts, EachTypefaceIsMadeOnceAndShared)
{
    const auto regular = getRegularTypeface();
    const auto medium = getMediumTypeface();
    const auto semiBold = getSemiBoldTypeface();

    ASSERT_NE (regular, nullptr);
    ASSERT_NE (medium, nullptr);
    ASSERT_NE (semiBold, nullptr);

    EXPECT_EQ (getRegularTypeface(), regular);
    EXPECT_EQ (getMediumTypeface(), medium);
    EXPECT_EQ (getSemiBoldTypeface(), semiBold);
    EXPECT_NE (regular, medium);
    EXPECT_NE (medium, semiBold);

    // Every call hands out a reference of its own to the one kept object.
    const auto before = regular->getReferenceCount();
    {
        const auto another = getRegularTypeface();
        EXPECT_EQ (regular->getReferenceCount(), before + 1);
    }
    EXPECT_EQ (regular->getReferenceCount(), before);
}

TEST (UiFonts, TypefacesAreInterInThreeWeights)
{
    const auto regular = getRegularTypeface();
    const auto medium = getMediumTypeface();
    const auto semiBold = getSemiBoldTypeface();

    for (const auto& face : { regular, medium, semiBold })
        EXPECT_EQ (face->getName(), "Inter");

    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (medium->getStyle(), "Medium");
    EXPECT_EQ (semiBold->getStyle(), "Semi Bold");

    // Heavier weights set the same text wider: three different font files were loaded.
    const juce::String text ("BROADCAST VOICE PROCESSOR");
    const auto widthOf = [&] (const juce::Typeface::Ptr& face) { return juce::Font (face).withHeight (20.0f).getStringWidthFloat (text); };
    EXPECT_GT (widthOf (regular), 100.0f);
    EXPECT_LT (widthOf (regular), widthOf (medium));
    EXPECT_LT (widthOf (medium), widthOf (semiBold));
}

TEST (UiFonts, MakeUiFontUsesSemiBoldWhenBoldElseRegular)
{
    struct Case { float height; bool bold; };

    for (const auto c : { Case { 8.6f, true }, Case { 11.0f, true }, Case { 17.0f, true },
                          Case { 9.5f, false }, Case { 11.0f, false }, Case { 30.0f, false } })
    {
        SCOPED_TRACE (juce::String (c.height) + (c.bold ? " bold" : " plain"));
        const auto font = makeUiFont (c.height, c.bold);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.getTypefacePtr(), c.bold ? getSemiBoldTypeface() : getRegularTypeface());
        EXPECT_EQ (font.getTypefaceName(), "Inter");
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    }

    // Two bold fonts in a row share one typeface, which survives the changes painting makes.
    const auto a = makeUiFont (11.0f, true);
    const auto b = makeUiFont (11.0f, true);
    EXPECT_EQ (a.getTypefacePtr(), b.getTypefacePtr());
    EXPECT_EQ (a.withExtraKerningFactor (0.055f).withHeight (14.0f).getTypefacePtr(), getSemiBoldTypeface());
}

TEST (UiFonts, InterDrawsWithoutBeingInstalled)
{
    // The test run's font folder holds no Inter, so these glyphs can only come from the
    // embedded data.
    EXPECT_FALSE (juce::Font::findAllTypefaceNames().contains ("Inter"));

    const auto image = PixelTools::render (200, 40, 0, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFont (24.0f, true));
        g.drawText ("TARNWICK", 0, 0, 200, 40, juce::Justification::centred);
    });

    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += PixelTools::luma (image.getPixelAt (x, y)) > 200.0f ? 1 : 0;

    EXPECT_GT (ink, 300);
    PixelTools::saveArtefact (image, "inter-semibold-24");
}

TEST (TarnwickLookAndFeelTypeface, ChoosesByBoldAndHeight)
{
    TarnwickLookAndFeel lookAndFeel;
    const auto regular = getRegularTypeface();
    const auto medium = getMediumTypeface();
    const auto semiBold = getSemiBoldTypeface();

    struct Case { juce::Font font; juce::Typeface::Ptr expected; const char* what; };

    const Case cases[] {
        { juce::Font (11.0f), medium, "plain 11" },
        { juce::Font (11.01f), regular, "plain 11.01" },
        { juce::Font (4.0f), medium, "plain 4" },
        { juce::Font (40.0f), regular, "plain 40" },
        { juce::Font (11.0f, juce::Font::bold), semiBold, "bold 11" },
        { juce::Font (11.01f, juce::Font::bold), semiBold, "bold 11.01" },
        { juce::Font (40.0f, juce::Font::bold | juce::Font::italic), semiBold, "bold italic 40" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (c.font), c.expected) << c.what;

    // A font given by point height is judged by the height the framework derives from it.
    const auto byPoints = juce::Font (20.0f).withPointHeight (8.0f);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (byPoints), byPoints.getHeight() <= 11.0f ? medium : regular);
    EXPECT_LE (byPoints.getHeight(), 11.0f);
}

// TarnwickLookAndFeel's text buttons, power buttons and pill switches, judged by their pixels.

#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickLookAndFeel.h"
#include "support/PixelTools.h"

using namespace juce;

namespace
{
constexpr int margin = 12;

struct ButtonDrawing : ::testing::Test
{
    TarnwickLookAndFeel lookAndFeel;

    Image drawTextButton (TextButton& b, bool highlighted, bool down, bool withText = true)
    {
        const auto text = b.getButtonText();
        if (! withText)
            b.setButtonText ({});

        auto image = PixelTools::render (b.getWidth(), b.getHeight(), margin, [&] (Graphics& g)
        {
            const auto colour = b.findColour (b.getToggleState() ? TextButton::buttonOnColourId : TextButton::buttonColourId);
            lookAndFeel.drawButtonBackground (g, b, colour, highlighted, down);
            lookAndFeel.drawButtonText (g, b, highlighted, down);
        });

        b.setButtonText (text);
        return image;
    }

    Image drawToggle (ToggleButton& b, bool highlighted, bool down)
    {
        return PixelTools::render (b.getWidth(), b.getHeight(), margin,
                                   [&] (Graphics& g) { lookAndFeel.drawToggleButton (g, b, highlighted, down); });
    }

    static Colour pixel (const Image& image, float x, float y)
    {
        return PixelTools::at (image, { x + (float) margin, y + (float) margin });
    }
};

// The face colour a pressed or hovered button starts from.
Colour expectedBase (Colour background, bool highlighted, bool down)
{
    auto c = background;
    if (highlighted) c = c.brighter (0.1f);
    if (down) c = c.darker (0.12f);
    return c;
}
} // namespace

TEST_F (ButtonDrawing, TextButtonFaceFollowsHoverAndPress)
{
    TextButton button ("SAVE AS");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (62, 38);
    const auto background = lookAndFeel.findColour (TextButton::buttonColourId);

    struct Case { bool highlighted, down; };
    for (const auto c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } })
    {
        SCOPED_TRACE (String ("highlighted ") + (c.highlighted ? "yes" : "no") + ", down " + (c.down ? "yes" : "no"));
        const auto image = drawTextButton (button, c.highlighted, c.down, false);

        // The face's gradient at the middle of its diagonal lies between the stops at 0.18 and 0.78.
        const auto base = expectedBase (background, c.highlighted, c.down);
        const auto from = base.brighter (c.down ? 0.01f : 0.08f), to = base.darker (0.1f);
        const auto face = Rectangle<float> (1.0f, 1.0f, 60.0f, 36.0f).translated (0.0f, c.down ? 2.0f : 0.0f);
        const auto probe = Point<float> (face.getCentreX() - 8.0f, face.getCentreY() - 4.0f);
        const auto diagonal = face.getBottomRight() - face.getTopLeft();
        const auto along = ((probe + Point<float> (0.5f, 0.5f) - face.getTopLeft()).getDotProduct (diagonal))
                           / diagonal.getDotProduct (diagonal);
        const auto expected = from.interpolatedWith (to, (along - 0.18f) / 0.6f);
        EXPECT_LE (PixelTools::maxChannelDifference (pixel (image, probe.x, probe.y), expected), 4)
            << pixel (image, probe.x, probe.y).toDisplayString (true) << " vs " << expected.toDisplayString (true);

        // The blue hover glow shows just outside the button, where no shadow reaches.
        const auto outside = pixel (image, -2.5f, 8.0f);
        const auto expectedOutside = c.highlighted ? PixelTools::backdrop.overlaidWith (Palette::atAlpha (Palette::blue, 0.1f))
                                                   : PixelTools::backdrop;
        EXPECT_LE (PixelTools::maxChannelDifference (outside, expectedOutside), 1);
    }

    // A pressed face sinks by 2 while the bezel stays: the face's top edge (row 1) gives way to
    // the bezel, and the face now covers row 38, where the shadow showed before.
    const auto up = drawTextButton (button, false, false, false);
    const auto down = drawTextButton (button, false, true, false);
    EXPECT_GT (PixelTools::luma (pixel (up, 31.0f, 1.0f)), PixelTools::luma (pixel (down, 31.0f, 1.0f)) + 20.0f);
    EXPECT_GT (PixelTools::luma (pixel (down, 31.0f, 38.0f)), PixelTools::luma (pixel (up, 31.0f, 38.0f)) + 10.0f);

    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonDrawing, PressedTextSinksOneAndAHalfUnits)
{
    TextButton button ("SAVE AS");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (62, 38);

    // The text alone, drawn four times enlarged (as under the editor's scale, text is then drawn
    // as outlines rather than from the glyph cache, which snaps a plain translation to whole
    // pixels).
    constexpr float zoom = 4.0f;
    const auto drawZoomed = [&] (bool down, bool withText)
    {
        const auto text = button.getButtonText();
        if (! withText)
            button.setButtonText ({});

        auto image = PixelTools::render (62 * 4, 38 * 4, 0, [&] (Graphics& g)
        {
            g.addTransform (AffineTransform::scale (zoom));
            lookAndFeel.drawButtonText (g, button, false, down);
        });

        button.setButtonText (text);
        return image;
    };

    const auto up = PixelTools::inkBetween (drawZoomed (false, true), drawZoomed (false, false));
    const auto down = PixelTools::inkBetween (drawZoomed (true, true), drawZoomed (true, false));

    ASSERT_GT (up.pixels, 200);
    EXPECT_NEAR ((down.centroid.y - up.centroid.y) / zoom, 1.5f, 0.1f);
    EXPECT_NEAR ((down.centroid.x - up.centroid.x) / zoom, 0.0f, 0.1f);
    EXPECT_NEAR (up.centroid.x / zoom, 31.0f, 2.0f);

    PixelTools::saveArtefact (PixelTools::enlarged (drawTextButton (button, true, true), 4), "text-button-hover-pressed");
    PixelTools::saveArtefact (drawZoomed (false, true), "text-button-zoomed");
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonDrawing, ToggledTextButtonUsesTheOnColours)
{
    TextButton off ("x2"), on ("x2");
    for (auto* b : { &off, &on })
    {
        b->setLookAndFeel (&lookAndFeel);
        b->setSize (42, 38);
    }
    on.setToggleState (true, dontSendNotification);

    const auto offImage = PixelTools::snapshot (off);
    const auto onImage = PixelTools::snapshot (on);

    // Face: accent blue when on, the dark default face when off (sampled beside the text).
    const auto onFace = onImage.getPixelAt (8, 19), offFace = offImage.getPixelAt (8, 19);
    EXPECT_GT ((int) onFace.getBlue() - (int) onFace.getRed(), 80);
    EXPECT_GT (onFace.getBlue(), 170);
    EXPECT_LT (PixelTools::luma (offFace), 50.0f);

    // Text: white when on, the palette's text colour when off.
    on.setButtonText ({});
    off.setButtonText ({});
    const auto onInk = PixelTools::inkBetween (onImage, PixelTools::snapshot (on));
    const auto offInk = PixelTools::inkBetween (offImage, PixelTools::snapshot (off));
    EXPECT_GT (onInk.strongestLuma, 245.0f);
    EXPECT_GT (offInk.strongestLuma, 200.0f);
    EXPECT_LT (offInk.strongestLuma, 243.0f);

    PixelTools::saveArtefact (PixelTools::enlarged (onImage, 4), "text-button-on");
    for (auto* b : { &off, &on })
        b->setLookAndFeel (nullptr);
}

namespace
{
struct PowerButton : ButtonDrawing
{
    ToggleButton button { "COMPRESS" };

    PowerButton()
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (30, 30);
        button.setColour (ToggleButton::tickColourId, Palette::amber);
        button.getProperties().set (TarnwickLookAndFeel::sectionPowerProperty, true);
        button.setButtonText ({});
    }

    ~PowerButton() override { button.setLookAndFeel (nullptr); }
};
} // namespace

TEST_F (PowerButton, HoverAndPressChangeNothing)
{
    for (const auto on : { false, true })
    {
        button.setToggleState (on, dontSendNotification);
        const auto plain = drawToggle (button, false, false);
        EXPECT_TRUE (PixelTools::identical (plain, drawToggle (button, true, false))) << on;
        EXPECT_TRUE (PixelTools::identical (plain, drawToggle (button, false, true))) << on;
        EXPECT_TRUE (PixelTools::identical (plain, drawToggle (button, true, true))) << on;
    }
}

TEST_F (PowerButton, OnShowsAccentDiscGlowAndWhiteSymbol)
{
    button.setToggleState (false, dontSendNotification);
    const auto off = drawToggle (button, false, false);
    button.setToggleState (true, dontSendNotification);
    const auto on = drawToggle (button, false, false);

    // Disc beside the symbol (the disc has radius 12.5 around (15, 15); the arc radius 6.16).
    const auto discOn = pixel (on, 24.0f, 15.0f), discOff = pixel (off, 24.0f, 15.0f);
    EXPECT_GT ((int) discOn.getRed() - (int) discOn.getBlue(), 30) << discOn.toDisplayString (true);
    EXPECT_GT (discOff.getBlue(), discOff.getRed());
    EXPECT_LT (PixelTools::luma (discOff), 45.0f);

    // Glow reaches 7 units past the disc, only when on.
    EXPECT_NE (pixel (on, 31.0f, 15.0f), PixelTools::backdrop);
    EXPECT_EQ (pixel (off, 31.0f, 15.0f), PixelTools::backdrop);

    // Symbol stem: white when on, muted blue-grey when off.
    const auto stemOn = pixel (on, 15.0f, 11.0f), stemOff = pixel (off, 15.0f, 11.0f);
    EXPECT_GT (PixelTools::luma (stemOn), 225.0f);
    EXPECT_GT (stemOff.getBlue(), stemOff.getRed());
    EXPECT_LT (PixelTools::luma (stemOff), 150.0f);
    EXPECT_GT (PixelTools::luma (stemOff), 80.0f);

    // The symbol's gap is at the top: above the stem's top, left and right of it, no arc.
    EXPECT_LT (PixelTools::luma (pixel (on, 11.0f, 9.5f)), 150.0f);

    PixelTools::saveArtefact (PixelTools::enlarged (on, 6), "power-button-on");
    PixelTools::saveArtefact (PixelTools::enlarged (off, 6), "power-button-off");
}

TEST_F (PowerButton, NonSquareButtonCentresTheDiscOfTheShorterSide)
{
    button.setToggleState (true, dontSendNotification);
    const auto square = drawToggle (button, false, false);
    button.setSize (40, 30);
    const auto wide = drawToggle (button, false, false);

    // The same picture, moved right by 5.
    for (int y = 0; y < square.getHeight(); ++y)
        for (int x = 0; x < square.getWidth(); ++x)
            ASSERT_EQ (square.getPixelAt (x, y), wide.getPixelAt (x + 5, y)) << x << ", " << y;
}

TEST_F (PowerButton, PropertySetToFalseMeansPill)
{
    ToggleButton pill ("COMPRESS");
    pill.setLookAndFeel (&lookAndFeel);
    pill.setSize (30, 30);
    pill.setColour (ToggleButton::tickColourId, Palette::amber);
    pill.setButtonText ({});

    button.getProperties().set (TarnwickLookAndFeel::sectionPowerProperty, false);
    EXPECT_TRUE (PixelTools::identical (PixelTools::snapshot (button), PixelTools::snapshot (pill)));

    button.getProperties().set (TarnwickLookAndFeel::sectionPowerProperty, true);
    EXPECT_FALSE (PixelTools::identical (PixelTools::snapshot (button), PixelTools::snapshot (pill)));
    pill.setLookAndFeel (nullptr);
}

namespace
{
struct PillSwitch : ButtonDrawing
{
    ToggleButton button { "SOFT CLIP" };

    PillSwitch()
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (124, 34);
        button.setColour (ToggleButton::tickColourId, Palette::amber);
    }

    ~PillSwitch() override { button.setLookAndFeel (nullptr); }

    Image drawWithoutText (bool highlighted, bool down)
    {
        const auto text = button.getButtonText();
        button.setButtonText ({});
        auto image = drawToggle (button, highlighted, down);
        button.setButtonText (text);
        return image;
    }
};
} // namespace

TEST_F (PillSwitch, HasNoTickBoxAndCentresItsText)
{
    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        button.setToggleState (on, dontSendNotification);
        const auto blank = drawWithoutText (false, false);

        // Across the middle row the face changes only gently: no box, tick or text.
        for (int x = 12; x < 124 - 12; ++x)
            ASSERT_LE (PixelTools::maxChannelDifference (pixel (blank, (float) x, 17.0f), pixel (blank, (float) x + 1.0f, 17.0f)), 4) << x;

        const auto ink = PixelTools::inkBetween (drawToggle (button, false, false), blank);
        ASSERT_GT (ink.pixels, 40);
        EXPECT_NEAR (ink.centroid.x - (float) margin, 62.0f, 2.0f);
        EXPECT_NEAR (ink.centroid.y - (float) margin, 17.0f, 2.0f);

        // White text when on, the palette's text at 82 % when off.
        if (on)
        {
            EXPECT_GT (ink.strongestLuma, 240.0f);
        }
        else
        {
            EXPECT_LT (ink.strongestLuma, 225.0f);
        }
    }
}

TEST_F (PillSwitch, PressMovesFaceAndTextButNotGlowShadowOrBezel)
{
    button.setToggleState (true, dontSendNotification);
    const auto up = drawToggle (button, false, false);
    const auto down = drawToggle (button, false, true);

    const auto upInk = PixelTools::inkBetween (up, drawWithoutText (false, false));
    const auto downInk = PixelTools::inkBetween (down, drawWithoutText (false, true));
    EXPECT_NEAR (downInk.centroid.y - upInk.centroid.y, 2.0f, 0.3f);

    // Outside the bezel (left of the button) only the glow lies, the same in both.
    for (int y = 0; y < 34; y += 3)
        EXPECT_EQ (pixel (up, -3.0f, (float) y), pixel (down, -3.0f, (float) y)) << y;
    EXPECT_NE (pixel (up, -3.0f, 17.0f), PixelTools::backdrop);

    // The face's accent: amber on the face when on, dark blue-grey when off.
    const auto faceOn = pixel (up, 20.0f, 17.0f);
    EXPECT_GT ((int) faceOn.getRed() - (int) faceOn.getBlue(), 40);
    button.setToggleState (false, dontSendNotification);
    const auto faceOff = pixel (drawToggle (button, false, false), 20.0f, 17.0f);
    EXPECT_GT (faceOff.getBlue(), faceOff.getRed());
    EXPECT_EQ (pixel (drawToggle (button, false, false), -3.0f, 17.0f), PixelTools::backdrop);

    PixelTools::saveArtefact (PixelTools::enlarged (up, 3), "pill-on");
    PixelTools::saveArtefact (PixelTools::enlarged (down, 3), "pill-on-pressed");
}

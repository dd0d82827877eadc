// TarnwickLookAndFeel's rotary knob: dot counts and sizes by diameter, lit dots by position, the
// current dot, the tick scale's light side and the pointer, judged by their pixels.

#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickKnobGeometry.h"
#include "editor/TarnwickLookAndFeel.h"
#include "support/PixelTools.h"

#include <cfenv>
#include <cmath>

using namespace juce;

namespace
{
constexpr float startAngle = MathConstants<float>::pi * 1.2f;
constexpr float endAngle = MathConstants<float>::pi * 2.8f;

// A knob drawing area (the slider's bounds without its value box) and what it should show.
struct KnobSize
{
    const char* what;
    int width, height;
    bool micro;
    float diameter;
    int dots;
    bool big;
};

// The editor's knobs, plus the edges of the size classes.
const KnobSize editorKnobs[] {
    { "large (Input Gain)", 166, 191, false, 138.0f, 31, true },
    { "Makeup", 138, 161, false, 110.0f, 23, true },
    { "Output Gain", 132, 191, false, 104.0f, 23, false },
    { "Color", 101, 191, false, 73.0f, 17, false },
    { "Broadcast Fit", 84, 78, false, 50.0f, 17, false },
    { "Gate (micro)", 52, 48, true, 32.0f, 17, false },
};

const KnobSize edgeKnobs[] {
    { "d 105", 133, 133, false, 105.0f, 23, false },
    { "d 106", 134, 134, false, 106.0f, 23, true },
    { "d 81", 109, 109, false, 81.0f, 17, false },
    { "d 82", 110, 110, false, 82.0f, 23, false },
    { "d 117", 145, 145, false, 117.0f, 23, true },
    { "d 118", 146, 146, false, 118.0f, 31, true },
};

struct KnobDrawing : ::testing::Test
{
    TarnwickLookAndFeel lookAndFeel;
    Slider slider { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };

    KnobDrawing()
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setColour (Slider::rotarySliderFillColourId, Palette::amber);
    }

    ~KnobDrawing() override { slider.setLookAndFeel (nullptr); }

    Image draw (const KnobSize& size, float position)
    {
        slider.getProperties().set (TarnwickLookAndFeel::microKnobProperty, size.micro);
        return PixelTools::render (size.width, size.height, 0, [&] (Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, size.width, size.height, position, startAngle, endAngle, slider);
        });
    }

    // Points of the dial from the knob's centre: 0 rad at twelve o'clock, clockwise.
    static Point<float> polar (const KnobSize& size, float angle, float radius)
    {
        return { (float) size.width * 0.5f + radius * std::sin (angle), (float) size.height * 0.5f - radius * std::cos (angle) };
    }

    // Counts the separate places along a circle where two pictures differ.
    static int differingRuns (const Image& a, const Image& b, const KnobSize& size, float radius)
    {
        int runs = 0;
        bool inRun = false;
        const auto step = 0.25f / jmax (radius, 1.0f);

        for (auto angle = startAngle - 0.25f; angle <= endAngle + 0.25f; angle += step)
        {
            const auto p = polar (size, angle, radius);
            const auto differs = PixelTools::maxChannelDifference (PixelTools::at (a, p), PixelTools::at (b, p)) > 10;
            runs += differs && ! inRun ? 1 : 0;
            inRun = differs;
        }

        return runs;
    }

    static int expectedCurrentDot (int dots, float position)
    {
        std::fesetround (FE_TONEAREST); // halves to even
        return (int) std::nearbyint ((float) (dots - 1) * position);
    }
};
} // namespace

TEST_F (KnobDrawing, DotCountAndRadiusFollowTheDiameter)
{
    for (const auto& sizes : { std::begin (editorKnobs), std::begin (edgeKnobs) })
    {
        for (auto* size = sizes; size != sizes + 6; ++size)
        {
            SCOPED_TRACE (size->what);
            const auto dotRadius = (size->big ? 0.56f : 0.6f) * size->diameter;
            const auto otherRadius = (size->big ? 0.6f : 0.56f) * size->diameter;
            const auto allLit = draw (*size, 1.0f);
            const auto firstLit = draw (*size, 0.0f);

            // Every dot changes between the two positions: the first from current to lit, the
            // others from unlit to lit. On knobs large enough to tell the two radii apart,
            // nothing changes on the radius the other size class uses.
            EXPECT_EQ (differingRuns (allLit, firstLit, *size, dotRadius), size->dots);
            if (size->diameter >= 100.0f)
            {
                EXPECT_EQ (differingRuns (allLit, firstLit, *size, otherRadius), 0);
            }
        }
    }
}

TEST_F (KnobDrawing, LitDotsRunFromTheFirstToTheCurrentOne)
{
    for (const auto& size : { editorKnobs[0], editorKnobs[4], editorKnobs[5] })
    {
        const auto radius = (size.big ? 0.56f : 0.6f) * size.diameter;
        const auto litReference = draw (size, 1.0f);
        const auto unlitReference = draw (size, 0.0f);

        for (const auto position : { 0.0f, 0.03125f, 0.09375f, 0.5f, 0.77f, 1.0f })
        {
            SCOPED_TRACE (String (size.what) + " at " + String (position));
            const auto image = draw (size, position);
            const auto current = expectedCurrentDot (size.dots, position);

            for (int j = 1; j < size.dots - 1; ++j)
            {
                const auto p = polar (size, startAngle + (float) j / (float) (size.dots - 1) * (endAngle - startAngle), radius);
                const auto pixel = PixelTools::at (image, p);
                const auto toLit = PixelTools::maxChannelDifference (pixel, PixelTools::at (litReference, p));
                const auto toUnlit = PixelTools::maxChannelDifference (pixel, PixelTools::at (unlitReference, p));

                if (j < current)
                {
                    EXPECT_EQ (toLit, 0) << "dot " << j << " should be lit";
                }
                else if (j > current)
                {
                    EXPECT_EQ (toUnlit, 0) << "dot " << j << " should be unlit";
                }
                else
                {
                    EXPECT_GT (PixelTools::luma (pixel), PixelTools::luma (PixelTools::at (litReference, p)) + 10.0f)
                        << "dot " << j << " should be the brighter current dot";
                }
            }
        }
    }
}

TEST_F (KnobDrawing, CurrentDotRoundsHalvesToEven)
{
    // 17 dots: 16 x 0.03125 = 0.5 rounds to dot 0, 16 x 0.09375 = 1.5 rounds to dot 2.
    const auto& size = editorKnobs[4];
    const auto radius = 0.6f * size.diameter;
    const auto dot = [&] (const Image& image, int j)
    {
        return PixelTools::at (image, polar (size, startAngle + (float) j / 16.0f * (endAngle - startAngle), radius));
    };

    const auto atZero = draw (size, 0.0f), atHalf = draw (size, 0.03125f);
    const auto atTwo = draw (size, 2.0f / 16.0f), atOneAndHalf = draw (size, 0.09375f);

    for (int j = 0; j < 17; ++j)
    {
        EXPECT_EQ (dot (atHalf, j), dot (atZero, j)) << j;
        EXPECT_EQ (dot (atOneAndHalf, j), dot (atTwo, j)) << j;
    }

    EXPECT_EQ (expectedCurrentDot (17, 0.03125f), 0);
    EXPECT_EQ (expectedCurrentDot (17, 0.09375f), 2);
}

TEST_F (KnobDrawing, TicksAreLightOnTheLeftAndDarkOnTheRight)
{
    for (const auto& size : { editorKnobs[0], editorKnobs[3] })
    {
        SCOPED_TRACE (size.what);
        const auto ticks = size.diameter < 82.0f ? 44 : 64;
        const auto halfStep = MathConstants<float>::pi / (float) ticks;
        const auto radius = 0.48f * size.diameter;
        const auto image = draw (size, 0.5f);
        const auto lumaAt = [&] (float angle) { return PixelTools::luma (PixelTools::at (image, polar (size, angle, radius))); };

        // Nine o'clock (a tick on both scales) against the gaps beside it, and three o'clock.
        const auto left = MathConstants<float>::pi * 1.5f, right = MathConstants<float>::pi * 0.5f;
        EXPECT_GT (lumaAt (left), lumaAt (left - halfStep) + 3.0f);
        EXPECT_GT (lumaAt (left), lumaAt (left + halfStep) + 3.0f);
        EXPECT_LT (lumaAt (right), lumaAt (right - halfStep) - 3.0f);
        EXPECT_LT (lumaAt (right), lumaAt (right + halfStep) - 3.0f);
    }
}

TEST_F (KnobDrawing, PointerShowsTheValue)
{
    const auto& size = editorKnobs[0];

    for (const auto position : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (position);
        const auto image = draw (size, position);
        const auto angle = startAngle + position * (endAngle - startAngle);

        EXPECT_GT (PixelTools::luma (PixelTools::at (image, polar (size, angle, 0.2f * size.diameter))), 200.0f);
        EXPECT_LT (PixelTools::luma (PixelTools::at (image, polar (size, angle + MathConstants<float>::pi, 0.2f * size.diameter))), 150.0f);

        // The tip's dot in the accent, brightened.
        const auto tip = PixelTools::at (image, polar (size, angle, 0.32f * size.diameter));
        EXPECT_GT ((int) tip.getRed() - (int) tip.getBlue(), 40) << tip.toDisplayString (true);
    }
}

TEST_F (KnobDrawing, MicroKnobKeepsTheWideHaloBeyondItsMargin)
{
    // The gate knob (52 x 48, margin 8, d = 32): its halo is the knob square widened by 14, a
    // circle of radius 30 around (26, 24), so it reaches 6 units above the drawing area, where
    // nothing else is drawn. The slider's bounds clip it in the editor.
    const auto& size = editorKnobs[5];
    slider.getProperties().set (TarnwickLookAndFeel::microKnobProperty, true);
    const auto image = PixelTools::render (size.width, size.height, 10, [&] (Graphics& g)
    {
        lookAndFeel.drawRotarySlider (g, 0, 0, size.width, size.height, 0.5f, startAngle, endAngle, slider);
    });

    EXPECT_NE (image.getPixelAt (10 + 26, 10 - 5), PixelTools::backdrop);
    EXPECT_EQ (image.getPixelAt (10 + 26, 10 - 8), PixelTools::backdrop);

    // Without the property the margin is 14 and the knob is smaller (d = 20): its halo ends at
    // radius 24, above which the backdrop shows.
    slider.getProperties().set (TarnwickLookAndFeel::microKnobProperty, false);
    const auto plain = PixelTools::render (size.width, size.height, 10, [&] (Graphics& g)
    {
        lookAndFeel.drawRotarySlider (g, 0, 0, size.width, size.height, 0.5f, startAngle, endAngle, slider);
    });
    EXPECT_EQ (plain.getPixelAt (10 + 26, 10 - 1), PixelTools::backdrop);
    EXPECT_NE (plain.getPixelAt (10 + 26, 10 + 1), PixelTools::backdrop);
}

TEST_F (KnobDrawing, GeometryClassesMatchTheirBoundaries)
{
    using TarnwickKnobGeometry::KnobLayout;

    for (const auto& sizes : { std::begin (editorKnobs), std::begin (edgeKnobs) })
    {
        for (auto* size = sizes; size != sizes + 6; ++size)
        {
            SCOPED_TRACE (size->what);
            const auto knob = KnobLayout::forArea (0, 0, size->width, size->height, size->micro);
            EXPECT_FLOAT_EQ (knob.diameter, size->diameter);
            EXPECT_EQ (knob.big, size->big);
            EXPECT_EQ (knob.dotCount(), size->dots);
            EXPECT_EQ (knob.tickCount(), size->diameter < 82.0f ? 44 : 64);
        }
    }

    // Degenerate areas collapse to nothing instead of going negative.
    EXPECT_FLOAT_EQ (KnobLayout::forArea (0, 0, 10, 40, false).diameter, 0.0f);
}

TEST_F (KnobDrawing, DegenerateAreasDrawWithoutTrouble)
{
    const KnobSize tiny { "tiny", 20, 12, false, 0.0f, 17, false };
    const auto image = draw (tiny, 0.5f);
    EXPECT_EQ (image.getWidth(), 20);
}

TEST_F (KnobDrawing, EditorKnobGallery)
{
    // Every knob size of the editor at three positions, in the section accents, as a picture for
    // people to look at; each knob must at least cover its centre with its cap.
    const Colour accents[] { Palette::cyan, Palette::amber, Palette::lime, Palette::pink, Palette::purple, Palette::teal };
    const auto cellWidth = 170, cellHeight = 195;
    Image gallery (Image::ARGB, cellWidth * 6, cellHeight * 3, true);
    Graphics g (gallery);
    g.fillAll (PixelTools::backdrop);

    for (int row = 0; row < 3; ++row)
    {
        const auto position = (float) row * 0.5f;

        for (int column = 0; column < 6; ++column)
        {
            const auto& size = editorKnobs[column];
            slider.setColour (Slider::rotarySliderFillColourId, accents[column]);
            const auto image = draw (size, position);
            const auto centre = image.getPixelAt (size.width / 2, size.height / 2);
            EXPECT_NE (centre, PixelTools::backdrop) << size.what;
            g.drawImageAt (image, column * cellWidth, row * cellHeight);
        }
    }

    PixelTools::saveArtefact (gallery, "knobs-all-sizes");
    PixelTools::saveArtefact (PixelTools::enlarged (draw (editorKnobs[5], 0.6f), 8), "knob-micro-enlarged");
}

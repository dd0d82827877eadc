/*
 * Keeps a tilt value and paints it as a curve inside a framed box. setTilt limits and stores the
 * value, repainting only when it moved, and paint maps the stored tilt onto the heights of the two
 * curve ends.
 */
#include "editor/TarnwickTiltDisplay.h"

#include "editor/DisplayValue.h"
#include "editor/Palette.h"

TarnwickTiltDisplay::TarnwickTiltDisplay (juce::Colour accent) : accentColour (accent) {}

TarnwickTiltDisplay::~TarnwickTiltDisplay() = default;

void TarnwickTiltDisplay::setTilt (float newTiltDb)
{
    const auto value = DisplayValue::clampedOr (newTiltDb, -maxTiltDb, maxTiltDb, 0.0f);
    if (DisplayValue::approximatelySame (value, tiltDb))
        return;

    tiltDb = value;
    repaint();
}

void TarnwickTiltDisplay::paint (juce::Graphics& g)
{
    const auto w = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    const auto h = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const auto curveWidth = juce::jmax (w - 14.0f, 0.0f);
    // Centre of the band left after a 5 px margin above and below; at a height of 41, h is 40 and
    // middle is (40 - 10) * 0.5 + 5.5 = 20.5.
    const auto middle = juce::jmax (h - 10.0f, 0.0f) * 0.5f + 5.5f;
    // Tilt as a fraction of its range; at +4.5 dB, k is 0.5, so the right end rises 2.5 px and the
    // left end drops 1.1 px, since y grows downward.
    const auto k = tiltDb / maxTiltDb;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b111e), 0.5f, 0.5f,
                                             juce::Colour (0xff151e30), w + 0.5f, h + 0.5f, false));
    g.fillRect (0.5f, 0.5f, w, h);

    g.setColour (juce::Colour (0x60708bu).withAlpha ((juce::uint8) 184));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, w, h), 1.0f);

    g.setColour (Palette::atAlphaByte (Palette::white, 26));
    g.drawHorizontalLine (juce::roundToInt (middle), 7.5f, 7.5f + curveWidth);

    const auto left = 7.5f;
    const auto right = 7.5f + curveWidth;
    const auto yLeft = middle + leftEndDrop * k;
    const auto yRight = middle - rightEndRise * k;

    juce::Path curve;
    curve.startNewSubPath (left, yLeft);
    // With control points at 32% and 68% of the width, each end leaves level at its own height,
    // giving an S-shaped step between them.
    curve.cubicTo (left + 0.32f * curveWidth, yLeft, left + 0.68f * curveWidth, yRight, right, yRight);

    // A wide, faint stroke under the thin, bright one gives the line a soft glow.
    g.setColour (Palette::atAlphaByte (accentColour, 46));
    g.strokePath (curve, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (accentColour.brighter (0.12f));
    g.strokePath (curve, juce::PathStrokeType (1.35f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (Palette::atAlphaByte (Palette::white, 184));
    g.fillEllipse (right - 1.6f, yRight - 1.6f, 3.2f, 3.2f);
}

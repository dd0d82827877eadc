/*
 * Draws the density section's glue reduction as a caption, a one-decimal readout and a row of four
 * lamp segments in a dark well. setReduction clamps the value to 0 ... 12 dB, stores it and
 * repaints only on a real change. paint takes the readout from getReadoutText and the lit count
 * from getLitSegmentCount, so the drawing matches what those two report.
 */
#include "editor/TarnwickGlueMeter.h"

#include "editor/DisplayValue.h"
#include "editor/Palette.h"
#include "editor/UiFonts.h"

#include <cmath>

TarnwickGlueMeter::TarnwickGlueMeter() = default;
TarnwickGlueMeter::~TarnwickGlueMeter() = default;

void TarnwickGlueMeter::setReduction (float newReductionDb)
{
    const auto value = DisplayValue::clampedOr (newReductionDb, 0.0f, maxReductionDb, 0.0f);
    if (DisplayValue::approximatelySame (value, reductionDb))
        return;

    reductionDb = value;
    repaint();
}

int TarnwickGlueMeter::getLitSegmentCount() const noexcept
{
    // Nothing lights below 0.25 dB; from there the count is the reduction rounded up, capped at
    // four: 0.25 gives 1, 1.0 gives 1, 1.01 gives 2, 3.5 gives 4.
    if (reductionDb < firstSegmentFromDb)
        return 0;

    return juce::jmin (segmentCount, (int) std::ceil (reductionDb));
}

juce::String TarnwickGlueMeter::getReadoutText() const
{
    // One decimal and a " dB" suffix, so a reduction of 3 reads "3.0 dB".
    return juce::String ((double) reductionDb, 1) + " dB";
}

void TarnwickGlueMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();

    g.setColour (Palette::mutedText);
    g.setFont (makeUiFont (7.8f, false).withExtraKerningFactor (0.07f));
    // The caption ends 66 units short of the right edge, clear of the readout's 61-unit box, which
    // stops one unit in.
    g.drawText ("GLUE REDUCTION", juce::Rectangle<int> (1, 0, getWidth() - 66, 12), juce::Justification::centredLeft, true);

    g.setColour (Palette::atAlphaByte (Palette::text, 209));
    g.setFont (makeUiFont (8.2f, false));
    g.drawText (getReadoutText(), juce::Rectangle<int> (getWidth() - 62, 0, 61, 12),
                juce::Justification::centredRight, true);

    g.setColour (Palette::atAlphaByte (Palette::black, 224));
    g.fillRoundedRectangle (0.0f, 14.0f, w, 18.0f, 4.0f);
    g.setColour (Palette::atAlphaByte (Palette::white, 22));
    g.drawRoundedRectangle (0.6f, 14.6f, juce::jmax (w - 1.2f, 0.0f), 16.8f, 3.5f, 0.8f);
    g.setColour (Palette::atAlphaByte (Palette::black, 235));
    g.drawLine (5.0f, 16.0f, w - 5.0f, 16.0f, 1.2f);

    // The well less 6 units of padding each side and three 5-unit gaps, split four ways: a width
    // of 200 gives (188 - 15) / 4 = 43.25.
    const float segment = (juce::jmax (w - 12.0f, 0.0f) - 15.0f) / 4.0f;
    const int litCount = getLitSegmentCount();
    const juce::Colour hot (0xffff5147);

    for (int k = 0; k < segmentCount; ++k)
    {
        const float x = 6.0f + (float) k * (segment + 5.0f);
        // The colour steps from amber at the first segment to the hot colour at the fourth, as k /
        // 3 goes 0, 1/3, 2/3, 1.
        const auto segmentColour = Palette::amber.interpolatedWith (hot, (float) k / 3.0f);
        const bool lit = k < litCount;

        g.setColour (juce::Colour (0xff020303));
        // Every segment, lit or not, first gets a slightly larger black socket.
        g.fillRoundedRectangle (x - 0.8f, 18.2f, juce::jmax (segment + 1.6f, 0.0f), 9.6f, 1.8f);

        if (lit)
        {
            // A lit segment adds a faint glow 2.4 units beyond its edges before its bright
            // gradient face.
            g.setColour (Palette::atAlphaByte (segmentColour, 71));
            g.fillRoundedRectangle (x - 2.4f, 16.2f, juce::jmax (segment + 4.8f, 0.0f), 13.6f, 3.2f);

            g.setGradientFill (juce::ColourGradient (segmentColour.brighter (0.42f), x, 19.0f,
                                                     segmentColour.darker (0.18f), x + segment, 27.0f, false));
        }
        else
        {
            juce::ColourGradient dark (juce::Colour (0xff17191a), x, 19.0f, juce::Colour (0xff050606), x + segment, 27.0f, false);
            dark.addColour (0.3, juce::Colour (0xff0d0f10));
            g.setGradientFill (dark);
        }
        g.fillRoundedRectangle (x, 19.0f, segment, 8.0f, 1.4f);

        g.setColour (lit ? Palette::atAlphaByte (segmentColour, 140) : Palette::atAlphaByte (juce::Colour (0xff3a3d3f), 158));
        g.drawRoundedRectangle (x + 0.4f, 19.4f, juce::jmax (segment - 0.8f, 0.0f), 7.2f, 1.2f, 0.7f);

        g.setColour (Palette::atAlpha (Palette::white, lit ? 0.34f : 0.035f));
        g.drawLine (x + 1.0f, 20.0f, x + segment - 1.0f, 20.0f, 0.7f);
    }
}

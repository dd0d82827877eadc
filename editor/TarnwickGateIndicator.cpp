/*
 * Shows the gate's gain reduction as a small lamp beside a "GATE" caption. setReduction clamps and
 * stores the value and repaints only when it really changed; paint lights the lamp once isLit
 * holds and makes the halo more opaque with deeper reduction.
 */
#include "editor/TarnwickGateIndicator.h"

#include "editor/DisplayValue.h"
#include "editor/Palette.h"
#include "editor/UiFonts.h"

TarnwickGateIndicator::TarnwickGateIndicator() = default;
TarnwickGateIndicator::~TarnwickGateIndicator() = default;

void TarnwickGateIndicator::setReduction (float newReductionDb)
{
    // Clamped to 0 ... 24 dB with 0 as the fallback; a value that approximatelySame finds equal to
    // the stored one causes no repaint.
    const auto value = DisplayValue::clampedOr (newReductionDb, 0.0f, maxReductionDb, 0.0f);
    if (DisplayValue::approximatelySame (value, reductionDb))
        return;

    reductionDb = value;
    repaint();
}

void TarnwickGateIndicator::paint (juce::Graphics& g)
{
    const bool lit = isLit();
    // Depth is reduction over 12 dB, capped at 1: 6 dB gives 0.5 and a halo alpha of 0.14 + 0.12 =
    // 0.26; from 12 dB up the alpha stays at 0.38.
    const auto depth = juce::jlimit (0.0f, 1.0f, reductionDb / fullHaloDb);
    const juce::Rectangle<float> lamp (3.0f, 4.0f, 8.0f, 8.0f);

    g.setColour (Palette::atAlphaByte (Palette::black, 209));
    g.fillEllipse (1.5f, 3.5f, 11.0f, 11.0f);

    if (lit)
    {
        g.setColour (Palette::atAlpha (Palette::amber, 0.14f + 0.24f * depth));
        g.fillEllipse (-1.0f, 0.0f, 16.0f, 16.0f);

        g.setGradientFill (juce::ColourGradient (Palette::amber.brighter (0.45f), 3.0f, 4.0f,
                                                 Palette::amber.darker (0.35f), 11.0f, 12.0f, false));
        g.fillEllipse (lamp);
    }
    else
    {
        g.setColour (juce::Colour (0xff121516));
        g.fillEllipse (lamp);
    }

    g.setColour (lit ? Palette::amber.brighter (0.2f) : juce::Colour (0xff404548));
    g.drawEllipse (lamp, 0.8f);

    g.setColour (Palette::atAlphaByte (Palette::mutedText, 230));
    g.setFont (makeUiFont (8.2f, false).withExtraKerningFactor (0.07f));
    // The caption takes everything to the right of the 16-unit lamp column.
    g.drawText ("GATE", juce::Rectangle<int> (16, 0, getWidth() - 16, getHeight()), juce::Justification::centredLeft, true);
}

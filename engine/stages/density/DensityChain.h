#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/stages/density/ColorShaper.h"
#include "engine/stages/density/GlueCompressor.h"
#include "engine/stages/dsp/FastDecibels.h"
#include "engine/stages/dsp/QueuedChoiceCrossfade.h"
#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"

// Density stage, run at the oversampled rate: colour (one of nine saturation characters, mixed in
// by the colour amount) followed by glue (a gentle program compressor). A change of colour type
// crossfades from the old character to the new one over 50 ms; switching the stage off fades back
// to the untouched input over 50 ms. Processes at most two channels, with one linked detector.
class DensityChain
{
public:
    static constexpr double rampSeconds = 0.05;

    void prepare (double newSampleRate, const DensitySettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const DensitySettings& settings);

    // Clears every filter and the compressor, and ends any crossfade.
    void reset();

    // Every smoother straight to the settings, the colour type taken at once, no crossfade.
    void jumpToSettings (const DensitySettings& settings);

    float reductionDb() const noexcept { return currentReductionDb; }

    // One sample through a type's filters and curve (type 0 ... 8, channel 0 or 1; other indices
    // are clamped to those ranges, so a stray index cannot reach past the filters).
    float shapeColorSample (int type, int channel, float sample) noexcept
    {
        return shaper.shapeSample (ColorTypes::clamp (type), juce::jlimit (0, ColorShaper::maxChannels - 1, channel), sample);
    }

    // Starts a crossfade to a type; nothing happens when it is already the current type.
    void setColorType (int type) noexcept;

    // Clears the filter states of one type on both channels.
    void resetColorFilters (int type) noexcept { shaper.resetType (type); }

    int currentColorType() const noexcept { return colorType.currentChoice(); }
    bool isColorCrossfading() const noexcept { return colorType.isFading(); }

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void applySettings (const DensitySettings& settings, SettingsMove move) noexcept;

    double sampleRate = 48000.0;
    ColorShaper shaper;
    GlueCompressor glue;
    LinearSmoother colorAmount, glueAmount;
    OnOffFade enabledMix;
    QueuedChoiceCrossfade colorType { ColorTypes::console };
    float currentReductionDb = 0.0f;
    alignas (16) float incomingShaped[ColorShaper::maxChannels][ColorShaper::maxRunLength] {};
    alignas (16) float outgoingShaped[ColorShaper::maxChannels][ColorShaper::maxRunLength] {};
    alignas (16) float glueGain[ColorShaper::maxRunLength] {}; // -reduction in dB, then the gain
    alignas (16) float enabledRun[ColorShaper::maxRunLength] {};
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"

// The end of the chain at the oversampled rate: output gain times compressor makeup, auto level,
// and the safety ceiling as a hard clamp or a soft clip (crossfaded when switched), then the
// ceiling once more at the base rate after the oversampler. Auto level steers the long-term output
// level back toward the long-term level of the raw input, by at most 9 dB either way.
class OutputStage
{
public:
    // Ramps for the oversampled rate, every smoother at the settings, auto level back to unity
    // and both long-term levels to 0.
    void prepare (double baseRate, double oversampledRate, const OutputSettings& settings);
    void reset() noexcept;
    void jumpToSettings (const OutputSettings& settings) noexcept;

    // The level of the raw input of the block (before input gain); auto level compares it with
    // the output level once the block has been processed.
    void measureInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    // Sets the smoothers' targets for the block (at its start, before the stages run).
    void setTargets (const OutputSettings& settings) noexcept;

    // The oversampled block in place: auto-level target from earlier blocks, gains and ceiling per
    // sample, then the long-term levels; baseSamples is the block's length at the base rate.
    // Returns false when a sample that reached the stage was not finite (the ceiling would have
    // turned it into a full-scale value), so the caller can discard the block.
    [[nodiscard]] bool process (juce::AudioBuffer<float>& oversampled, const OutputSettings& settings, int baseSamples) noexcept;

    // The ceiling at the base rate, after the oversampler: the setting itself, not its ramp.
    static void clipToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, const OutputSettings& settings) noexcept;

    // Soft clip of one sample toward the ceiling gain: identity up to the knee, then an
    // exponential approach to the ceiling with unit slope at the knee.
    static float softClipSample (float y, float ceilingGain) noexcept;

private:
    using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void applySettings (const OutputSettings& settings, SettingsMove move) noexcept;
    void updateAutoLevelTarget (const OutputSettings& settings) noexcept;
    void updateLongTermLevels (float outputRms, int baseSamples) noexcept;

    double baseSampleRate = 0.0;
    MultiplicativeSmoother makeupGainSmoother { 1.0f };
    MultiplicativeSmoother outputGainSmoother { 1.0f };
    MultiplicativeSmoother autoLevelGainSmoother { 1.0f };
    OnOffFade softClipMix;
    LinearSmoother ceilingGainSmoother { 0.0f };
    float inputLevelAverage = 0.0f;
    float outputLevelAverage = 0.0f;
    float blockInputRms = 0.0f;
};

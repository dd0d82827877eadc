/*
 * Applies gain and the ceiling per sample at the oversampled rate, with auto level on top.
 * setTargets or jumpToSettings move the smoothers. measureInput must see the block's raw input
 * before process, because process folds blockInputRms into the long-term averages after it has
 * shaped the block. Each block's auto-level target comes from the averages left by earlier blocks.
 * clipToCeiling holds no state and is applied later at the base rate.
 */
#include "engine/stages/output/OutputStage.h"

#include <cmath>

namespace
{
constexpr float autoLevelInputFloor = 0.0017782794f; // 10^-2.75: -55 dBFS RMS
// The output floor keeps auto level from comparing against an output too quiet to give a
// meaningful dB difference.
constexpr float autoLevelOutputFloor = 1.0e-6f;
// The dB difference is clamped to ±9 dB, so the auto gain stays between about 0.355 and 2.82.
constexpr float autoLevelRangeDb = 9.0f;
constexpr double shortRampSeconds = 0.03;
// Auto level glides over 1 s, against 30 ms for the other gains, so its corrections move slowly.
constexpr double autoLevelRampSeconds = 1.0;

float dbToGain (float dB) noexcept { return juce::Decibels::decibelsToGain (dB); }
float gainToDb (float gain) noexcept { return juce::Decibels::gainToDecibels (gain); }

// 1.5 dB under the ceiling, but never above -2.5 dBFS. The two factors are worked out when the
// library loads, not on the audio thread's first call (a guarded static there may block).
const float kneeUnderCeiling = std::pow (10.0f, -0.075f);
// For a ceiling of 0 dB the knee is min(0.841, 0.750) = 0.750. For -6 dB (0.501) it is 0.501 ×
// 0.841 ≈ 0.422.
const float kneeLimit = std::pow (10.0f, -0.125f);

float softClipKnee (float ceilingGain) noexcept
{
    return std::min (ceilingGain * kneeUnderCeiling, kneeLimit);
}

float softClipWithKnee (float y, float ceilingGain, float knee) noexcept
{
    const float magnitude = std::abs (y);
    if (magnitude <= knee)
        return y;

    // With ceiling 1 and knee 0.75, an input of 1.0 gives e = exp(-1) ≈ 0.368 and v = 0.632 × 0.25
    // + 0.75 ≈ 0.908. As the input grows, e falls toward 0 and v rises toward the ceiling.
    const float e = std::exp (-(magnitude - knee) / (ceilingGain - knee));
    const float v = (1.0f - e) * (ceilingGain - knee) + knee;
    // copysign restores the sign of y, and min keeps a rounded v from passing the ceiling.
    return std::copysign (std::min (ceilingGain, v), y);
}

// With compression off the makeup target is unity, so makeupDb only takes effect while the
// compressor is on.
float makeupTarget (const OutputSettings& s) noexcept { return s.compressEnabled ? dbToGain (s.makeupDb) : 1.0f; }
} // namespace

// This works out the knee on every call; process works it out once per sample frame and shares it
// across channels.
float OutputStage::softClipSample (float y, float ceilingGain) noexcept
{
    return softClipWithKnee (y, ceilingGain, softClipKnee (ceilingGain));
}

// The smoothers run at the oversampled rate because process steps them once per oversampled
// sample. baseSampleRate is kept because the long-term time constant counts base-rate samples.
void OutputStage::prepare (double baseRate, double oversampledRate, const OutputSettings& settings)
{
    baseSampleRate = baseRate;
    makeupGainSmoother.reset (oversampledRate, shortRampSeconds);
    outputGainSmoother.reset (oversampledRate, shortRampSeconds);
    softClipMix.prepare (oversampledRate, shortRampSeconds);
    ceilingGainSmoother.reset (oversampledRate, shortRampSeconds);
    autoLevelGainSmoother.reset (oversampledRate, autoLevelRampSeconds);
    jumpToSettings (settings);
    reset();
}

void OutputStage::reset() noexcept
{
    // The auto gain snaps to unity and both averages go to 0. The target then stays at unity until
    // loud input rebuilds the input average above its floor.
    autoLevelGainSmoother.setCurrentAndTargetValue (1.0f);
    inputLevelAverage = 0.0f;
    outputLevelAverage = 0.0f;
}

void OutputStage::jumpToSettings (const OutputSettings& settings) noexcept
{
    applySettings (settings, SettingsMove::jump);
}

void OutputStage::setTargets (const OutputSettings& settings) noexcept
{
    applySettings (settings, SettingsMove::ramp);
}

void OutputStage::applySettings (const OutputSettings& settings, SettingsMove move) noexcept
{
    moveSmoother (makeupGainSmoother, makeupTarget (settings), move);
    moveSmoother (outputGainSmoother, dbToGain (settings.outputGainDb), move);
    softClipMix.moveTo (settings.softClip, move);
    moveSmoother (ceilingGainSmoother, dbToGain (settings.ceilingDb), move);
}

void OutputStage::measureInput (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    double inputSquares = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            inputSquares += static_cast<double> (data[i]) * static_cast<double> (data[i]);
    }
    // The mean square is taken over every channel and sample. max(1, …) turns an empty block into
    // 0 instead of a division by zero.
    blockInputRms = std::sqrt (static_cast<float> (inputSquares / std::max (1, numChannels * numSamples)));
}

// Below -55 dBFS (pauses, silence) auto level holds its last target.
void OutputStage::updateAutoLevelTarget (const OutputSettings& settings) noexcept
{
    // With auto level off the target is unity, and the 1 s ramp returns the gain there smoothly.
    if (! settings.autoLevel)
    {
        autoLevelGainSmoother.setTargetValue (1.0f);
        return;
    }

    // If the input average is -20 dB and the output average -26 dB, the difference is 6 dB and the
    // target about 2.0. A 15 dB difference is clamped to 9 dB.
    if (inputLevelAverage > autoLevelInputFloor && outputLevelAverage > autoLevelOutputFloor)
    {
        const float difference = juce::jlimit (-autoLevelRangeDb, autoLevelRangeDb,
                                               gainToDb (inputLevelAverage) - gainToDb (outputLevelAverage));
        autoLevelGainSmoother.setTargetValue (dbToGain (difference));
    }
}

bool OutputStage::process (juce::AudioBuffer<float>& oversampled, const OutputSettings& settings, int baseSamples) noexcept
{
    // The target uses only earlier blocks' averages, since this block's levels are folded in after
    // the loop.
    updateAutoLevelTarget (settings);

    const int n = oversampled.getNumChannels();
    const int M = oversampled.getNumSamples();
    auto* const* channels = oversampled.getArrayOfWritePointers();
    double outputSquares = 0.0;

    for (int j = 0; j < M; ++j)
    {
        // Each smoother advances once per sample frame, so all channels share the same gains and
        // the ramps keep time at the oversampled rate.
        const float o = outputGainSmoother.getNextValue();
        const float m = makeupGainSmoother.getNextValue();
        const float autoGain = autoLevelGainSmoother.getNextValue();
        const float mix = softClipMix.next();
        const float ceilingGain = ceilingGainSmoother.getNextValue();
        const float g = m * o;
        const float knee = softClipKnee (ceilingGain);

        for (int c = 0; c < n; ++c)
        {
            // The output level is measured after the gains but before auto level.
            const float x = g * channels[c][j];
            outputSquares += static_cast<double> (x) * static_cast<double> (x);
            const float y = autoGain * x;
            const float hard = juce::jlimit (-ceilingGain, ceilingGain, y);
            const float soft = softClipWithKnee (y, ceilingGain, knee);
            // A mix of 0 gives the hard clamp and 1 the soft clip; values in between crossfade
            // while the switch ramps.
            channels[c][j] = hard + mix * (soft - hard);
        }
    }

    updateLongTermLevels (std::sqrt (static_cast<float> (outputSquares / std::max (1, n * M))), baseSamples);

    // Squares of finite floats cannot overflow a double sum, so only a sample that was infinite
    // or not a number makes it so.
    return std::isfinite (outputSquares);
}

void OutputStage::updateLongTermLevels (float outputRms, int baseSamples) noexcept
{
    const float inputRms = blockInputRms;
    // Input blocks at or below -55 dBFS leave both averages untouched, so the comparison only
    // learns from signal.
    if (inputRms <= autoLevelInputFloor)
        return;

    // A finite block loud enough to overflow its mean square would make both levels infinite for
    // good, their difference NaN and the auto-level target 0; such a block is left out like a
    // quiet one.
    if (! std::isfinite (inputRms) || ! std::isfinite (outputRms))
        return;

    // The time constant is 0.8 s of base-rate samples. At 48 kHz a 480-sample block gives a =
    // exp(-0.0125) ≈ 0.988, moving each average about 1.2 % toward the block's RMS. max(…, 1)
    // avoids dividing by zero before prepare.
    const float timeBase = static_cast<float> (std::max (baseSampleRate, 1.0) * 0.8);
    const float a = std::exp (-static_cast<float> (baseSamples) / timeBase);
    inputLevelAverage = (1.0f - a) * inputRms + a * inputLevelAverage;
    outputLevelAverage = a * outputLevelAverage + (1.0f - a) * outputRms;
}

void OutputStage::clipToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, const OutputSettings& settings) noexcept
{
    // This uses the ceiling setting directly, so a ceiling change takes effect here at once while
    // the oversampled stage is still ramping toward it.
    const float limit = dbToGain (settings.ceilingDb);
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        juce::FloatVectorOperations::clip (data, data, -limit, limit, buffer.getNumSamples());
    }
}

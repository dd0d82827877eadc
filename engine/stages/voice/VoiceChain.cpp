/*
 * Runs the voice chain in place on up to two channels, one sample at a time through every stage.
 * Settings reach the stages through smoothers: prepare jumps them to the given values, and each
 * process call ramps them toward new ones over 50 ms. Prepare must come first, because it sizes
 * the lookahead, designs every stage for the rate and clears their states.
 */
#include "engine/stages/voice/VoiceChain.h"

#include <algorithm>
#include <cmath>

namespace
{
// 50 ms is 2400 samples at 48 kHz.
constexpr double controlRampSeconds = 0.05;

// Converts a percent to 0 ... 1 with clamping: 40 gives 0.4, 150 gives 1 and -10 gives 0.
float amountOf (float percent) noexcept { return juce::jlimit (0.0f, 1.0f, percent / 100.0f); }

// One-hot weight of a three-way choice; out-of-range indices are clamped (negative counts as 0).
float oneHotWeight (int index, int position) noexcept
{
    // Mode 1 gives the weights 0, 1, 0; mode 5 is clamped to 2 and gives 0, 0, 1.
    return juce::jlimit (0, 2, index) == position ? 1.0f : 0.0f;
}
} // namespace

void VoiceChain::prepare (double newSampleRate, const VoiceSettings& settings)
{
    sampleRate = std::max (1.0, newSampleRate);
    lookahead.prepare (LookaheadDelay::samplesForRate (sampleRate));
    updateFilters();

    // Ramp lengths are set here, before the first settings are applied.
    for (auto* smoother : { &compressAmount, &deEsserAmount, &presenceAmount, &broadcastFitAmount, &lowCutWeights[0],
                            &lowCutWeights[1], &lowCutWeights[2], &eqModeWeights[0], &eqModeWeights[1],
                            &eqModeWeights[2] })
        smoother->reset (sampleRate, controlRampSeconds);
    compressEnabledMix.prepare (sampleRate, controlRampSeconds);
    eqEnabledMix.prepare (sampleRate, controlRampSeconds);

    jumpToSettings (settings);
    // State is cleared last, after every stage has its coefficients.
    reset();
}

void VoiceChain::updateFilters()
{
    lowCut.prepare (sampleRate);
    compressor.prepare (sampleRate);
    deEsser.prepare (sampleRate);
    broadcastFit.prepare (sampleRate);
    magicEq.prepare (sampleRate);
}

void VoiceChain::jumpToSettings (const VoiceSettings& settings)
{
    applySettings (settings, SettingsMove::jump);
}

void VoiceChain::applySettings (const VoiceSettings& settings, SettingsMove move)
{
    // Prepare uses this path with jump, and each block uses it with ramp.
    moveSmoother (compressAmount, amountOf (settings.compress), move);
    moveSmoother (deEsserAmount, amountOf (settings.deEsser), move);
    moveSmoother (presenceAmount, amountOf (settings.presence), move);
    compressEnabledMix.moveTo (settings.compressEnabled, move);
    eqEnabledMix.moveTo (settings.eqEnabled, move);
    moveSmoother (broadcastFitAmount, amountOf (settings.broadcastFit), move);
    for (int k = 0; k < 3; ++k)
    {
        // Each three-way mode becomes three one-hot weights, so a mode change crossfades the
        // outputs over the ramp instead of switching them.
        moveSmoother (lowCutWeights[(size_t) k], oneHotWeight (settings.lowCutMode, k), move);
        moveSmoother (eqModeWeights[(size_t) k], oneHotWeight (settings.eqMode, k), move);
    }
}

void VoiceChain::reset()
{
    lowCut.reset();
    compressor.reset();
    deEsser.reset();
    broadcastFit.reset();
    magicEq.reset();
    lookahead.reset();
    appliedReductionDb = 0.0f;
}

void VoiceChain::process (juce::AudioBuffer<float>& buffer, const VoiceSettings& settings)
{
    const int n = std::min (2, buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    // Without a prepared lookahead line there is nothing safe to do; the processor always prepares first.
    if (n == 0 || numSamples == 0 || ! lookahead.isPrepared())
        return;

    applySettings (settings, SettingsMove::ramp);
    // The compressor gets the block's raw percent here; its per-sample amount below comes from the
    // smoother.
    compressor.setBlockAmount (settings.compress);
    // The larger of the current and target amounts bounds every value the de-esser smoother can
    // take during this block's ramp, whether it rises or falls.
    deEsser.setBlockMaximumAmount (std::max (deEsserAmount.getCurrentValue(), deEsserAmount.getTargetValue()));

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        // Low cut, and the compressor's detector on the low-cut signal.
        const float weightOff = lowCutWeights[0].getNextValue();
        const float weight60 = lowCutWeights[1].getNextValue();
        const float weight90 = lowCutWeights[2].getNextValue();

        // A mono buffer feeds 0 as the second input, and only the first n outputs are used.
        const float input[2] = { channels[0][i], n > 1 ? channels[1][i] : 0.0f };
        float samples[2] = {};
        lowCut.process (input, samples, n, weightOff, weight60, weight90);
        float filtered[2] = {};
        compressor.filterDetector (samples, filtered, n);
        float detector = 0.0f;
        // The louder filtered channel drives one linked gain for both channels.
        for (int c = 0; c < n; ++c)
            detector = std::max (detector, std::abs (filtered[c]));

        // The gain computed from the detector now acts on audio that entered the lookahead earlier.
        lookahead.process (samples, n);

        const float totalReductionDb = compressor.computeReductionDb (detector, compressAmount.getNextValue());
        const float g = compressorGainCache.get (totalReductionDb, [totalReductionDb]
                                                { return juce::Decibels::decibelsToGain (-totalReductionDb); });
        const float mix = compressEnabledMix.next();
        appliedReductionDb = mix * totalReductionDb;
        // The enable fade blends linear gain, not dB: a 6 dB reduction (g about 0.5) at mix 0.5
        // gives a gain of 0.75, while the reported reduction reads 3 dB.
        const float appliedGain = 1.0f + (g - 1.0f) * mix;
        for (int c = 0; c < n; ++c)
            samples[c] *= appliedGain;

        deEsser.process (samples, n, deEsserAmount.getNextValue());

        // Broadcast Fit, then the Magic EQ curve; the enable switch scales both.
        const float curveWeights[MagicEq::numCurves] = { eqModeWeights[0].getNextValue(), eqModeWeights[1].getNextValue(),
                                                         eqModeWeights[2].getNextValue() };
        const float presence = presenceAmount.getNextValue();
        const float enabled = eqEnabledMix.next();
        const float fit = broadcastFitAmount.getNextValue();
        // The enable fade reaches Broadcast Fit through amountFor, as it reaches the EQ amount
        // below.
        const float fitAmount = fitAmountCache.get (fit, enabled, [fit, enabled] { return BroadcastFit::amountFor (fit, enabled); });

        float fitted[2] = {};
        broadcastFit.process (samples, fitted, n, fitAmount, settings.broadcastFitProfile);

        const float eqAmount = eqAmountCache.get (presence, enabled, [presence, enabled]
                                                  { return MagicEq::amountFor (presence, enabled); });
        // Only the first n channels are written back, and the Magic EQ output is the chain's
        // output for this sample.
        for (int c = 0; c < n; ++c)
            channels[c][i] = magicEq.processSample (c, fitted[c], curveWeights, eqAmount);
    }
}

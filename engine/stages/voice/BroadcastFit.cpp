#include "engine/stages/voice/BroadcastFit.h"
#include "engine/stages/dsp/FastDecibels.h"

#include "engine/stages/dsp/DesignFrequency.h"
#include "engine/stages/dsp/DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float bandQ = 0.62f;
constexpr float gateDb = -52.0f;
constexpr float limitDb = 3.5f;
constexpr float correctionWeight = 0.58f;
constexpr float bandMix = 0.82f;

int clampProfile (int profile) noexcept { return juce::jlimit (0, 1, profile); }
} // namespace

void BroadcastFit::prepare (double sampleRate)
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (
            sampleRate, limitDesignFrequency (sampleRate, broadcastFitBandFrequencies[(size_t) k]), bandQ);
        if (k < 4)
        {
            firstChannelLowBands.setLane (k, design);
            secondChannelLowBands.setLane (k, design);
        }
        else
        {
            topBand.setLane (0, design);
            topBand.setLane (1, design);
        }
    }

    broadbandAttack = msToCoefficient (sampleRate, 8.0f);
    broadbandRelease = msToCoefficient (sampleRate, 180.0f);
    bandAttack = msToCoefficient (sampleRate, 35.0f);
    bandRelease = msToCoefficient (sampleRate, 420.0f);
    correctionCoefficient = msToCoefficient (sampleRate, 520.0f);
    reset();
}

void BroadcastFit::reset() noexcept
{
    firstChannelLowBands.reset();
    secondChannelLowBands.reset();
    topBand.reset();
    bandEnvelopes.fill (0.0f);
    bandTargetsDb.fill (0.0f);
    bandCorrectionsDb.fill (0.0f);
    broadbandEnvelope = 0.0f;
    analysisCounter = 0;
}

float BroadcastFit::amountFor (float f, float enabled) noexcept
{
    // A long linear ramp toward 0 can end a rounding step below 0; the fractional power would make
    // that a NaN, so the amount is held at 0 or above.
    f = std::max (0.0f, f);
    return std::pow (f, 0.64f) * (1.0f + 0.3f * std::max (0.0f, 2.0f * f - 1.0f)) * enabled;
}

float BroadcastFit::bandGainDb (int band, int profile, float amount) const noexcept
{
    return (correctionWeight * bandCorrectionsDb[(size_t) band]
            + broadcastFitStaticOffsets[clampProfile (profile)][band])
         * amount;
}

void BroadcastFit::process (const float* input, float* output, int numChannels, float amount, int profile) noexcept
{
    // Analysis: linked broadband and per-band peaks over the channels.
    // All band-passes at once; a mono signal leaves the second channel's sections untouched.
    alignas (16) float bands[2][numBands + 3] = {};
    alignas (16) float top[4];
    _mm_store_ps (bands[0], firstChannelLowBands.process (_mm_set1_ps (input[0])));
    if (numChannels > 1)
    {
        _mm_store_ps (bands[1], secondChannelLowBands.process (_mm_set1_ps (input[1])));
        _mm_store_ps (top, topBand.process (_mm_setr_ps (input[0], input[1], 0.0f, 0.0f)));
        bands[1][4] = top[1];
    }
    else
    {
        _mm_store_ps (top, topBand.processFirstLaneOnly (_mm_set1_ps (input[0])));
    }
    bands[0][4] = top[0];

    // Bands 0-3 four to a register, band 4 alone; every lane does what the scalar form does, in the
    // same order. std::max (a, b) is (a < b ? b : a), which is _mm_max_ps (b, a) exactly.
    const __m128 signBits = _mm_set1_ps (-0.0f);
    __m128 lowPeaks = _mm_max_ps (_mm_andnot_ps (signBits, _mm_load_ps (bands[0])), _mm_setzero_ps());
    float broadbandPeak = std::max (0.0f, std::abs (input[0]));
    float topPeak = std::max (0.0f, std::abs (bands[0][4]));
    if (numChannels > 1)
    {
        lowPeaks = _mm_max_ps (_mm_andnot_ps (signBits, _mm_load_ps (bands[1])), lowPeaks);
        broadbandPeak = std::max (broadbandPeak, std::abs (input[1]));
        topPeak = std::max (topPeak, std::abs (bands[1][4]));
    }

    broadbandEnvelope = onePoleStep (broadbandPeak, broadbandEnvelope,
                                     broadbandPeak > broadbandEnvelope ? broadbandAttack : broadbandRelease);
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 envelopes = _mm_loadu_ps (bandEnvelopes.data());
        const __m128 rising = _mm_cmpgt_ps (lowPeaks, envelopes);
        const __m128 c = _mm_or_ps (_mm_and_ps (rising, _mm_set1_ps (bandAttack)),
                                    _mm_andnot_ps (rising, _mm_set1_ps (bandRelease)));
        _mm_storeu_ps (bandEnvelopes.data(),
                       _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, c), lowPeaks), _mm_mul_ps (c, envelopes)));
        bandEnvelopes[4] = onePoleStep (topPeak, bandEnvelopes[4], topPeak > bandEnvelopes[4] ? bandAttack : bandRelease);
    }

    if (++analysisCounter >= updateInterval)
    {
        analysisCounter = 0;
        updateBroadcastFitTargets (profile);
    }

    const float a = correctionCoefficient;
    {
        const __m128 av = _mm_set1_ps (a);
        const __m128 complement = _mm_set1_ps (1.0f - a);
        _mm_storeu_ps (bandCorrectionsDb.data(),
                       _mm_add_ps (_mm_mul_ps (av, _mm_loadu_ps (bandCorrectionsDb.data())),
                                   _mm_mul_ps (complement, _mm_loadu_ps (bandTargetsDb.data()))));
        bandCorrectionsDb[4] = a * bandCorrectionsDb[4] + (1.0f - a) * bandTargetsDb[4];
    }

    // Band gains as the weight of each band-pass output added back: 0 while the amount is 0
    // (the gain of 0 dB is exactly 1), so the conversions are skipped then.
    float bandWeights[numBands] = {};
    if (amount != 0.0f)
    {
        // All bands' gains at once, four to a register (the lanes past the last band hold 0 dB).
        alignas (16) float gains[8] = {};
        for (int k = 0; k < numBands; ++k)
            gains[k] = bandGainDb (k, profile, amount);
        _mm_store_ps (gains, fastdb::decibelsToGain4 (_mm_load_ps (gains)));
        _mm_store_ps (gains + 4, fastdb::decibelsToGain4 (_mm_load_ps (gains + 4)));
        for (int k = 0; k < numBands; ++k)
            bandWeights[k] = bandMix * (gains[k] - 1.0f);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        float x = input[c];
        for (int k = 0; k < numBands; ++k)
            x += bandWeights[k] * bands[c][k];
        output[c] = x;
    }
}

void BroadcastFit::updateBroadcastFitTargets (int profile) noexcept
{
    if (! (broadbandEnvelope > 0.0f) || juce::Decibels::gainToDecibels (broadbandEnvelope) < gateDb)
    {
        bandTargetsDb.fill (0.0f);
        return;
    }

    float levelsDb[numBands];
    for (int k = 0; k < numBands; ++k)
        levelsDb[k] = juce::Decibels::gainToDecibels (std::max (bandEnvelopes[(size_t) k], 0.000001f));
    const float mean = (levelsDb[0] + levelsDb[1] + levelsDb[2] + levelsDb[3] + levelsDb[4]) / 5.0f;

    const auto& targets = broadcastFitTargets[clampProfile (profile)];
    for (int k = 0; k < numBands; ++k)
        bandTargetsDb[(size_t) k] = juce::jlimit (-limitDb, limitDb, targets[k] - (levelsDb[k] - mean));
}

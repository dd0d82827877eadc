#pragma once

#include "engine/stages/dsp/BiquadLanes.h"

#include <array>

// Broadcast Fit: measures the voice in five bands and slowly pulls their balance toward a male or a
// female profile. Every 64 samples each band's level relative to the five-band mean is compared
// with the profile's target balance, giving a correction target of at most +-3.5 dB; the
// corrections glide toward their targets (520 ms) and, with a fixed per-profile offset, are applied
// as band gains through the same band-passes that measure. Below -52 dB the targets fall back to 0.
class BroadcastFit
{
public:
    static constexpr int numBands = 5;
    static constexpr int updateInterval = 64;

    static constexpr std::array<float, numBands> broadcastFitBandFrequencies { 160.0f, 400.0f, 1000.0f, 2800.0f, 6500.0f };
    // By profile: 0 Male, 1 Female.
    static constexpr float broadcastFitStaticOffsets[2][numBands] = { { 0.9f, -2.15f, 0.25f, 2.85f, 1.15f },
                                                                      { -0.25f, -1.65f, 0.4f, 2.55f, 1.75f } };
    static constexpr float broadcastFitTargets[2][numBands] = { { 3.2f, 0.8f, 0.0f, 1.2f, -1.8f },
                                                                { -0.6f, 1.0f, 0.8f, 1.6f, -1.0f } };

    void prepare (double sampleRate);
    void reset() noexcept;

    // Overall strength from the smoothed amount f (0 ... 1) and the enable value: f^0.64, raised by
    // up to 30 % above half amount (0.6417 at 0.5, 1.3 at 1).
    static float amountFor (float f, float enabled) noexcept;

    // One sample of numChannels channels: analyses `input`, moves the envelopes, targets and
    // corrections on, and writes the corrected samples to `output`. `amount` comes from amountFor.
    void process (const float* input, float* output, int numChannels, float amount, int profile) noexcept;

    // Rewrites the correction targets from the current envelopes.
    void updateBroadcastFitTargets (int profile) noexcept;

    // The band term D_k in dB applied at the current correction, for a profile and an amount.
    float bandGainDb (int band, int profile, float amount) const noexcept;

    const std::array<float, numBands>& getBandTargetsDb() const noexcept { return bandTargetsDb; }
    const std::array<float, numBands>& getBandCorrectionsDb() const noexcept { return bandCorrectionsDb; }

private:
    // The ten band-passes (five bands, two channels) side by side in SSE lanes: bands 0-3 of the
    // first channel, bands 0-3 of the second, then band 4 of both channels in lanes 0 and 1.
    BiquadLanes firstChannelLowBands, secondChannelLowBands, topBand;

    float broadbandAttack = 0.0f, broadbandRelease = 0.0f;
    float bandAttack = 0.0f, bandRelease = 0.0f;
    float correctionCoefficient = 0.0f;

    std::array<float, numBands> bandEnvelopes {};
    std::array<float, numBands> bandTargetsDb {};
    std::array<float, numBands> bandCorrectionsDb {};
    float broadbandEnvelope = 0.0f;
    int analysisCounter = 0;
};

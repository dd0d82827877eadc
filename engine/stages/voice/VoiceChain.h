#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stages/voice/BroadcastFit.h"
#include "engine/stages/voice/DeEsser.h"
#include "engine/stages/dsp/LastResultCache.h"
#include "engine/stages/voice/LevelingCompressor.h"
#include "engine/stages/voice/LookaheadDelay.h"
#include "engine/stages/voice/MagicEq.h"
#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"
#include "engine/stages/voice/SwitchableLowCut.h"

#include <array>

// The voice chain, sample by sample on up to two channels: low cut (Off / 60 / 90 Hz, crossfaded),
// a leveling compressor that looks 2 ms ahead, a split-band de-esser, then Broadcast Fit and the
// Magic EQ curve. The output is delayed by the lookahead, whatever the settings.
class VoiceChain
{
public:
    void prepare (double newSampleRate, const VoiceSettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const VoiceSettings& settings);
    void reset();
    void jumpToSettings (const VoiceSettings& settings);

    // Compressor reduction as applied at the last processed sample, in dB.
    float reductionDb() const noexcept { return appliedReductionDb; }

    // Delay of the output in samples; 0 before the first prepare.
    int getLookaheadSamples() const noexcept { return lookahead.isPrepared() ? lookahead.getDelaySamples() : 0; }

private:
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void updateFilters();
    void applySettings (const VoiceSettings& settings, SettingsMove move);

    double sampleRate = 48000.0;

    SwitchableLowCut lowCut;
    LevelingCompressor compressor;
    LookaheadDelay lookahead;
    DeEsser deEsser;
    BroadcastFit broadcastFit;
    MagicEq magicEq;

    LinearSmoother compressAmount;
    LinearSmoother deEsserAmount;
    LinearSmoother presenceAmount;
    OnOffFade compressEnabledMix;
    OnOffFade eqEnabledMix;
    LinearSmoother broadcastFitAmount;
    std::array<LinearSmoother, 3> lowCutWeights;
    std::array<LinearSmoother, 3> eqModeWeights;

    float appliedReductionDb = 0.0f;
    LastResultCache compressorGainCache, fitAmountCache, eqAmountCache;
};

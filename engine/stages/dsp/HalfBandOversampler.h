#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// x2 or x4 oversampling with the framework's half-band equiripple FIR stages at maximum quality
// and integer latency: the same filter designs, the same per-output summation order and the same
// fractional-delay line as juce::dsp::Oversampling built that way, so the round trip is
// bit-identical to it and the latency is the same. It is faster because each channel keeps a
// linear history instead of shifting its state every sample, and the outputs of a block are
// summed tap by tap across the block (each output still in tap order), which the compiler turns
// into vector arithmetic.
class HalfBandOversampler
{
public:
    // numStages 1 (x2) or 2 (x4). Designs the filters: allocates, so call it from preparation.
    HalfBandOversampler (int numChannels, int numStages);

    // Sizes every buffer for blocks of up to maximumBlock base-rate samples, then resets.
    void initProcessing (int maximumBlock);
    void reset() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    int getOversamplingFactor() const noexcept { return 1 << (int) stages.size(); }
    float getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    // Upsamples the first channels of the block; the result (same channels, factor x samples)
    // refers to this object's storage and stays valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Downsamples the block the last processSamplesUp returned (processed in place by then) into
    // the given block, which has the base-rate length of that call.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    // One half-band FIR as the framework's stage uses it: the taps at even offsets below the
    // centre, and the centre tap, of a filter of `length` = 4k + 3 taps.
    struct HalfBand
    {
        std::vector<float> taps;
        float centre = 0.0f;
        int length = 0;
        int history = 0; // inputs kept from earlier blocks: (length - 1) / 2

        void design (float transitionWidth, float stopbandDb);
    };

    struct Stage
    {
        HalfBand up, down;
        juce::AudioBuffer<float> buffer;          // this stage's oversampled output
        std::vector<std::vector<float>> upInput;   // per channel: history, then the block (x2)
        std::vector<std::vector<float>> downEven;  // per channel: history, then the even inputs
        std::vector<std::vector<float>> downOdd;   // per channel: delay, then the odd inputs
        std::vector<float> sums;                   // one block of outputs being summed
        int oddDelay = 0;                          // delay of the centre tap path in the down filter
    };

    // One channel of one stage: numSamples inputs to 2 x numSamples outputs in the stage's
    // buffer, and back from the stage's buffer to numSamples outputs.
    static void upsample (Stage& stage, int channel, const float* input, int numSamples) noexcept;
    static void downsample (Stage& stage, int channel, float* output, int numSamples) noexcept;

    int numChannels;
    std::vector<Stage> stages;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };
    float uncompensatedLatency = 0.0f;
    float fractionalDelay = 0.0f;
    bool ready = false;
};

/*
 * Runs one or two x2 half-band FIR stages per channel: up from the base rate through each stage's
 * buffer, then down in reverse order into the caller's block, then a Thiran fractional delay that
 * rounds the total latency up to a whole number of samples. The constructor designs the filters
 * and works out the latency. initProcessing must run before any processing; until then ready is
 * false and both process calls do nothing. Each stage's buffer is where the upsampled audio sits
 * between processSamplesUp and processSamplesDown.
 */
#include "engine/stages/dsp/HalfBandOversampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps fir[0], fir[2], ... below the centre and fir[half] as the centre; the mirrored upper half
// is reached through the symmetric pairing in upsample and downsample. For 7 taps (k = 1): half =
// 3, taps = fir[0], fir[2], centre = fir[3], history = 3.
void HalfBandOversampler::HalfBand::design (float transitionWidth, float stopbandDb)
{
    auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                                 stopbandDb);
    const auto* fir = coefficients->getRawCoefficients();
    length = (int) coefficients->getFilterOrder() + 1;
    const int half = length / 2;

    taps.clear();
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);
    centre = fir[half];
    history = (length - 1) / 2;

    // The designs have 4k + 3 taps: the even-offset taps, the centre and zeros elsewhere.
    jassert (length % 4 == 3);
}

HalfBandOversampler::HalfBandOversampler (int channels, int numStages) : numChannels (std::max (1, channels))
{
    stages.resize ((size_t) juce::jlimit (1, 2, numStages));

    // The framework's maximum-quality settings per x2 stage: the first stage sharp, the second
    // (at the doubled rate) wider and 10 dB less deep.
    for (size_t n = 0; n < stages.size(); ++n)
    {
        // Stage 0 gets transitions 0.05 and 0.06 with stopbands -90 and -75 dB; stage 1 gets 0.10
        // and 0.12 with -80 and -65 dB.
        const float transitionUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float transitionDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        stages[n].up.design (transitionUp, -90.0f + 10.0f * (float) n);
        stages[n].down.design (transitionDown, -75.0f + 10.0f * (float) n);
        // The down filter's centre sits at odd offset 2k + 1, which reaches the odd input k + 1
        // steps back; for length 4k + 3, length / 4 + 1 is that k + 1.
        stages[n].oddDelay = stages[n].down.length / 4 + 1;
    }

    // Latency as the framework adds it up: each stage's (order up + order down) / 2 at its own
    // rate, divided down to the base rate.
    float latency = 0.0f;
    // order is the stage's output rate as a multiple of the base rate, so stage 0's latency is
    // halved and stage 1's quartered.
    size_t order = 1;
    for (const auto& stage : stages)
    {
        order *= 2;
        const float stageLatency = static_cast<float> ((size_t) (stage.up.length - 1) + (size_t) (stage.down.length - 1)) * 0.5f;
        latency += stageLatency / static_cast<float> (order);
    }
    uncompensatedLatency = latency;
}

void HalfBandOversampler::initProcessing (int maximumBlock)
{
    // samples is each stage's input length per channel, doubling from one stage to the next; the
    // stage's buffer holds twice that.
    int samples = std::max (1, maximumBlock);
    for (auto& stage : stages)
    {
        stage.buffer.setSize (numChannels, samples * 2, false, false, true);
        stage.upInput.assign ((size_t) numChannels, std::vector<float> ((size_t) (stage.up.history + samples)));
        // The down filter's 2 x samples inputs split into samples even and samples odd ones, each
        // line holding its history in front of them.
        stage.downEven.assign ((size_t) numChannels, std::vector<float> ((size_t) (stage.down.history + samples)));
        stage.downOdd.assign ((size_t) numChannels, std::vector<float> ((size_t) (stage.oddDelay + samples)));
        stage.sums.assign ((size_t) samples, 0.0f);
        samples *= 2;
    }

    // The fractional delay that makes the whole latency a whole number of samples, as the
    // framework chooses it (never shorter than 0.618 samples, for the Thiran line's sake).
    delay.prepare ({ 0.0, (juce::uint32) std::max (1, maximumBlock), (juce::uint32) numChannels });
    // Example: latency 20.75 gives 0.25, raised to 1.25 for a total of 22; latency 20.25 gives
    // 0.75, total 21; a whole latency gives 0, and processSamplesDown then skips the delay line.
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    delay.setDelay (fractionalDelay);

    // Setting ready first lets the reset below clear the newly sized stage buffers and lines.
    ready = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    // Before initProcessing nothing in the stages is sized, so only the delay line is reset.
    if (ready)
    {
        for (auto& stage : stages)
        {
            stage.buffer.clear();
            for (auto* lines : { &stage.upInput, &stage.downEven, &stage.downOdd })
                for (auto& line : *lines)
                    std::fill (line.begin(), line.end(), 0.0f);
        }
    }
    delay.reset();
}

// Writes the inputs after the history, forms the even outputs from the even-offset taps and the
// odd outputs from the centre tap alone, then moves the newest H inputs to the front. numSamples
// must not exceed the length initProcessing sized for this stage.
void HalfBandOversampler::upsample (Stage& stage, int c, const float* x, int numSamples) noexcept
{
    const auto& f = stage.up;
    const int H = f.history;
    const int numTaps = (int) f.taps.size();
    // For length 4k + 3 this is k: with 7 taps, (7 - 2 - 3) / 2 = 1 step back.
    const int centreOffset = (f.length - 2 - f.length / 2) / 2; // steps back of the centre tap's input
    float* sums = stage.sums.data();

    {
        float* u = stage.upInput[(size_t) c].data();
        // Doubling makes up for the zeros between inputs at the doubled rate, which would
        // otherwise halve the level.
        for (int i = 0; i < numSamples; ++i)
            u[H + i] = 2 * x[i];

        // Output 2i: the taps in order, each pairing the inputs k / 2 and (N - 1 - k) / 2 steps back.
        std::fill (sums, sums + numSamples, 0.0f);
        for (int t = 0; t < numTaps; ++t)
        {
            const int k = 2 * t;
            const float tap = f.taps[(size_t) t];
            // The filter is symmetric, so offsets k and length - 1 - k share one tap value and
            // their inputs are added before the multiply; far reads back into the history.
            const float* far = u + H - (f.length - 1 - k) / 2;
            const float* near = u + H - k / 2;
            for (int i = 0; i < numSamples; ++i)
                sums[i] += (far[i] + near[i]) * tap;
        }

        float* out = stage.buffer.getWritePointer (c);
        const float* centreInput = u + H - centreOffset;
        for (int i = 0; i < numSamples; ++i)
        {
            out[2 * i] = sums[i];
            out[2 * i + 1] = centreInput[i] * f.centre;
        }

        // memmove because source and destination overlap when numSamples < H; afterwards u[0..H)
        // holds the newest H inputs.
        std::memmove (u, u + numSamples, sizeof (float) * (size_t) H);
    }
}

// Splits the 2 x numSamples samples in the stage's buffer into even and odd inputs, filters the
// even ones with the even-offset taps and adds the odd input Q steps back times the centre tap:
// one output per input pair.
void HalfBandOversampler::downsample (Stage& stage, int c, float* out, int numSamples) noexcept
{
    const auto& f = stage.down;
    const int H = f.history;
    const int Q = stage.oddDelay;
    const int numTaps = (int) f.taps.size();
    float* sums = stage.sums.data();

    {
        float* even = stage.downEven[(size_t) c].data();
        float* odd = stage.downOdd[(size_t) c].data();
        const float* in = stage.buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            even[H + i] = in[2 * i];
            odd[Q + i] = in[2 * i + 1];
        }

        std::fill (sums, sums + numSamples, 0.0f);
        for (int t = 0; t < numTaps; ++t)
        {
            const int k = 2 * t;
            const float tap = f.taps[(size_t) t];
            const float* far = even + H - (f.length - 1 - k) / 2;
            const float* near = even + H - k / 2;
            for (int i = 0; i < numSamples; ++i)
                sums[i] += (far[i] + near[i]) * tap;
        }

        // The centre tap sees the odd inputs through a delay of Q samples.
        for (int i = 0; i < numSamples; ++i)
            out[i] = sums[i] + odd[i] * f.centre;

        // Keeps the newest H even and Q odd inputs in front for the next block.
        std::memmove (even, even + numSamples, sizeof (float) * (size_t) H);
        std::memmove (odd, odd + numSamples, sizeof (float) * (size_t) Q);
    }
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (! ready)
        return {};

    const int numSamples = (int) input.getNumSamples();
    // Stage 0 upsamples only the channels both the input block and this object have.
    const int channels = std::min (numChannels, (int) input.getNumChannels());
    for (int c = 0; c < channels; ++c)
        upsample (stages[0], c, input.getChannelPointer ((size_t) c), numSamples);

    // A later stage runs every channel of the stage before it, as the framework's does.
    int samples = numSamples * 2;
    for (size_t n = 1; n < stages.size(); ++n)
    {
        for (int c = 0; c < numChannels; ++c)
            upsample (stages[n], c, stages[n - 1].buffer.getReadPointer (c), samples);
        samples *= 2;
    }

    // The block spans every channel of the last stage's buffer and numSamples x factor samples.
    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubBlock (0, (size_t) samples);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (! ready)
        return;

    const int numSamples = (int) output.getNumSamples();
    // samples starts as the last stage's input length, 2 x numSamples for x4, and halves after
    // each stage.
    int samples = numSamples << ((int) stages.size() - 1);
    for (size_t n = stages.size() - 1; n > 0; --n)
    {
        for (int c = 0; c < numChannels; ++c)
            downsample (stages[n], c, stages[n - 1].buffer.getWritePointer (c), samples);
        samples /= 2;
    }

    const int channels = std::min (numChannels, (int) output.getNumChannels());
    for (int c = 0; c < channels; ++c)
        downsample (stages[0], c, output.getChannelPointer ((size_t) c), numSamples);

    // At 0 the latency is already a whole number of samples.
    if (fractionalDelay > 0.0f)
    {
        juce::dsp::ProcessContextReplacing<float> context (output);
        delay.process (context);
    }
}

// The processing side of the audio processor: preparation, the per-block chain, the output stage
// with auto level, ceiling and soft clip, the bypass crossfade and the meter readings.

#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "engine/stages/LookaheadDelay.h"

#include <cmath>

namespace
{
constexpr float autoLevelInputFloor = 0.0017782794f; // 10^-2.75: -55 dBFS RMS
constexpr float autoLevelOutputFloor = 1.0e-6f;
constexpr float autoLevelRangeDb = 9.0f;
constexpr double shortRampSeconds = 0.03;
constexpr double autoLevelRampSeconds = 1.0;

// Meter fields are read by the editor's timer; no ordering with other memory is needed.
void publishMeter (std::atomic<float>& field, float value) noexcept
{
    field.store (value, std::memory_order_relaxed);
}

float dbToGain (float dB) noexcept { return juce::Decibels::decibelsToGain (dB); }
float gainToDb (float gain) noexcept { return juce::Decibels::gainToDecibels (gain); }

// 1.5 dB under the ceiling, but never above -2.5 dBFS. The two factors are worked out when the
// library loads, not on the audio thread's first call (a guarded static there may block).
const float kneeUnderCeiling = std::pow (10.0f, -0.075f);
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

    const float e = std::exp (-(magnitude - knee) / (ceilingGain - knee));
    const float v = (1.0f - e) * (ceilingGain - knee) + knee;
    return std::copysign (std::min (ceilingGain, v), y);
}

// Non-finite input would latch the filters and envelopes into NaN for good; silence it instead.
void replaceNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

float QuellbrookTarnwickAudioProcessor::softClipSample (float y, float ceilingGain) noexcept
{
    return softClipWithKnee (y, ceilingGain, softClipKnee (ceilingGain));
}

float QuellbrookTarnwickAudioProcessor::makeupTarget() const noexcept
{
    return switchOn (ParameterIds::compressEnabledIndex) ? dbToGain (rawValue (ParameterIds::makeupIndex)) : 1.0f;
}

int QuellbrookTarnwickAudioProcessor::computeLatencySamples() const
{
    // The lookahead part is exactly the voice chain's lookahead line, so the dry copy lines up.
    return juce::roundToInt (oversampler->getLatencyInSamples()) + LookaheadDelay::samplesForRate (preparedSampleRate);
}

void QuellbrookTarnwickAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const std::lock_guard<std::mutex> lock (prepareMutex);
    prepareWhileLocked (sampleRate, samplesPerBlock);
}

void QuellbrookTarnwickAudioProcessor::prepareWhileLocked (double sampleRate, int samplesPerBlock)
{
    namespace id = ParameterIds;

    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;

    rebuildOversampling (samplesPerBlock);
    const double oversampledRate = sampleRate * static_cast<double> (oversampler->getOversamplingFactor());

    inputGainSmoother.reset (sampleRate, shortRampSeconds);
    bypassMixSmoother.reset (sampleRate, shortRampSeconds);
    makeupGainSmoother.reset (oversampledRate, shortRampSeconds);
    outputGainSmoother.reset (oversampledRate, shortRampSeconds);
    softClipMixSmoother.reset (oversampledRate, shortRampSeconds);
    ceilingGainSmoother.reset (oversampledRate, shortRampSeconds);
    autoLevelGainSmoother.reset (oversampledRate, autoLevelRampSeconds);

    inputGainSmoother.setCurrentAndTargetValue (dbToGain (rawValue (id::inputGainIndex)));
    makeupGainSmoother.setCurrentAndTargetValue (makeupTarget());
    outputGainSmoother.setCurrentAndTargetValue (dbToGain (rawValue (id::outputGainIndex)));
    autoLevelGainSmoother.setCurrentAndTargetValue (1.0f);
    inputLevelAverage = 0.0f;
    outputLevelAverage = 0.0f;
    softClipMixSmoother.setCurrentAndTargetValue (switchOn (id::softClipIndex) ? 1.0f : 0.0f);
    ceilingGainSmoother.setCurrentAndTargetValue (dbToGain (rawValue (id::ceilingIndex)));
    bypassMixSmoother.setCurrentAndTargetValue (switchOn (id::bypassIndex) ? 1.0f : 0.0f);

    dryBuffer.setSize (2, std::max (1, samplesPerBlock));

    const int latency = computeLatencySamples();
    setLatencySamples (latency);

    dryDelayBuffer.setSize (2, latency + 1);
    dryDelayBuffer.clear();
    dryDelayWritePosition = 0;

    voiceChain.prepare (sampleRate, getVoiceSettings());
    softGate.prepare (sampleRate);
    spaceChain.prepare (sampleRate, samplesPerBlock, getSpaceSettings());
    densityChain.prepare (oversampledRate, getDensitySettings());
}

void QuellbrookTarnwickAudioProcessor::rebuildOversampling (int samplesPerBlock)
{
    const auto numChannels = static_cast<size_t> (std::max (1, getTotalNumOutputChannels()));
    const size_t stages = oversamplingQuality.load() == 0 ? 1 : 2;

    // The framework's half-band equiripple x2 stages at maximum quality with integer latency,
    // in a form that computes the same samples faster.
    oversampler = std::make_unique<HalfBandOversampler> (static_cast<int> (numChannels), static_cast<int> (stages));
    oversampler->initProcessing (std::max (1, samplesPerBlock));
    oversampler->reset();
}

void QuellbrookTarnwickAudioProcessor::setOversamplingQuality (int quality)
{
    const int newQuality = juce::jlimit (0, 1, quality);
    if (oversamplingQuality.exchange (newQuality) == newQuality)
        return;

    const std::lock_guard<std::mutex> lock (prepareMutex);
    if (preparedSampleRate <= 0.0 || preparedBlockSize <= 0)
        return;

    suspendProcessing (true);
    prepareWhileLocked (preparedSampleRate, preparedBlockSize);
    suspendProcessing (false);
}

int QuellbrookTarnwickAudioProcessor::getOversamplingQuality() const noexcept
{
    return oversamplingQuality.load();
}

void QuellbrookTarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    namespace id = ParameterIds;
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();
    const int bufferChannels = buffer.getNumChannels();
    const int N = buffer.getNumSamples();

    replaceNonFiniteInput (buffer, std::min (totalIn, bufferChannels), N);

    for (int c = totalIn; c < std::min (totalOut, bufferChannels); ++c)
        buffer.clear (c, 0, N);

    if (totalIn == 1 && totalOut >= 2 && bufferChannels >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, N);

    const int n = std::min ({ 2, totalOut, bufferChannels });
    if (n == 0 || N == 0)
        return;

    // A host that widens the layout without preparing again would hand the oversampler more
    // channels than it was built for; pass the audio on until the next prepare instead.
    if (n > dryBuffer.getNumChannels() || N > dryBuffer.getNumSamples()
        || n > oversampler->getNumChannels())
    {
        publishMeter (compressorReductionDb, 0.0f);
        publishMeter (gateReductionDb, 0.0f);
        publishMeter (glueReductionDb, 0.0f);
        return;
    }

    double inputSquares = 0.0;
    for (int c = 0; c < n; ++c)
    {
        dryBuffer.copyFrom (c, 0, buffer, c, 0, N);
        const auto* data = buffer.getReadPointer (c);
        for (int i = 0; i < N; ++i)
            inputSquares += static_cast<double> (data[i]) * static_cast<double> (data[i]);
    }
    const float inputRms = std::sqrt (static_cast<float> (inputSquares / std::max (1, n * N)));

    delayDryCopy (n, N);

    inputGainSmoother.setTargetValue (dbToGain (rawValue (id::inputGainIndex)));
    makeupGainSmoother.setTargetValue (makeupTarget());
    outputGainSmoother.setTargetValue (dbToGain (rawValue (id::outputGainIndex)));
    softClipMixSmoother.setTargetValue (switchOn (id::softClipIndex) ? 1.0f : 0.0f);
    ceilingGainSmoother.setTargetValue (dbToGain (rawValue (id::ceilingIndex)));
    bypassMixSmoother.setTargetValue (switchOn (id::bypassIndex) ? 1.0f : 0.0f);

    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int i = 0; i < N; ++i)
    {
        const float g = inputGainSmoother.getNextValue();
        for (int c = 0; c < n; ++c)
            channels[c][i] *= g;
    }

    const float inputLeft = gainToDb (buffer.getMagnitude (0, 0, N));
    publishMeter (inputPeakLeftDb, inputLeft);
    publishMeter (inputPeakRightDb, bufferChannels > 1 ? gainToDb (buffer.getMagnitude (1, 0, N)) : inputLeft);

    softGate.process (buffer, rawValue (id::gateIndex));
    voiceChain.process (buffer, getVoiceSettings());
    spaceChain.process (buffer, getSpaceSettings());

    juce::dsp::AudioBlock<float> block (channels, static_cast<size_t> (n), 0, static_cast<size_t> (N));
    auto upsampled = oversampler->processSamplesUp (block);
    float* upsampledChannels[2] = { upsampled.getChannelPointer (0),
                                    n > 1 ? upsampled.getChannelPointer (1) : nullptr };
    juce::AudioBuffer<float> oversampled (upsampledChannels, n, static_cast<int> (upsampled.getNumSamples()));

    densityChain.process (oversampled, getDensitySettings());

    updateAutoLevelTarget();
    const float outputRms = runOutputStage (oversampled);
    updateLongTermLevels (inputRms, outputRms, N);

    oversampler->processSamplesDown (block);

    const float limit = dbToGain (rawValue (id::ceilingIndex));
    for (int c = 0; c < n; ++c)
        juce::FloatVectorOperations::clip (channels[c], channels[c], -limit, limit, N);

    for (int i = 0; i < N; ++i)
    {
        const float b = bypassMixSmoother.getNextValue();
        for (int c = 0; c < n; ++c)
        {
            const float y = channels[c][i];
            channels[c][i] = y + b * (dryBuffer.getSample (c, i) - y);
        }
    }

    float outLeft = -100.0f, outRight = -100.0f, correlation = 1.0f;
    measureChannelPeaksAndCorrelation (buffer, outLeft, outRight, &correlation);
    publishMeter (outputPeakLeftDb, outLeft);
    publishMeter (outputPeakRightDb, outRight);
    publishMeter (stereoCorrelation, correlation);

    const bool bypassed = switchOn (id::bypassIndex);
    publishMeter (compressorReductionDb, bypassed ? 0.0f : voiceChain.reductionDb());
    publishMeter (gateReductionDb, bypassed ? 0.0f : softGate.reductionDb());
    publishMeter (glueReductionDb, bypassed ? 0.0f : densityChain.reductionDb());
}

// The dry copy passes through a ring of latency + 1 slots, so it leaves exactly the reported
// latency late and lines up with the processed signal for the bypass crossfade.
void QuellbrookTarnwickAudioProcessor::delayDryCopy (int numChannels, int numSamples) noexcept
{
    const int slots = dryDelayBuffer.getNumSamples();
    int w = dryDelayWritePosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const int r = w + 1 < slots ? w + 1 : 0;
        for (int c = 0; c < numChannels; ++c)
        {
            dryDelayBuffer.setSample (c, w, dryBuffer.getSample (c, i));
            dryBuffer.setSample (c, i, dryDelayBuffer.getSample (c, r));
        }
        w = r;
    }

    dryDelayWritePosition = w;
}

// Auto level steers the long-term output level back toward the long-term raw input level, by at
// most 9 dB either way; below -55 dBFS (pauses, silence) it holds its last target.
void QuellbrookTarnwickAudioProcessor::updateAutoLevelTarget() noexcept
{
    if (! switchOn (ParameterIds::autoLevelIndex))
    {
        autoLevelGainSmoother.setTargetValue (1.0f);
        return;
    }

    if (inputLevelAverage > autoLevelInputFloor && outputLevelAverage > autoLevelOutputFloor)
    {
        const float difference = juce::jlimit (-autoLevelRangeDb, autoLevelRangeDb,
                                               gainToDb (inputLevelAverage) - gainToDb (outputLevelAverage));
        autoLevelGainSmoother.setTargetValue (dbToGain (difference));
    }
}

float QuellbrookTarnwickAudioProcessor::runOutputStage (juce::AudioBuffer<float>& oversampled) noexcept
{
    const int n = oversampled.getNumChannels();
    const int M = oversampled.getNumSamples();
    auto* const* channels = oversampled.getArrayOfWritePointers();
    double outputSquares = 0.0;

    for (int j = 0; j < M; ++j)
    {
        const float o = outputGainSmoother.getNextValue();
        const float m = makeupGainSmoother.getNextValue();
        const float autoGain = autoLevelGainSmoother.getNextValue();
        const float mix = softClipMixSmoother.getNextValue();
        const float ceilingGain = ceilingGainSmoother.getNextValue();
        const float g = m * o;
        const float knee = softClipKnee (ceilingGain);

        for (int c = 0; c < n; ++c)
        {
            const float x = g * channels[c][j];
            outputSquares += static_cast<double> (x) * static_cast<double> (x);
            const float y = autoGain * x;
            const float hard = juce::jlimit (-ceilingGain, ceilingGain, y);
            const float soft = softClipWithKnee (y, ceilingGain, knee);
            channels[c][j] = hard + mix * (soft - hard);
        }
    }

    return std::sqrt (static_cast<float> (outputSquares / std::max (1, n * M)));
}

void QuellbrookTarnwickAudioProcessor::updateLongTermLevels (float inputRms, float outputRms, int numSamples) noexcept
{
    if (inputRms <= autoLevelInputFloor)
        return;

    // A finite block loud enough to overflow its mean square would make both levels infinite for
    // good, their difference NaN and the auto-level target 0; such a block is left out like a
    // quiet one.
    if (! std::isfinite (inputRms) || ! std::isfinite (outputRms))
        return;

    const float timeBase = static_cast<float> (std::max (preparedSampleRate, 1.0) * 0.8);
    const float a = std::exp (-static_cast<float> (numSamples) / timeBase);
    inputLevelAverage = (1.0f - a) * inputRms + a * inputLevelAverage;
    outputLevelAverage = a * outputLevelAverage + (1.0f - a) * outputRms;
}

void QuellbrookTarnwickAudioProcessor::measureChannelPeaksAndCorrelation (const juce::AudioBuffer<float>& buffer,
                                                                          float& leftDb, float& rightDb,
                                                                          float* correlation) noexcept
{
    const int channels = buffer.getNumChannels();
    const int N = buffer.getNumSamples();

    const float leftPeak = channels >= 1 ? buffer.getMagnitude (0, 0, N) : 0.0f;
    const float rightPeak = channels >= 2 ? buffer.getMagnitude (1, 0, N) : leftPeak;
    leftDb = gainToDb (leftPeak);
    rightDb = gainToDb (rightPeak);

    if (correlation == nullptr)
        return;

    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    if (channels >= 1)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = channels >= 2 ? buffer.getReadPointer (1) : left;
        for (int i = 0; i < N; ++i)
        {
            const double l = left[i], r = right[i];
            sumLL += l * l;
            sumRR += r * r;
            sumLR += l * r;
        }
    }

    const double d = std::sqrt (sumLL * sumRR);
    *correlation = d > 1.0e-12 ? juce::jlimit (-1.0f, 1.0f, static_cast<float> (sumLR / d)) : 1.0f;
}

// The processing side of the audio processor: preparation, the per-block chain, the output stage
// with auto level, ceiling and soft clip, the bypass crossfade and the meter readings.

#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "engine/stages/voice/LookaheadDelay.h"
#include "engine/stages/output/InputGuard.h"
#include "engine/stages/output/Metering.h"

float QuellbrookTarnwickAudioProcessor::softClipSample (float y, float ceilingGain) noexcept
{
    return OutputStage::softClipSample (y, ceilingGain);
}

void QuellbrookTarnwickAudioProcessor::measureChannelPeaksAndCorrelation (const juce::AudioBuffer<float>& buffer,
                                                                          float& leftDb, float& rightDb,
                                                                          float* correlation) noexcept
{
    metering::measurePeaksAndCorrelation (buffer, leftDb, rightDb, correlation);
}

int QuellbrookTarnwickAudioProcessor::computeLatencySamples() const
{
    // The lookahead part is exactly the voice chain's lookahead line, so the dry copy lines up.
    return juce::roundToInt (oversampler->getLatencyInSamples()) + LookaheadDelay::samplesForRate (preparedSampleRate);
}

void QuellbrookTarnwickAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    announceLoadedValuesIfDue();

    {
        const std::lock_guard<std::mutex> lock (prepareMutex);
        prepareWhileLocked (sampleRate, samplesPerBlock);
    }

    reportLatency();
}

// The host hears of a new latency only once the whole path is prepared for it and no lock is
// held: on the message thread the framework tells the host at once, and a host that deactivates
// and re-prepares the plug-in from inside that call (a latency change is when a VST3 host restarts
// processing) comes back into prepareToPlay on this same thread. That nested prepare finds the
// report running and leaves it to this one, which then reports the latest latency again (the
// framework passes on only a value that differs from the last).
void QuellbrookTarnwickAudioProcessor::reportLatency()
{
    latencyReportDue.store (true);
    while (latencyReportDue.load())
    {
        if (latencyReportRunning.exchange (true))
            return;

        while (latencyReportDue.exchange (false))
            setLatencySamples (preparedLatency.load());

        latencyReportRunning.store (false);
    }
}

void QuellbrookTarnwickAudioProcessor::prepareWhileLocked (double sampleRate, int samplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;

    rebuildOversampling (samplesPerBlock);
    const double oversampledRate = sampleRate * static_cast<double> (oversampler->getOversamplingFactor());

    const auto outputSettings = getOutputSettings();
    inputGain.prepare (sampleRate, outputSettings);
    outputStage.prepare (sampleRate, oversampledRate, outputSettings);

    const int latency = computeLatencySamples();
    preparedLatency.store (latency);
    bypass.prepare (sampleRate, samplesPerBlock, latency, outputSettings);

    voiceChain.prepare (sampleRate, getVoiceSettings());
    softGate.prepare (sampleRate, GateSettings { rawValue (ParameterIds::gateIndex) });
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

    {
        const std::lock_guard<std::mutex> lock (prepareMutex);
        if (preparedSampleRate <= 0.0 || preparedBlockSize <= 0)
            return;

        suspendProcessing (true);
        prepareWhileLocked (preparedSampleRate, preparedBlockSize);
        suspendProcessing (false);
    }

    reportLatency();
}

int QuellbrookTarnwickAudioProcessor::getOversamplingQuality() const noexcept
{
    return oversamplingQuality.load();
}

// The last resort behind the input guard: a value that is not finite has got into the chain by
// some other way. Left there, it would stay in the filters and envelopes for good and the ceiling
// would turn it into full-scale DC until the host prepares again. Instead the block goes out
// silent and every stage starts again from silence at the current settings, as after a prepare
// but without obtaining memory.
void QuellbrookTarnwickAudioProcessor::restartSignalPath (juce::AudioBuffer<float>& buffer, int numChannels)
{
    for (int c = 0; c < numChannels; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const auto outputSettings = getOutputSettings();
    inputGain.jumpToSettings (outputSettings);
    outputStage.jumpToSettings (outputSettings);
    outputStage.reset();
    oversampler->reset();

    softGate.reset();
    voiceChain.jumpToSettings (getVoiceSettings());
    voiceChain.reset();
    spaceChain.jumpToSettings (getSpaceSettings());
    spaceChain.reset();
    densityChain.jumpToSettings (getDensitySettings());
    densityChain.reset();
}

void QuellbrookTarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();
    const int bufferChannels = buffer.getNumChannels();
    const int N = buffer.getNumSamples();

    inputguard::silenceBrokenSamples (buffer, std::min (totalIn, bufferChannels), N);

    for (int c = totalIn; c < std::min (totalOut, bufferChannels); ++c)
        buffer.clear (c, 0, N);

    if (totalIn == 1 && totalOut >= 2 && bufferChannels >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, N);

    const int n = std::min ({ 2, totalOut, bufferChannels });
    if (n == 0 || N == 0)
        return;

    // Audio has run: a state the host loads from now on needs no second announcement.
    if (hostProgramFollowUp.load (std::memory_order_relaxed) != noFollowUp)
        hostProgramFollowUp.store (noFollowUp, std::memory_order_relaxed);

    // A host that widens the layout without preparing again would hand the oversampler more
    // channels than it was built for; pass the audio on until the next prepare instead.
    if (! bypass.fits (n, N) || n > oversampler->getNumChannels())
    {
        metering::publish (compressorReductionDb, 0.0f);
        metering::publish (gateReductionDb, 0.0f);
        metering::publish (glueReductionDb, 0.0f);
        return;
    }

    const auto output = getOutputSettings();
    bypass.captureDry (buffer, n);
    outputStage.measureInput (buffer, n, N);
    inputGain.setTargets (output);
    outputStage.setTargets (output);
    bypass.setTargets (output);

    inputGain.process (buffer, n);
    metering::publishInputPeaks (buffer, inputPeakLeftDb, inputPeakRightDb);

    softGate.process (buffer, GateSettings { rawValue (ParameterIds::gateIndex) });
    voiceChain.process (buffer, getVoiceSettings());
    spaceChain.process (buffer, getSpaceSettings());

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (n), 0, static_cast<size_t> (N));
    auto upsampled = oversampler->processSamplesUp (block);
    float* upsampledChannels[2] = { upsampled.getChannelPointer (0), n > 1 ? upsampled.getChannelPointer (1) : nullptr };
    juce::AudioBuffer<float> oversampled (upsampledChannels, n, static_cast<int> (upsampled.getNumSamples()));

    densityChain.process (oversampled, getDensitySettings());
    const bool outputWasFinite = outputStage.process (oversampled, output, N);

    oversampler->processSamplesDown (block);
    if (! outputWasFinite)
        restartSignalPath (buffer, n);
    OutputStage::clipToCeiling (buffer, n, output);
    bypass.process (buffer, n);

    float outLeft = -100.0f, outRight = -100.0f, correlation = 1.0f;
    metering::measurePeaksAndCorrelation (buffer, outLeft, outRight, &correlation);
    metering::publish (outputPeakLeftDb, outLeft);
    metering::publish (outputPeakRightDb, outRight);
    metering::publish (stereoCorrelation, correlation);

    metering::publish (compressorReductionDb, output.bypass ? 0.0f : voiceChain.reductionDb());
    metering::publish (gateReductionDb, output.bypass ? 0.0f : softGate.reductionDb());
    metering::publish (glueReductionDb, output.bypass ? 0.0f : densityChain.reductionDb());
}

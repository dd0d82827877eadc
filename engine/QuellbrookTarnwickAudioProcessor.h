#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/FactoryPresets.h"
#include "engine/ParameterIds.h"
#include "engine/stages/density/DensityChain.h"
#include "engine/stages/dsp/HalfBandOversampler.h"
#include "engine/stages/voice/SoftGate.h"
#include "engine/stages/space/SpaceChain.h"
#include "engine/stages/StageSettings.h"
#include "engine/stages/voice/VoiceChain.h"
#include "engine/stages/output/BypassCrossfade.h"
#include "engine/stages/output/InputGain.h"
#include "engine/stages/output/OutputStage.h"

// The plug-in's audio processor: owns the parameters, the four stages and every buffer and
// smoother of the audio path, and is the editor's only way into the engine.
class QuellbrookTarnwickAudioProcessor final : public juce::AudioProcessor
{
public:
    QuellbrookTarnwickAudioProcessor();
    ~QuellbrookTarnwickAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Applies a state block (the host's, or a user preset file's). False when the block is
    // rejected, in which case parameters, program and oversampling quality are left as they were.
    bool applyStateBlock (const void* data, int sizeInBytes);

    static const FactoryPreset& getFactoryPreset (int index);
    static int getNumFactoryPresets() noexcept;

    // Sets a parameter by ID from a plain value, snapped to its range and steps, notifying the
    // host. An unknown ID does nothing.
    static void setParameterFromPlainValue (juce::AudioProcessorValueTreeState& tree,
                                            const juce::String& parameterId, float plainValue);

    // User presets, addressed by name (see UserPresetStore). Each operation reports success.
    juce::StringArray getUserPresetNames() const;
    bool saveUserPreset (const juce::String& name);
    bool loadUserPreset (const juce::String& name);
    bool deleteUserPreset (const juce::String& name);
    // Whether saving under this name would replace an existing preset file.
    bool userPresetExists (const juce::String& name) const;
    static juce::File getUserPresetFolder();
    static juce::String makeUserPresetFileName (const juce::String& name);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // The layout rule: mono to mono, mono to stereo, stereo to stereo; stereo to stereo alone
    // where the host runs every bus in stereo whatever it agreed (Ardour, see the .cpp).
    static bool isLayoutAccepted (const BusesLayout& layouts, bool stereoOnly);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Oversampling is not a parameter: 0 = x2, 1 = x4. Changing it re-prepares the whole path.
    void setOversamplingQuality (int quality);
    int getOversamplingQuality() const noexcept;

    VoiceSettings getVoiceSettings() const noexcept;
    SpaceSettings getSpaceSettings() const noexcept;
    DensitySettings getDensitySettings() const noexcept;
    OutputSettings getOutputSettings() const noexcept;

    // Soft clip of one sample toward the ceiling gain: identity up to the knee, then an
    // exponential approach to the ceiling with unit slope at the knee.
    static float softClipSample (float y, float ceilingGain) noexcept;

    // Peaks of channels 0 and 1 in dB (right = left for a one-channel buffer) and, when asked,
    // the correlation of the two channels (1 for silence or mono).
    static void measureChannelPeaksAndCorrelation (const juce::AudioBuffer<float>& buffer,
                                                   float& leftDb, float& rightDb,
                                                   float* correlation) noexcept;

    juce::AudioProcessorValueTreeState apvts;

    // Meter readings, written once per block by the audio thread and polled by the editor.
    std::atomic<float> compressorReductionDb { 0.0f };
    std::atomic<float> gateReductionDb { 0.0f };
    std::atomic<float> glueReductionDb { 0.0f };
    std::atomic<float> inputPeakLeftDb { -100.0f };
    std::atomic<float> inputPeakRightDb { -100.0f };
    std::atomic<float> outputPeakLeftDb { -100.0f };
    std::atomic<float> outputPeakRightDb { -100.0f };
    std::atomic<float> stereoCorrelation { 1.0f };

private:
    void cacheParameterPointers();
    // Sets all 29 parameters from a program, with host notification, then stores the index.
    void applyProgram (int index);
    void alignNormalisedValuesWithPlainValues();
    void announceLoadedValuesIfDue();

    // A host may select a program from its own thread and load a state straight after, before
    // any audio, as Ardour does when it opens a session (see ProcessorState.cpp). This follows
    // such a selection: nothing pending, a program selected by the host with no state load or
    // audio since, or a loaded state whose values the loading thread still has to announce.
    enum HostProgramFollowUp
    {
        noFollowUp,
        hostSelectedProgram,
        loadedValuesToAnnounce
    };
    std::atomic<int> hostProgramFollowUp { noFollowUp };
    std::atomic<std::thread::id> announcingThread {};

    void prepareWhileLocked (double sampleRate, int samplesPerBlock);
    void reportLatency();
    void restartSignalPath (juce::AudioBuffer<float>& buffer, int numChannels);
    void rebuildOversampling (int samplesPerBlock);
    int computeLatencySamples() const;
    float rawValue (int index) const noexcept { return rawParameterValues[(size_t) index]->load (std::memory_order_relaxed); }
    bool switchOn (int index) const noexcept { return rawValue (index) >= 0.5f; }

    std::array<std::atomic<float>*, ParameterIds::count> rawParameterValues {};

    // The chain, in the order processBlock runs it.
    BypassCrossfade bypass; // keeps the latency-aligned dry copy first, crossfades to it last
    InputGain inputGain;
    SoftGate softGate;
    VoiceChain voiceChain;
    SpaceChain spaceChain;
    std::unique_ptr<HalfBandOversampler> oversampler;
    DensityChain densityChain;
    OutputStage outputStage;

    std::atomic<int> currentProgram { 0 };
    std::atomic<int> oversamplingQuality { 0 };
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    // Serialises every re-prepare (the host's prepareToPlay and the oversampling switch) so that
    // two never overlap. Never taken on the audio thread, and never held while the host is told
    // anything: a host may re-prepare from inside a latency notification (reportLatency).
    std::mutex prepareMutex;

    // The latency of the last completed prepare, and the hand-over of its report to the host:
    // one thread at a time reports, and a prepare that completes meanwhile leaves its report to
    // that thread instead of waiting for it.
    std::atomic<int> preparedLatency { 0 };
    std::atomic<bool> latencyReportDue { false };
    std::atomic<bool> latencyReportRunning { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellbrookTarnwickAudioProcessor)
};

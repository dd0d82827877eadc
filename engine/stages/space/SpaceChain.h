#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

#include "engine/stages/dsp/BiquadPair.h"
#include "engine/stages/space/MicroShiftPitchShifter.h"
#include "engine/stages/dsp/QueuedChoiceCrossfade.h"
#include "engine/stages/space/RoomState.h"
#include "engine/stages/dsp/SettingsMove.h"
#include "engine/stages/StageSettings.h"

// Space chain: adds width and room to the voice while the dry signal passes unchanged.
// MicroShift (a detuned, delayed, filtered copy of the mono voice per channel, left down and
// right up) runs first; the close-room ambience then hears the voice with MicroShift added.
// Everything is sized in prepare; process neither allocates nor frees memory.
class SpaceChain
{
public:
    // samplesPerBlock is the host's maximum block (taken as at least 1): larger blocks are left
    // untouched.
    void prepare (double newSampleRate, int samplesPerBlock, const SpaceSettings& settings);
    void process (juce::AudioBuffer<float>& buffer, const SpaceSettings& settings);
    void reset();
    void jumpToSettings (const SpaceSettings& settings);

    // Read-only view of the room bookkeeping, for diagnostics and tests.
    int getCurrentRoom() const noexcept { return roomChoice.currentChoice(); }
    int getPreviousRoom() const noexcept { return roomChoice.previousChoice(); }
    bool isRoomIdle() const noexcept { return roomIdle; }
    bool isRoomCrossfading() const noexcept { return roomChoice.isFading(); }

    // Fixed values of the two sections.
    static constexpr float filterQ = 0.70710677f;
    static constexpr float tiltQ = 0.7f;
    static constexpr float microShiftHighPassHz = 220.0f;
    static constexpr float microShiftLowPassHz = 9000.0f;
    static constexpr float widthTiltLowShelfHz = 600.0f;
    static constexpr float widthTiltHighShelfHz = 3500.0f;
    static constexpr float widthTiltLowFactor = -0.25f;
    static constexpr float widthTiltHighFactor = 0.75f;
    static constexpr float microShiftOutputScale = 0.32f;
    static constexpr float roomTiltLowShelfHz = 450.0f;
    static constexpr float roomTiltHighShelfHz = 2600.0f;
    static constexpr float roomTiltLowFactor = -0.5f;
    static constexpr float roomTiltHighFactor = 0.5f;
    static constexpr float roomOutputScale = 0.52f;

    // Level of the room for a smoothed amount 0 ... 1, before the room's own gain.
    static float roomLevel (float amount) noexcept
    {
        return amount > 0.0f ? std::sqrt (amount) * (0.82f + 0.18f * amount) : 0.0f;
    }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void applySettings (const SpaceSettings& settings, SettingsMove move);
    void processMicroShift (juce::AudioBuffer<float>& buffer);
    void processRoom (juce::AudioBuffer<float>& buffer, const SpaceSettings& settings);
    void updateFilters();
    void prepareRoomDelays();

    void renderRoom (int room, juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& input, int n, int N);
    void resetRoom (int room);

    double sampleRate = 48000.0;
    int blockSize = 0;

    MicroShiftPitchShifter microShift; // its delay line, write position and head phases
    BiquadPair microShiftHighPass, microShiftLowPass;
    BiquadPair widthTiltLowShelf, widthTiltHighShelf;

    RoomState rooms[numRooms];
    juce::AudioBuffer<float> roomWetBuffers[2]; // [0] current room, [1] previous room
    BiquadPair roomHighPass[numRooms], roomLowPass[numRooms];
    float roomOutputGains[numRooms] = {};
    BiquadPair roomTiltLowShelf, roomTiltHighShelf;

    Smoother spreadAmount;
    OnOffFade microShiftMix;
    Smoother shiftDelayMs[2], shiftCents[2];
    Smoother shiftWetGain, widthTiltDb;
    OnOffFade spaceMix;
    Smoother roomAmount, roomTiltDb;
    QueuedChoiceCrossfade roomChoice;

    bool roomIdle = true;
};

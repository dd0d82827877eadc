// The close-room section of SpaceChain: room bookkeeping, crossfaded room changes and the
// filtered, tilted room output added to the voice.

#include "engine/stages/space/SpaceChain.h"

namespace
{
int clampRoom (int room) noexcept { return juce::jlimit (0, numRooms - 1, room); }
} // namespace

void SpaceChain::prepareRoomDelays()
{
    for (int r = 0; r < numRooms; ++r)
    {
        rooms[r].prepare (getRoomDefinition (r), sampleRate);
        roomOutputGains[r] = getRoomDefinition (r).roomGain;
    }
}

void SpaceChain::resetRoom (int room)
{
    const int r = clampRoom (room);
    rooms[r].clear();
    roomHighPass[r].reset();
    roomLowPass[r].reset();
}

void SpaceChain::renderRoom (int room, juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& input, int n, int N)
{
    rooms[room].render (getRoomDefinition (room), wet, input, n, N);
}

void SpaceChain::processRoom (juce::AudioBuffer<float>& buffer, const SpaceSettings& settings)
{
    const int n = juce::jmin (2, buffer.getNumChannels());
    const int N = buffer.getNumSamples();

    // The room tilt moves in block steps, idle or not.
    const float tilt = roomTiltDb.skip (N);
    roomTiltLowShelf.redesign (BiquadPair::lowShelf (sampleRate, roomTiltLowShelfHz, tiltQ,
                                                     juce::Decibels::decibelsToGain (roomTiltLowFactor * tilt)));
    roomTiltHighShelf.redesign (BiquadPair::highShelf (sampleRate, roomTiltHighShelfHz, tiltQ,
                                                       juce::Decibels::decibelsToGain (roomTiltHighFactor * tilt)));

    const int requestedRoom = clampRoom (settings.roomMode);

    const bool spaceOff = ! spaceMix.isFading() && spaceMix.target() <= 0.0f;
    const bool noRoom = ! roomAmount.isSmoothing() && roomAmount.getTargetValue() <= 0.0f;
    if (spaceOff || noRoom)
    {
        // Idle: nothing is rendered, the rooms are emptied once, and a room chosen now is taken
        // at once because there is nothing to crossfade from.
        roomChoice.jumpTo (requestedRoom);
        if (! roomIdle)
        {
            for (int r = 0; r < numRooms; ++r)
                resetRoom (r);
            roomIdle = true;
        }
        return;
    }

    if (roomIdle)
    {
        resetRoom (roomChoice.currentChoice());
        roomIdle = false;
    }

    // A request made while a crossfade runs waits for it to finish; a room that starts fading in
    // starts empty.
    const auto emptyRoom = [this] (int room) { resetRoom (room); };
    roomChoice.request (requestedRoom, emptyRoom);

    const bool fading = roomChoice.isCrossfading();
    const int currentRoom = roomChoice.currentChoice();
    const int previousRoom = roomChoice.previousChoice();

    renderRoom (currentRoom, roomWetBuffers[0], buffer, n, N);
    if (fading)
        renderRoom (previousRoom, roomWetBuffers[1], buffer, n, N);

    const float currentGain = roomOutputGains[currentRoom];
    const float previousGain = roomOutputGains[previousRoom];
    auto& currentHighPass = roomHighPass[currentRoom];
    auto& currentLowPass = roomLowPass[currentRoom];
    auto& previousHighPass = roomHighPass[previousRoom];
    auto& previousLowPass = roomLowPass[previousRoom];

    float* channels[2] = { buffer.getWritePointer (0), n > 1 ? buffer.getWritePointer (1) : nullptr };
    const float* currentWet[2] = { roomWetBuffers[0].getReadPointer (0), roomWetBuffers[0].getReadPointer (1) };
    const float* previousWet[2] = { roomWetBuffers[1].getReadPointer (0), roomWetBuffers[1].getReadPointer (1) };

    for (int i = 0; i < N; ++i)
    {
        const float x = fading ? roomChoice.next() : 1.0f;
        const float level = roomLevel (roomAmount.getNextValue());
        const float gain = level * roomOutputScale * spaceMix.next();

        for (int c = 0; c < n; ++c)
        {
            const float current = currentLowPass.processSample (
                                      c, currentHighPass.processSample (c, currentWet[c][i]))
                                  * currentGain;
            float v = current;
            if (fading)
            {
                const float previous = previousLowPass.processSample (
                                           c, previousHighPass.processSample (c, previousWet[c][i]))
                                       * previousGain;
                v = (current - previous) * x + previous;
            }
            const float y = roomTiltHighShelf.processSample (c, roomTiltLowShelf.processSample (c, v));
            channels[c][i] += y * gain;
        }
    }

    // Once a crossfade has finished, the last request made during it starts its own.
    roomChoice.endBlock (emptyRoom);
}

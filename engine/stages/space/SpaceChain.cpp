/*
 * Adds space to a block in place. process ramps every setting toward its target, adds MicroShift,
 * then adds the room. For MicroShift, each sample writes the mono sum into the pitch shifter and
 * reads a detuned copy per channel through band and tilt filters. That copy is added scaled by
 * spread, the on/off fade and the character's wet gain. prepare must come before process; its
 * closing jumpToSettings and reset leave the smoothers at their settings and the filters and lines
 * empty.
 */
#include "engine/stages/space/SpaceChain.h"

#include "engine/stages/space/MicroShiftCharacter.h"

namespace
{
// Clamping keeps lookups into the three-entry character and room tables in range.
int clampMode (int mode) noexcept { return juce::jlimit (0, 2, mode); }
float clampTiltDb (float db) noexcept { return juce::jlimit (-9.0f, 9.0f, db); }
// The percentage becomes 0 … 1, so 150 gives 1 and -20 gives 0.
float clampPercent (float percent) noexcept { return juce::jlimit (0.0f, 1.0f, percent / 100.0f); }
} // namespace

void SpaceChain::prepare (double newSampleRate, int samplesPerBlock, const SpaceSettings& settings)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    blockSize = juce::jmax (1, samplesPerBlock);

    microShift.prepare (sampleRate);
    // Each wet buffer holds a full maximum block, which is why process refuses longer blocks.
    for (auto& wet : roomWetBuffers)
        wet.setSize (2, blockSize);

    // The ramps run 50 to 120 ms at the base rate, and most of them step once per sample in the
    // processing loops.
    spreadAmount.reset (sampleRate, 0.05);
    microShiftMix.prepare (sampleRate, 0.05);
    for (int c = 0; c < 2; ++c)
    {
        shiftDelayMs[c].reset (sampleRate, 0.08);
        shiftCents[c].reset (sampleRate, 0.08);
    }
    shiftWetGain.reset (sampleRate, 0.08);
    widthTiltDb.reset (sampleRate, 0.08);
    spaceMix.prepare (sampleRate, 0.05);
    roomAmount.reset (sampleRate, 0.08);
    roomChoice.prepare (sampleRate, 0.12);
    roomTiltDb.reset (sampleRate, 0.08);

    // Filter designs depend on the rate, so they are redone after each prepare.
    updateFilters();
    prepareRoomDelays();
    jumpToSettings (settings);
    reset();
}

void SpaceChain::updateFilters()
{
    microShiftHighPass.install (BiquadPair::highPass (sampleRate, microShiftHighPassHz, filterQ));
    microShiftLowPass.install (BiquadPair::lowPass (sampleRate, microShiftLowPassHz, filterQ));

    // The tilts start flat; the per-block redesign then moves them.
    widthTiltLowShelf.install (BiquadPair::lowShelf (sampleRate, widthTiltLowShelfHz, tiltQ, 1.0f));
    widthTiltHighShelf.install (BiquadPair::highShelf (sampleRate, widthTiltHighShelfHz, tiltQ, 1.0f));
    roomTiltLowShelf.install (BiquadPair::lowShelf (sampleRate, roomTiltLowShelfHz, tiltQ, 1.0f));
    roomTiltHighShelf.install (BiquadPair::highShelf (sampleRate, roomTiltHighShelfHz, tiltQ, 1.0f));

    for (int r = 0; r < numRooms; ++r)
    {
        const auto& room = getRoomDefinition (r);
        roomHighPass[r].install (BiquadPair::highPass (sampleRate, room.highPassHz, filterQ));
        roomLowPass[r].install (BiquadPair::lowPass (sampleRate, room.lowPassHz, filterQ));
    }
}

void SpaceChain::jumpToSettings (const SpaceSettings& settings)
{
    applySettings (settings, SettingsMove::jump);
    // applySettings leaves the room choice alone, so only a jump snaps it; ramped updates do not
    // move it.
    roomChoice.jumpTo (clampMode (settings.roomMode));
}

void SpaceChain::applySettings (const SpaceSettings& settings, SettingsMove move)
{
    moveSmoother (spreadAmount, clampPercent (settings.spread), move);
    microShiftMix.moveTo (settings.microShift, move);

    // A change of mode ramps the delays and cents over 80 ms, so the heads slide to the new
    // character rather than jumping.
    const auto& character = getMicroShiftCharacter (clampMode (settings.microShiftMode));
    moveSmoother (shiftDelayMs[0], character.delayLeftMs, move);
    moveSmoother (shiftDelayMs[1], character.delayRightMs, move);
    moveSmoother (shiftCents[0], character.centsLeft, move);
    moveSmoother (shiftCents[1], character.centsRight, move);
    moveSmoother (shiftWetGain, character.wetGain, move);
    moveSmoother (widthTiltDb, clampTiltDb (settings.widthTilt), move);

    spaceMix.moveTo (settings.spaceEnabled, move);
    moveSmoother (roomAmount, clampPercent (settings.room), move);
    moveSmoother (roomTiltDb, clampTiltDb (settings.roomTilt), move);
}

void SpaceChain::reset()
{
    microShift.reset();
    microShiftHighPass.reset();
    microShiftLowPass.reset();
    widthTiltLowShelf.reset();
    widthTiltHighShelf.reset();
    roomTiltLowShelf.reset();
    roomTiltHighShelf.reset();

    for (int r = 0; r < numRooms; ++r)
        resetRoom (r);
    for (auto& wet : roomWetBuffers)
        wet.clear();

    roomChoice.settle();
    // The room counts as idle when either the space fade or the room amount is at 0 after the
    // jump.
    roomIdle = spaceMix.current() <= 0.0f || roomAmount.getCurrentValue() <= 0.0f;
}

void SpaceChain::process (juce::AudioBuffer<float>& buffer, const SpaceSettings& settings)
{
    const int N = buffer.getNumSamples();
    // Empty blocks, blocks with no channels and blocks longer than blockSize come back untouched;
    // an oversized block would overrun the wet buffers.
    if (buffer.getNumChannels() == 0 || N == 0 || N > blockSize)
        return;

    applySettings (settings, SettingsMove::ramp);
    processMicroShift (buffer);
    processRoom (buffer, settings);
}

void SpaceChain::processMicroShift (juce::AudioBuffer<float>& buffer)
{
    const int n = juce::jmin (2, buffer.getNumChannels());
    const int N = buffer.getNumSamples();

    // The width tilt moves in block steps.
    const float tilt = widthTiltDb.skip (N);
    widthTiltLowShelf.redesign (BiquadPair::lowShelf (sampleRate, widthTiltLowShelfHz, tiltQ,
                                                      juce::Decibels::decibelsToGain (widthTiltLowFactor * tilt)));
    widthTiltHighShelf.redesign (BiquadPair::highShelf (sampleRate, widthTiltHighShelfHz, tiltQ,
                                                        juce::Decibels::decibelsToGain (widthTiltHighFactor * tilt)));

    float* channels[2] = { buffer.getWritePointer (0), n > 1 ? buffer.getWritePointer (1) : nullptr };
    const float rate = (float) sampleRate;

    for (int i = 0; i < N; ++i)
    {
        const float mono = n > 1 ? (channels[0][i] + channels[1][i]) * 0.5f : channels[0][i];
        microShift.write (mono);

        const float on = microShiftMix.next();
        const float spread = spreadAmount.getNextValue();
        const float wetGain = shiftWetGain.getNextValue();
        // With full spread, the fade fully on and the Classic wet gain of 1.18, the filtered wet
        // copy is scaled by about 0.378.
        const float gain = spread * microShiftOutputScale * on * wetGain;

        for (int c = 0; c < n; ++c)
        {
            // This converts ms to samples; 11 ms at 48 kHz is 528 samples.
            const float baseDelay = rate * shiftDelayMs[c].getNextValue() * 0.001f;
            const float cents = shiftCents[c].getNextValue();
            // The read comes after write, so a delay of 0 would return the current mono sample;
            // each channel advances its own head phase.
            const float wet = microShift.readPitchShiftedSample (c, baseDelay, cents);
            const float band = microShiftLowPass.processSample (c, microShiftHighPass.processSample (c, wet));
            const float y = widthTiltHighShelf.processSample (c, widthTiltLowShelf.processSample (c, band));
            channels[c][i] += y * gain;
        }

        // The line moves on only after both channels have read the current sample.
        microShift.advance();
    }
}

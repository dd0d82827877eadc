#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A choice (a colour character, a room) whose changes crossfade from the old choice to the new
// one over a fixed ramp, both running meanwhile. A request made while a crossfade runs waits
// until it has finished; only the last such request is kept, and it then starts its own
// crossfade at once. Each start hands the new choice to the caller, which clears that choice's
// state so it always fades in from silence.
class QueuedChoiceCrossfade
{
public:
    explicit QueuedChoiceCrossfade (int initialChoice = 0) noexcept
        : current (initialChoice), previous (initialChoice), pending (initialChoice)
    {
    }

    void prepare (double sampleRate, double rampSeconds) { fade.reset (sampleRate, rampSeconds); }

    // The choice taken at once, nothing fading and nothing waiting.
    void jumpTo (int choice) noexcept
    {
        current = previous = pending = choice;
        fade.setCurrentAndTargetValue (1.0f);
    }

    // Ends any crossfade and forgets any waiting request; the current choice stays.
    void settle() noexcept
    {
        previous = pending = current;
        fade.setCurrentAndTargetValue (1.0f);
    }

    // Starts a crossfade to the choice unless it is the current one; true when it started.
    bool startTo (int choice) noexcept
    {
        if (choice == current)
            return false;

        previous = current;
        current = pending = choice;
        fade.setCurrentAndTargetValue (0.0f);
        fade.setTargetValue (1.0f);
        return true;
    }

    // At the start of a block: the choice the settings ask for. It starts now unless a crossfade
    // is running, in which case it waits. onStart (new choice) is called for a start.
    template <typename OnStart>
    void request (int choice, OnStart&& onStart)
    {
        pending = choice;
        if (pending != current && ! fade.isSmoothing() && startTo (pending))
            onStart (current);
    }

    // Whether this block mixes two choices (fetch the position with next() per sample then).
    bool isCrossfading() const noexcept { return fade.isSmoothing() && previous != current; }
    float next() noexcept { return fade.getNextValue(); }
    bool isFading() const noexcept { return fade.isSmoothing(); }

    // At the end of a block: once a crossfade has finished the old choice stops, and a request
    // that waited starts the next crossfade right away.
    template <typename OnStart>
    void endBlock (OnStart&& onStart)
    {
        if (fade.isSmoothing())
            return;

        previous = current;
        if (pending != current && startTo (pending))
            onStart (current);
    }

    int currentChoice() const noexcept { return current; }
    int previousChoice() const noexcept { return previous; }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 0.0f };
    int current = 0, previous = 0, pending = 0;
};

#pragma once

#include <juce_events/juce_events.h>

// The framework's own step of the message loop: dispatches one pending message, or returns false
// at once when there is none. The test binary is built without modal loops, so the framework's
// runDispatchLoopUntil is not there; this is the loop it would run.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MessagePump
{
// Delivers every message posted so far (and those they post in turn), for at most the given time.
inline void deliverPending (int maximumMilliseconds = 200)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maximumMilliseconds;
    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            break;
}
} // namespace MessagePump

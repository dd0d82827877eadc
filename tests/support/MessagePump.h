#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (defined in juce_events on every platform). The
// plug-in is built without modal loops, so runDispatchLoopUntil is not there to call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Delivers every message already posted to the test thread (posted calls, button clicks, command
// messages) and returns once the queue is empty. Messages posted while delivering are delivered
// too. A timer that falls due meanwhile may tick as well.
inline void deliverPostedMessages()
{
    for (int guard = 0; guard < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++guard)
    {
    }
}

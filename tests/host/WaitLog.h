#pragma once

// The real-window tests wait for what the screen or the host shows, not for a fixed time: a loaded
// machine or a sanitizer build slows the window down many times over. Each wait is written to the
// test's output and to real_window_log.txt among the test artefacts, with how long it took, so a
// failed run tells what it waited for and for how long.

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>

namespace waitlog
{
// How many times slower than a plain build the window runs here. Only the fixed pauses scale by it:
// the short holds of a mouse button and the settling time before checking that nothing changed.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 6;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int slowdown = 6;
#else
constexpr int slowdown = 1;
#endif
#else
constexpr int slowdown = 1;
#endif

// Long enough for anything the window does under a sanitizer on a busy two-core machine; a wait that
// holds returns at once, so only a failing one takes this long.
constexpr int defaultTimeoutMilliseconds = 30000;

inline juce::File logFile()
{
    return juce::File (TARNWICK_TEST_ARTEFACT_DIR).getChildFile ("real_window_log.txt");
}

// One line to the test's output and to the log file (begun anew by each run of the tests).
inline void note (const juce::String& line)
{
    static const bool begun = [] {
        logFile().getParentDirectory().createDirectory();
        return logFile().replaceWithText ({});
    }();
    juce::ignoreUnused (begun);

    const auto stamped = juce::Time::getCurrentTime().formatted ("%H:%M:%S ") + line;
    std::cout << "[   wait   ] " << stamped << std::endl;
    logFile().appendText (stamped + "\n");
}

// Runs the message loop for the given time, scaled by the build's slowdown.
inline void pause (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds * slowdown);
}

// Runs the message loop until the condition holds, for at most the given time; whether it held.
inline bool waitFor (const juce::String& what, const std::function<bool()>& condition,
                     int timeoutMilliseconds = defaultTimeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
        if (condition())
        {
            note (what + ": held after " + juce::String (elapsed) + " ms");
            return true;
        }
        if (elapsed >= timeoutMilliseconds)
        {
            note (what + ": DID NOT HOLD within " + juce::String (timeoutMilliseconds) + " ms");
            return false;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}
} // namespace waitlog

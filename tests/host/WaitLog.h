#pragma once

// The real-window tests wait for what the screen or the host shows, not for a fixed time: a loaded
// machine or a sanitizer build slows the window down many times over. Each wait is written to the
// test's output and to real_window_log.txt among the test artefacts, with how long it took, so a
// failed run tells what it waited for and for how long.

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <memory>

namespace waitlog
{
// How many times slower than a plain build the window runs here. Only the fixed pauses scale by it:
// the short holds of a mouse button and the settling time before checking that nothing changed.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 6;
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

// One line to the test's output and to the log file. Each run of the tests begins the log anew and
// removes the pictures an earlier run kept of waits that did not hold, so what is there is this run's.
inline void note (const juce::String& line)
{
    static const bool begun = [] {
        const auto folder = logFile().getParentDirectory();
        folder.createDirectory();
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "real_window_timeout_*.png"))
            old.deleteFile();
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

// A condition that holds once the given one has held, without a break, for the given time: for a
// state that may still change a moment after it first shows. The given one is asked every time.
inline std::function<bool()> heldFor (int milliseconds, std::function<bool()> condition)
{
    auto since = std::make_shared<juce::uint32> (juce::Time::getMillisecondCounter());
    return [milliseconds, condition = std::move (condition), since]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (! condition())
        {
            *since = now;
            return false;
        }
        return now - *since >= (juce::uint32) milliseconds;
    };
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

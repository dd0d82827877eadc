#include <gtest/gtest.h>

#include "engine/MessageThreadStandIn.h"

#include <atomic>
#include <thread>
#include <vector>

// The test thread is the framework's message thread here.

namespace juce
{
// The framework's own step of its message loop (what its plug-in message thread runs); the tests
// are built without modal loops, so runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

struct WhatTheWorkerSaw
{
    std::atomic<bool> done { false }, active { false }, wasMessageThreadInside { false }, isMessageThreadAfter { true };
};

// Runs a stand-in on a worker thread while the test thread either dispatches messages or not.
void runWorker (WhatTheWorkerSaw& seen, bool wanted, bool dispatch)
{
    std::thread worker ([&]
    {
        {
            const ScopedMessageThreadStandIn standIn (wanted);
            seen.active = standIn.isActive();
            seen.wasMessageThreadInside = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        seen.isMessageThreadAfter = juce::MessageManager::getInstance()->isThisTheMessageThread();
        seen.done = true;
    });

    if (dispatch)
        while (! seen.done)
            dispatchMessagesFor (5);

    worker.join();
}
} // namespace

TEST (MessageThreadStandIn, WorkerActsAsMessageThreadWhileTheRealOneWaitsAndHandsItBack)
{
    WhatTheWorkerSaw seen;
    runWorker (seen, true, true);

    EXPECT_TRUE (seen.active);
    EXPECT_TRUE (seen.wasMessageThreadInside);
    EXPECT_FALSE (seen.isMessageThreadAfter);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
}

TEST (MessageThreadStandIn, DoesNothingUnlessAskedOrOnTheMessageThreadAlready)
{
    WhatTheWorkerSaw seen;
    runWorker (seen, false, true);
    EXPECT_FALSE (seen.active);
    EXPECT_FALSE (seen.wasMessageThreadInside);

    const ScopedMessageThreadStandIn onMessageThread (true);
    EXPECT_FALSE (onMessageThread.isActive());
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
}

// A message thread that does not take up the parking message (here: it waits for the worker) is
// not waited for beyond the time-out, and the late message changes nothing when it runs.
TEST (MessageThreadStandIn, GivesUpOnABusyMessageThreadWithoutChangingAnything)
{
    WhatTheWorkerSaw seen;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    runWorker (seen, true, false);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_FALSE (seen.active);
    EXPECT_FALSE (seen.wasMessageThreadInside);
    EXPECT_GE (waited, ScopedMessageThreadStandIn::parkTimeoutMs - 5);
    EXPECT_LT (waited, ScopedMessageThreadStandIn::parkTimeoutMs + 2000);

    dispatchMessagesFor (20);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // And the next stand-in works as usual.
    WhatTheWorkerSaw again;
    runWorker (again, true, true);
    EXPECT_TRUE (again.active);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
}

// Stand-ins on several threads at once take turns: each hands the role back to the real message
// thread before the next one takes it, and none gives up while the others' turns are short.
TEST (MessageThreadStandIn, StandInsOnSeveralThreadsTakeTurns)
{
    std::atomic<int> inside { 0 }, mostInside { 0 }, active { 0 }, finished { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back ([&]
        {
            for (int round = 0; round < 5; ++round)
            {
                const ScopedMessageThreadStandIn standIn (true);
                if (! standIn.isActive())
                    continue;
                ++active;
                const int now = ++inside;
                int seen = mostInside.load();
                while (now > seen && ! mostInside.compare_exchange_weak (seen, now)) {}
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                juce::Thread::sleep (2);
                --inside;
            }
            ++finished;
        });

    while (finished < 4)
        dispatchMessagesFor (5);
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (mostInside.load(), 1);
    EXPECT_EQ (active.load(), 20);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
}

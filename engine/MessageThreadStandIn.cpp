#include "engine/MessageThreadStandIn.h"

#include <atomic>
#include <chrono>

struct ScopedMessageThreadStandIn::Handshake
{
    enum Phase { waitingForPark, parked, abandoned };
    std::atomic<int> phase { waitingForPark };
    juce::WaitableEvent parkedEvent, releasedEvent, reclaimedEvent;
};

namespace
{
// Stand-ins of all instances of the plug-in in a process take turns: each one hands the role back
// to the thread it took it from, so two must never overlap.
std::timed_mutex& standInMutex()
{
    static std::timed_mutex mutex;
    return mutex;
}
} // namespace

ScopedMessageThreadStandIn::ScopedMessageThreadStandIn (bool wanted)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (! wanted || manager == nullptr || manager->isThisTheMessageThread())
        return;

    oneAtATime = std::unique_lock<std::timed_mutex> (standInMutex(), std::chrono::milliseconds (parkTimeoutMs));
    if (! oneAtATime.owns_lock())
        return;

    auto state = std::make_shared<Handshake>();
    const bool posted = juce::MessageManager::callAsync ([state]
    {
        auto expected = (int) Handshake::waitingForPark;
        if (! state->phase.compare_exchange_strong (expected, (int) Handshake::parked))
            return; // the caller gave up waiting and went on without us

        state->parkedEvent.signal();
        state->releasedEvent.wait (-1);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        state->reclaimedEvent.signal();
    });

    if (! posted)
        return;

    if (! state->parkedEvent.wait (parkTimeoutMs))
    {
        auto expected = (int) Handshake::waitingForPark;
        if (state->phase.compare_exchange_strong (expected, (int) Handshake::abandoned))
            return;

        // It parked just as the wait ran out.
        state->parkedEvent.wait (-1);
    }

    manager->setCurrentThreadAsMessageThread();
    handshake = std::move (state);
}

ScopedMessageThreadStandIn::~ScopedMessageThreadStandIn()
{
    if (handshake == nullptr)
        return;

    // The parked thread makes itself the message thread again before the caller goes on.
    handshake->releasedEvent.signal();
    handshake->reclaimedEvent.wait (-1);
}

#include "engine/MessageThreadStandIn.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct ScopedMessageThreadStandIn::Handshake
{
    enum Phase { waitingForPark, parked, abandoned };
    std::atomic<int> phase { waitingForPark };
    juce::WaitableEvent parkedEvent, releasedEvent, reclaimedEvent;
};

namespace
{
// Stand-ins of all instances of the plug-in in a process take turns: each one hands the role back
// to the thread it took it from, so two must never overlap. A turn is a flag guarded by a plain
// mutex and handed on through a condition variable, which gives up after a while like a timed
// lock but, unlike one, is understood by every thread checker.
class StandInTurns
{
public:
    bool take (std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! turnFree.wait_for (lock, timeout, [this] { return ! taken; }))
            return false;
        taken = true;
        return true;
    }

    void giveBack()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            taken = false;
        }
        turnFree.notify_one();
    }

private:
    std::mutex mutex;
    std::condition_variable turnFree;
    bool taken = false;
};

StandInTurns& standInTurns()
{
    static StandInTurns turns;
    return turns;
}
} // namespace

ScopedMessageThreadStandIn::ScopedMessageThreadStandIn (bool wanted)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (! wanted || manager == nullptr || manager->isThisTheMessageThread())
        return;

    turn.held = standInTurns().take (std::chrono::milliseconds (parkTimeoutMs));
    if (! turn.held)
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

    // The parked thread makes itself the message thread again before the caller goes on (and
    // before the turn is given back, as the member goes after this).
    handshake->releasedEvent.signal();
    handshake->reclaimedEvent.wait (-1);
}

ScopedMessageThreadStandIn::Turn::~Turn()
{
    if (held)
        standInTurns().giveBack();
}

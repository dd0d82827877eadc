#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// For the lifetime of the object, the calling thread acts as the framework's message thread,
// while the real message thread waits, parked inside a message of ours, and then takes its role
// back itself. See ProcessorPrograms.cpp for why a program change needs this.
//
// It only acts when asked to and when the calling thread is not the message thread already. If
// the message thread does not take up the parking message within a short time (it is busy, or
// is itself waiting for the calling thread), or another stand-in does not end within that time,
// nothing is changed and isActive() is false: the caller then goes on as the thread it is, so a
// stand-in never waits without bound.
class ScopedMessageThreadStandIn
{
public:
    explicit ScopedMessageThreadStandIn (bool wanted);
    ~ScopedMessageThreadStandIn();

    bool isActive() const noexcept { return handshake != nullptr; }

    // How long the calling thread waits for the message thread to park.
    static constexpr int parkTimeoutMs = 500;

private:
    // This stand-in's turn among all stand-ins in the process, given back when it ends.
    struct Turn
    {
        Turn() = default;
        ~Turn();
        bool held = false;
        JUCE_DECLARE_NON_COPYABLE (Turn)
    };

    struct Handshake;
    Turn turn;
    std::shared_ptr<Handshake> handshake;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadStandIn)
};

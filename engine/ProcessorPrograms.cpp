#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "engine/MessageThreadStandIn.h"

// The factory programs are the processor's programs in the host's sense: the host lists their
// names and selects them through its program-change parameter.

int QuellbrookTarnwickAudioProcessor::getNumPrograms() { return numFactoryPresets; }

int QuellbrookTarnwickAudioProcessor::getCurrentProgram()
{
    announceLoadedValuesIfDue();
    return currentProgram.load (std::memory_order_relaxed);
}

// A host selects a program through the program-change parameter of the edit controller, on the
// host's own thread. JUCE's VST3 wrapper tells its edit controller and the host about a parameter
// the plug-in sets (setParamNormalized, then performEdit) only on what JUCE takes for the message
// thread. On Linux, until the host attaches its run loop for a plug-in window, that is a thread
// of the wrapper's own, not the host's. On any other thread the wrapper only queues the value, for
// the host to receive after the next processed block. The edit controller then keeps the old
// program's values: the host shows them, and a value the host writes that equals the old
// program's is taken as no change and never reaches the processor. Worse, the queued values reach
// the host after the next block, so after a restore that may have followed, and overwrite it.
//
// Announcing the values again later, from the message thread, would mend what the host shows but
// not a host that writes a value straight after selecting the program. So a program change made
// on a thread other than the message thread runs with the calling thread standing in as the
// message thread (ScopedMessageThreadStandIn): the real message thread is parked in a message of
// ours for that moment and takes its role back itself afterwards, so only one thread acts as the
// message thread at any time, and every value reaches the controller and the host at once, on
// the host's own thread, as the host expects. If the message thread cannot be parked in time (it
// may be busy, or be waiting for the host), the program is applied as JUCE would apply it without
// us, rather than risking a wait.
//
// The editor calls this on the message thread, where nothing changes. With the plug-in window
// open the host's run loop drives the message thread, so a host selecting a program from that
// thread goes JUCE's own way; one doing so from another thread gets the window's thread parked
// like any message thread, and the window's controls follow the values on the standing-in
// thread while the window's own thread waits, as under a message manager lock.
//
// A state load that follows such a program change before any audio announces its own values once
// more (ProcessorState.cpp).
void QuellbrookTarnwickAudioProcessor::setCurrentProgram (int index)
{
    const bool fromHostThread = wrapperType == wrapperType_VST3
                                && ! juce::MessageManager::existsAndIsCurrentThread();
    const ScopedMessageThreadStandIn standIn (fromHostThread);
    applyProgram (index);
    hostProgramFollowUp.store (fromHostThread ? hostSelectedProgram : noFollowUp);
}

void QuellbrookTarnwickAudioProcessor::applyProgram (int index)
{
    const int program = juce::jlimit (0, numFactoryPresets - 1, index);
    const auto& preset = factoryPresets[(size_t) program];

    // No change gesture: each parameter is set and reported on its own, all of them every time,
    // and the program counts as current only once the last one is set.
    for (int i = 0; i < ParameterIds::count; ++i)
        setParameterFromPlainValue (apvts, ParameterIds::layoutOrder[i], preset.values[(size_t) i]);

    currentProgram.store (program, std::memory_order_relaxed);
}

const juce::String QuellbrookTarnwickAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numFactoryPresets)
        return {};

    return factoryPresets[(size_t) index].name;
}

void QuellbrookTarnwickAudioProcessor::changeProgramName (int, const juce::String&) {}

const FactoryPreset& QuellbrookTarnwickAudioProcessor::getFactoryPreset (int index)
{
    jassert (index >= 0 && index < numFactoryPresets);
    return factoryPresets[(size_t) juce::jlimit (0, numFactoryPresets - 1, index)];
}

int QuellbrookTarnwickAudioProcessor::getNumFactoryPresets() noexcept { return numFactoryPresets; }

void QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (juce::AudioProcessorValueTreeState& tree,
                                                                   const juce::String& parameterId, float plainValue)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

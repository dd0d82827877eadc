#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "engine/MessageThreadStandIn.h"
#include "engine/StateBlock.h"
#include "engine/StateMigration.h"

// Saving and restoring the whole audible state: the host's chunk and the user preset files both
// carry the same block.

void QuellbrookTarnwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    announceLoadedValuesIfDue();
    StateBlock::write (apvts.copyState(), currentProgram.load (std::memory_order_relaxed),
                       oversamplingQuality.load(), destData);
}

// A host may select a program from its own thread and load a state straight after, with no audio
// in between, as Ardour does when it opens a session. The program's values have reached the host
// as edits by then (see ProcessorPrograms.cpp), and the host hands them back to the processor with
// its first block, over the state's. While the host loads a state, the wrapper passes nothing of
// ours on to it, so in exactly that order the loaded values are announced once more, as soon as
// the load is over: by the loading thread itself, at its next call into the processor (Ardour
// saves the state straight after loading it; JUCE's own controller asks for the current program
// when it takes the state over). Announcing them from the message thread instead could overlap
// the wrapper's own bookkeeping of this load or of the next one. Once audio has run, the host's
// values are the ones in use and nothing is announced again.
void QuellbrookTarnwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A load still waiting for its announcement is superseded by this one.
    int superseded = loadedValuesToAnnounce;
    hostProgramFollowUp.compare_exchange_strong (superseded, hostSelectedProgram);

    const bool applied = applyStateBlock (data, sizeInBytes);
    if (! applied || juce::MessageManager::existsAndIsCurrentThread())
        return;

    int expected = hostSelectedProgram;
    announcingThread.store (std::this_thread::get_id());
    hostProgramFollowUp.compare_exchange_strong (expected, loadedValuesToAnnounce);
}

bool QuellbrookTarnwickAudioProcessor::applyStateBlock (const void* data, int sizeInBytes)
{
    // Everything is checked and migrated on a private tree first, so a rejected block changes
    // nothing at all.
    auto restored = StateBlock::read (data, sizeInBytes, StateBlock::stateType);
    if (! restored)
        return false;

    // A parameter the block does not mention keeps its current value. The parameter tree would
    // reset it to its default, so it is given a child holding the value it has now.
    for (int i = 0; i < ParameterIds::count; ++i)
        StateMigration::ensureStateParameter (restored->state, ParameterIds::layoutOrder[i], rawValue (i));

    apvts.replaceState (restored->state);
    alignNormalisedValuesWithPlainValues();

    // The stored program is only remembered, not applied: the values come from the block.
    currentProgram.store (juce::jlimit (0, numFactoryPresets - 1, restored->programIndex), std::memory_order_relaxed);

    setOversamplingQuality (restored->oversamplingQuality);
    return true;
}

// Runs on the thread that loaded the state, which the framework does not take for the message
// thread: it stands in as the message thread, so each value reaches the host's controller at
// once. It announces what the processor holds now, which is what was loaded unless the window
// changed a value since.
void QuellbrookTarnwickAudioProcessor::announceLoadedValuesIfDue()
{
    if (hostProgramFollowUp.load() != loadedValuesToAnnounce || announcingThread.load() != std::this_thread::get_id())
        return;

    int expected = loadedValuesToAnnounce;
    if (! hostProgramFollowUp.compare_exchange_strong (expected, noFollowUp))
        return;

    const ScopedMessageThreadStandIn standIn (true);
    for (int i = 0; i < ParameterIds::count; ++i)
        if (auto* parameter = apvts.getParameter (ParameterIds::layoutOrder[i]))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue (i)));
}

// A switch keeps the normalised value the host last gave it (0.63 reads as on), while the
// parameter tree compares plain values only: restoring "on" over 0.63 changes no plain value, so
// the tree leaves the switch at 0.63 and the host would read back something that is not what the
// block holds. Every parameter is therefore set to exactly what its plain value converts to, and
// the host told. Floats and choices are always on their steps already and are left alone.
void QuellbrookTarnwickAudioProcessor::alignNormalisedValuesWithPlainValues()
{
    for (int i = 0; i < ParameterIds::count; ++i)
    {
        auto* parameter = apvts.getParameter (ParameterIds::layoutOrder[i]);
        if (parameter == nullptr)
            continue;

        const float exact = parameter->convertTo0to1 (rawValue (i));
        if (parameter->getValue() != exact)
            parameter->setValueNotifyingHost (exact);
    }
}

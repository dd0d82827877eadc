#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "engine/StateBlock.h"
#include "engine/StateMigration.h"

// Saving and restoring the whole audible state: the host's chunk and the user preset files both
// carry the same block.

void QuellbrookTarnwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateBlock::write (apvts.copyState(), currentProgram.load (std::memory_order_relaxed),
                       oversamplingQuality.load(), destData);
}

void QuellbrookTarnwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyStateBlock (data, sizeInBytes);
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

    // A host may select a program and load a state straight after, as Ardour does when it opens a
    // session: the program's values have reached the host as edits by then, and the host may still
    // hand them to the processor with the first block, over the state's. While the host loads a
    // state, the wrapper passes nothing of ours on to it, so the state's values are announced
    // once more from the message thread, where they reach the host as the latest edits.
    if (hostSelectedProgram.exchange (false))
    {
        for (int i = 0; i < ParameterIds::count; ++i)
            restoredValues[(size_t) i].store (rawValue (i));
        restoredValuesAnnouncement.triggerAsyncUpdate();
    }

    // The stored program is only remembered, not applied: the values come from the block.
    currentProgram.store (juce::jlimit (0, numFactoryPresets - 1, restored->programIndex), std::memory_order_relaxed);

    setOversamplingQuality (restored->oversamplingQuality);
    return true;
}

// The values as restored, not as they are now: a stale value the host handed the processor in
// the meantime is what this replaces.
void QuellbrookTarnwickAudioProcessor::announceRestoredValues()
{
    for (int i = 0; i < ParameterIds::count; ++i)
        if (auto* parameter = apvts.getParameter (ParameterIds::layoutOrder[i]))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (restoredValues[(size_t) i].load()));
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

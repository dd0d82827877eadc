// A/B comparison and the modified marker. Both live only in the editor: the processor knows
// nothing of them and nothing of them is saved. A/B swaps parameter values only; the program
// index, the oversampling quality and the preset box stay as they are.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "editor/Palette.h"
#include "editor/StateFingerprint.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
const juce::Colour slotInUseColour = Palette::accentBlue.withAlpha ((juce::uint8) 178);
const juce::Colour otherSlotColour { 0xff152137 };
} // namespace

juce::String QuellbrookTarnwickAudioProcessorEditor::getStateFingerprint() const
{
    return makeStateFingerprint (audioProcessor, audioProcessor.getOversamplingQuality());
}

void QuellbrookTarnwickAudioProcessorEditor::markPresetClean()
{
    cleanFingerprint = getStateFingerprint();
    // At once, not on the next tick, so "*" never flashes over a freshly chosen preset.
    presetModifiedLabel.setVisible (false);
}

void QuellbrookTarnwickAudioProcessorEditor::initialiseComparisonSlots()
{
    compareState[0] = audioProcessor.apvts.copyState();
    compareState[1] = compareState[0].createCopy();
    compareSlot = 0;
    compareInitialised = true;
}

void QuellbrookTarnwickAudioProcessorEditor::selectComparisonSlot (int slot)
{
    slot = juce::jlimit (0, 1, slot);

    if (! compareInitialised)
        initialiseComparisonSlots();

    if (slot != compareSlot)
    {
        compareState[(size_t) compareSlot] = audioProcessor.apvts.copyState();
        // The live tree gets its own copy, so the stored slot never changes behind its back.
        audioProcessor.apvts.replaceState (compareState[(size_t) slot].createCopy());
        compareSlot = slot;
    }

    compareAButton.setColour (juce::TextButton::buttonColourId, compareSlot == 0 ? slotInUseColour : otherSlotColour);
    compareBButton.setColour (juce::TextButton::buttonColourId, compareSlot == 1 ? slotInUseColour : otherSlotColour);

    compareAButton.repaint();
    compareBButton.repaint();
    repaint();
}

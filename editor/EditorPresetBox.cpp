// The preset box with the factory programs and the user presets, the "<" and ">" buttons that
// step through the factory programs, and the "x2" / "x4" oversampling buttons.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
constexpr int firstUserPresetId = 1000;
} // namespace

void QuellbrookTarnwickAudioProcessorEditor::refreshPresetList (const juce::String& nameToSelect)
{
    presetBox.clear (juce::dontSendNotification);

    presetBox.addSectionHeading ("FACTORY PRESETS");
    for (int id = 1; id <= audioProcessor.getNumPrograms(); ++id)
        presetBox.addItem (audioProcessor.getProgramName (id - 1), id);

    userPresetNames = audioProcessor.getUserPresetNames();
    if (! userPresetNames.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("USER PRESETS");
        for (int j = 0; j < userPresetNames.size(); ++j)
            presetBox.addItem (userPresetNames[j], firstUserPresetId + j);
    }

    const int index = nameToSelect.isEmpty() ? -1 : userPresetNames.indexOf (nameToSelect);
    const int id = index >= 0 ? firstUserPresetId + index : audioProcessor.getCurrentProgram() + 1;

    // No notification: refreshing the list never applies anything.
    presetBox.setSelectedId (id, juce::dontSendNotification);
    presetBoxSettledId = id;
}

void QuellbrookTarnwickAudioProcessorEditor::handlePresetSelection()
{
    const int id = presetBox.getSelectedId();

    if (id >= 1 && id < firstUserPresetId)
    {
        audioProcessor.setCurrentProgram (id - 1);
        markPresetClean();
    }
    else if (id >= firstUserPresetId)
    {
        const int index = id - firstUserPresetId;
        if (index < userPresetNames.size())
        {
            const auto& name = userPresetNames[index];
            if (! audioProcessor.loadUserPreset (name))
            {
                // Nothing was applied (a missing, unreadable or foreign file), so nothing may look
                // loaded: the previous item comes back, the clean state and the A/B slots stay,
                // and the entry says why it did not load.
                presetBox.changeItemText (id, name + "  (could not be loaded)");
                presetBox.setSelectedId (presetBoxSettledId, juce::dontSendNotification);
                return;
            }

            markPresetClean();
        }
    }

    presetBoxSettledId = id;

    // The next A or B press captures the new state into both slots.
    compareInitialised = false;
}

void QuellbrookTarnwickAudioProcessorEditor::selectPreviousFactoryPreset()
{
    // Steps from the processor's program, not from the box: after a user preset the arrows go on
    // from the program index stored in that preset.
    const int count = audioProcessor.getNumPrograms();
    const int current = audioProcessor.getCurrentProgram();
    presetBox.setSelectedId ((current + count - 1) % count + 1, juce::sendNotificationSync);
}

void QuellbrookTarnwickAudioProcessorEditor::selectNextFactoryPreset()
{
    const int count = audioProcessor.getNumPrograms();
    const int current = audioProcessor.getCurrentProgram();
    presetBox.setSelectedId ((current + 1) % count + 1, juce::sendNotificationSync);
}

void QuellbrookTarnwickAudioProcessorEditor::selectOversampling2x()
{
    audioProcessor.setOversamplingQuality (0);
    updateOversamplingButtons();
}

void QuellbrookTarnwickAudioProcessorEditor::selectOversampling4x()
{
    audioProcessor.setOversamplingQuality (1);
    updateOversamplingButtons();
}

void QuellbrookTarnwickAudioProcessorEditor::updateOversamplingButtons()
{
    const int quality = audioProcessor.getOversamplingQuality();
    oversampling2xButton.setToggleState (quality != 1, juce::dontSendNotification);
    oversampling4xButton.setToggleState (quality == 1, juce::dontSendNotification);
}

// The preset box with the factory programs and the user presets, the "<" and ">" buttons that
// step through the factory programs, and the "x2" / "x4" oversampling buttons.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
constexpr int firstUserPresetId = 1000;

// Added to the entry of a user preset whose file did not load.
const juce::String loadFailureSuffix { "  (could not be loaded)" };
} // namespace

void QuellbrookTarnwickAudioProcessorEditor::refreshPresetList (const juce::String& nameToSelect)
{
    presetBox.clear (juce::dontSendNotification);

    presetBox.addSectionHeading ("FACTORY PRESETS");
    for (int id = 1; id <= audioProcessor.getNumPrograms(); ++id)
        presetBox.addItem (audioProcessor.getProgramName (id - 1), id);

    userPresetNames = audioProcessor.getUserPresetNames();
    const int index = nameToSelect.isEmpty() ? -1 : userPresetNames.indexOf (nameToSelect);

    // The list is read anew, so every entry shows its plain name again. Only a preset that stays
    // shown although it did not load keeps its mark: nothing has loaded it since.
    if (index < 0 || userPresetNames[index] != unloadedPresetName)
        unloadedPresetName.clear();

    if (! userPresetNames.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("USER PRESETS");
        for (int j = 0; j < userPresetNames.size(); ++j)
            presetBox.addItem (userPresetNames[j], firstUserPresetId + j);

        if (unloadedPresetName.isNotEmpty())
            setUserPresetEntry (firstUserPresetId + index, unloadedPresetName, true);
    }

    const int id = index >= 0 ? firstUserPresetId + index : audioProcessor.getCurrentProgram() + 1;

    // No notification: refreshing the list never applies anything.
    presetBox.setSelectedId (id, juce::dontSendNotification);
    presetBoxSettledId = id;
}

void QuellbrookTarnwickAudioProcessorEditor::handlePresetSelection()
{
    const int id = presetBox.getSelectedId();
    unloadedPresetName.clear();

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
            const auto name = userPresetNames[index];
            if (! audioProcessor.loadUserPreset (name))
            {
                // Nothing was applied (a missing, unreadable or foreign file). The chosen entry
                // stays, so DEL offers exactly the preset the user picked, but it says that it did
                // not load; the clean state ("*" still compares with what was loaded last) and the
                // A/B slots stay as they were.
                unloadedPresetName = name;
                showPresetEntry (id, name, true);
                presetBoxSettledId = id;
                return;
            }

            // A preset that failed before and loads now shows its plain name again.
            showPresetEntry (id, name, false);
            markPresetClean();
        }
    }

    presetBoxSettledId = id;

    // The next A or B press captures the new state into both slots.
    compareInitialised = false;
}

void QuellbrookTarnwickAudioProcessorEditor::showPresetEntry (int id, const juce::String& name, bool unloaded)
{
    setUserPresetEntry (id, name, unloaded);
    // The box copies an item's text only when selecting it: selecting the same item again brings
    // the new text into the box, without a change message.
    presetBox.setSelectedId (id, juce::dontSendNotification);
}

void QuellbrookTarnwickAudioProcessorEditor::setUserPresetEntry (int id, const juce::String& name, bool unloaded)
{
    // The box's menu reports a choice only when it differs from what the box shows, so choosing the
    // entry that did not load, again, would do nothing. The menu also runs the chosen item's own
    // action, posted after the box has taken the choice: on that entry it tries the load again, as
    // a new choice of it would. It acts only while the box still shows the entry as the one that
    // did not load; chosen while another entry was shown, the entry is a new selection, and its
    // change message loads it.
    std::function<void()> retryLoad;
    if (unloaded)
    {
        retryLoad = [editor = juce::Component::SafePointer<QuellbrookTarnwickAudioProcessorEditor> (this), id, name]
        {
            if (editor != nullptr && editor->unloadedPresetName == name && editor->presetBox.getSelectedId() == id)
                editor->handlePresetSelection();
        };
    }

    for (juce::PopupMenu::MenuItemIterator it (*presetBox.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID == id)
        {
            item.text = unloaded ? name + loadFailureSuffix : name;
            item.action = std::move (retryLoad);
            return;
        }
    }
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

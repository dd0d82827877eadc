// The save and delete flows through the preset panel. The panel only reports the name and the
// decision; the file work, the list refresh and the closing happen here.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "editor/StateFingerprint.h"
#include "editor/TarnwickPresetPanel.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
constexpr int firstUserPresetId = 1000;

// Both panels are centred in the design width around the vertical centre 407.
const juce::Rectangle<int> savePanelBounds { 486, 315, 440, 184 };
const juce::Rectangle<int> deletePanelBounds { 486, 335, 440, 144 };
} // namespace

void QuellbrookTarnwickAudioProcessorEditor::showSavePresetPanel()
{
    // Opening a panel replaces an open one at once; its posted close then finds nothing to do.
    presetPanel = std::make_unique<TarnwickPresetPanel> (juce::String());
    auto& panel = *presetPanel;
    panel.onConfirm = [this] (const juce::String& name, bool confirmed) { savePresetAs (name, confirmed); };
    panel.onCancel = [this] { closePresetPanel(); };

    addAndMakeVisible (panel);
    panel.setBounds (savePanelBounds);
    panel.setTransform (juce::AffineTransform::scale (uiScale));
    panel.toFront (true);
}

void QuellbrookTarnwickAudioProcessorEditor::showDeletePresetPanel()
{
    // Only a user preset can be deleted; with a factory program or nothing selected, nothing opens.
    const int index = presetBox.getSelectedId() - firstUserPresetId;
    if (! juce::isPositiveAndBelow (index, userPresetNames.size()))
        return;

    presetPanel = std::make_unique<TarnwickPresetPanel> (userPresetNames[index]);
    auto& panel = *presetPanel;
    panel.onConfirm = [this] (const juce::String& name, bool confirmed) { confirmDeletePreset (name, confirmed); };
    panel.onCancel = [this] { closePresetPanel(); };

    addAndMakeVisible (panel);
    panel.setBounds (deletePanelBounds);
    panel.setTransform (juce::AffineTransform::scale (uiScale));
    panel.toFront (true);
}

void QuellbrookTarnwickAudioProcessorEditor::savePresetAs (const juce::String& name, bool confirmed)
{
    // The preset is stored, listed and selected under its file name: the typed name trimmed, made
    // legal and cut to 64 characters. "A:B" therefore lands on an existing "AB".
    const auto storedName = QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (name);

    if (storedName.isEmpty())
    {
        if (presetPanel != nullptr)
            presetPanel->showFailure ("No usable characters in this name: please type another.");
        return;
    }

    // Ask whenever the file the save would write exists, whatever was typed and whether or not it
    // is in the list as last refreshed (another instance may have saved it since).
    if (! confirmed && audioProcessor.userPresetExists (name))
    {
        if (presetPanel != nullptr)
            presetPanel->askToOverwrite (storedName);
        return;
    }

    if (! audioProcessor.saveUserPreset (name))
    {
        if (presetPanel != nullptr)
            presetPanel->showFailure ("Saving failed: the preset file could not be written.");
        return;
    }

    // The saved file holds exactly the state shown now, so it is what the box shows, loaded.
    unloadedPresetName.clear();
    refreshPresetList (storedName);
    markPresetClean();
    compareInitialised = false;
    closePresetPanel();
}

void QuellbrookTarnwickAudioProcessorEditor::confirmDeletePreset (const juce::String& name, bool)
{
    const int selectedIndex = presetBox.getSelectedId() - firstUserPresetId;
    const auto selectedName = juce::isPositiveAndBelow (selectedIndex, userPresetNames.size())
                                  ? userPresetNames[selectedIndex]
                                  : juce::String();

    // A file that is gone already (deleted by another instance) is as good as deleted.
    const bool deleted = audioProcessor.deleteUserPreset (name)
                         || ! audioProcessor.getUserPresetNames().contains (name);
    if (! deleted)
    {
        if (presetPanel != nullptr)
            presetPanel->showFailure ("Deleting failed: the preset file could not be removed.");
        return;
    }

    // Another user preset chosen while the panel was open stays chosen.
    const bool deletedTheShownPreset = selectedName == name;
    refreshPresetList (deletedTheShownPreset ? juce::String() : selectedName);

    // The box now shows a factory program in place of the deleted preset, so "*" tells whether
    // the sound still is that program.
    if (deletedTheShownPreset)
    {
        cleanFingerprint = makeProgramFingerprint (audioProcessor.apvts, audioProcessor.getCurrentProgram(),
                                                   audioProcessor.getOversamplingQuality());
        presetModifiedLabel.setVisible (getStateFingerprint() != cleanFingerprint);
    }

    closePresetPanel();
}

void QuellbrookTarnwickAudioProcessorEditor::closePresetPanel()
{
    if (presetPanel == nullptr)
        return;

    // This may run inside one of the panel's own callbacks, so it is only hidden here and
    // destroyed from the message loop. The posted call ends exactly the panel it was posted for:
    // a panel opened in between stays, and a closed editor is left alone.
    // Hiding a focused component hands the focus to the editor, which passes it on to the first
    // of its children that takes it; the keys are given away instead, so nothing in the window
    // holds them after the panel is gone.
    if (presetPanel->hasKeyboardFocus (true))
        presetPanel->giveAwayKeyboardFocus();

    presetPanel->setVisible (false);

    juce::Component::SafePointer<QuellbrookTarnwickAudioProcessorEditor> editor (this);
    juce::Component::SafePointer<TarnwickPresetPanel> panel (presetPanel.get());

    juce::MessageManager::callAsync ([editor, panel]
    {
        if (editor == nullptr || panel == nullptr || editor->presetPanel.get() != panel.getComponent())
            return;

        editor->presetPanel.reset();
        editor->repaint();
    });
}

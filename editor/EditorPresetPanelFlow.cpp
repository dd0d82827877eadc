// The save and delete flows through the preset panel.
// Placeholder until they are built: "SAVE AS" and "DEL" open nothing yet.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "editor/TarnwickPresetPanel.h"

void QuellbrookTarnwickAudioProcessorEditor::showSavePresetPanel() {}

void QuellbrookTarnwickAudioProcessorEditor::showDeletePresetPanel() {}

void QuellbrookTarnwickAudioProcessorEditor::savePresetAs (const juce::String&, bool) {}

void QuellbrookTarnwickAudioProcessorEditor::confirmDeletePreset (const juce::String&, bool) {}

void QuellbrookTarnwickAudioProcessorEditor::closePresetPanel() {}

// The preset box, the previous and next buttons and the oversampling buttons.
// Placeholder until they are built: the box lists the factory programs and shows the current
// one; choosing, stepping and the oversampling buttons do nothing yet.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "engine/QuellbrookTarnwickAudioProcessor.h"

void QuellbrookTarnwickAudioProcessorEditor::refreshPresetList (const juce::String&)
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("FACTORY PRESETS");
    for (int id = 1; id <= audioProcessor.getNumPrograms(); ++id)
        presetBox.addItem (audioProcessor.getProgramName (id - 1), id);
    presetBox.setSelectedId (audioProcessor.getCurrentProgram() + 1, juce::dontSendNotification);
}

void QuellbrookTarnwickAudioProcessorEditor::handlePresetSelection() {}

void QuellbrookTarnwickAudioProcessorEditor::selectPreviousFactoryPreset() {}

void QuellbrookTarnwickAudioProcessorEditor::selectNextFactoryPreset() {}

void QuellbrookTarnwickAudioProcessorEditor::selectOversampling2x() {}

void QuellbrookTarnwickAudioProcessorEditor::selectOversampling4x() {}

void QuellbrookTarnwickAudioProcessorEditor::updateOversamplingButtons() {}

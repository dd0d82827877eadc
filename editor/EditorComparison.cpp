// A/B comparison and the modified marker.
// Placeholder until they are built: the fingerprint is empty, so the marker stays hidden, and
// "A" and "B" do nothing yet.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

juce::String QuellbrookTarnwickAudioProcessorEditor::getStateFingerprint() const { return {}; }

void QuellbrookTarnwickAudioProcessorEditor::markPresetClean() {}

void QuellbrookTarnwickAudioProcessorEditor::selectComparisonSlot (int) {}

void QuellbrookTarnwickAudioProcessorEditor::initialiseComparisonSlots() {}

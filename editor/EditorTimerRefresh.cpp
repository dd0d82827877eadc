// The editor's 33 ms refresh of everything that follows the processor or the host.
// Placeholder until the refresh is built: the timer runs but brings nothing up to date yet.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

void QuellbrookTarnwickAudioProcessorEditor::timerCallback() {}

void QuellbrookTarnwickAudioProcessorEditor::setSectionDimmed (std::initializer_list<juce::Component*>, bool) {}

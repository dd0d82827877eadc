// Placeholder until the panel is built: it holds its mode and draws nothing.

#include "editor/TarnwickPresetPanel.h"

TarnwickPresetPanel::TarnwickPresetPanel (const juce::String& name)
    : pendingName (name), deleteMode (name.isNotEmpty())
{
}

TarnwickPresetPanel::~TarnwickPresetPanel() = default;

void TarnwickPresetPanel::paint (juce::Graphics&) {}

void TarnwickPresetPanel::resized() {}

void TarnwickPresetPanel::handleConfirmClick() {}

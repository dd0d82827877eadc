#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small overlay that asks for a preset name to save under, or confirms deleting one. It only
// collects the name and the decision and reports them through its two callbacks; the editor does
// the file work. An empty name makes a save panel, a non-empty one a delete panel for that preset.
class TarnwickPresetPanel : public juce::Component
{
public:
    explicit TarnwickPresetPanel (const juce::String& name);
    ~TarnwickPresetPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleConfirmClick();

    std::function<void (const juce::String& name, bool confirmed)> onConfirm;
    std::function<void()> onCancel;

    juce::TextEditor nameEditor;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    juce::String pendingName;
    bool confirmingOverwrite = false;
    bool deleteMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickPresetPanel)
};

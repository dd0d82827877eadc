#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small framed overlay that saves or deletes a user preset. It only collects the name and
// the decision and reports them through its two callbacks; the editor does the file work and
// closes it. Made with an empty name it is a save panel (with a second step that asks before an
// existing preset is replaced), made with a preset's name it asks whether to delete that preset.
//
// Return and Escape in the name field do nothing: only clicks on the two buttons decide, so a
// stray key can neither overwrite or delete a preset nor lose a typed name. The field consumes
// both keys, so they never reach the host either, and the buttons never take the keyboard focus.
class TarnwickPresetPanel : public juce::Component
{
public:
    static inline const juce::String proposedName { "My Voice Preset" };

    explicit TarnwickPresetPanel (const juce::String& name);
    ~TarnwickPresetPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The confirm button's action: reports the name (the trimmed field text, or the preset to
    // delete) and whether the action is confirmed. A blank name does nothing.
    void handleConfirmClick();

    // Turns a save panel into the question whether to replace the existing preset of this name:
    // the field holds the name and is locked, the confirm button reads "OVERWRITE".
    void askToOverwrite (const juce::String& existingName);

    // Keeps the panel in its state and puts the message in the hint line, so a failed save or
    // delete is not mistaken for a done one. The next question clears it.
    void showFailure (const juce::String& message);

    juce::String getTitleText() const;
    juce::String getHintText() const;

    bool isDeleteMode() const noexcept { return deleteMode; }
    bool isConfirmingOverwrite() const noexcept { return confirmingOverwrite; }
    const juce::String& getPendingName() const noexcept { return pendingName; }

    std::function<void (const juce::String& name, bool confirmed)> onConfirm;
    std::function<void()> onCancel;

    juce::TextEditor nameEditor;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;

private:
    juce::String pendingName;
    bool confirmingOverwrite = false;
    bool deleteMode = false;
    juce::String failureText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickPresetPanel)
};

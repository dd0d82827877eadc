#include "editor/TarnwickPresetPanel.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"

namespace
{
constexpr float cornerSize = 12.0f;
const juce::Colour bodyTop { 0xff26344b };
const juce::Colour bodyBottom { 0xff0b111e };
const juce::Colour fieldBackground { 0xff080e1b };
} // namespace

TarnwickPresetPanel::TarnwickPresetPanel (const juce::String& name)
    : pendingName (name), deleteMode (name.isNotEmpty())
{
    nameEditor.setText (proposedName, juce::dontSendNotification);
    // Typing replaces the proposed name instead of appending to it.
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameEditor.setColour (juce::TextEditor::outlineColourId, Palette::outline);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accentBlue);
    nameEditor.setColour (juce::TextEditor::textColourId, Palette::text);

    confirmButton.setButtonText (deleteMode ? "DELETE" : "SAVE");
    cancelButton.setButtonText ("CANCEL");
    // Clicks only: a button holding the keyboard focus from its click would answer a Return meant
    // for the host, and after SAVE on an existing name that Return would overwrite the preset.
    confirmButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);

    addAndMakeVisible (nameEditor);
    nameEditor.setVisible (! deleteMode);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    confirmButton.onClick = [this] { handleConfirmClick(); };
    cancelButton.onClick = [this]
    {
        if (onCancel != nullptr)
            onCancel();
    };
}

TarnwickPresetPanel::~TarnwickPresetPanel()
{
    confirmButton.onClick = nullptr;
    cancelButton.onClick = nullptr;
}

juce::String TarnwickPresetPanel::getTitleText() const
{
    if (deleteMode)
        return "DELETE USER PRESET?";

    return confirmingOverwrite ? "REPLACE USER PRESET?" : "SAVE PRESET AS";
}

juce::String TarnwickPresetPanel::getHintText() const
{
    if (failureText.isNotEmpty())
        return failureText;

    if (deleteMode)
        return "Delete " + pendingName + "? This cannot be undone.";

    if (confirmingOverwrite)
        return pendingName + " already exists. Confirm overwrite.";

    return "Store every automatable control and quality setting.";
}

void TarnwickPresetPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // The shadow's lower part falls outside the panel and is clipped: only a darker lip shows.
    g.setColour (Palette::atAlphaByte (Palette::black, 148));
    g.fillRoundedRectangle (0.0f, 6.0f, w, h, cornerSize);

    g.setGradientFill (juce::ColourGradient (bodyTop, 0.0f, 0.0f, bodyBottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    g.setColour (Palette::atAlphaByte (Palette::white, 28));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerSize, 1.0f);

    const auto textWidth = getWidth() - 44;

    g.setFont (makeUiFont (16.0f, true));
    g.setColour (Palette::text);
    g.drawText (getTitleText(), juce::Rectangle<int> (22, 17, textWidth, 25), juce::Justification::centredLeft, true);

    // A failure is drawn in amber so it does not read as the usual quiet hint.
    g.setFont (makeUiFont (10.0f, false));
    g.setColour (failureText.isNotEmpty() ? Palette::amber : Palette::mutedText);
    g.drawText (getHintText(), juce::Rectangle<int> (22, 45, textWidth, 22), juce::Justification::centredLeft, true);
}

void TarnwickPresetPanel::resized()
{
    const auto w = getWidth();
    nameEditor.setBounds (22, 78, w - 44, 36);

    const auto y = deleteMode ? 88 : 128;
    cancelButton.setBounds (w - 190, y, 76, 34);
    confirmButton.setBounds (w - 106, y, 84, 34);
}

void TarnwickPresetPanel::handleConfirmClick()
{
    const auto name = deleteMode ? pendingName : nameEditor.getText().trim();
    if (name.isEmpty() || onConfirm == nullptr)
        return;

    // In the overwrite question the field is locked and holds the name awaiting confirmation.
    onConfirm (name, confirmingOverwrite || deleteMode);
}

void TarnwickPresetPanel::askToOverwrite (const juce::String& existingName)
{
    if (deleteMode)
        return;

    confirmingOverwrite = true;
    pendingName = existingName;
    failureText.clear();
    nameEditor.setText (existingName, juce::dontSendNotification);
    nameEditor.setEnabled (false);
    confirmButton.setButtonText ("OVERWRITE");
    repaint();
}

void TarnwickPresetPanel::showFailure (const juce::String& message)
{
    failureText = message;
    repaint();
}

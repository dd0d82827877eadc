#include "editor/MouseOnlyControls.h"

MouseOnlyKnob::MouseOnlyKnob() { keepValueBoxOffTheKeyboard(); }

MouseOnlyKnob::~MouseOnlyKnob() = default;

bool MouseOnlyKnob::keyPressed (const juce::KeyPress&)
{
    // Not used: the key goes on to the parent and, unused there too, to the host.
    return false;
}

void MouseOnlyKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    keepValueBoxOffTheKeyboard();
}

void MouseOnlyKnob::enablementChanged()
{
    juce::Slider::enablementChanged();
    keepValueBoxOffTheKeyboard();
}

void MouseOnlyKnob::keepValueBoxOffTheKeyboard()
{
    // The value box is the knob's only label child.
    for (auto* child : getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*> (child))
            valueBox->setWantsKeyboardFocus (false);
}

MouseOnlyComboBox::MouseOnlyComboBox() { setWantsKeyboardFocus (false); }

MouseOnlyComboBox::~MouseOnlyComboBox() = default;

bool MouseOnlyComboBox::keyPressed (const juce::KeyPress&) { return false; }

bool MouseOnlyComboBox::keyStateChanged (bool) { return false; }

void MouseOnlyComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    setWantsKeyboardFocus (false);
}

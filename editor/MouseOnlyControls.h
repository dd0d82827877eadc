#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's knobs and combo boxes are worked with the mouse. Keys pressed while the plug-in's
// window has the focus are meant for the host (its transport, its shortcuts), so none of them may
// move a knob, choose a preset or change the interface scale behind the user's back.

// A knob that ignores the keyboard. The framework's slider steps its value on arrow keys while it
// or its value box holds the keyboard focus, and an editable value box asks for that focus: a
// click on the knob handed the keys to it, and so did the end of typing in the value box. Here no
// key moves the knob, and the value box never holds the focus itself; the text field it opens
// when clicked still takes the typing of a value.
class MouseOnlyKnob : public juce::Slider
{
public:
    MouseOnlyKnob();
    ~MouseOnlyKnob() override;

    bool keyPressed (const juce::KeyPress& key) override;

    // The framework makes the value box anew here, or makes it editable again, each time asking
    // for the focus once more.
    void lookAndFeelChanged() override;
    void enablementChanged() override;

private:
    void keepValueBoxOffTheKeyboard();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseOnlyKnob)
};

// A combo box that never takes the keyboard focus and ignores the keys: the framework's box steps
// its selection on arrow keys (applying a program, or changing the scale and writing the settings
// file) and opens its menu on Return. Its menu, once opened by a click, still takes the keys it
// needs until it closes.
class MouseOnlyComboBox : public juce::ComboBox
{
public:
    MouseOnlyComboBox();
    ~MouseOnlyComboBox() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    // The framework asks for the focus again here when it sets up the box's text.
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseOnlyComboBox)
};

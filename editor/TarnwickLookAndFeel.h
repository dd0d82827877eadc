#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: a dark colour scheme for the framework's widgets, bevelled text buttons,
// round power buttons and pill switches for toggles, recessed value fields and machined rotary
// knobs. The editor installs one instance on its own window (never as the process default).
//
// Component properties read while drawing (a missing property counts as false):
//   sectionPower  on a ToggleButton: drawn as a round power button instead of a pill switch
//   insetValue    on a Label: drawn as a recessed value field although it is no slider's value box
//   microKnob     on a Slider: the knob keeps a margin of 8 instead of 14
class TarnwickLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static inline const juce::Identifier sectionPowerProperty { "sectionPower" };
    static inline const juce::Identifier insetValueProperty { "insetValue" };
    static inline const juce::Identifier microKnobProperty { "microKnob" };

    TarnwickLookAndFeel();

    // Bold fonts get Inter SemiBold; others Inter Medium up to a height of 11, else Inter Regular.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Whether a component's properties hold the key as true.
    static bool hasFlag (const juce::Component& component, const juce::Identifier& key);

private:
    void drawPowerButton (juce::Graphics& g, juce::ToggleButton& button);
    void drawPillSwitch (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickLookAndFeel)
};

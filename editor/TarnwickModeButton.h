#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button for one value of a choice parameter. It shows a name, an optional small sub-label
// under it and an accent colour; `active` marks the value currently selected. A click never
// changes `active` itself: the owner sets the parameter and then refreshes every button of the
// group through setActive.
class TarnwickModeButton : public juce::Button
{
public:
    TarnwickModeButton (const juce::String& name, const juce::String& subLabel, juce::Colour accentColour);
    ~TarnwickModeButton() override;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    const juce::String& getSubLabel() const noexcept { return subLabel; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String subLabel;
    juce::Colour accentColour;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickModeButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small curve showing a tilt setting in dB: a positive tilt raises the right end (by up to 5
// units at +9 dB) and lowers the left end (by up to 2.2 units), drawn in the accent colour.
class TarnwickTiltDisplay : public juce::Component
{
public:
    static constexpr float maxTiltDb = 9.0f;
    static constexpr float rightEndRise = 5.0f;
    static constexpr float leftEndDrop = 2.2f;

    explicit TarnwickTiltDisplay (juce::Colour accentColour);
    ~TarnwickTiltDisplay() override;

    // Stores the tilt (limited to -9 ... 9 dB) and repaints when it moved.
    void setTilt (float newTiltDb);
    float getTiltDb() const noexcept { return tiltDb; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    void paint (juce::Graphics& g) override;

private:
    juce::Colour accentColour;
    float tiltDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickTiltDisplay)
};

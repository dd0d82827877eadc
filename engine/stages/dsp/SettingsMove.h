#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How a stage brings its smoothers to a settings snapshot: at once (prepare and jumpToSettings)
// or over their ramps (at the start of every block). Each stage maps settings to smoother values
// in one function that takes the move, so the jump and the ramp can never disagree.
enum class SettingsMove
{
    jump,
    ramp
};

template <typename Smoother>
void moveSmoother (Smoother& smoother, float value, SettingsMove move) noexcept
{
    if (move == SettingsMove::jump)
        smoother.setCurrentAndTargetValue (value);
    else
        smoother.setTargetValue (value);
}

// A section's on/off switch as a fade: 1 while on, 0 while off, moving linearly between the two
// over the ramp it is prepared with. The section keeps running underneath while it is off, so a
// fade always starts from live state.
class OnOffFade
{
public:
    void prepare (double sampleRate, double rampSeconds) { fade.reset (sampleRate, rampSeconds); }
    void moveTo (bool on, SettingsMove move) noexcept { moveSmoother (fade, on ? 1.0f : 0.0f, move); }

    float next() noexcept { return fade.getNextValue(); }
    float current() const noexcept { return fade.getCurrentValue(); }
    float target() const noexcept { return fade.getTargetValue(); }
    bool isFading() const noexcept { return fade.isSmoothing(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 0.0f };
};

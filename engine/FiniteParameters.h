#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The framework's float, choice and switch parameters, except that a normalised value that is not
// a finite number is no value at all: it leaves the parameter exactly as it was.
//
// The framework passes a host's value on unchecked. Its VST3 wrapper clamps what the edit
// controller receives with a clamp that lets NaN through and applies automation points from the
// audio thread as they come, and its parameters store whatever they are given. A NaN (a broken
// automation lane, a buggy controller) would then sit in the raw value the audio path reads, stay
// in the filters and envelopes it reaches, and be saved with the state. So every way a value comes
// in (automation, the edit controller, setValue and setValueNotifyingHost) ends in setValue here,
// and that ignores NaN and both infinities; the audio thread pays one comparison per change.
//
// The listeners of a parameter still hear the refused value: the framework tells them after
// setValue, whatever setValue made of it. The parameter tree reads the value back from the
// parameter, so it sees no change; the window's bindings show the parameter's own value
// (ControlAttachments.h); the edit controller ignores what its own wrapper has just applied.
//
// A text that reads as not-a-number ("nan", "-nan") gives the parameter's current value, so a host
// that sends that value back changes nothing; infinite texts clamp to the ends of the range as
// before. Switch and choice texts never read as a number that is not finite. Asked for the text
// of a value that is not finite (the edit controller keeps the host's last value, refused or not,
// and a host shows it), a parameter describes the value it holds.

class FiniteFloatParameter final : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

private:
    void setValue (float newValue) override;
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
};

class FiniteChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

private:
    void setValue (float newValue) override;
    juce::String getText (float normalised, int maximumLength) const override;
};

class FiniteBoolParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    void setValue (float newValue) override;
    juce::String getText (float normalised, int maximumLength) const override;
};

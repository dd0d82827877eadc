#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The window's knobs and switches, bound to their parameters as the framework's slider and button
// attachments bind them (the same range, texts, double-click value and change gestures), with one
// difference: a control always shows the value its parameter holds. The framework's attachments
// show the value the parameter's listeners were told of, and a parameter tells them of a value
// even when it refuses it (FiniteParameters.h): a knob would show "nan" or jump to an end of its
// range, a switch would go off, while the parameter and the sound stay as they were.

class KnobAttachment : private juce::Slider::Listener
{
public:
    KnobAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~KnobAttachment() override;

private:
    void showParameterValue();
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (KnobAttachment)
};

class SwitchAttachment : private juce::Button::Listener
{
public:
    SwitchAttachment (juce::RangedAudioParameter& parameter, juce::Button& button);
    ~SwitchAttachment() override;

private:
    void showParameterValue();
    void buttonClicked (juce::Button*) override;

    juce::RangedAudioParameter& parameter;
    juce::Button& button;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SwitchAttachment)
};

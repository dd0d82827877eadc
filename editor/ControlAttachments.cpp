/*
 * Binds knobs and switches to audio parameters through the framework's parameter attachments, but
 * always redraws from the parameter's current stored value. It ignores the value passed in the
 * change notification. Parameter changes flow in through showParameterValue, and user edits flow
 * out through the listener callbacks as gestures. A flag stops a displayed update from echoing
 * back to the parameter.
 */
#include "editor/ControlAttachments.h"

namespace
{
// The plain value the parameter holds, whatever its listeners were last told.
float heldValue (const juce::RangedAudioParameter& parameter)
{
    // getValue is the normalised value the parameter holds; it is mapped back to plain units.
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The knob's range is the parameter's own, with the knob's start and end.
juce::NormalisableRange<double> knobRangeOf (const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();

    // Each lambda keeps its own copy of the parameter's range. It swaps in whatever start and end
    // the slider passes, so the knob follows the parameter's own mapping curve even over those
    // bounds.
    auto fromNormalised = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };

    auto toNormalised = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) plain);
    };

    auto snap = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) plain);
    };

    juce::NormalisableRange<double> knobRange { (double) range.start, (double) range.end, std::move (fromNormalised),
                                                std::move (toNormalised), std::move (snap) };
    knobRange.interval = range.interval;
    knobRange.skew = range.skew;
    knobRange.symmetricSkew = range.symmetricSkew;
    return knobRange;
}
} // namespace

KnobAttachment::KnobAttachment (juce::RangedAudioParameter& p, juce::Slider& s)
    : parameter (p), slider (s), attachment (p, [this] (float) { showParameterValue(); }, nullptr)
{
    // Text typed in is parsed by the parameter itself, then turned into plain units.
    slider.valueFromTextFunction = [&p] (const juce::String& text)
    { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));
    slider.setNormalisableRange (knobRangeOf (p));

    // The initial update sets the slider while no listener is added yet. The listener comes last,
    // so the initial value is never written back to the parameter.
    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

KnobAttachment::~KnobAttachment() { slider.removeListener (this); }

void KnobAttachment::showParameterValue()
{
    // setValue notifies synchronously, so sliderValueChanged runs inside this scope and sees the
    // flag set. Without the flag, every displayed value would go back to the parameter as a user
    // edit.
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    slider.setValue (heldValue (parameter), juce::sendNotificationSync);
}

void KnobAttachment::sliderValueChanged (juce::Slider*)
{
    // Drag start and end, declared in the header, bracket these edits into one gesture.
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
}

SwitchAttachment::SwitchAttachment (juce::RangedAudioParameter& p, juce::Button& b)
    : parameter (p), button (b), attachment (p, [this] (float) { showParameterValue(); }, nullptr)
{
    attachment.sendInitialUpdate();
    button.addListener (this);
}

SwitchAttachment::~SwitchAttachment() { button.removeListener (this); }

void SwitchAttachment::showParameterValue()
{
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    // Any held value of 0.5 or more shows as on.
    button.setToggleState (heldValue (parameter) >= 0.5f, juce::sendNotificationSync);
}

void SwitchAttachment::buttonClicked (juce::Button*)
{
    // Each click is a whole gesture on its own, sending 1 or 0.
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

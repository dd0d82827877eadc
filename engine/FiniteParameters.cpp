#include "engine/FiniteParameters.h"

#include <cmath>

namespace
{
// Each framework parameter class stores its value only in its own setValue, which a subclass may
// override but not call, and keeps the value and its text functions private. An explicit
// instantiation may name a private member (access is not checked there), so one instantiation per
// member hands out the member's address. The overrides below then do exactly what the framework's
// own functions do, except with a value that is not finite.
template <typename Tag, typename Tag::Member member>
struct ExposedMember
{
    friend typename Tag::Member memberOf (Tag) { return member; }
};

template <typename Owner, typename Type>
struct PrivateMember
{
    using Member = Type Owner::*;
};

using juce::AudioParameterBool;
using juce::AudioParameterChoice;
using juce::AudioParameterFloat;
using juce::String;

// clang-format off
struct FloatValue : PrivateMember<AudioParameterFloat, std::atomic<float>> { friend Member memberOf (FloatValue); };
struct FloatToText : PrivateMember<AudioParameterFloat, std::function<String (float, int)>> { friend Member memberOf (FloatToText); };
struct FloatFromText : PrivateMember<AudioParameterFloat, std::function<float (const String&)>> { friend Member memberOf (FloatFromText); };
struct ChoiceValue : PrivateMember<AudioParameterChoice, std::atomic<float>> { friend Member memberOf (ChoiceValue); };
struct ChoiceToText : PrivateMember<AudioParameterChoice, std::function<String (int, int)>> { friend Member memberOf (ChoiceToText); };
struct BoolValue : PrivateMember<AudioParameterBool, std::atomic<float>> { friend Member memberOf (BoolValue); };
struct BoolToText : PrivateMember<AudioParameterBool, std::function<String (bool, int)>> { friend Member memberOf (BoolToText); };

template struct ExposedMember<FloatValue, &AudioParameterFloat::value>;
template struct ExposedMember<FloatToText, &AudioParameterFloat::stringFromValueFunction>;
template struct ExposedMember<FloatFromText, &AudioParameterFloat::valueFromStringFunction>;
template struct ExposedMember<ChoiceValue, &AudioParameterChoice::value>;
template struct ExposedMember<ChoiceToText, &AudioParameterChoice::stringFromIndexFunction>;
template struct ExposedMember<BoolValue, &AudioParameterBool::value>;
template struct ExposedMember<BoolToText, &AudioParameterBool::stringFromBoolFunction>;
// clang-format on

// The normalised value itself, or the one the parameter holds when it is not finite.
float finiteOrHeld (const juce::AudioProcessorParameter& parameter, float normalised)
{
    return std::isfinite (normalised) ? normalised : parameter.getValue();
}
} // namespace

void FiniteFloatParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (FloatValue {}) = convertFrom0to1 (newValue);
    valueChanged (get());
}

juce::String FiniteFloatParameter::getText (float normalised, int maximumLength) const
{
    return (this->*memberOf (FloatToText {})) (convertFrom0to1 (finiteOrHeld (*this, normalised)), maximumLength);
}

float FiniteFloatParameter::getValueForText (const juce::String& text) const
{
    const float plain = (this->*memberOf (FloatFromText {})) (text);
    return std::isnan (plain) ? finiteOrHeld (*this, plain) : convertTo0to1 (plain);
}

void FiniteChoiceParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (ChoiceValue {}) = convertFrom0to1 (newValue);
    valueChanged (getIndex());
}

juce::String FiniteChoiceParameter::getText (float normalised, int maximumLength) const
{
    const auto index = static_cast<int> (convertFrom0to1 (finiteOrHeld (*this, normalised)));
    return (this->*memberOf (ChoiceToText {})) (index, maximumLength);
}

void FiniteBoolParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (BoolValue {}) = newValue;
    valueChanged (get());
}

juce::String FiniteBoolParameter::getText (float normalised, int maximumLength) const
{
    return (this->*memberOf (BoolToText {})) (finiteOrHeld (*this, normalised) >= 0.5f, maximumLength);
}

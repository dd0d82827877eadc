#include "engine/FiniteParameters.h"

#include <cmath>

namespace
{
// Each framework parameter class stores its value only in its own setValue, which a subclass may
// override but not call, and keeps the value member private. An explicit instantiation may name
// a private member (access is not checked there), so one instantiation per class hands out the
// member's address; the overrides below then store exactly what the framework's setValue stores.
template <typename Tag, typename Tag::Member member>
struct ExposedMember
{
    friend typename Tag::Member memberOf (Tag) { return member; }
};

struct FloatValue
{
    using Member = std::atomic<float> juce::AudioParameterFloat::*;
    friend Member memberOf (FloatValue);
};

struct ChoiceValue
{
    using Member = std::atomic<float> juce::AudioParameterChoice::*;
    friend Member memberOf (ChoiceValue);
};

struct BoolValue
{
    using Member = std::atomic<float> juce::AudioParameterBool::*;
    friend Member memberOf (BoolValue);
};

template struct ExposedMember<FloatValue, &juce::AudioParameterFloat::value>;
template struct ExposedMember<ChoiceValue, &juce::AudioParameterChoice::value>;
template struct ExposedMember<BoolValue, &juce::AudioParameterBool::value>;
} // namespace

FiniteFloatParameter::FiniteFloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                            juce::NormalisableRange<float> valueRange, float defaultValue,
                                            const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterId, parameterName, std::move (valueRange), defaultValue, attributes),
      readPlainValue (attributes.getValueFromStringFunction())
{
    if (readPlainValue == nullptr)
        readPlainValue = [] (const juce::String& text) { return text.getFloatValue(); };
}

void FiniteFloatParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (FloatValue {}) = convertFrom0to1 (newValue);
    valueChanged (get());
}

float FiniteFloatParameter::getValueForText (const juce::String& text) const
{
    const float plain = readPlainValue (text);
    return convertTo0to1 (std::isnan (plain) ? get() : plain);
}

void FiniteChoiceParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (ChoiceValue {}) = convertFrom0to1 (newValue);
    valueChanged (getIndex());
}

void FiniteBoolParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    this->*memberOf (BoolValue {}) = newValue;
    valueChanged (get());
}

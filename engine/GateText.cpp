#include "engine/GateText.h"

juce::String gateValueToText (float value, int /*maximumLength*/)
{
    if (value <= 0.05f)
        return "OFF";

    const float amount = juce::jlimit (0.0f, 100.0f, value);
    const float thresholdDb = ((amount - 0.0f) * 45.0f) / 100.0f - 70.0f;
    return juce::String (static_cast<double> (thresholdDb)) + " dB";
}

float gateTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("OFF"))
        return 0.0f;

    const auto number = static_cast<float> (text.getDoubleValue());
    const float amount = ((number - (-70.0f)) * 100.0f) / 45.0f + 0.0f;
    return juce::jlimit (0.0f, 100.0f, amount);
}

#include "engine/GateText.h"

#include "engine/NumberText.h"

#include <cmath>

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

    // The host's text is read by our own reader, which gives the framework's results but is also
    // defined for absurd exponents. It accepts "nan", which would survive the clamp and reach the
    // gate as a NaN amount; read it like any other text without a number, as 0 dB.
    auto number = static_cast<float> (NumberText::read (text));
    if (std::isnan (number))
        number = 0.0f;

    const float amount = ((number - (-70.0f)) * 100.0f) / 45.0f + 0.0f;
    return juce::jlimit (0.0f, 100.0f, amount);
}

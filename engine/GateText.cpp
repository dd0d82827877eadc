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
    // defined for absurd exponents. A text that reads as not-a-number ("nan") gives no amount: the
    // parameter answers it with the amount it holds.
    const auto number = static_cast<float> (NumberText::read (text));
    if (std::isnan (number))
        return number;

    const float amount = ((number - (-70.0f)) * 100.0f) / 45.0f + 0.0f;
    return juce::jlimit (0.0f, 100.0f, amount);
}

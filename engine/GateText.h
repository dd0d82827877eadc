#pragma once

#include <juce_core/juce_core.h>

// The gate amount (0 ... 100) is shown as the threshold it sets, -70 dB at 0 up to -25 dB at 100,
// or "OFF". The parameter's host texts and the editor's gate label share these two functions.
// A text that reads as not-a-number gives NaN, which the parameter takes for no value at all.
juce::String gateValueToText (float value, int maximumLength);
float gateTextToValue (const juce::String& text);

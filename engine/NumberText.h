#pragma once

#include <juce_core/juce_core.h>

// Reads the number at the start of a text exactly as the framework's own number parser does
// (`String::getDoubleValue`): white space, a sign, "nan" or "inf", at most 18 significant digits
// (further digits only scale), an exponent, and whatever follows ignored; a text that starts
// with no number reads as 0. Unlike the framework's parser it is defined for every text: an
// exponent of any length reads as the infinity or zero it stands for, where the framework's
// parser overflows a signed integer. Parsing is independent of the process's locale.
namespace NumberText
{
double read (const juce::String& text) noexcept;
} // namespace NumberText

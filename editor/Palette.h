#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours and the small colour arithmetic all of its drawing shares.
namespace Palette
{
inline const juce::Colour text { 0xfff0f3f6 };
inline const juce::Colour blue { 0xff347dff };
inline const juce::Colour lightBlue { 0xff14c8ff };
inline const juce::Colour teal { 0xff20c9c5 };
inline const juce::Colour green { 0xff70c967 };
inline const juce::Colour purple { 0xff9b72e3 };
inline const juce::Colour outline { 0xff464b50 };
inline const juce::Colour panel { 0xff303438 };
inline const juce::Colour accentBlue { 0xff5a91e8 };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour lime { 0xff78d45b };
inline const juce::Colour mutedText { 0xff7d8ba4 };
inline const juce::Colour amber { 0xffdea64b };
inline const juce::Colour pink { 0xffd765aa };
inline const juce::Colour cyan { 0xff2bc8df };

// The colour with its alpha replaced by a (0 ... 1), rounded to a byte.
inline juce::Colour atAlpha (juce::Colour colour, float a) { return colour.withAlpha (a); }

// The colour with its alpha replaced by the byte b.
inline juce::Colour atAlphaByte (juce::Colour colour, juce::uint8 b) { return colour.withAlpha (b); }
} // namespace Palette

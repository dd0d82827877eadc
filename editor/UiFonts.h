#pragma once

#include <juce_graphics/juce_graphics.h>

// The three process-wide Inter typefaces, made once from the embedded font data, and the font
// every piece of the editor's own painting uses. Fonts never select Inter by family name: JUCE
// does not register embedded typefaces by name, so every font comes from these pointers.
juce::Typeface::Ptr getRegularTypeface();
juce::Typeface::Ptr getMediumTypeface();
juce::Typeface::Ptr getSemiBoldTypeface();

// Inter SemiBold when bold, else Inter Regular, at the given height.
juce::Font makeUiFont (float height, bool bold);

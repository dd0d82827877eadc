#include "editor/UiFonts.h"

// Placeholder until the embedded Inter fonts exist: the framework's default typeface.
juce::Typeface::Ptr getRegularTypeface() { return juce::Font (12.0f).getTypefacePtr(); }
juce::Typeface::Ptr getMediumTypeface() { return juce::Font (12.0f).getTypefacePtr(); }
juce::Typeface::Ptr getSemiBoldTypeface() { return juce::Font (12.0f, juce::Font::bold).getTypefacePtr(); }

juce::Font makeUiFont (float height, bool bold)
{
    return juce::Font (bold ? getSemiBoldTypeface() : getRegularTypeface()).withHeight (height);
}

#include "editor/UiFonts.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

// Each typeface is parsed from the embedded bytes once per process (thread-safe static
// initialisation) and shared by every editor; callers get their own counted reference.
juce::Typeface::Ptr getRegularTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (BinaryData::InterRegular_ttf,
                                                              BinaryData::InterRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getMediumTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (BinaryData::InterMedium_ttf,
                                                              BinaryData::InterMedium_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getSemiBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (BinaryData::InterSemiBold_ttf,
                                                              BinaryData::InterSemiBold_ttfSize);
    return typeface;
}

// JUCE 7 has no FontOptions: a Font made from a typeface pointer carries that typeface (with its
// family and style names) and the default settings; withHeight then sets the height alone. This
// is the one place that builds the editor's fonts.
juce::Font makeUiFont (float height, bool bold)
{
    return juce::Font (bold ? getSemiBoldTypeface() : getRegularTypeface()).withHeight (height);
}

/*
 * Sets the editor's colours on top of the V4 dark scheme, maps each font to one of three typefaces
 * by boldness and height, and reads the boolean component flags that the drawing methods check to
 * pick a style. The colours are set once in the constructor, so widgets drawn with this look pick
 * them up through findColour unless a component sets its own.
 */
#include "editor/TarnwickLookAndFeel.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"

using namespace juce;

TarnwickLookAndFeel::TarnwickLookAndFeel()
{
    // LookAndFeel_V4 starts from its dark scheme; these replace the colours the editor shows.
    setColour (Slider::textBoxTextColourId, Palette::text);
    setColour (Slider::textBoxBackgroundColourId, Colour (0xff080d18));
    setColour (Slider::textBoxOutlineColourId, Palette::atAlpha (Palette::outline, 0.85f));
    setColour (ComboBox::backgroundColourId, Colour (0xff080e1b));
    setColour (ComboBox::textColourId, Palette::text);
    setColour (ComboBox::outlineColourId, Palette::outline);
    setColour (PopupMenu::backgroundColourId, Colour (0xff0d1422));
    setColour (PopupMenu::textColourId, Palette::text);
    setColour (PopupMenu::highlightedBackgroundColourId, Palette::atAlpha (Palette::accentBlue, 0.55f));
    setColour (TextButton::buttonColourId, Colour (0xff152137));
    setColour (TextButton::buttonOnColourId, Palette::accentBlue);
    setColour (TextButton::textColourOffId, Palette::text);
    setColour (TextButton::textColourOnId, Palette::white);
    setColour (TooltipWindow::backgroundColourId, Colour (0xff10151b));
    setColour (TooltipWindow::textColourId, Palette::text);
    setColour (TooltipWindow::outlineColourId, Palette::outline);
}

Typeface::Ptr TarnwickLookAndFeel::getTypefaceForFont (const Font& font)
{
    // Boldness is checked first, so bold text of any size gets SemiBold; otherwise a 10 or 11 px
    // font gets Medium and a 12 px font gets Regular.
    if (font.isBold())
        return getSemiBoldTypeface();

    // JUCE 7 keeps every font's size as a height (a point height is converted when it is set).
    return font.getHeight() <= 11.0f ? getMediumTypeface() : getRegularTypeface();
}

bool TarnwickLookAndFeel::hasFlag (const Component& component, const Identifier& key)
{
    // An absent key yields false; a stored value goes through the var's own conversion to bool.
    return static_cast<bool> (component.getProperties().getWithDefault (key, false));
}

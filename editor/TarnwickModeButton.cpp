/*
 * Draws a raised key-style button with a bold name and an optional smaller sub-label beneath it.
 * Its highlighted look comes from a separate active flag set through setActive, not from the
 * button's toggle state, and that flag switches the glow, fill, outline and text colours. Pressing
 * shifts the face and text down while glow and shadows stay fixed.
 */
#include "editor/TarnwickModeButton.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"

TarnwickModeButton::TarnwickModeButton (const juce::String& name, const juce::String& subLabelText,
                                        juce::Colour accent)
    : juce::Button (name), subLabel (subLabelText), accentColour (accent)
{
    // Choices are made with the mouse; tabbing through the editor skips these buttons.
    setWantsKeyboardFocus (false);
}

TarnwickModeButton::~TarnwickModeButton() = default;

void TarnwickModeButton::setActive (bool shouldBeActive)
{
    // Repaints only on an actual change, so setting the same value on every refresh triggers no
    // repaint.
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    repaint();
}

void TarnwickModeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int width = getWidth();
    const int height = getHeight();

    const juce::Rectangle<float> bounds (1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2));
    const auto fill = accentColour.interpolatedWith (Palette::lightBlue, 0.16f);

    // Active keys use the tinted fill at 56% alpha (66% while pressed); inactive keys use a fixed
    // dark colour; hovering brightens either by 0.07.
    auto base = active ? Palette::atAlpha (fill, down ? 0.66f : 0.56f) : juce::Colour (0xff182235);
    if (highlighted)
        base = base.brighter (0.07f);

    // Pressing moves only the face and what sits on it; glow and shadows stay put.
    const auto face = down ? bounds.translated (0.0f, 1.8f) : bounds;

    if (active)
    {
        // The two glow layers reach 7 and 3.5 px beyond the key's 1 px inset, so they extend past
        // the face on every side.
        g.setColour (Palette::atAlpha (fill, 0.09f));
        g.fillRoundedRectangle (bounds.expanded (7.0f), 10.0f);
        g.setColour (Palette::atAlpha (fill, 0.22f));
        g.fillRoundedRectangle (bounds.expanded (3.5f), 8.0f);
    }

    g.setColour (Palette::atAlpha (Palette::black, 0.8f));
    g.fillRoundedRectangle (bounds.expanded (1.6f).translated (0.0f, 4.0f), 7.5f);
    g.setColour (Palette::atAlpha (Palette::black, 0.28f));
    g.fillRoundedRectangle (bounds.expanded (2.6f).translated (0.0f, 5.4f), 8.5f);

    g.setColour (juce::Colour (0xff070809));
    g.fillRoundedRectangle (bounds.expanded (0.8f), 7.0f);

    // Pressed faces get the least top-left brightening and active ones the most; the gradient
    // always ends at the base darkened by 0.24 in the bottom-right corner.
    const float faceLift = down ? 0.02f : (active ? 0.16f : 0.035f);
    g.setGradientFill (juce::ColourGradient (base.brighter (faceLift), face.getX(), face.getY(),
                                             base.darker (0.24f), face.getRight(), face.getBottom(), false));
    g.fillRoundedRectangle (face, 6.0f);

    if (active)
    {
        g.setColour (fill.brighter (0.18f));
        g.drawRoundedRectangle (face, 6.0f, 1.5f);
    }
    else
    {
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (face, 6.0f, 1.0f);
    }

    g.setColour (Palette::atAlpha (Palette::white, down ? 0.025f : (active ? 0.2f : 0.105f)));
    g.drawLine (face.getX() + 6.0f, face.getY() + 2.0f, face.getRight() - 6.0f, face.getY() + 2.0f, 1.0f);

    const bool hasSubLabel = subLabel.isNotEmpty();
    const int downShift = down ? 2 : 0;
    const juce::Rectangle<int> local (0, 0, width, height);

    const auto nameColour = juce::Colour (0xffedf2f7);
    g.setColour (active ? nameColour : Palette::atAlpha (nameColour, 0.78f));
    g.setFont (makeUiFont (hasSubLabel ? 11.5f : 9.2f, true).withExtraKerningFactor (0.045f));
    // With a sub-label the name keeps the top part: at a height of 40 it loses 18 px and fills the
    // top 22, while the sub-label below loses 19 px from the top and fills the bottom 21, so the
    // two areas overlap by 3 px.
    auto nameArea = hasSubLabel ? local.withTrimmedBottom (height / 2 - 2) : local;
    nameArea = nameArea.translated (0, downShift).reduced (3, 1);
    g.drawFittedText (getButtonText(), nameArea, juce::Justification::centred, 1, 0.72f);

    if (hasSubLabel)
    {
        g.setColour (active ? fill.brighter (0.32f) : Palette::mutedText);
        g.setFont (makeUiFont (8.2f, true).withExtraKerningFactor (0.04f));
        const auto subArea = local.withTrimmedTop (height / 2 - 1).reduced (2, 1).translated (0, downShift);
        g.drawFittedText (subLabel, subArea, juce::Justification::centred, 1, 0.72f);
    }
}

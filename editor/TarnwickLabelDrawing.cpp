// TarnwickLookAndFeel: knob value boxes and marked labels as recessed value fields.

#include "editor/Palette.h"
#include "editor/TarnwickLookAndFeel.h"

using namespace juce;

// Slider value boxes and labels flagged insetValue are painted as a sunken well built from layered
// fills, shadow lines and an outline; every other label, and any label being edited, goes to the
// framework's stock drawing.
void TarnwickLookAndFeel::drawLabel (Graphics& g, Label& label)
{
    // Any Slider parent makes this a value box, with no flag needed.
    const auto isValueBox = dynamic_cast<Slider*> (label.getParentComponent()) != nullptr;

    // While the user types into it, a field looks like a plain editable box again.
    if (! (isValueBox || hasFlag (label, insetValueProperty)) || label.isBeingEdited())
    {
        LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto w = (float) label.getWidth(), h = (float) label.getHeight();
    // Inset by half a pixel so the outline stroke stays inside the label; sizes are clamped so a
    // label under 1 px gives an empty shape, not a negative one.
    const Rectangle<float> outer (0.5f, 0.5f, jmax (0.0f, w - 1.0f), jmax (0.0f, h - 1.0f));

    g.setColour (Palette::atAlpha (Palette::black, 0.86f));
    g.fillRoundedRectangle (outer, 5.0f);

    g.setColour (Palette::atAlpha (Palette::black, 0.55f));
    g.fillRoundedRectangle ({ 2.0f, 1.5f, jmax (0.0f, w - 4.0f), jmax (0.0f, h - 4.0f) }, 4.0f);

    // The well sits 2.2 px inside the outer shape and shades from darkest at the top left to
    // lightest at the bottom right.
    const auto well = outer.reduced (2.2f);
    ColourGradient wellGradient (Colour (0xff050607), 2.7f, 2.7f,
                                 Colour (0xff171a1c), well.getRight(), well.getBottom(), false);
    wellGradient.addColour (0.32, Colour (0xff090b0c));
    g.setGradientFill (wellGradient);
    g.fillRoundedRectangle (well, 3.3f);

    g.setColour (Palette::atAlpha (Palette::black, 0.9f));
    // This dark line and the fainter one under it shade the well's top edge, while the white line
    // at the bottom adds a faint lip.
    g.drawLine (6.7f, 3.7f, well.getRight() - 4.0f, 3.7f, 1.2f);

    g.setColour (Palette::atAlpha (Palette::black, 0.34f));
    g.drawLine (7.7f, 5.7f, well.getRight() - 5.0f, 5.7f, 0.8f);

    g.setColour (Palette::atAlpha (Palette::white, 0.1f));
    g.drawLine (6.7f, well.getBottom() - 1.0f, well.getRight() - 4.0f, well.getBottom() - 1.0f, 0.8f);

    g.setColour (label.findColour (Label::outlineColourId).withAlpha (0.72f));
    g.drawRoundedRectangle (outer, 5.0f, 0.9f);

    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.52f));
    g.setFont (label.getFont());
    // The text stays on one line, inset 4 px at the sides, and may be squeezed to 85% width before
    // it is cut short.
    g.drawFittedText (label.getText(),
                      { 4, 1, jmax (0, label.getWidth() - 8), jmax (0, label.getHeight() - 2) },
                      label.getJustificationType(), 1, 0.85f);
}

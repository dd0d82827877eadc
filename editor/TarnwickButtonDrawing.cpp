// TarnwickLookAndFeel: text buttons, round power buttons and pill switches.

#include "editor/Palette.h"
#include "editor/TarnwickLookAndFeel.h"
#include "editor/UiFonts.h"

using namespace juce;

namespace
{
// The area inside a one-unit margin, from which every button shape is measured.
Rectangle<float> innerBounds (const Component& c)
{
    // Width and height are clamped at zero, so a component narrower than two units gives an empty
    // rectangle; a 100 x 30 button gives 1, 1, 98, 28.
    return { 1.0f, 1.0f, (float) jmax (0, c.getWidth() - 2), (float) jmax (0, c.getHeight() - 2) };
}

void strokeRow (Graphics& g, float x1, float x2, float y, float thickness)
{
    g.drawLine (x1, y, x2, y, thickness);
}
} // namespace

// Paints a raised key back to front: two offset shadows, a near-black bezel, an optional blue
// hover glow, the gradient face, its outline and two hairlines. Hover brightens the colour before
// press darkens it, so a hovered, pressed key gets both.
void TarnwickLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                                bool highlighted, bool down)
{
    const auto b = innerBounds (button);

    auto base = backgroundColour;

    if (highlighted)
        base = base.brighter (0.1f);

    if (down)
        base = base.darker (0.12f);

    // The face sinks when pressed; shadows, bezel and glow stay where they are.
    const auto face = down ? b.translated (0.0f, 2.0f) : b;

    g.setColour (Palette::atAlpha (Palette::black, 0.78f));
    // Shadows use b, not face, so they stay put when pressed; the tight dark one is painted first
    // and the wider faint one over it.
    g.fillRoundedRectangle (b.expanded (1.8f).translated (0.0f, 4.2f), 8.5f);

    g.setColour (Palette::atAlpha (Palette::black, 0.3f));
    g.fillRoundedRectangle (b.expanded (2.8f).translated (0.0f, 5.6f), 9.5f);

    g.setColour (Colour (0xff060708));
    g.fillRoundedRectangle (b.expanded (1.0f), 8.0f);

    if (highlighted)
    {
        g.setColour (Palette::atAlpha (Palette::blue, 0.1f));
        g.fillRoundedRectangle (b.expanded (4.0f), 9.0f);
    }

    // The gradient runs corner to corner of the face; pressing weakens the top brightening and
    // deepens the bottom darkening, which flattens it.
    ColourGradient gradient (base.brighter (down ? 0.02f : 0.15f), face.getX(), face.getY(),
                             base.darker (down ? 0.25f : 0.2f), face.getRight(), face.getBottom(), false);
    gradient.addColour (0.18, base.brighter (down ? 0.01f : 0.08f));
    gradient.addColour (0.78, base.darker (0.1f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (face, 7.0f);

    g.setColour (highlighted ? Palette::atAlpha (Palette::lightBlue, 0.65f) : Palette::outline);
    g.drawRoundedRectangle (face, 6.0f, 1.0f);

    g.setColour (Palette::atAlpha (Palette::white, down ? 0.035f : 0.13f));
    // The hairlines stop seven units from each side, the face's corner radius, so they clear the
    // rounded ends; the top one almost vanishes when pressed.
    strokeRow (g, face.getX() + 7.0f, face.getRight() - 7.0f, face.getY() + 2.0f, 1.0f);

    g.setColour (Palette::atAlpha (Palette::black, 0.38f));
    strokeRow (g, face.getX() + 7.0f, face.getRight() - 7.0f, face.getBottom() - 2.0f, 1.0f);
}

void TarnwickLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool highlighted, bool down)
{
    // The text of a pressed button sinks 1.5 units, a little less than its face.
    Graphics::ScopedSaveState state (g);

    if (down)
        g.addTransform (AffineTransform::translation (0.0f, 1.5f));

    // The base class draws inside the shifted state, and ScopedSaveState undoes the shift when
    // this returns.
    LookAndFeel_V2::drawButtonText (g, button, highlighted, down);
}

void TarnwickLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool highlighted, bool down)
{
    // Switches flagged with sectionPowerProperty get the round power button; every other toggle is
    // drawn as a pill.
    if (hasFlag (button, sectionPowerProperty))
        drawPowerButton (g, button);
    else
        drawPillSwitch (g, button, highlighted, down);
}

namespace
{
Colour toggleAccent (const ToggleButton& button)
{
    // The tick colour pulled 16% toward light blue, so power buttons and pills with the same tick
    // colour share one accent.
    return button.findColour (ToggleButton::tickColourId).interpolatedWith (Palette::lightBlue, 0.16f);
}
} // namespace

void TarnwickLookAndFeel::drawPowerButton (Graphics& g, ToggleButton& button)
{
    // Only the toggle state changes this drawing: hover and press look the same.
    const auto b = innerBounds (button);
    const auto on = button.getToggleState();
    const auto accent = toggleAccent (button);

    // The disc is the shorter side less three units, centred: a 30 x 24 button gives b 28 x 22, d
    // = 22 and a 19-unit disc, with glow rings 4 and 7 units beyond it.
    const auto d = jmin (b.getWidth(), b.getHeight());
    const auto side = jmax (0.0f, d - 3.0f);
    const auto cx = b.getCentreX(), cy = b.getCentreY();
    const Rectangle<float> disc (cx - side * 0.5f, cy - side * 0.5f, side, side);

    if (on)
    {
        g.setColour (Palette::atAlpha (accent, 0.1f));
        g.fillEllipse (disc.expanded (7.0f));
        g.setColour (Palette::atAlpha (accent, 0.24f));
        g.fillEllipse (disc.expanded (4.0f));
    }

    g.setColour (Palette::atAlpha (Palette::black, 0.46f));
    g.fillEllipse (disc.translated (0.0f, 2.0f));

    const auto from = on ? Palette::atAlpha (accent, 0.72f) : Colour (0xff1b2638);
    const auto to = on ? accent.darker (0.58f) : Colour (0xff090e18);
    g.setGradientFill (ColourGradient (from, disc.getX(), disc.getY(),
                                       to, disc.getX() + side, disc.getY() + side, false));
    g.fillEllipse (disc);

    g.setColour (on ? accent.brighter (0.32f) : Palette::outline);
    g.drawEllipse (disc, on ? 1.5f : 1.0f);

    // Power symbol: an arc open at the top, centred one unit below the disc, and its stem.
    g.setColour (on ? Palette::white : Palette::mutedText);
    // JUCE arc angles start at the top and run clockwise, so the arc from 0.25 pi to 1.75 pi
    // leaves the top quarter open for the stem, which runs from 0.23 d below the disc top to just
    // under the centre.
    const auto radius = 0.22f * d;
    Path arc;
    arc.addCentredArc (cx, cy + 1.0f, radius, radius, 0.0f,
                       MathConstants<float>::pi * 0.25f, MathConstants<float>::pi * 1.75f, true);
    g.strokePath (arc, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
    g.drawLine (cx, disc.getY() + 0.23f * d, cx, cy + 0.5f, 1.8f);
}

void TarnwickLookAndFeel::drawPillSwitch (Graphics& g, ToggleButton& button, bool highlighted, bool down)
{
    const auto b = innerBounds (button);
    const auto on = button.getToggleState();
    const auto accent = toggleAccent (button);

    // An on pill is the accent, part transparent and more so when pressed; an off pill is a fixed
    // dark blue.
    auto base = on ? Palette::atAlpha (accent, down ? 0.72f : 0.92f) : Colour (0xff182235);

    if (highlighted)
        base = base.brighter (0.08f);

    // Glow, shadow and bezel stay put; face, outline, lines and text sink when pressed.
    const auto face = down ? b.translated (0.0f, 1.8f) : b;
    // The corner radius is 0.42 of the inner height, 8.4 units for a 22-unit button, so the ends
    // are nearly round.
    const auto corner = 0.42f * b.getHeight();

    if (on)
    {
        g.setColour (Palette::atAlpha (accent, 0.1f));
        g.fillRoundedRectangle (b.expanded (6.0f), 9.0f);
        g.setColour (Palette::atAlpha (accent, 0.24f));
        g.fillRoundedRectangle (b.expanded (3.0f), 8.0f);
    }

    g.setColour (Palette::atAlpha (Palette::black, 0.74f));
    g.fillRoundedRectangle (b.expanded (1.2f).translated (0.0f, 3.6f), 9.0f);

    g.setColour (Colour (0xff060708));
    g.fillRoundedRectangle (b.expanded (0.9f), 8.0f);

    g.setGradientFill (ColourGradient (base.brighter (down ? 0.025f : 0.1f), face.getX(), face.getY(),
                                       base.darker (0.14f), face.getRight(), face.getBottom(), false));
    g.fillRoundedRectangle (face, corner);

    g.setColour (on ? accent.brighter (0.3f) : Palette::outline);
    g.drawRoundedRectangle (face, corner, on ? 1.4f : 1.0f);

    g.setColour (Palette::atAlpha (Palette::white, down ? 0.025f : (on ? 0.15f : 0.055f)));
    strokeRow (g, face.getX() + 7.0f, face.getRight() - 7.0f, face.getY() + 2.0f, 1.0f);

    g.setColour (Palette::atAlpha (Palette::black, 0.5f));
    strokeRow (g, face.getX() + 7.0f, face.getRight() - 7.0f, face.getBottom() - 2.0f, 1.4f);

    g.setColour (on ? Palette::white : Palette::atAlpha (Palette::text, 0.82f));
    g.setFont (makeUiFont (11.0f, true).withExtraKerningFactor (0.055f));
    // The text uses the whole local bounds, not the inner ones, and drops 2 whole units when
    // pressed, close to the face's 1.8.
    g.drawText (button.getButtonText(), button.getLocalBounds().translated (0, down ? 2 : 0),
                Justification::centred, true);
}

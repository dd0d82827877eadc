// TarnwickLookAndFeel: the machined rotary knob with its tick scale, dotted value arc and pointer.

#include "editor/Palette.h"
#include "editor/TarnwickKnobGeometry.h"
#include "editor/TarnwickLookAndFeel.h"

using namespace juce;

namespace
{
// A square of the given diameter centred on the point, used for every dot, halo and tip.
Rectangle<float> circleAt (Point<float> centre, float diameter)
{
    return Rectangle<float> (diameter, diameter).withCentre (centre);
}

void strokeArc (Graphics& g, float cx, float cy, float radius, float from, float to, const PathStrokeType& stroke)
{
    Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}
} // namespace

// Paints back to front: halo, shadows, body, tick ring, cap, bevel arcs, value track, dots and
// pointer. KnobLayout turns the area and the micro flag into the centre, face, diameter, size flag
// and the tick and dot counts.
void TarnwickLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, Slider& slider)
{
    using namespace TarnwickKnobGeometry;
    constexpr auto pi = MathConstants<float>::pi;

    const auto knob = KnobLayout::forArea (x, y, width, height, hasFlag (slider, microKnobProperty));
    const auto d = knob.diameter;
    const auto cx = knob.centre.x, cy = knob.centre.y;
    const auto k = knob.face;
    const auto big = knob.big;
    // A linear position between the rotary ends: start 1.25 pi, end 2.75 pi and position 0.5 give
    // 2 pi, straight up.
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto accent = slider.findColour (Slider::rotarySliderFillColourId).interpolatedWith (Palette::lightBlue, 0.2f);

    // Halo (the micro knob keeps the wide halo although its margin is smaller; the bounds clip it).
    g.setColour (Palette::atAlpha (accent, big ? 0.065f : 0.03f));
    g.fillEllipse (k.expanded (14.0f));

    // Drop shadows, largest and faintest first.
    for (int n = 7; n >= 1; --n)
    {
        // Shadow n = 7 reaches 9.45 units out and 8.15 down with alpha 0.21; n = 1 reaches 1.35
        // out and 5.45 down with alpha 0.06, and the smaller ones are painted over the larger.
        g.setColour (Palette::atAlpha (Palette::black, 0.025f * (float) n + 0.035f));
        g.fillEllipse (k.expanded (1.35f * (float) n).translated (1.5f, 0.45f * (float) n + 5.0f));
    }

    // Body.
    const auto body = k.expanded (5.5f);
    ColourGradient bodyGradient (Colour (0xff777b7e), body.getX(), body.getY(),
                                 Colour (0xff08090a), body.getRight(), body.getBottom(), false);
    bodyGradient.addColour (0.2, Colour (0xff34373a));
    bodyGradient.addColour (0.72, Colour (0xff16181a));
    g.setGradientFill (bodyGradient);
    g.fillEllipse (body);

    g.setColour (Palette::atAlpha (Palette::white, big ? 0.19f : 0.12f));
    g.drawEllipse (body.reduced (0.8f), 1.0f);

    g.setColour (Palette::atAlpha (Palette::black, 0.92f));
    g.drawEllipse (body.reduced (3.2f), 2.0f);

    // Tick scale: light ticks on the left half of the dial, dark ones elsewhere.
    const auto tickCount = knob.tickCount();
    // Tick width scales with the diameter but never drops below 0.55 units.
    const auto tickThickness = jmax (0.006f * d, 0.55f);

    for (int i = 0; i < tickCount; ++i)
    {
        const auto a = (float) i * 2.0f * pi / (float) tickCount;
        // Angles start at the top and run clockwise, so 3.1 to 5.9 radians covers roughly the left
        // half.
        const auto light = a > 3.1f && a < 5.9f;
        g.setColour (light ? Palette::atAlpha (Palette::white, 0.17f) : Palette::atAlpha (Palette::black, 0.62f));
        // Each tick runs from 0.455 d to 0.505 d out from the centre.
        g.drawLine (Line<float> (knob.pointAt (a, 0.455f * d), knob.pointAt (a, 0.505f * d)), tickThickness);
    }

    // Cap.
    const auto cap = k.reduced (0.075f * d);
    // Starting the gradient well inside the cap's top-left keeps that corner evenly light before
    // it darkens toward the bottom-right.
    ColourGradient capGradient (Colour (0xff55585b), cap.getX() + 0.28f * cap.getWidth(), cap.getY() + 0.18f * cap.getHeight(),
                                Colour (0xff090a0b), cap.getRight(), cap.getBottom(), false);
    capGradient.addColour (0.24, Colour (0xff35383a));
    capGradient.addColour (0.62, Colour (0xff1b1d1f));
    g.setGradientFill (capGradient);
    g.fillEllipse (cap);

    // A radial gradient from faint white to transparent, centred toward the top-left and reaching
    // as far as the cap centre, adds the specular spot.
    g.setGradientFill (ColourGradient (Palette::atAlpha (Palette::white, 0.16f),
                                       cap.getX() + 0.3f * cap.getWidth(), cap.getY() + 0.2f * cap.getHeight(),
                                       Colour (0x00000000), cap.getCentreX(), cap.getCentreY(), true));
    g.fillEllipse (cap.reduced (2.0f));

    g.setColour (Palette::atAlpha (Palette::white, big ? 0.2f : 0.13f));
    g.drawEllipse (cap, 1.1f);

    g.setColour (Palette::atAlpha (Palette::black, 0.68f));
    g.drawEllipse (cap.reduced (2.2f), 1.2f);

    // Bevel light and shade (mitred joints, flat ends: the stroke defaults).
    g.setColour (Palette::atAlpha (Palette::white, 0.075f));
    strokeArc (g, cx, cy, jmax (0.0f, d * 0.5f - 4.0f), 1.1f * pi, 1.83f * pi, PathStrokeType (1.5f));
    g.setColour (Palette::atAlpha (Palette::black, 0.42f));
    strokeArc (g, cx, cy, jmax (0.0f, d * 0.5f - 5.0f), 0.08f * pi, 0.85f * pi, PathStrokeType (1.8f));

    // Value track.
    g.setColour (Colour (0xff3b3f43));
    // The track sits at 0.56 d and always spans the full rotary range, whatever the value.
    strokeArc (g, cx, cy, 0.56f * d, rotaryStartAngle, rotaryEndAngle,
               PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));

    // Value dots: lit up to the current one, which is larger and carries a glint.
    const auto dotCount = knob.dotCount();
    // Dots up to and including currentDot are lit: if it is 3, dots 0 to 3 light and dot 3 is
    // drawn larger with a glint.
    const auto currentDot = knob.currentDot (sliderPosProportional);
    const auto u = knob.dotUnit();

    for (int j = 0; j < dotCount; ++j)
    {
        const auto p = knob.pointAt (knob.dotAngle (j, rotaryStartAngle, rotaryEndAngle), knob.dotRadius());

        if (j <= currentDot)
        {
            const auto current = j == currentDot;
            const auto haloAlpha = big ? (current ? 0.24f : 0.09f) : (current ? 0.15f : 0.045f);
            const auto dotAlpha = big ? (current ? 0.95f : 0.68f) : (current ? 0.78f : 0.46f);

            g.setColour (Palette::atAlpha (accent, haloAlpha));
            g.fillEllipse (circleAt (p, (current ? 4.6f : 3.2f) * u));
            g.setColour (Palette::atAlpha (accent, dotAlpha));
            g.fillEllipse (circleAt (p, (current ? 1.95f : 1.45f) * u));

            if (current)
            {
                g.setColour (Palette::atAlpha (Palette::white, 0.48f));
                g.fillEllipse (circleAt (p.translated (-0.35f, -0.35f), 0.55f * u));
            }
        }
        else
        {
            // Unlit dots are a near-black fill with a faint blue-grey outline, at 1.55 u a little
            // larger than a lit dot that is not current (1.45 u).
            const auto dot = circleAt (p, 1.55f * u);
            g.setColour (Colour (0xff02050b));
            g.fillEllipse (dot);
            g.setColour (Colour (0x6b33415b));
            g.drawEllipse (dot, 0.55f);
        }
    }

    // Pointer with its shadow, then the tip.
    const Line<float> pointer (knob.pointAt (valueAngle, 0.08f * d), knob.pointAt (valueAngle, 0.27f * d));
    // The pointer runs from 0.08 d to 0.27 d along valueAngle; its shadow is the same line moved
    // 0.8 right and 1.2 down, drawn thicker and never thinner than 2.8 units.
    const auto shadowOffset = AffineTransform::translation (0.8f, 1.2f);
    g.setColour (Palette::atAlpha (Palette::black, 0.78f));
    g.drawLine (Line<float> (pointer.getStart().transformedBy (shadowOffset), pointer.getEnd().transformedBy (shadowOffset)),
                jmax (0.03f * d, 2.8f));
    g.setColour (Palette::atAlpha (Palette::white, 0.92f));
    g.drawLine (pointer, jmax (0.016f * d, 1.35f));

    // The tip sits at 0.32 d, just past the pointer's end, as a faint accent halo under a smaller,
    // brighter dot.
    const auto tip = knob.pointAt (valueAngle, 0.32f * d);
    g.setColour (Palette::atAlpha (accent, big ? 0.2f : 0.1f));
    g.fillEllipse (circleAt (tip, 0.11f * d));
    g.setColour (accent.brighter (0.18f));
    g.fillEllipse (circleAt (tip, 0.045f * d));
}

#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the parts of a rotary knob go, from the slider's drawing area. Angles are in radians,
// 0 at twelve o'clock, growing clockwise.
namespace TarnwickKnobGeometry
{
struct KnobLayout
{
    float diameter = 0.0f;              // d: the side of the knob square
    juce::Point<float> centre;          // (cx, cy)
    juce::Rectangle<float> face;        // K: the d x d square centred in the area
    bool big = false;                   // d > 105

    // The area inside a margin of 14, or 8 for a micro knob.
    static KnobLayout forArea (int x, int y, int width, int height, bool micro)
    {
        const auto margin = micro ? 8 : 14;
        const juce::Rectangle<float> area ((float) (x + margin), (float) (y + margin),
                                           (float) juce::jmax (0, width - 2 * margin),
                                           (float) juce::jmax (0, height - 2 * margin));
        KnobLayout k;
        k.diameter = juce::jmin (area.getWidth(), area.getHeight());
        k.centre = area.getCentre();
        k.face = juce::Rectangle<float> (k.diameter, k.diameter).withCentre (k.centre);
        k.big = k.diameter > 105.0f;
        return k;
    }

    int tickCount() const { return diameter < 82.0f ? 44 : 64; }
    int dotCount() const { return diameter < 82.0f ? 17 : (diameter < 118.0f ? 23 : 31); }

    // Small knobs put their dots outside the value track.
    float dotRadius() const { return (big ? 0.56f : 0.6f) * diameter; }
    float dotUnit() const { return juce::jlimit (1.15f, 2.15f, 0.0145f * diameter); }

    // The last lit dot: nearest to (N - 1) x position, halves to even.
    int currentDot (float sliderPosProportional) const
    {
        return juce::roundToInt ((float) (dotCount() - 1) * sliderPosProportional);
    }

    float dotAngle (int j, float startAngle, float endAngle) const
    {
        return startAngle + ((float) j / (float) (dotCount() - 1)) * (endAngle - startAngle);
    }

    juce::Point<float> pointAt (float angle, float radius) const
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }
};
} // namespace TarnwickKnobGeometry

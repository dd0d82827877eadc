#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's backdrop under its children, drawn in design units of the 1412 x 900 window.
namespace EditorBackdrop
{
struct SectionSwitches
{
    bool compress = true, eq = true, space = true, microShift = true, density = true;
};

extern const std::array<juce::Colour, 7> sectionAccentColours;
extern const std::array<juce::Rectangle<int>, 7> sectionRects;

void drawScrew (juce::Graphics&, juce::Point<float> centre, float diameter);

// Layers after the scale transform: background to footer, in design units. The caller has already
// added the uiScale transform.
void paintBackdrop (juce::Graphics&, const juce::Image& logoImage, const SectionSwitches&);
} // namespace EditorBackdrop

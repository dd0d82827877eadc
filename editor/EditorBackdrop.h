#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Everything of the editor window that is not a child component: the dark background with its
// glows, scanlines and specks, the frame, the header band with logo, title and captions, the seven
// numbered section panels with their dimming, the painted captions and the footer. All of it is in
// design units of the fixed 1412 x 900 space; the editor adds its scale transform before calling.
namespace EditorBackdrop
{
// Which of the five switchable sections are on (sections 1 and 7 have no switch).
struct SectionSwitches
{
    bool compress = true, eq = true, space = true, microShift = true, density = true;
};

// The section accents in panel order: cyan, amber, purple, green, teal, pink, lime.
extern const std::array<juce::Colour, 7> sectionAccentColours;

// The seven section panels in panel order, in design units.
extern const std::array<juce::Rectangle<int>, 7> sectionRects;

// One decorative screw head centred on `centre`.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float diameter);

// Draws the whole backdrop from the background up to the footer. The caller has already added
// the interface-scale transform; `logoImage` is the full white logo silhouette (nothing is drawn
// for it when it is not valid).
void paintBackdrop (juce::Graphics& g, const juce::Image& logoImage, const SectionSwitches& switches);
} // namespace EditorBackdrop

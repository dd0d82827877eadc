// Temporary plain backdrop, replaced by the real drawing.

#include "editor/EditorBackdrop.h"

namespace EditorBackdrop
{
const std::array<juce::Colour, 7> sectionAccentColours {};
const std::array<juce::Rectangle<int>, 7> sectionRects {};

void drawScrew (juce::Graphics&, juce::Point<float>, float) {}

void paintBackdrop (juce::Graphics& g, const juce::Image&, const SectionSwitches&)
{
    g.fillAll (juce::Colour (0xff16191c));
}
} // namespace EditorBackdrop

// The editor's own painting: the backdrop under the children, in design units under the scale.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "editor/EditorBackdrop.h"
#include "engine/ParameterIds.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
bool switchOn (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* value = tree.getRawParameterValue (id);
    return value != nullptr && value->load() >= 0.5f;
}

int maskOf (const EditorBackdrop::SectionSwitches& s)
{
    return (s.compress ? 1 : 0) | (s.eq ? 2 : 0) | (s.space ? 4 : 0) | (s.microShift ? 8 : 0) | (s.density ? 16 : 0);
}
} // namespace

// The backdrop depends only on the scale and the five section switches, but drawing it takes
// tens of milliseconds, while the meters invalidate their areas 30 times a second. So it is drawn
// once into an image at the window's pixel resolution (the interface scale times the display's
// pixel scale, so the copy lands one to one on the screen's pixels and looks exactly like drawing
// it directly), and every paint copies the part it needs. A switch or scale change draws it anew.
void QuellbrookTarnwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    auto& tree = audioProcessor.apvts;
    EditorBackdrop::SectionSwitches switches;
    switches.compress = switchOn (tree, ParameterIds::compressEnabled);
    switches.eq = switchOn (tree, ParameterIds::eqEnabled);
    switches.space = switchOn (tree, ParameterIds::spaceEnabled);
    switches.microShift = switchOn (tree, ParameterIds::microShift);
    switches.density = switchOn (tree, ParameterIds::densityEnabled);

    const auto pixelScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto cacheScale = uiScale * pixelScale;
    const auto mask = maskOf (switches);

    if (! backdropCache.image.isValid() || backdropCache.switchMask != mask || backdropCache.scale != cacheScale)
    {
        const auto width = (int) std::ceil ((float) designWidth * cacheScale);
        const auto height = (int) std::ceil ((float) designHeight * cacheScale);
        juce::Image image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), false);
        {
            juce::Graphics cacheGraphics (image);
            cacheGraphics.addTransform (juce::AffineTransform::scale (cacheScale));
            EditorBackdrop::paintBackdrop (cacheGraphics, logoImage, switches);
        }
        backdropCache = { image, mask, cacheScale };
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); // a one-to-one copy, never resampled
    g.addTransform (juce::AffineTransform::scale (1.0f / pixelScale));
    g.drawImageAt (backdropCache.image, 0, 0);
}

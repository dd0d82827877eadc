// The editor's own painting: the backdrop under the children, in design units.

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
} // namespace

void QuellbrookTarnwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (uiScale));

    auto& tree = audioProcessor.apvts;
    EditorBackdrop::SectionSwitches switches;
    switches.compress = switchOn (tree, ParameterIds::compressEnabled);
    switches.eq = switchOn (tree, ParameterIds::eqEnabled);
    switches.space = switchOn (tree, ParameterIds::spaceEnabled);
    switches.microShift = switchOn (tree, ParameterIds::microShift);
    switches.density = switchOn (tree, ParameterIds::densityEnabled);

    EditorBackdrop::paintBackdrop (g, logoImage, switches);
}

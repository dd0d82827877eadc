/*
 * Builds the text the modified marker compares, in two ways: from the processor's live parameter
 * values, and from a factory program's stored values without applying it. Both write each
 * normalised value with seven decimals and a ";", then "os=" and the quality, so the two can be
 * compared as plain strings. They line up only while the processor's parameter order is
 * ParameterIds::layoutOrder.
 */
#include "editor/StateFingerprint.h"

#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
void appendValue (juce::String& text, float normalisedValue)
{
    // Seven decimals, so 0.5f is written "0.5000000;" and changes smaller than the seventh decimal
    // do not show.
    text << juce::String (static_cast<double> (normalisedValue), 7) << ';';
}
} // namespace

juce::String makeStateFingerprint (const juce::AudioProcessor& processor, int oversamplingQuality)
{
    const auto& parameters = processor.getParameters();

    juce::String text;
    // Room for about ten characters per value plus the "os=" tail; this only reserves capacity.
    text.preallocateBytes (static_cast<size_t> (parameters.size()) * 10 + 8);

    for (auto* parameter : parameters)
        appendValue (text, parameter->getValue());

    text << "os=" << oversamplingQuality;
    return text;
}

juce::String makeProgramFingerprint (const juce::AudioProcessorValueTreeState& tree, int programIndex,
                                     int oversamplingQuality)
{
    // An out-of-range index is clamped, so -1 reads program 0 and a too-large index the last
    // program.
    const auto& program = QuellbrookTarnwickAudioProcessor::getFactoryPreset (
        juce::jlimit (0, QuellbrookTarnwickAudioProcessor::getNumFactoryPresets() - 1, programIndex));

    juce::String text;
    text.preallocateBytes (static_cast<size_t> (ParameterIds::count) * 10 + 8);

    for (int i = 0; i < ParameterIds::count; ++i)
    {
        auto* parameter = tree.getParameter (ParameterIds::layoutOrder[i]);
        // An id the tree does not know is skipped, leaving no entry in the text rather than a
        // zero.
        if (parameter == nullptr)
            continue;

        // What the program hands the parameter, and then what the parameter keeps of it.
        const auto& range = parameter->getNormalisableRange();
        const auto handed = range.convertTo0to1 (range.snapToLegalValue (program.values[(size_t) i]));
        appendValue (text, parameter->convertTo0to1 (parameter->convertFrom0to1 (handed)));
    }

    text << "os=" << oversamplingQuality;
    return text;
}

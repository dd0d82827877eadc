#include "editor/StateFingerprint.h"

juce::String makeStateFingerprint (const juce::AudioProcessor& processor, int oversamplingQuality)
{
    const auto& parameters = processor.getParameters();

    juce::String text;
    text.preallocateBytes (static_cast<size_t> (parameters.size()) * 10 + 8);

    for (auto* parameter : parameters)
        text << juce::String (static_cast<double> (parameter->getValue()), 7) << ';';

    text << "os=" << oversamplingQuality;
    return text;
}

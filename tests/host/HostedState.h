#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's state as JUCE's VST3 hosting holds it.
namespace hostedstate
{
// The plug-in's own chunk, as the host stores it: JUCE's hosting keeps it base64-encoded in the
// "IComponent" element of its own state.
inline juce::MemoryBlock componentChunk (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}
} // namespace hostedstate

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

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

// The block the plug-in itself wrote, as its user preset files hold it: the chunk without the
// trailer the framework appends (eight zero bytes, its private data, the size of that data as a
// little-endian 64-bit number, "JUCEPrivateData"). Empty when the chunk has no such trailer.
inline juce::MemoryBlock pluginStateBlock (juce::AudioPluginInstance& instance)
{
    const auto chunk = componentChunk (instance);
    const char marker[] = "JUCEPrivateData";
    const auto markerSize = sizeof (marker) - 1;
    const auto* end = static_cast<const char*> (chunk.getData()) + chunk.getSize();
    if (chunk.getSize() < markerSize + 16 || std::memcmp (end - markerSize, marker, markerSize) != 0)
        return {};

    const auto* sizeField = end - markerSize - 8;
    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (sizeField);
    const auto trailerSize = 8 + privateSize + 8 + markerSize;
    if (trailerSize > chunk.getSize())
        return {};

    return { chunk.getData(), chunk.getSize() - trailerSize };
}
} // namespace hostedstate

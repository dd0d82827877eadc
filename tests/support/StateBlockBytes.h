#pragma once

#include <juce_core/juce_core.h>

#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include <cstring>

// Builds and takes apart processor state blocks byte by byte, independently of the processor's
// own writer: "VC2!", a little-endian 32-bit length, the text, one zero byte.
namespace stateblocks
{
inline juce::MemoryBlock withLength (const juce::String& xmlText, juce::int32 lengthField)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const juce::uint32 length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (lengthField));
    block.append (&length, 4);
    block.append (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    const char zero = 0;
    block.append (&zero, 1);
    return block;
}

inline juce::MemoryBlock fromXmlText (const juce::String& xmlText)
{
    return withLength (xmlText, static_cast<juce::int32> (xmlText.getNumBytesAsUTF8()));
}

// A document as the plug-in writes it: declaration, one blank, the element.
inline juce::MemoryBlock fromElement (const juce::String& elementText)
{
    return fromXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + elementText);
}

inline juce::String textOf (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (textOf (block));
}

inline juce::MemoryBlock saved (QuellbrookTarnwickAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline bool apply (QuellbrookTarnwickAudioProcessor& processor, const juce::MemoryBlock& block)
{
    return processor.applyStateBlock (block.getData(), (int) block.getSize());
}

inline float plain (QuellbrookTarnwickAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setPlain (QuellbrookTarnwickAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Every parameter's plain value, in layout order.
inline std::vector<float> allPlainValues (QuellbrookTarnwickAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : ParameterIds::layoutOrder)
        values.push_back (plain (processor, id));
    return values;
}
} // namespace stateblocks

#include "engine/StateBlock.h"

#include "engine/StateMigration.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace StateBlock
{
namespace
{
constexpr juce::uint32 magicNumber = 0x21324356; // "VC2!" as stored little-endian

bool withinParserLimits (const char* text, int numBytes)
{
    if (numBytes > maxXmlTextBytes)
        return false;

    int openings = 0;
    for (int i = 0; i < numBytes; ++i)
    {
        if (text[i] != '<')
            continue;

        const char next = i + 1 < numBytes ? text[i + 1] : '\0';

        // "<!" starts a document type, a comment or a CDATA section; none is ever written.
        if (next == '!')
            return false;

        // Every element the parser can descend into begins at a '<' that is not a closing tag,
        // so this count bounds the depth of its recursion.
        if (next != '/' && ++openings > maxElementOpenings)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseBlockText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (storedLength <= 0)
        return {};

    // A length beyond the bytes present is not an error: the text is cut to what is there.
    const int textBytes = std::min (sizeInBytes - 8, storedLength);
    if (! withinParserLimits (bytes + 8, textBytes))
        return {};

    // A copy with a terminating zero, so that decoding a multi-byte sequence cut off at the end
    // of a truncated block cannot read past the caller's bytes.
    std::vector<char> text (static_cast<size_t> (textBytes) + 1, '\0');
    std::memcpy (text.data(), bytes + 8, static_cast<size_t> (textBytes));

    return juce::parseXML (juce::String::fromUTF8 (text.data(), textBytes));
}

int readWholeNumber (const juce::ValueTree& state, const juce::Identifier& attribute)
{
    return state[attribute].toString().getIntValue();
}
} // namespace

void write (juce::ValueTree stateCopy, int programIndex, int oversamplingQuality, juce::MemoryBlock& destination)
{
    stateCopy.setProperty (factoryPresetIndexAttribute, programIndex, nullptr);
    stateCopy.setProperty (stateVersionAttribute, currentVersion, nullptr);
    stateCopy.setProperty (oversamplingQualityAttribute, oversamplingQuality, nullptr);

    destination.reset();
    if (const auto xml = stateCopy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<Restored> read (const void* data, int sizeInBytes, const juce::Identifier& stateType)
{
    auto xml = parseBlockText (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return std::nullopt;

    // A root spelt in other letter case is accepted; it is saved again under the exact name.
    xml->setTagName (stateType);

    Restored restored;
    restored.state = juce::ValueTree::fromXml (*xml);
    xml.reset();

    if (! restored.state.isValid())
        return std::nullopt;

    auto& state = restored.state;
    restored.programIndex = readWholeNumber (state, factoryPresetIndexAttribute);
    restored.oversamplingQuality = readWholeNumber (state, oversamplingQualityAttribute);
    const int storedVersion = readWholeNumber (state, stateVersionAttribute);

    StateMigration::migrateState (state, storedVersion);
    StateMigration::dropNonFiniteParameterValues (state);

    state.removeProperty (factoryPresetIndexAttribute, nullptr);
    state.removeProperty (stateVersionAttribute, nullptr);
    state.removeProperty (oversamplingQualityAttribute, nullptr);

    return restored;
}
} // namespace StateBlock

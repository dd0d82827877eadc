#include "engine/StateBlock.h"

#include "engine/ParameterIds.h"
#include "engine/StateMigration.h"
#include "engine/StrictUtf8.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace StateBlock
{
namespace
{
constexpr juce::uint32 magicNumber = 0x21324356; // "VC2!" as stored little-endian

bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the character or entity reference starting at text[i] == '&', or 0 when it is not
// one of the five predefined entities or a numeric reference to a legal, non-zero code point.
int referenceLength (const char* text, int i, int numBytes)
{
    for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        const int n = (int) std::strlen (name);
        if (i + 1 + n <= numBytes && std::memcmp (text + i + 1, name, (size_t) n) == 0)
            return n + 1;
    }

    if (i + 1 >= numBytes || text[i + 1] != '#')
        return 0;

    const bool hex = i + 2 < numBytes && (text[i + 2] == 'x' || text[i + 2] == 'X');
    int j = i + (hex ? 3 : 2);
    juce::int64 codePoint = 0;
    int digits = 0;

    for (; j < numBytes && (hex ? isHexDigit (text[j]) : isDigit (text[j])) && digits <= 8; ++j, ++digits)
        codePoint = codePoint * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[j]);

    const bool legal = digits > 0 && digits <= 8 && codePoint > 0 && codePoint <= 0x10ffff
                       && ! (codePoint >= 0xd800 && codePoint <= 0xdfff);
    if (! legal || j >= numBytes || text[j] != ';')
        return 0;

    return j + 1 - i;
}

// The framework's XML parser has hazards for text that the plug-in never writes: it expands
// document-type entities without bound, descends recursively into nested elements, loops
// forever on a processing instruction inside an element followed by text, and can read past the
// end of the text on a numeric reference cut short. Such text is refused before it is parsed.
bool withinParserLimits (const char* text, int numBytes)
{
    if (numBytes > maxXmlTextBytes)
        return false;

    int start = 0;
    while (start < numBytes && juce::CharacterFunctions::isWhitespace (text[start]))
        ++start;

    int openings = 0;
    for (int i = 0; i < numBytes; ++i)
    {
        if (text[i] == '&')
        {
            const int length = referenceLength (text, i, numBytes);
            if (length == 0)
                return false;

            i += length - 1;
            continue;
        }

        if (text[i] != '<')
            continue;

        const char next = i + 1 < numBytes ? text[i + 1] : '\0';

        // "<!" starts a document type, a comment or a CDATA section; none is ever written.
        if (next == '!')
            return false;

        // The XML declaration is the only processing instruction, and only at the start.
        if (next == '?' && i != start)
            return false;

        // Every element the parser can descend into begins at a '<' that is not a closing tag,
        // so this count bounds the depth of its recursion.
        if (next != '/' && next != '?' && ++openings > maxElementOpenings)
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

    // Text that is not UTF-8 is not well-formed XML. The check is strict: whatever passes it
    // reaches the tree as characters that the writer saves in a form this reader accepts again.
    if (! StrictUtf8::isValid (bytes + 8, textBytes))
        return {};

    // A copy with a terminating zero, for the framework's string, which reads up to one.
    std::vector<char> text (static_cast<size_t> (textBytes) + 1, '\0');
    std::memcpy (text.data(), bytes + 8, static_cast<size_t> (textBytes));

    return juce::parseXML (juce::String::fromUTF8 (text.data(), textBytes));
}

// A parameter tree has no text content; text between elements is dropped before conversion.
void removeTextContent (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextContent (*child);
}

// XML forbids an attribute twice on one element, but the framework's parser accepts it. The tree
// would then answer with the first value while the next save writes the last, so a restored
// instance and one restored from its own saved state would differ. Such text is refused.
bool hasRepeatedProperty (const juce::ValueTree& tree)
{
    std::set<juce::String> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i).toString()).second)
            return true;

    for (const auto& child : tree)
        if (hasRepeatedProperty (child))
            return true;

    return false;
}

bool isParameterId (const juce::String& text)
{
    for (const auto* parameterId : ParameterIds::layoutOrder)
        if (text == parameterId)
            return true;
    return false;
}

int countElements (const juce::ValueTree& tree)
{
    int count = 1;
    for (const auto& child : tree)
        count += countElements (child);
    return count;
}

// Room in the text for what a save adds to the restored tree beyond the measure below: the
// declaration, the three root attributes and a value of at most about 30 bytes on each of at
// most maxElementOpenings parameter children.
constexpr int savedTextReserve = 64 * 1024;

// Whether the block saved after this tree is restored stays within the limits above, so that
// a state accepted once is accepted again from its own save. A restore gives every parameter
// without a child one (applyStateBlock), and the parameter tree rewrites the values of parameter
// children; so the measure counts those children in and leaves every parameter's number out
// (a binary value, which the parameter tree reads as 0 but does not rewrite, stays in).
// Everything else is written back exactly as read, so the measure of a tree restored from that
// save is this one again, and the answer is the same.
bool savesWithinLimits (const juce::ValueTree& state)
{
    auto measured = state.createCopy();
    for (auto child : measured)
        if (isParameterId (child["id"].toString()) && ! child["value"].isBinaryData())
            child.removeProperty ("value", nullptr);

    for (const auto* parameterId : ParameterIds::layoutOrder)
        if (! StateMigration::findStateParameter (measured, parameterId).isValid())
            measured.appendChild (juce::ValueTree ("PARAM", { { "id", juce::String (parameterId) } }), nullptr);

    if (countElements (measured) > maxElementOpenings)
        return false;

    const auto xml = measured.createXml();
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return (juce::int64) text.getNumBytesAsUTF8() + savedTextReserve <= maxXmlTextBytes;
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

std::optional<Restored> read (const void* data, int sizeInBytes, const juce::Identifier& expectedType)
{
    auto xml = parseBlockText (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (expectedType.toString()))
        return std::nullopt;

    // A root spelt in other letter case is accepted; it is saved again under the exact name.
    xml->setTagName (expectedType);
    removeTextContent (*xml);

    Restored restored;
    restored.state = juce::ValueTree::fromXml (*xml);
    xml.reset();

    if (! restored.state.isValid() || hasRepeatedProperty (restored.state))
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

    if (! savesWithinLimits (state))
        return std::nullopt;

    return restored;
}
} // namespace StateBlock

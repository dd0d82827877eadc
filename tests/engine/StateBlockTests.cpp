#include <gtest/gtest.h>

#include "engine/StateBlock.h"
#include "support/ProcessorHarness.h"
#include "support/StateBlockBytes.h"

#include <random>

using namespace stateblocks;
namespace id = ParameterIds;

namespace
{
// The instance's whole restorable state, for "nothing changed" comparisons.
struct Snapshot
{
    std::vector<float> values;
    int program;
    int quality;

    static Snapshot of (QuellbrookTarnwickAudioProcessor& p)
    {
        return { allPlainValues (p), p.getCurrentProgram(), p.getOversamplingQuality() };
    }
    bool operator== (const Snapshot& o) const { return values == o.values && program == o.program && quality == o.quality; }
};

// A block with the given version and PARAM children, in the plug-in's own format.
juce::MemoryBlock blockWith (const juce::String& rootAttributes, const juce::String& children)
{
    return fromElement ("<QuellbrookTarnwickState " + rootAttributes + ">" + children + "</QuellbrookTarnwickState>");
}

juce::String param (const char* parameterId, const juce::String& value)
{
    return "<PARAM id=\"" + juce::String (parameterId) + "\" value=\"" + value + "\"/>";
}

// An instance away from every default: program 3's values, then a few changes, at x4.
void moveAwayFromDefaults (QuellbrookTarnwickAudioProcessor& p)
{
    p.setCurrentProgram (3);
    setPlain (p, id::gate, 42.0f);
    setPlain (p, id::spread, 12.3f);
    p.setOversamplingQuality (1);
}
} // namespace

TEST (StateBlock, HeaderBytesAndSingleLineText)
{
    QuellbrookTarnwickAudioProcessor processor;
    const auto block = saved (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                        | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState ")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</QuellbrookTarnwickState>")) << text;
}

TEST (StateBlock, RootAttributesAndOneParamPerParameter)
{
    QuellbrookTarnwickAudioProcessor processor;
    processor.setCurrentProgram (5);
    setPlain (processor, id::gate, 37.5f);
    processor.setOversamplingQuality (1);

    const auto xml = xmlOf (saved (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuellbrookTarnwickState");
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "factoryPresetIndex");
    EXPECT_EQ (xml->getAttributeValue (0), "5");
    EXPECT_EQ (xml->getAttributeName (1), "stateVersion");
    EXPECT_EQ (xml->getAttributeValue (1), "704");
    EXPECT_EQ (xml->getAttributeName (2), "oversamplingQuality");
    EXPECT_EQ (xml->getAttributeValue (2), "1");

    EXPECT_EQ (xml->getNumChildElements(), ParameterIds::count);
    for (const auto* parameterId : ParameterIds::layoutOrder)
    {
        const auto* child = xml->getChildByAttribute ("id", parameterId);
        ASSERT_NE (child, nullptr) << parameterId;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_NEAR ((float) child->getDoubleAttribute ("value"), plain (processor, parameterId), 1.0e-5f) << parameterId;
    }
    EXPECT_NEAR (xml->getChildByAttribute ("id", id::gate)->getDoubleAttribute ("value"), 37.5, 1.0e-5);

    // The live tree never keeps the three attributes.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("factoryPresetIndex"));
}

TEST (StateBlock, RandomSettingsRoundTripIntoAFreshInstance)
{
    std::mt19937 rng (20261216);
    for (int round = 0; round < 5; ++round)
    {
        ProcessorHarness source;
        source.processor->setCurrentProgram ((int) (rng() % 7));
        for (auto* parameter : source.processor->getParameters())
            parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        const int quality = round % 2 == 0 ? 1 : 0;
        source.processor->setOversamplingQuality (quality);
        source.prepare (48000.0, 256);

        const auto block = saved (*source.processor);

        ProcessorHarness restored;
        restored.prepare (48000.0, 256);
        const int latencyAtX2 = restored.processor->getLatencySamples();
        ASSERT_TRUE (apply (*restored.processor, block));

        EXPECT_EQ (allPlainValues (*restored.processor), allPlainValues (*source.processor)) << round;
        EXPECT_EQ (restored.processor->getCurrentProgram(), source.processor->getCurrentProgram());
        EXPECT_EQ (restored.processor->getOversamplingQuality(), quality);
        EXPECT_EQ (restored.processor->getLatencySamples(), source.processor->getLatencySamples());
        if (quality == 1)
        {
            EXPECT_NE (restored.processor->getLatencySamples(), latencyAtX2);
        }

        // Saving again gives the same bytes.
        EXPECT_EQ (saved (*restored.processor), block);
    }
}

TEST (StateBlock, StoredProgramIsRememberedClampedAndNotApplied)
{
    struct Case
    {
        const char* stored;
        int expected;
    };
    for (const auto& c : { Case { "12", 6 }, Case { "-4", 0 }, Case { "2", 2 }, Case { "x", 0 } })
    {
        QuellbrookTarnwickAudioProcessor processor;
        ASSERT_TRUE (apply (processor, blockWith (juce::String ("factoryPresetIndex=\"") + c.stored + "\" stateVersion=\"704\"",
                                                  param (id::inputGain, "-7.0"))));
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.stored;

        // Only what the block holds changed: program 0's values elsewhere, not the stored program's.
        EXPECT_NEAR (plain (processor, id::inputGain), -7.0f, 1.0e-5f);
        EXPECT_NEAR (plain (processor, id::roomTilt), -8.5f, 1.0e-5f);
    }
}

TEST (StateBlock, StoredQualitySwitchesTheOversampling)
{
    ProcessorHarness h;
    h.prepare (48000.0, 256);
    const int latencyX2 = h.processor->getLatencySamples();

    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\" oversamplingQuality=\"1\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 1);
    EXPECT_GT (h.processor->getLatencySamples(), latencyX2);

    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 0);
    EXPECT_EQ (h.processor->getLatencySamples(), latencyX2);

    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\" oversamplingQuality=\"7\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 1);
}

TEST (StateBlock, RejectedBlocksLeaveEverythingUntouched)
{
    const auto valid = "<QuellbrookTarnwickState stateVersion=\"704\">" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>";

    auto badMagic = fromElement (valid);
    static_cast<char*> (badMagic.getData())[3] = '?';

    const auto nested = juce::String::repeatedString ("<a>", 200000);

    const juce::String entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE QuellbrookTarnwickState [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<QuellbrookTarnwickState stateVersion=\"&c;\">" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>";

    juce::String oversized = "<QuellbrookTarnwickState stateVersion=\"704\" pad=\"";
    oversized << juce::String::repeatedString ("x", (1 << 20)) << "\">" << param (id::gate, "5.0") << "</QuellbrookTarnwickState>";

    auto invalidUtf8 = fromElement (valid);
    const auto at = (size_t) textOf (invalidUtf8).indexOf ("stateVersion") + 8;
    static_cast<unsigned char*> (invalidUtf8.getData())[at] = 0xff;

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "not UTF-8", invalidUtf8 },
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x04\0\0\0", 8) },
        { "another magic", badMagic },
        { "length zero", withLength (valid, 0) },
        { "negative length", withLength (valid, -5) },
        { "not xml", fromXmlText ("this is not xml") },
        { "unclosed element", fromElement ("<QuellbrookTarnwickState stateVersion=\"704\">" + param (id::gate, "5.0")) },
        { "another root", fromElement ("<SomeOtherPluginState>" + param (id::gate, "5.0") + "</SomeOtherPluginState>") },
        { "document type", fromXmlText (entityBomb) },
        { "comment", fromElement ("<!-- note --><QuellbrookTarnwickState>" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>") },
        { "deep nesting", fromElement ("<QuellbrookTarnwickState>" + param (id::gate, "5.0") + nested) },
        { "text over 1 MiB", fromElement (oversized) },
        // The framework's parser loops forever on this one.
        { "instruction in content", fromElement ("<QuellbrookTarnwickState>x<?pi?>y" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>") },
        { "reference cut short", fromElement ("<QuellbrookTarnwickState>" + param (id::gate, "5.0") + "&#x") },
        { "unknown entity", fromElement ("<QuellbrookTarnwickState>&ext;" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>") },
        { "reference to code point 0", fromElement ("<QuellbrookTarnwickState a=\"&#0;\">" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>") },
        { "repeated attribute", fromElement ("<QuellbrookTarnwickState><PARAM id=\"gate\" value=\"5\" value=\"6\"/></QuellbrookTarnwickState>") },
    };

    QuellbrookTarnwickAudioProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = Snapshot::of (processor);

    for (const auto& c : cases)
    {
        EXPECT_FALSE (apply (processor, c.block)) << c.what;
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_TRUE (Snapshot::of (processor) == before) << c.what;
    }
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (Snapshot::of (processor) == before);
}

TEST (StateBlock, LengthBeyondTheBytesPresentIsCutNotRejected)
{
    QuellbrookTarnwickAudioProcessor processor;
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState stateVersion=\"704\">"
                      + param (id::gate, "25.0") + "</QuellbrookTarnwickState>";
    EXPECT_TRUE (apply (processor, withLength (text, 1 << 30)));
    EXPECT_NEAR (plain (processor, id::gate), 25.0f, 1.0e-5f);
}

TEST (StateBlock, LetterCaseOfTheRootTagIsAcceptedAndSavedExactly)
{
    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, fromElement ("<QUELLBROOKTARNWICKSTATE stateVersion=\"704\">" + param (id::gate, "12.0")
                                                + "</QUELLBROOKTARNWICKSTATE>")));
    EXPECT_NEAR (plain (processor, id::gate), 12.0f, 1.0e-5f);
    EXPECT_EQ (xmlOf (saved (processor))->getTagName(), "QuellbrookTarnwickState");
}

TEST (StateBlock, ForeignAttributesAndChildrenSurviveAndAreSavedAgain)
{
    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\" futureFlag=\"on\"",
                                              param (id::gate, "8.0") + "<Extra note=\"keep\"><Inner depth=\"2\"/></Extra>"
                                                  + "<PARAM id=\"futureParameter\" value=\"3\"/>")));

    EXPECT_EQ (processor.apvts.state["futureFlag"].toString(), "on");

    const auto xml = xmlOf (saved (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("futureFlag"), "on");
    const auto* extra = xml->getChildByName ("Extra");
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute ("note"), "keep");
    ASSERT_NE (extra->getChildByName ("Inner"), nullptr);
    EXPECT_NE (xml->getChildByAttribute ("id", "futureParameter"), nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", id::gate)->getDoubleAttribute ("value"), 8.0, 1.0e-5);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 704);
}

TEST (StateBlock, ElementsUpToTheParserLimitAreAccepted)
{
    // Nesting as deep as the limit allows still parses, is kept and is written again.
    juce::String chain;
    const int depth = StateBlock::maxElementOpenings - 40;
    for (int i = 0; i < depth; ++i)
        chain << "<n>";
    for (int i = 0; i < depth; ++i)
        chain << "</n>";

    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"", param (id::gate, "3.0") + chain)));
    EXPECT_NEAR (plain (processor, id::gate), 3.0f, 1.0e-5f);

    QuellbrookTarnwickAudioProcessor again;
    ASSERT_TRUE (apply (again, saved (processor)));
    EXPECT_NEAR (plain (again, id::gate), 3.0f, 1.0e-5f);
}

TEST (StateBlock, NonFiniteValuesAreDroppedAndTheParameterKeepsItsValue)
{
    QuellbrookTarnwickAudioProcessor processor;
    moveAwayFromDefaults (processor);
    const float gateBefore = plain (processor, id::gate);
    const float inputBefore = plain (processor, id::inputGain);
    const float compressBefore = plain (processor, id::compress);
    const float roomTiltBefore = plain (processor, id::roomTilt);
    const float colorTypeBefore = plain (processor, id::colorType);

    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"",
                                              param (id::gate, "nan") + param (id::inputGain, "inf")
                                                  + param (id::compress, "1e39") + param (id::roomTilt, "-1e400")
                                                  + param (id::spread, "77.0") + param (id::colorType, "1e300"))));

    EXPECT_EQ (plain (processor, id::gate), gateBefore);
    EXPECT_EQ (plain (processor, id::inputGain), inputBefore);
    EXPECT_EQ (plain (processor, id::compress), compressBefore);
    EXPECT_EQ (plain (processor, id::roomTilt), roomTiltBefore);
    EXPECT_EQ (plain (processor, id::colorType), colorTypeBefore);
    EXPECT_NEAR (plain (processor, id::spread), 77.0f, 1.0e-5f);
    for (const float v : allPlainValues (processor))
        EXPECT_TRUE (std::isfinite (v));

    // Finite values far outside a range are brought into it by the parameter.
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"", param (id::ceiling, "1e30") + param (id::room, "-50"))));
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-5f);
    EXPECT_EQ (plain (processor, id::room), 0.0f);
}

TEST (StateBlock, CharacterReferencesTheWriterUsesAreAccepted)
{
    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\" note=\"R&amp;B &lt;1&gt; &quot;x&quot; &apos;y&apos; &#233;&#xE9;&#10;\"",
                                              param (id::gate, "6.0"))));
    const juce::String expected = juce::String ("R&B <1> \"x\" 'y' ") + juce::String::charToString (0xe9)
                                  + juce::String::charToString (0xe9) + "\n";
    EXPECT_EQ (processor.apvts.state["note"].toString(), expected);

    // What the writer makes of it restores the same text.
    QuellbrookTarnwickAudioProcessor again;
    ASSERT_TRUE (apply (again, saved (processor)));
    EXPECT_EQ (again.apvts.state["note"].toString(), expected);
    EXPECT_NEAR (plain (again, id::gate), 6.0f, 1.0e-5f);
}

TEST (StateBlock, TextBetweenElementsIsIgnored)
{
    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"", "stray text " + param (id::gate, "9.0") + " more")));
    EXPECT_NEAR (plain (processor, id::gate), 9.0f, 1.0e-5f);
    EXPECT_FALSE (textOf (saved (processor)).contains ("stray"));
}

TEST (StateBlock, ParamElementsAreWrittenAsIdThenValueInTheFrameworksNumberForm)
{
    QuellbrookTarnwickAudioProcessor processor;
    processor.setCurrentProgram (6);
    setPlain (processor, id::gate, 37.5f);
    const auto text = textOf (saved (processor));

    // Each parameter as one empty PARAM element: its ID, then its plain value as the parameter
    // tree holds it (a float widened to double) in the framework's text form for numbers.
    for (const auto* parameterId : ParameterIds::layoutOrder)
    {
        const juce::String valueText = juce::var ((double) plain (processor, parameterId)).toString();
        const auto element = "<PARAM id=\"" + juce::String (parameterId) + "\" value=\"" + valueText + "\"/>";
        EXPECT_EQ (text.indexOf (element), text.lastIndexOf (element)) << element;
        EXPECT_TRUE (text.contains (element)) << element << "\n" << text;
    }

    // Exactly the root's opening with the three attributes, then only PARAM children.
    const juce::String opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState "
                                 "factoryPresetIndex=\"6\" stateVersion=\"704\" oversamplingQuality=\"0\">";
    EXPECT_TRUE (text.startsWith (opening)) << text;
    const auto body = text.fromFirstOccurrenceOf (opening, false, false).upToLastOccurrenceOf ("</QuellbrookTarnwickState>", false, false);
    EXPECT_EQ (body.length() - body.replace ("<PARAM ", "").length(), (int) juce::String ("<PARAM ").length() * ParameterIds::count);
    EXPECT_TRUE (body.startsWith ("<PARAM ")) << body;
    EXPECT_TRUE (body.endsWith ("\"/>")) << body;
}

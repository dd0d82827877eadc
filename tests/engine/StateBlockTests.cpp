/*
 * Tests saving and restoring the processor's state as a block: a four-byte magic, a little-endian
 * 32-bit text length, one line of UTF-8 XML text and a trailing zero byte. The support helpers
 * build blocks from element text and read them back into instances, text or XML. The tests check
 * the root's three attributes and one PARAM per parameter, round trips into fresh instances, and
 * the clamping of a stored program or quality. They also check that malformed blocks make apply
 * return false and leave program, quality and every parameter unchanged. The last tests probe
 * StateBlock's parser limits: whatever is accepted near them must save as a block that loads again
 * with the same content.
 */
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
    // The plain values, in the order allPlainValues returns them, are compared element by element.
    std::vector<float> values;
    int program;
    int quality;

    // A snapshot captures the three things a restore can change: parameter values, program and
    // oversampling quality.
    static Snapshot of (QuellbrookTarnwickAudioProcessor& p)
    {
        return { allPlainValues (p), p.getCurrentProgram(), p.getOversamplingQuality() };
    }
    // Float values are compared exactly, so even the smallest change to one value breaks the
    // equality.
    bool operator== (const Snapshot& o) const { return values == o.values && program == o.program && quality == o.quality; }
};

// A block with the given version and PARAM children, in the plug-in's own format.
juce::MemoryBlock blockWith (const juce::String& rootAttributes, const juce::String& children)
{
    // fromElement turns the element text into a full framed block; the bad-magic case below relies
    // on this when it edits byte 3.
    return fromElement ("<QuellbrookTarnwickState " + rootAttributes + ">" + children + "</QuellbrookTarnwickState>");
}

juce::String param (const char* parameterId, const juce::String& value)
{
    // Nothing is escaped here, so the ID and value must contain no quotes or ampersands; the tests
    // pass numbers and literal words such as nan.
    return "<PARAM id=\"" + juce::String (parameterId) + "\" value=\"" + value + "\"/>";
}

// An instance away from every default: program 3's values, then a few changes, at x4.
void moveAwayFromDefaults (QuellbrookTarnwickAudioProcessor& p)
{
    // The program is set first because loading a program sets parameter values, which would
    // overwrite the gate and spread changes if they came before it.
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
    // The block is laid out as bytes 0 to 3 for the magic, bytes 4 to 7 for the text length, then
    // the text, then one zero byte, so its size is the length plus 9.
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // A size above nine bytes means there is text between the 8-byte header and the trailing zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is built byte by byte so it reads as little-endian on any machine; for example,
    // bytes 0x2a 0x01 0 0 give 0x012a = 298.
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16)
                        | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    // The stored length counts UTF-8 bytes, not characters, and leaves out the trailing zero.
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), (size_t) length);
    // One space, not a line break, follows the declaration, and no CR or LF may appear anywhere in
    // the text.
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
    // The attributes are checked by index, so a writer that reorders them fails here even though
    // XML gives attribute order no meaning.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "factoryPresetIndex");
    EXPECT_EQ (xml->getAttributeValue (0), "5");
    EXPECT_EQ (xml->getAttributeName (1), "stateVersion");
    EXPECT_EQ (xml->getAttributeValue (1), "704");
    EXPECT_EQ (xml->getAttributeName (2), "oversamplingQuality");
    EXPECT_EQ (xml->getAttributeValue (2), "1");

    // The child count must equal ParameterIds::count, and each ID in layoutOrder must be found, so
    // there is exactly one PARAM per parameter.
    EXPECT_EQ (xml->getNumChildElements(), ParameterIds::count);
    for (const auto* parameterId : ParameterIds::layoutOrder)
    {
        const auto* child = xml->getChildByAttribute ("id", parameterId);
        ASSERT_NE (child, nullptr) << parameterId;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        // Values go through text and back to float, so they are compared within 1e-5 rather than
        // exactly.
        EXPECT_NEAR ((float) child->getDoubleAttribute ("value"), plain (processor, parameterId), 1.0e-5f) << parameterId;
    }
    EXPECT_NEAR (xml->getChildByAttribute ("id", id::gate)->getDoubleAttribute ("value"), 37.5, 1.0e-5);

    // The live tree never keeps the three attributes.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("factoryPresetIndex"));
}

TEST (StateBlock, RandomSettingsRoundTripIntoAFreshInstance)
{
    // A fixed seed makes every run draw the same programs and values, so any failure reproduces.
    std::mt19937 rng (20261216);
    for (int round = 0; round < 5; ++round)
    {
        ProcessorHarness source;
        source.processor->setCurrentProgram ((int) (rng() % 7));
        // Each parameter gets a random normalised value in [0, 1), replacing the program's values,
        // while the program number stays the current one.
        for (auto* parameter : source.processor->getParameters())
            parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        // Even rounds save quality 1 and odd rounds save 0, so both oversampling settings are
        // restored.
        const int quality = round % 2 == 0 ? 1 : 0;
        source.processor->setOversamplingQuality (quality);
        source.prepare (48000.0, 256);

        const auto block = saved (*source.processor);

        ProcessorHarness restored;
        restored.prepare (48000.0, 256);
        // The target is prepared at quality 0 first, so restoring quality 1 must change its
        // reported latency without the test preparing it again.
        const int latencyAtX2 = restored.processor->getLatencySamples();
        ASSERT_TRUE (apply (*restored.processor, block));

        // All plain values must be exactly equal: a save followed by a restore may not lose a
        // single bit of any value.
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
    // A stored 12 clamps to the last program, 6, and -4 clamps to 0; text that is not a number,
    // such as x, reads as 0.
    for (const auto& c : { Case { "12", 6 }, Case { "-4", 0 }, Case { "2", 2 }, Case { "x", 0 } })
    {
        QuellbrookTarnwickAudioProcessor processor;
        // The block holds only inputGain, so the stored index becomes the current program number,
        // but its values are never loaded.
        ASSERT_TRUE (apply (processor, blockWith (juce::String ("factoryPresetIndex=\"") + c.stored + "\" stateVersion=\"704\"",
                                                  param (id::inputGain, "-7.0"))));
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.stored;

        // Only what the block holds changed: program 0's values elsewhere, not the stored program's.
        EXPECT_NEAR (plain (processor, id::inputGain), -7.0f, 1.0e-5f);
        // roomTilt is not in the block, so it keeps the -8.5 that a fresh instance holds.
        EXPECT_NEAR (plain (processor, id::roomTilt), -8.5f, 1.0e-5f);
    }
}

TEST (StateBlock, StoredQualitySwitchesTheOversampling)
{
    ProcessorHarness h;
    h.prepare (48000.0, 256);
    // This latency, taken at quality 0 right after prepare, is the reference for the quality
    // switches below.
    const int latencyX2 = h.processor->getLatencySamples();

    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\" oversamplingQuality=\"1\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 1);
    EXPECT_GT (h.processor->getLatencySamples(), latencyX2);

    // A block without oversamplingQuality resets the quality to 0 rather than keeping 1, and the
    // latency returns to the prepared value.
    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 0);
    EXPECT_EQ (h.processor->getLatencySamples(), latencyX2);

    // An out-of-range 7 is brought down to 1, the highest quality.
    ASSERT_TRUE (apply (*h.processor, blockWith ("stateVersion=\"704\" oversamplingQuality=\"7\"", {})));
    EXPECT_EQ (h.processor->getOversamplingQuality(), 1);
}

TEST (StateBlock, RejectedBlocksLeaveEverythingUntouched)
{
    // Every damaged case below starts from this well-formed text, which on its own would set the
    // gate to 5.
    const auto valid = "<QuellbrookTarnwickState stateVersion=\"704\">" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>";

    auto badMagic = fromElement (valid);
    // Only the fourth magic byte changes and the rest of the block stays valid, so only the magic
    // check can refuse it.
    static_cast<char*> (badMagic.getData())[3] = '?';

    const auto nested = juce::String::repeatedString ("<a>", 200000);

    // The entities expand tenfold at each level, 10 × 10 × 10 = 1000 letters inside the version
    // attribute; any document type must make the whole block fail.
    const juce::String entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE QuellbrookTarnwickState [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<QuellbrookTarnwickState stateVersion=\"&c;\">" + param (id::gate, "5.0") + "</QuellbrookTarnwickState>";

    // The padding alone is 1 << 20 = 1048576 letters, which puts the text over 1 MiB.
    juce::String oversized = "<QuellbrookTarnwickState stateVersion=\"704\" pad=\"";
    oversized << juce::String::repeatedString ("x", (1 << 20)) << "\">" << param (id::gate, "5.0") << "</QuellbrookTarnwickState>";

    auto invalidUtf8 = fromElement (valid);
    // The text index of stateVersion plus the 8-byte header gives the block offset of its first
    // letter; the text before it is ASCII, so characters and bytes line up. The byte is then set
    // to 0xff, which never occurs in UTF-8.
    const auto at = (size_t) textOf (invalidUtf8).indexOf ("stateVersion") + 8;
    static_cast<unsigned char*> (invalidUtf8.getData())[at] = 0xff;

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // Apart from its one defect, each block would move the gate from 42 to 5, so any acceptance
    // shows up in the snapshot. The eight-byte case is a header claiming four bytes of text with
    // no text after it.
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
        // apply reports a refusal by returning false. The same bytes then go through
        // setStateInformation, which returns nothing, so the snapshot is the only proof that
        // nothing changed.
        EXPECT_FALSE (apply (processor, c.block)) << c.what;
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_TRUE (Snapshot::of (processor) == before) << c.what;
    }
    // A null pointer with a nonzero size must also leave the state untouched.
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (Snapshot::of (processor) == before);
}

TEST (StateBlock, LengthBeyondTheBytesPresentIsCutNotRejected)
{
    QuellbrookTarnwickAudioProcessor processor;
    // The declared length is 1 << 30 = 1073741824 bytes, far more than the block holds; the reader
    // still takes the text that is present and sets the gate.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState stateVersion=\"704\">"
                      + param (id::gate, "25.0") + "</QuellbrookTarnwickState>";
    EXPECT_TRUE (apply (processor, withLength (text, 1 << 30)));
    EXPECT_NEAR (plain (processor, id::gate), 25.0f, 1.0e-5f);
}

TEST (StateBlock, LetterCaseOfTheRootTagIsAcceptedAndSavedExactly)
{
    QuellbrookTarnwickAudioProcessor processor;
    // The root tag is matched without regard to letter case, while a save always writes it in its
    // usual spelling.
    ASSERT_TRUE (apply (processor, fromElement ("<QUELLBROOKTARNWICKSTATE stateVersion=\"704\">" + param (id::gate, "12.0")
                                                + "</QUELLBROOKTARNWICKSTATE>")));
    EXPECT_NEAR (plain (processor, id::gate), 12.0f, 1.0e-5f);
    EXPECT_EQ (xmlOf (saved (processor))->getTagName(), "QuellbrookTarnwickState");
}

TEST (StateBlock, ForeignAttributesAndChildrenSurviveAndAreSavedAgain)
{
    QuellbrookTarnwickAudioProcessor processor;
    // An unknown root attribute, a nested foreign element and a PARAM with an unknown ID all stay
    // in the live tree. A save writes them back, so content this instance does not use passes
    // through a load and a save unchanged.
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
    // The chain stays 40 openings under maxElementOpenings, leaving room for the root and the
    // block's other elements.
    const int depth = StateBlock::maxElementOpenings - 40;
    for (int i = 0; i < depth; ++i)
        chain << "<n>";
    for (int i = 0; i < depth; ++i)
        chain << "</n>";

    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"", param (id::gate, "3.0") + chain)));
    EXPECT_NEAR (plain (processor, id::gate), 3.0f, 1.0e-5f);

    // A fresh instance loads the first one's save, which shows the deep chain is written in a form
    // the reader accepts again.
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

    // nan and inf are not finite, 1e39 and 1e300 overflow float, and -1e400 overflows even double.
    // Each of these is dropped, and its parameter keeps the value it had. spread's 77 is finite
    // and is applied.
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
    // Dropped or applied, no NaN or infinity may reach any parameter.
    for (const float v : allPlainValues (processor))
        EXPECT_TRUE (std::isfinite (v));

    // Finite values far outside a range are brought into it by the parameter.
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"", param (id::ceiling, "1e30") + param (id::room, "-50"))));
    // 1e30 is finite as a float and is clamped to ceiling's upper end, -0.1; -50 is clamped to
    // room's lower end, 0.
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-5f);
    EXPECT_EQ (plain (processor, id::room), 0.0f);
}

TEST (StateBlock, CharacterReferencesTheWriterUsesAreAccepted)
{
    QuellbrookTarnwickAudioProcessor processor;
    // The text uses all five predefined entities plus a decimal and a hex reference, both to
    // U+00E9, and &#10; for a line feed.
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\" note=\"R&amp;B &lt;1&gt; &quot;x&quot; &apos;y&apos; &#233;&#xE9;&#10;\"",
                                              param (id::gate, "6.0"))));
    const juce::String expected = juce::String ("R&B <1> \"x\" 'y' ") + juce::String::charToString (0xe9)
                                  + juce::String::charToString (0xe9) + "\n";
    EXPECT_EQ (processor.apvts.state["note"].toString(), expected);

    // What the writer makes of it restores the same text.
    QuellbrookTarnwickAudioProcessor again;
    // The saved form of a value holding a line feed and non-ASCII letters must read back as the
    // same string.
    ASSERT_TRUE (apply (again, saved (processor)));
    EXPECT_EQ (again.apvts.state["note"].toString(), expected);
    EXPECT_NEAR (plain (again, id::gate), 6.0f, 1.0e-5f);
}

TEST (StateBlock, TextBetweenElementsIsIgnored)
{
    QuellbrookTarnwickAudioProcessor processor;
    // Text between elements is dropped on load, so none of it appears in the next save.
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
        // When indexOf equals lastIndexOf, the element occurs at most once; the contains check
        // below makes that exactly once.
        EXPECT_EQ (text.indexOf (element), text.lastIndexOf (element)) << element;
        EXPECT_TRUE (text.contains (element)) << element << "\n" << text;
    }

    // Exactly the root's opening with the three attributes, then only PARAM children.
    const juce::String opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState "
                                 "factoryPresetIndex=\"6\" stateVersion=\"704\" oversamplingQuality=\"0\">";
    EXPECT_TRUE (text.startsWith (opening)) << text;
    const auto body = text.fromFirstOccurrenceOf (opening, false, false).upToLastOccurrenceOf ("</QuellbrookTarnwickState>", false, false);
    // Occurrences are counted by how much the body shrinks when every "<PARAM " is removed, seven
    // characters each; for example, 30 parameters would remove 210 characters.
    EXPECT_EQ (body.length() - body.replace ("<PARAM ", "").length(), (int) juce::String ("<PARAM ").length() * ParameterIds::count);
    EXPECT_TRUE (body.startsWith ("<PARAM ")) << body;
    // Together with the count, starting with a PARAM and ending with the close of an empty element
    // leaves no place for other children at either end.
    EXPECT_TRUE (body.endsWith ("\"/>")) << body;
}

namespace
{
// A block of this version holding a gate value, with raw bytes (not necessarily UTF-8) spliced
// in before the closing root tag.
juce::MemoryBlock blockWithRawBytes (const std::string& raw)
{
    // Building the text as a std::string puts the spliced bytes into the block unchanged, whether
    // they are valid UTF-8 or not.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState stateVersion=\"704\">"
                             "<PARAM id=\"gate\" value=\"5.0\"/>" + raw + "</QuellbrookTarnwickState>";
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length is little-endian, as the header test reads it, and counts the text without its
    // terminating zero.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    block.append (&length, 4);
    block.append (text.data(), text.size() + 1); // with the terminating zero
    return block;
}
} // namespace

// The framework's own UTF-8 check lets these through; the strings it then builds save as text
// that is refused on the next load. Each is refused at once instead.
TEST (StateBlock, TextThatIsNotStrictUtf8IsRejected)
{
    // Each row breaks strict UTF-8 exactly once: overlong two-, three- or four-byte forms,
    // surrogate code points, code points past U+10FFFF, lead bytes of F5 and above, a stray
    // continuation byte, or a sequence cut short.
    const struct { const char* what; std::string raw; } cases[] = {
        { "overlong pair in an element name", "<X\xc0\xb2/>" },
        { "overlong pair in an attribute name", "<Extra a\xc0\xaf=\"1\"/>" },
        { "surrogate in an attribute value", "<Extra note=\"\xed\xa0\x80\"/>" },
        { "low surrogate in an element name", "<X\xed\xbf\xbf/>" },
        { "code point above U+10FFFF", "<Extra note=\"\xf4\x90\x80\x80\"/>" },
        { "lead byte above F4", "<Extra note=\"\xf5\x80\x80\x80\"/>" },
        { "overlong triple", "<Extra note=\"\xe0\x80\xaf\"/>" },
        { "overlong quadruple", "<Extra note=\"\xf0\x80\x80\xaf\"/>" },
        { "overlong pair for a non-ASCII letter", "<Extra note=\"\xc1\xbf\"/>" },
        { "stray continuation byte", "<Extra note=\"\x80\"/>" },
        { "sequence cut short", "<Extra note=\"\xe2\x82\"/>" },
        { "sequence cut short at the end of the text", "\xf0\x9f\x98" },
    };

    QuellbrookTarnwickAudioProcessor processor;
    moveAwayFromDefaults (processor);
    const auto before = Snapshot::of (processor);

    for (const auto& c : cases)
    {
        // The snapshot is compared after every case, so a partial restore before the refusal is
        // also caught.
        EXPECT_FALSE (apply (processor, blockWithRawBytes (c.raw))) << c.what;
        EXPECT_TRUE (Snapshot::of (processor) == before) << c.what;
    }

    // The same block without the damage is accepted: the refusals come from the bytes alone.
    EXPECT_TRUE (apply (processor, blockWithRawBytes ("<Extra note=\"ok\"/>")));
    // 5 is the value the block's PARAM carries, so this block was applied in full.
    EXPECT_NEAR (plain (processor, id::gate), 5.0f, 1.0e-5f);
}

TEST (StateBlock, MultiByteTextIsAcceptedAndSavedAsTextThatLoadsAgain)
{
    // Two-, three- and four-byte characters, the last of each length among them, in attribute
    // values and in text between elements. (The framework's parser takes only ASCII letters in
    // names under the C locale, so names stay ASCII here.)
    const std::string twoByte = "\xc3\xa9", threeByte = "\xe2\x82\xac", fourByte = "\xf0\x9f\x8e\x99";
    const std::string lastOfEach = "\xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf"; // U+07FF, U+FFFD, U+10FFFF
    const std::string value = twoByte + threeByte + fourByte + lastOfEach;
    // The text between Extra and Inner is dropped on load, as the stray-text test shows, so only
    // the two attribute values are checked.
    const auto raw = "<Extra note=\"" + value + "\">" + threeByte + "<Inner a=\"" + fourByte + "x\"/></Extra>";

    // The expected strings are parsed from the same UTF-8 bytes, so a decode that changes any code
    // point fails the check; the gate shows the PARAM still applied.
    auto expectTextKept = [&] (QuellbrookTarnwickAudioProcessor& p, const char* when)
    {
        const auto extra = p.apvts.state.getChildWithName ("Extra");
        ASSERT_TRUE (extra.isValid()) << when;
        EXPECT_EQ (extra["note"].toString(), juce::String (juce::CharPointer_UTF8 (value.c_str()))) << when;
        EXPECT_EQ (extra.getChildWithName ("Inner")["a"].toString(), juce::String (juce::CharPointer_UTF8 ((fourByte + "x").c_str()))) << when;
        EXPECT_NEAR (plain (p, id::gate), 5.0f, 1.0e-5f) << when;
    };

    QuellbrookTarnwickAudioProcessor processor;
    ASSERT_TRUE (apply (processor, blockWithRawBytes (raw)));
    expectTextKept (processor, "restored");

    // The writer may spell these characters as references, so the save need not hold the raw
    // bytes; it only has to load to the same strings.
    const auto savedBlock = saved (processor);
    QuellbrookTarnwickAudioProcessor again;
    ASSERT_TRUE (apply (again, savedBlock));
    expectTextKept (again, "restored from its own save");

    // The second save is the first one byte for byte.
    EXPECT_TRUE (saved (again) == savedBlock);
}

// Value texts whose exponents overflow an int in the framework's number parser: they read as
// the infinity or zero they stand for, before any finiteness test (a sanitizer run shows the
// parser is not reached with them).
TEST (StateBlock, ValueTextsWithAbsurdExponentsReadAsInfinityOrZero)
{
    QuellbrookTarnwickAudioProcessor processor;
    moveAwayFromDefaults (processor);
    const float gateBefore = plain (processor, id::gate);
    const float inputBefore = plain (processor, id::inputGain);

    // 1e99999999999 is +infinity and -1e99999999999 is -infinity, so both are dropped. The two
    // tiny values read as zero and are applied. 2.5e00000000000000000001 has an exponent of 1 once
    // its leading zeros go, which gives 25.
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"704\"",
                                              param (id::gate, "1e99999999999") + param (id::inputGain, "-1e99999999999")
                                                  + param (id::compress, "1e-99999999999") + param (id::makeup, "-4e-99999999999")
                                                  + param (id::spread, "2.5e00000000000000000001"))));

    EXPECT_EQ (plain (processor, id::gate), gateBefore);
    EXPECT_EQ (plain (processor, id::inputGain), inputBefore);
    EXPECT_EQ (plain (processor, id::compress), 0.0f);
    // -4e-99999999999 reads as a negative zero, which compares equal to 0.
    EXPECT_EQ (plain (processor, id::makeup), 0.0f);
    EXPECT_NEAR (plain (processor, id::spread), 25.0f, 1.0e-5f);

    // What is saved then loads to the same values.
    QuellbrookTarnwickAudioProcessor again;
    ASSERT_TRUE (apply (again, saved (processor)));
    // The zeros and kept values the instance now holds must survive its own save unchanged.
    EXPECT_EQ (allPlainValues (again), allPlainValues (processor));
}

namespace
{
// Restores the block into one instance and, when it is accepted, checks its content there, then
// restores that instance's save into another and checks the content again. Whether the first
// restore accepted the block.
bool acceptedAndSavedAsABlockThatLoadsAgain (const juce::MemoryBlock& block, const juce::String& what,
                                             const std::function<void (QuellbrookTarnwickAudioProcessor&)>& expectContent)
{
    // Both instances start fresh, so the second load shows only what the first save wrote.
    QuellbrookTarnwickAudioProcessor processor, again;
    // A refusal returns before any content check, which lets the callers count refusals near a
    // limit.
    if (! apply (processor, block))
        return false;

    expectContent (processor);
    // A block accepted once must save as a block that is accepted again, and the content check
    // then runs on the reloaded instance.
    EXPECT_TRUE (apply (again, saved (processor))) << what;
    expectContent (again);
    return true;
}
} // namespace

// A restore adds a child for every parameter the block lacks, and the writer spells characters
// beyond ASCII as references six or seven bytes long; a block near the reader's limits could
// therefore save as one beyond them. Whatever is accepted near the limits must save as a block
// that is accepted again with the same content, and the limits must still refuse something.
TEST (StateBlock, ManyElementsNearTheLimitSaveAsABlockThatLoadsAgain)
{
    // Foreign elements, with only the gate parameter in the block.
    int acceptedCounts = 0, refusedCounts = 0;
    // The count runs in steps of 4 from 40 below maxElementOpenings up to the limit itself, eleven
    // block sizes; some must be accepted and some refused, so the limit must fall within this
    // span.
    for (int extra = StateBlock::maxElementOpenings - 40; extra <= StateBlock::maxElementOpenings; extra += 4)
    {
        // Only the gate is in the block, so a restore adds a PARAM for every other parameter, and
        // the save is larger than the block.
        const auto block = blockWith ("stateVersion=\"704\"", param (id::gate, "5.0") + juce::String::repeatedString ("<e/>", extra));
        const bool accepted = acceptedAndSavedAsABlockThatLoadsAgain (block, juce::String (extra) + " elements", [&] (auto& p)
        {
            int found = 0;
            // Every foreign e element must survive into the live tree, with none dropped or
            // merged.
            for (const auto& child : p.apvts.state)
                found += child.hasType ("e") ? 1 : 0;
            EXPECT_EQ (found, extra);
        });
        (accepted ? acceptedCounts : refusedCounts)++;
    }
    // Both counts must be nonzero, so moving the limit far in either direction fails here.
    EXPECT_GT (acceptedCounts, 0);
    EXPECT_GT (refusedCounts, 0);
}

TEST (StateBlock, LongTextNearTheLimitSavesAsABlockThatLoadsAgain)
{
    // Plain padding, and a value of two-byte characters that are saved as six-byte references.
    const auto padding = juce::String::repeatedString ("x", 900000);
    int acceptedSizes = 0, refusedSizes = 0;
    // Each letter takes two bytes in the block but a six-byte reference in a save; 12000 letters,
    // for example, add 24000 bytes to the block and 72000 to the save, on top of the 900000 bytes
    // of padding.
    for (const int letters : { 12000, 13000, 14500, 20000 })
    {
        const auto value = juce::String::repeatedString (juce::String::charToString (0xe9), letters);
        const auto block = blockWith ("stateVersion=\"704\" pad=\"" + padding + "\" note=\"" + value + "\"", param (id::gate, "5.0"));
        // Every block stays under maxXmlTextBytes, so a refusal cannot come from the block's byte
        // count measured against that constant alone.
        ASSERT_LT (block.getSize(), (size_t) StateBlock::maxXmlTextBytes);
        const bool accepted = acceptedAndSavedAsABlockThatLoadsAgain (block, juce::String (letters) + " letters", [&] (auto& p)
        {
            // The note must come back as the same letters, not as the text of their references.
            EXPECT_EQ (p.apvts.state["note"].toString(), value);
            EXPECT_EQ (p.apvts.state["pad"].toString().length(), padding.length());
        });
        (accepted ? acceptedSizes : refusedSizes)++;
    }
    // At least one size must be accepted and one refused, so the limit is reached within these
    // four letter counts at this padding.
    EXPECT_GT (acceptedSizes, 0);
    EXPECT_GT (refusedSizes, 0);
}

// Deterministic mutation testing of the state restore: many damaged and hostile blocks fed to
// setStateInformation. Whatever arrives, the instance must not crash or hang, every parameter
// must stay finite and inside its range, and whatever is accepted must save as a block that is
// accepted again with the same state.

#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/StateBlockBytes.h"
#include "support/TestSignals.h"

#include <chrono>
#include <random>

using namespace stateblocks;
namespace id = ParameterIds;

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const unsigned char*> (block.getData());
    return Bytes (p, p + block.getSize());
}

Bytes blockBytes (const juce::String& element)
{
    return toBytes (fromElement (element));
}

// Seeds: blocks of this version with varied settings, blocks of older versions, and hostile
// documents that are well-formed blocks around dangerous XML.
std::vector<Bytes> makeCorpus()
{
    std::vector<Bytes> corpus;

    for (int program = 0; program < 7; ++program)
    {
        QuellbrookTarnwickAudioProcessor p;
        p.setCurrentProgram (program);
        p.setOversamplingQuality (program % 2);
        corpus.push_back (toBytes (saved (p)));
    }

    const juce::String root = "QuellbrookTarnwickState";
    auto element = [&] (const juce::String& attributes, const juce::String& children)
    { return "<" + root + " " + attributes + ">" + children + "</" + root + ">"; };
    auto param = [] (const char* parameterId, const juce::String& value)
    { return "<PARAM id=\"" + juce::String (parameterId) + "\" value=\"" + value + "\"/>"; };

    corpus.push_back (blockBytes (element ("", {})));
    corpus.push_back (blockBytes (element ("stateVersion=\"100\" roomMode=\"2\"", param (id::gate, "4"))));
    corpus.push_back (blockBytes (element ("stateVersion=\"505\"", param (id::roomMode, "5") + param (id::ceiling, "-1"))));
    corpus.push_back (blockBytes (element ("stateVersion=\"601\"", param (id::roomMode, "99999999999"))));
    corpus.push_back (blockBytes (element ("stateVersion=\"-2147483648\" factoryPresetIndex=\"2147483647\" oversamplingQuality=\"-9\"", {})));

    // Values a parameter must never take over.
    juce::String wild;
    const char* values[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e308", "1e-320", "0x7f800000",
                             "", " ", "abc", "-0", "3.4028235e38", "NaN", "Infinity", "1e999999" };
    int k = 0;
    for (const auto* parameterId : ParameterIds::layoutOrder)
        wild << param (parameterId, values[(k++) % (int) std::size (values)]);
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", wild)));

    // Hostile XML: document types, entities, deep nesting, text in odd places, broken quoting.
    corpus.push_back (toBytes (fromXmlText ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                            + element ("stateVersion=\"&b;\"", param (id::gate, "&b;")))));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", "<!-- c --><![CDATA[<PARAM id=\"gate\" value=\"9\"/>]]>")));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", "some text" + param (id::gate, "&lt;&amp;&#0;&#xFFFFFFFF;&unknown;"))));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\" broken=\"unterminated", param (id::gate, "1"))));
    corpus.push_back (blockBytes (element ("stateVersion='704'", "<PARAM id='gate' value='7'><PARAM id='gate' value='8'/></PARAM>")));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", juce::String::repeatedString ("<n>", 5000))));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", "<a b\"<n><n><n><n>" + juce::String::repeatedString ("<n a=\"/>\">", 3000))));
    corpus.push_back (blockBytes (element ("stateVersion=\"704\"", juce::String::repeatedString (param (id::gate, "1"), 2000))));
    corpus.push_back (blockBytes ("<" + root + " stateVersion=\"704\" " + juce::String::repeatedString ("a=\"1\" ", 100) + "/>"));
    corpus.push_back (blockBytes ("<quellbrooktarnwickstate stateVersion=\"704\">" + param (id::bypass, "1") + "</quellbrooktarnwickstate>"));

    return corpus;
}

// Hostile fragments spliced into blocks at random places.
const char* const fragments[] = {
    "<!DOCTYPE a [<!ENTITY e \"&e;\">]>", "<!--", "-->", "<![CDATA[", "]]>", "&", "&#", "&#x110000;", "&amp;",
    "<", ">", "/>", "</", "\"", "'", "=", "<PARAM id=\"gate\" value=\"nan\"/>", "<PARAM id=\"ceiling\" value=\"inf\"/>",
    "<PARAM id=\"roomMode\" value=\"-2147483648\"/>", "<?xml version=\"1.0\"?>", "\xff\xfe", "\xf0\x9f", "\xc3", "\0",
    "<n><n><n><n><n><n><n><n>", "stateVersion=\"0\"", "factoryPresetIndex=\"-1\"",
    // Byte sequences that are not strict UTF-8 (overlong, surrogate, above U+10FFFF), valid
    // multi-byte characters, and numbers beyond any exponent an int holds.
    "\xc0\xb2", "\xc1\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80\xaf", "\xc3\xa9", "\xe2\x82\xac",
    "\xf0\x9f\x8e\x99", "<X\xc0\xb2/>", " a\xc0\xaf=\"1\"", " n=\"\xed\xa0\x80\"", "1e99999999999", "-1e-99999999999",
};

Bytes mutate (const std::vector<Bytes>& corpus, std::mt19937& rng)
{
    auto pick = [&] (size_t n) { return n == 0 ? size_t (0) : size_t (rng() % n); };
    Bytes b = corpus[pick (corpus.size())];

    const int rounds = 1 + (int) pick (4);
    for (int r = 0; r < rounds; ++r)
    {
        switch (pick (9))
        {
            case 0: // bit flips
                for (int i = 0, n = 1 + (int) pick (8); i < n && ! b.empty(); ++i)
                    b[pick (b.size())] ^= (unsigned char) (1u << pick (8));
                break;
            case 1: // bytes set to chosen values
                for (int i = 0, n = 1 + (int) pick (4); i < n && ! b.empty(); ++i)
                {
                    const unsigned char interesting[] = { 0, 0xff, 0x7f, 0x80, '<', '>', '"', '&', '/', '!', '?', '=' };
                    b[pick (b.size())] = interesting[pick (std::size (interesting))];
                }
                break;
            case 2: // truncation
                b.resize (pick (b.size() + 1));
                break;
            case 3: // extension with random bytes
                for (int i = 0, n = (int) pick (64); i < n; ++i)
                    b.push_back ((unsigned char) rng());
                break;
            case 4: // splice: the head of this block and the tail of another
            {
                const auto& other = corpus[pick (corpus.size())];
                const size_t cut = pick (b.size() + 1);
                const size_t from = pick (other.size() + 1);
                b.resize (cut);
                b.insert (b.end(), other.begin() + (long) from, other.end());
                break;
            }
            case 5: // a hostile fragment inserted
            {
                const auto* f = fragments[pick (std::size (fragments))];
                const size_t len = std::max<size_t> (1, std::strlen (f));
                const size_t at = pick (b.size() + 1);
                b.insert (b.begin() + (long) at, f, f + len);
                break;
            }
            case 6: // length field rewritten
                if (b.size() >= 8)
                {
                    const juce::int32 lengths[] = { 0, -1, 1, 0x7fffffff, (juce::int32) 0x80000000,
                                                    (juce::int32) b.size() - 9, (juce::int32) b.size(),
                                                    (juce::int32) b.size() - 8 - (juce::int32) pick (16) };
                    const auto v = (juce::uint32) lengths[pick (std::size (lengths))];
                    for (int i = 0; i < 4; ++i)
                        b[4 + (size_t) i] = (unsigned char) (v >> (8 * i));
                }
                break;
            case 7: // a range deleted
                if (! b.empty())
                {
                    const size_t start = pick (b.size());
                    const size_t count = 1 + pick (std::min<size_t> (64, b.size() - start));
                    b.erase (b.begin() + (long) start, b.begin() + (long) (start + count));
                }
                break;
            default: // a range duplicated
                if (! b.empty())
                {
                    const size_t start = pick (b.size());
                    const size_t count = 1 + pick (std::min<size_t> (128, b.size() - start));
                    const Bytes piece (b.begin() + (long) start, b.begin() + (long) (start + count));
                    b.insert (b.begin() + (long) pick (b.size() + 1), piece.begin(), piece.end());
                }
                break;
        }
    }
    return b;
}

// The instance's whole restorable state.
struct Restorable
{
    std::vector<float> values;
    int program;
    int quality;

    static Restorable of (QuellbrookTarnwickAudioProcessor& p)
    {
        return { allPlainValues (p), p.getCurrentProgram(), p.getOversamplingQuality() };
    }
    bool operator== (const Restorable& o) const { return values == o.values && program == o.program && quality == o.quality; }
};

// Every parameter finite and inside its range, the program and the quality legal.
void expectSaneState (QuellbrookTarnwickAudioProcessor& p, int iteration)
{
    for (const auto* parameterId : ParameterIds::layoutOrder)
    {
        auto* parameter = p.apvts.getParameter (parameterId);
        const auto& range = parameter->getNormalisableRange();
        const float value = plain (p, parameterId);
        ASSERT_TRUE (std::isfinite (value)) << iteration << " " << parameterId;
        ASSERT_GE (value, range.start) << iteration << " " << parameterId;
        ASSERT_LE (value, range.end) << iteration << " " << parameterId;
        ASSERT_TRUE (std::isfinite (parameter->getValue())) << iteration << " " << parameterId;
    }
    ASSERT_GE (p.getCurrentProgram(), 0);
    ASSERT_LE (p.getCurrentProgram(), 6);
    ASSERT_GE (p.getOversamplingQuality(), 0);
    ASSERT_LE (p.getOversamplingQuality(), 1);
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (StateFuzz, MutatedBlocksNeverCorruptTheParameters)
{
    const auto corpus = makeCorpus();
    std::mt19937 rng (0x7a4e1c);
    QuellbrookTarnwickAudioProcessor processor, copy;

    double slowest = 0.0;
    int accepted = 0, roundTrips = 0;
    const int iterations = 20000;
    for (int i = 0; i < iterations; ++i)
    {
        const auto bytes = mutate (corpus, rng);
        const auto start = std::chrono::steady_clock::now();
        const bool wasAccepted = processor.applyStateBlock (bytes.data(), (int) bytes.size());
        accepted += wasAccepted ? 1 : 0;
        slowest = std::max (slowest, secondsSince (start));
        expectSaneState (processor, i);
        if (HasFatalFailure())
            return;

        // Whatever was accepted saves as a block that is accepted again and restores the same
        // values, program and quality; the instance it goes to last held another state.
        if (wasAccepted)
        {
            const auto block = saved (processor);
            ASSERT_TRUE (apply (copy, block)) << i << "\n" << textOf (block);
            ASSERT_TRUE (Restorable::of (copy) == Restorable::of (processor)) << i << "\n" << textOf (block);
            ++roundTrips;
        }
    }

    EXPECT_EQ (roundTrips, accepted);

    // A hang would show as one restore taking far longer than parsing a megabyte does.
    EXPECT_LT (slowest, 0.5);

    // The mutations must reach the migration and the parameter tree, not only the checks.
    EXPECT_GT (accepted, iterations / 20);

    // The seeds themselves all restore to a sane state.
    for (size_t s = 0; s < corpus.size(); ++s)
    {
        processor.setStateInformation (corpus[s].data(), (int) corpus[s].size());
        expectSaneState (processor, -(int) s);
    }
}

TEST (StateFuzz, AudioStaysFiniteAfterAnyRestore)
{
    const auto corpus = makeCorpus();
    std::mt19937 rng (0x5eed);
    ProcessorHarness h;
    h.prepare (48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    std::mt19937 noiseRng (7);
    for (int i = 0; i < 300; ++i)
    {
        const auto bytes = mutate (corpus, rng);
        h.processor->setStateInformation (bytes.data(), (int) bytes.size());
        testsignals::fillNoise (buffer, 0.5f, noiseRng);
        h.process (buffer);
        ASSERT_TRUE (testsignals::allFinite (buffer)) << i;
    }
}

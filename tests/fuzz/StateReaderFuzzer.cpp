// libFuzzer target: the state reader and setStateInformation on arbitrary bytes. For every
// input the instance must end with every parameter finite and inside its range and a legal
// program and quality; a block it accepts must save as a block that is accepted again and
// restores the same values, program and quality.
//
// With TARNWICK_FUZZ_SETUP_DIR set, the target instead writes the seeds of a run into its
// folder "seeds" (the factory programs as saved at x2 and at x4, and a block of an old version)
// and a dictionary of the tokens of a state block into its file "state.dict", and exits;
// scripts/fuzz.sh starts every run that way, so no binary seed is kept in the repository.

#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "engine/StateBlock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
struct Instances
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuellbrookTarnwickAudioProcessor restored, again;
    juce::MemoryBlock baseline;
};

Instances* instances = nullptr;

[[noreturn]] void fail (const char* what, const juce::MemoryBlock& block)
{
    std::fprintf (stderr, "state fuzzer: %s\nsaved text: %s\n", what,
                  juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                          juce::jmax (0, (int) block.getSize() - 9)).toRawUTF8());
    std::abort();
}

struct Restorable
{
    std::vector<float> values;
    int program = 0, quality = 0;

    static Restorable of (QuellbrookTarnwickAudioProcessor& p)
    {
        Restorable r;
        for (const auto* id : ParameterIds::layoutOrder)
            r.values.push_back (p.apvts.getRawParameterValue (id)->load());
        r.program = p.getCurrentProgram();
        r.quality = p.getOversamplingQuality();
        return r;
    }

    bool operator== (const Restorable& o) const { return values == o.values && program == o.program && quality == o.quality; }
};

void checkSane (QuellbrookTarnwickAudioProcessor& p, const juce::MemoryBlock& context)
{
    for (const auto* id : ParameterIds::layoutOrder)
    {
        auto* parameter = p.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const float value = p.apvts.getRawParameterValue (id)->load();
        if (! std::isfinite (value) || value < range.start || value > range.end || ! std::isfinite (parameter->getValue()))
            fail ("a parameter is not finite or outside its range", context);
    }

    if (p.getCurrentProgram() < 0 || p.getCurrentProgram() > 6 || p.getOversamplingQuality() < 0 || p.getOversamplingQuality() > 1)
        fail ("program or quality outside their range", context);
}

juce::MemoryBlock saved (QuellbrookTarnwickAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void writeFile (const juce::File& file, const void* data, size_t size)
{
    if (! file.replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
}

// One entry per line in libFuzzer's dictionary form: a quoted string with \xNN escapes.
juce::String dictionaryEntry (const std::string& token)
{
    juce::String line ("\"");
    for (const char character : token)
    {
        const auto c = static_cast<unsigned char> (character);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            line << (char) c;
        else
            line << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
    }
    return line + "\"";
}

void writeSeedsAndDictionary (const juce::File& setupFolder)
{
    const auto folder = setupFolder.getChildFile ("seeds");
    folder.createDirectory();

    for (int quality = 0; quality < 2; ++quality)
    {
        for (int program = 0; program < 7; ++program)
        {
            QuellbrookTarnwickAudioProcessor p;
            p.setCurrentProgram (program);
            p.setOversamplingQuality (quality);
            const auto block = saved (p);
            writeFile (folder.getChildFile ("program-" + juce::String (program) + "-x" + juce::String (quality == 0 ? 2 : 4)),
                       block.getData(), block.getSize());
        }
    }

    // A block of the oldest form, so that every migration step is reached.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState roomMode=\"2\">"
                             "<PARAM id=\"gate\" value=\"12.5\"/></QuellbrookTarnwickState>";
    juce::MemoryBlock oldBlock;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    writeFile (folder.getChildFile ("old-version"), oldBlock.getData(), oldBlock.getSize());

    std::vector<std::string> tokens = {
        "VC2!", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ", "<", ">", "</", "/>", "=\"", "\"", "'", " ",
        "QuellbrookTarnwickState", "PARAM", "id", "value", "factoryPresetIndex", "stateVersion",
        "oversamplingQuality", "base64:", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#", "&#x", ";",
        "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE", "<!ENTITY", "<?", "?>", "nan", "inf", "-", "e", "e-",
        "1e99999999999", "0x", "704", "601", "505", "0", "1", "2147483647", "-2147483648",
        "\xc0\xb2", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\x99",
    };
    for (const auto* id : ParameterIds::layoutOrder)
        tokens.push_back (id);

    juce::String dictionary;
    for (const auto& token : tokens)
        dictionary << dictionaryEntry (token) << "\n";
    writeFile (setupFolder.getChildFile ("state.dict"), dictionary.toRawUTF8(), dictionary.getNumBytesAsUTF8());
}
} // namespace

// libFuzzer's entry points, declared as its driver declares them.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the whole run (never destroyed, so the framework shuts down with the process).
    instances = new Instances();

    if (const char* setupFolder = std::getenv ("TARNWICK_FUZZ_SETUP_DIR"))
    {
        writeSeedsAndDictionary (juce::File (juce::String (juce::CharPointer_UTF8 (setupFolder))));
        std::exit (0);
    }

    instances->baseline = saved (instances->restored);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) StateBlock::maxXmlTextBytes + 64)
        return -1;

    auto& restored = instances->restored;
    auto& again = instances->again;

    // Each input starts from the same state, so a finding reproduces on its own.
    if (! restored.applyStateBlock (instances->baseline.getData(), (int) instances->baseline.getSize()))
        fail ("the baseline block was refused", instances->baseline);

    // The reader on its own: whatever it accepts holds every parameter value as a number.
    const auto read = StateBlock::read (data, (int) size, StateBlock::stateType);
    if (read)
        for (const auto& child : read->state)
            for (const auto* id : ParameterIds::layoutOrder)
                if (child["id"].toString() == id && child.hasProperty ("value") && child["value"].isString())
                    fail ("a parameter value was left as text", juce::MemoryBlock (data, size));

    // The processor's entry point: a refused block changes nothing.
    const juce::MemoryBlock input (data, size);
    const auto before = Restorable::of (restored);
    restored.setStateInformation (data, (int) size);
    checkSane (restored, input);
    if (! read && ! (Restorable::of (restored) == before))
        fail ("a refused block changed the state", input);

    if (read)
    {
        const auto block = saved (restored);
        if (! again.applyStateBlock (block.getData(), (int) block.getSize()))
            fail ("an accepted block saved as a block that is refused", block);
        if (! (Restorable::of (again) == Restorable::of (restored)))
            fail ("an accepted block saved as a block that restores another state", block);
        checkSane (again, block);
    }

    return 0;
}

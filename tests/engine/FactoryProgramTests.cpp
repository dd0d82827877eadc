/*
 * Checks the factory program table and how the processor applies it: names and the program list,
 * spot checks and a full check of every stored value, clamping of out-of-range indices, the host
 * notifications sent during a change, and snapping of plain values. Each test builds its own
 * processor, applies programs with setCurrentProgram and compares what plain reads back from the
 * parameter tree with the factoryPresets records. HostNotifications listens only while it exists,
 * so a test can record exactly the parameter changes and gestures of one program change.
 */
#include <gtest/gtest.h>

#include "engine/FactoryPresets.h"
#include "support/StateBlockBytes.h"

#include <iterator>
#include <limits>
#include <numeric>

using stateblocks::plain;
namespace id = ParameterIds;

namespace
{
// Records what the host would be told while a program is applied.
struct HostNotifications : juce::AudioProcessorListener
{
    // Adds itself as a listener in the constructor and removes itself in the destructor, so only
    // notifications inside its scope are recorded; it holds a reference, so the processor must
    // outlive it.
    explicit HostNotifications (QuellbrookTarnwickAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostNotifications() override { processor.removeListener (this); }

    // Each change appends its index and the program index current at that moment, so the two
    // vectors always have the same length and entry k of one pairs with entry k of the other.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changedIndices.push_back (index);
        programSeenDuringChange.push_back (processor.getCurrentProgram());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end count into the same total, so any gesture at all makes gestures nonzero.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    QuellbrookTarnwickAudioProcessor& processor;
    std::vector<int> changedIndices;
    std::vector<int> programSeenDuringChange;
    int gestures = 0;
};
} // namespace

TEST (FactoryPrograms, NamesAndProgramList)
{
    QuellbrookTarnwickAudioProcessor processor;
    // Listed in program order, so names[i] is the expected name of program i.
    const char* names[] = { "HARVANE - MALE BRANDVOICE", "CORVANTA FINAL - FEMALE HOST",
                            "BRELLIX FM - HIT RADIO VOICE", "TOMBLIX 1 - YOUNG STAR",
                            "MOVIE TRAILER - EPIC MALE", "VELDRANE TV - GLAM FEMALE",
                            "BACKING VOCALS - WIDE WALL" };

    EXPECT_EQ (processor.getNumPrograms(), 7);
    EXPECT_EQ (QuellbrookTarnwickAudioProcessor::getNumFactoryPresets(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (processor.getProgramName (i), names[i]) << i;
        EXPECT_STREQ (QuellbrookTarnwickAudioProcessor::getFactoryPreset (i).name, names[i]);
    }

    // Negative indices, indices at or beyond the count of seven, and the lowest int all give an
    // empty name instead of failing.
    for (const int outside : { -1, 7, 100, std::numeric_limits<int>::min() })
        EXPECT_TRUE (processor.getProgramName (outside).isEmpty()) << outside;

    // Renaming is ignored, so program 0 keeps its factory name.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), names[0]);
}

TEST (FactoryPrograms, TableSpotChecksAcrossRowsAndColumns)
{
    struct Spot
    {
        int program;
        int parameter;
        float value;
    };
    // Three spots per program, each on different parameters, so a row shifted by a column or two
    // programs swapped would show up as a mismatch.
    const Spot spots[] = {
        { 0, id::inputGainIndex, 2.6f },      { 0, id::roomTiltIndex, -8.5f },     { 0, id::colorIndex, 65.0f },
        { 1, id::makeupIndex, 3.8f },         { 1, id::colorTypeIndex, 5.0f },     { 1, id::softClipIndex, 0.0f },
        { 2, id::widthTiltIndex, 6.0f },      { 2, id::spaceEnabledIndex, 0.0f },  { 2, id::lowCutModeIndex, 2.0f },
        { 3, id::inputGainIndex, -4.9f },     { 3, id::microShiftModeIndex, 0.0f }, { 3, id::autoLevelIndex, 1.0f },
        { 4, id::lowCutModeIndex, 0.0f },     { 4, id::ceilingIndex, -0.1f },      { 4, id::colorTypeIndex, 7.0f },
        { 5, id::presenceIndex, 81.2f },      { 5, id::outputGainIndex, -2.6f },   { 5, id::microShiftIndex, 0.0f },
        { 6, id::spreadIndex, 65.6f },        { 6, id::glueIndex, 81.1f },         { 6, id::roomTiltIndex, 4.4f },
    };

    // Reads the records directly by layout index, so this holds only while the index constants
    // match the positions in layoutOrder that the message prints.
    for (const auto& s : spots)
        EXPECT_FLOAT_EQ (factoryPresets[(size_t) s.program].values[(size_t) s.parameter], s.value)
            << s.program << " " << ParameterIds::layoutOrder[s.parameter];

    // Switches and bypass are whole on/off values in every program; gate and bypass are off.
    for (const auto& preset : factoryPresets)
    {
        EXPECT_EQ (preset.values[id::gateIndex], 0.0f) << preset.name;
        EXPECT_EQ (preset.values[id::bypassIndex], 0.0f) << preset.name;
        EXPECT_EQ (preset.values[id::compressEnabledIndex], 1.0f) << preset.name;
        EXPECT_EQ (preset.values[id::densityEnabledIndex], 1.0f) << preset.name;
    }
}

TEST (FactoryPrograms, ApplyingAProgramSetsEveryParameterToItsValue)
{
    QuellbrookTarnwickAudioProcessor processor;
    // Walks the programs from 6 down to 0, so each one is applied over a different program and a
    // value left over from the previous program would be caught.
    for (int program = 6; program >= 0; --program)
    {
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);

        // Every table value is legal for its parameter, so snapping leaves it where it is.
        for (int i = 0; i < ParameterIds::count; ++i)
            EXPECT_NEAR (plain (processor, ParameterIds::layoutOrder[i]), factoryPresets[(size_t) program].values[(size_t) i], 1.0e-4f)
                << program << " " << ParameterIds::layoutOrder[i];
    }
}

TEST (FactoryPrograms, NewInstanceHoldsProgramZeroNotTheLayoutDefaults)
{
    QuellbrookTarnwickAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // These are program 0's values, while the input gain's layout default is 0 dB (checked below),
    // so the new instance must already have applied program 0.
    EXPECT_NEAR (plain (processor, id::inputGain), 2.6f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::roomTilt), -8.5f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::spread), 28.0f, 1.0e-4f);

    // The layout defaults stay the parameters' default values.
    auto* inputGain = processor.apvts.getParameter (id::inputGain);
    EXPECT_FLOAT_EQ (inputGain->convertFrom0to1 (inputGain->getDefaultValue()), 0.0f);
}

TEST (FactoryPrograms, IndexOutsideTheTableIsClamped)
{
    QuellbrookTarnwickAudioProcessor processor;

    // Starting from program 3 makes the clamp a real change: -3 goes to program 0, whose input
    // gain 2.6 shows the row was applied and not just the index.
    processor.setCurrentProgram (3);
    processor.setCurrentProgram (-3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_NEAR (plain (processor, id::inputGain), 2.6f, 1.0e-4f);

    // 9 clamps to the last program, 6; its input gain -2.5 and ceiling -0.2 confirm that row.
    processor.setCurrentProgram (9);
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_NEAR (plain (processor, id::inputGain), -2.5f, 1.0e-4f);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.2f, 1.0e-4f);

    // A legal index after the clamped ones still applies normally: program 4 brings ceiling -0.1
    // and colour type 7.
    processor.setCurrentProgram (4);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-4f);
    EXPECT_EQ (plain (processor, id::colorType), 7.0f);
}

TEST (FactoryPrograms, EveryParameterIsReportedWithoutGestureBeforeTheIndexChanges)
{
    QuellbrookTarnwickAudioProcessor processor;
    // Starting from program 2 lets programSeenDuringChange tell the old index (2) apart from the
    // new one (5).
    processor.setCurrentProgram (2);

    {
        HostNotifications host (processor);
        processor.setCurrentProgram (5);

        // The expected list is 0, 1, ..., count - 1: every parameter reported once, in layout
        // order.
        std::vector<int> expected (ParameterIds::count);
        std::iota (expected.begin(), expected.end(), 0);
        EXPECT_EQ (host.changedIndices, expected);
        EXPECT_EQ (host.gestures, 0);

        // The index changes only after the last parameter has been set.
        for (const int seen : host.programSeenDuringChange)
            EXPECT_EQ (seen, 2);
        EXPECT_EQ (processor.getCurrentProgram(), 5);
    }

    // The program that is already current is set and reported again in full.
    HostNotifications host (processor);
    processor.setCurrentProgram (5);
    EXPECT_EQ ((int) host.changedIndices.size(), ParameterIds::count);
}

TEST (FactoryPrograms, ProgramLeavesTheOversamplingQualityAlone)
{
    QuellbrookTarnwickAudioProcessor processor;
    // The quality is not part of the table, so applying program 3 must leave it at 1.
    processor.setOversamplingQuality (1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getOversamplingQuality(), 1);
}

TEST (FactoryPrograms, PlainValuesAreSnappedAndUnknownIdsIgnored)
{
    QuellbrookTarnwickAudioProcessor processor;
    // 33.33 snaps to the nearest 0.1 step, 33.3; below, a ceiling of 3.0 lands on -0.1 and colour
    // type 12 lands on 8, the values these parameters take for out-of-range input.
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::compress, 33.33f);
    EXPECT_NEAR (plain (processor, id::compress), 33.3f, 1.0e-4f);
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::ceiling, 3.0f);
    EXPECT_NEAR (plain (processor, id::ceiling), -0.1f, 1.0e-4f);
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, id::colorType, 12.0f);
    EXPECT_EQ (plain (processor, id::colorType), 8.0f);

    const auto before = stateblocks::allPlainValues (processor);
    // An unknown ID changes nothing: every plain value compares equal before and after the call.
    QuellbrookTarnwickAudioProcessor::setParameterFromPlainValue (processor.apvts, "noSuchParameter", 1.0f);
    EXPECT_EQ (stateblocks::allPlainValues (processor), before);
}

TEST (FactoryPrograms, EveryValueOfTheTableByParameterName)
{
    // The program table as published, one row per parameter, programs 0 to 6 across. Rows are
    // looked up by parameter ID, so a value in the wrong column or a row out of layout order
    // shows up as well as a wrong number.
    struct Row
    {
        const char* parameterId;
        float values[7];
    };
    const Row table[] = {
        { id::inputGain, { 2.6f, 4.6f, 1.6f, -4.9f, 5.3f, 5.3f, -2.5f } },
        { id::lowCutMode, { 1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 2.0f, 2.0f } },
        { id::compress, { 51.6f, 41.3f, 61.3f, 90.9f, 90.9f, 90.9f, 74.5f } },
        { id::compressEnabled, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { id::makeup, { 0.6f, 3.8f, 7.5f, 7.2f, 7.2f, 6.6f, 8.0f } },
        { id::gate, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { id::deEsser, { 30.0f, 30.0f, 56.4f, 74.8f, 63.6f, 39.1f, 48.3f } },
        { id::presence, { 45.0f, 45.0f, 52.0f, 52.0f, 71.6f, 81.2f, 82.4f } },
        { id::eqMode, { 1.0f, 2.0f, 1.0f, 1.0f, 0.0f, 2.0f, 1.0f } },
        { id::eqEnabled, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { id::broadcastFit, { 43.6f, 50.4f, 67.9f, 67.9f, 64.2f, 64.2f, 24.6f } },
        { id::broadcastFitProfile, { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f } },
        { id::spread, { 28.0f, 0.0f, 52.8f, 38.8f, 31.6f, 32.8f, 65.6f } },
        { id::microShift, { 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f } },
        { id::microShiftMode, { 2.0f, 2.0f, 2.0f, 0.0f, 2.0f, 1.0f, 2.0f } },
        { id::widthTilt, { 3.2f, 0.0f, 6.0f, -3.4f, -3.4f, 1.5f, 2.1f } },
        { id::spaceEnabled, { 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { id::room, { 61.2f, 23.6f, 23.6f, 11.2f, 60.8f, 12.8f, 48.8f } },
        { id::roomMode, { 0.0f, 2.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f } },
        { id::roomTilt, { -8.5f, -2.9f, -2.9f, 3.8f, 3.7f, -3.7f, 4.4f } },
        { id::color, { 65.0f, 71.4f, 82.6f, 76.6f, 32.6f, 72.2f, 35.4f } },
        { id::colorType, { 1.0f, 5.0f, 0.0f, 6.0f, 7.0f, 3.0f, 1.0f } },
        { id::glue, { 47.4f, 33.4f, 49.0f, 78.6f, 67.4f, 49.9f, 81.1f } },
        { id::densityEnabled, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { id::outputGain, { 0.0f, -2.5f, -2.5f, -2.5f, -2.9f, -2.6f, 0.0f } },
        { id::autoLevel, { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f } },
        { id::softClip, { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f } },
        { id::ceiling, { -0.3f, -2.1f, -2.1f, -2.1f, -0.1f, -0.2f, -0.2f } },
        { id::bypass, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    // One row per parameter, so a row's index can also be used as its layout index in the loop
    // below.
    ASSERT_EQ ((int) std::size (table), ParameterIds::count);

    QuellbrookTarnwickAudioProcessor processor;
    for (int program = 0; program < 7; ++program)
    {
        processor.setCurrentProgram (program);

        for (int row = 0; row < ParameterIds::count; ++row)
        {
            const auto& r = table[row];
            const float expected = r.values[program];
            // Row order must equal layout order, because the same row index selects the value in
            // the preset record.
            EXPECT_STREQ (ParameterIds::layoutOrder[row], r.parameterId);

            // The record holds the float nearest to the published number.
            EXPECT_EQ (factoryPresets[(size_t) program].values[(size_t) row], expected) << program << " " << r.parameterId;

            // Applied, the parameter lands on that value up to the float rounding of its 0.1 grid.
            EXPECT_NEAR (plain (processor, r.parameterId), expected, 1.0e-4f) << program << " " << r.parameterId;
        }
    }
}

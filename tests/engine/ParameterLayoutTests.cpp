/*
 * Checks what a host sees of the processor's parameters: the 29 parameters in host order with
 * their ids, names, labels, flags, ranges, defaults and choice counts, compared entry by entry
 * against a fixed table and against ParameterIds::layoutOrder. It then checks the choice texts and
 * a few value texts, and that the bypass parameter is the host bypass. It checks how the gate's
 * amount is shown as a threshold in dB and read back from text. Last, it checks that the settings
 * snapshots read the raw values the parameter tree holds, truncating choices and switching on from
 * 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GateText.h"
#include "support/ProcessorHarness.h"

namespace
{
// One row of the expected layout; min, max and defaultValue are plain values, not normalised ones.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float min, max, defaultValue;
    const char* label;
    int numChoices; // 0 for float and switch
};

// The whole layout, in host order.
const ExpectedParameter expectedLayout[] = {
    { "inputGain", "Input Gain", -18, 18, 0, "dB", 0 },
    { "lowCutMode", "Low Cut", 0, 2, 1, "", 3 },
    { "compress", "Compress", 0, 100, 45, "%", 0 },
    { "compressEnabled", "Compress Enabled", 0, 1, 1, "", 0 },
    { "makeup", "Makeup", -6, 12, 0, "dB", 0 },
    { "gate", "Gate", 0, 100, 0, "", 0 },
    { "deEsser", "De-Esser", 0, 100, 30, "%", 0 },
    { "presence", "Presence", 0, 100, 35, "%", 0 },
    { "eqMode", "EQ Mode", 0, 2, 1, "", 3 },
    { "eqEnabled", "Magic EQ Enabled", 0, 1, 1, "", 0 },
    { "broadcastFit", "Broadcast Fit", 0, 100, 0, "%", 0 },
    { "broadcastFitProfile", "Broadcast Fit Profile", 0, 1, 0, "", 2 },
    { "spread", "Spread", 0, 100, 0, "%", 0 },
    { "microShift", "MicroShift", 0, 1, 0, "", 0 },
    { "microShiftMode", "MicroShift Mode", 0, 2, 1, "", 3 },
    { "widthTilt", "Width Tilt", -9, 9, 0, "dB", 0 },
    { "spaceEnabled", "Space", 0, 1, 0, "", 0 },
    { "room", "Room", 0, 100, 0, "%", 0 },
    { "roomMode", "Room Mode", 0, 2, 0, "", 3 },
    { "roomTilt", "Room Tilt", -9, 9, 0, "dB", 0 },
    { "color", "Color", 0, 100, 10, "%", 0 },
    { "colorType", "Color Type", 0, 8, 1, "", 9 },
    { "glue", "Glue", 0, 100, 15, "%", 0 },
    { "densityEnabled", "Density Enabled", 0, 1, 1, "", 0 },
    { "outputGain", "Output Gain", -18, 6, 0, "dB", 0 },
    { "autoLevel", "Auto Level", 0, 1, 0, "", 0 },
    { "softClip", "Soft Clip", 0, 1, 1, "", 0 },
    { "ceiling", "Safety Ceiling", -6, -0.1f, -0.3f, "dB", 0 },
    { "bypass", "Bypass", 0, 1, 0, "", 0 },
};
} // namespace

// Each check runs per index, so any reordering, renaming or range change in the layout fails here
// under that parameter's id.
TEST (ParameterLayout, HostSeesTheTwentyNineParametersInOrderWithTheirRangesAndDefaults)
{
    QuellbrookTarnwickAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT: the loop below indexes both the parameters and the 29-entry
    // table, so a shorter list must stop the test.
    ASSERT_EQ (parameters.size(), 29);

    for (int i = 0; i < 29; ++i)
    {
        const auto& expected = expectedLayout[i];
        SCOPED_TRACE (expected.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), expected.label);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Every parameter carries version hint 1.
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // The id table the rest of the code indexes by must list the same ids in the same order
        // the host sees.
        EXPECT_STREQ (ParameterIds::layoutOrder[i], expected.id);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.min);
        EXPECT_FLOAT_EQ (range.end, expected.max);
        // The default is compared in plain units after converting back from 0 ... 1, with a small
        // tolerance for float rounding, e.g. ceiling -0.3 dB.
        EXPECT_NEAR (range.convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1.0e-5f);

        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
        // Non-choice parameters count as 0 choices, which matches the table's 0 for floats and
        // switches.
        EXPECT_EQ (choice != nullptr ? choice->choices.size() : 0, expected.numChoices);

        // Only continuous floats are held to a 0.1 step and a linear range; switches and choices
        // have their own grids.
        if (expected.numChoices == 0 && dynamic_cast<juce::AudioParameterBool*> (ranged) == nullptr)
        {
            EXPECT_FLOAT_EQ (range.interval, 0.1f);
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
        }
    }
}

TEST (ParameterLayout, ChoiceTextsAndFloatTexts)
{
    QuellbrookTarnwickAudioProcessor processor;
    auto* colour = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (ParameterIds::colorType));
    EXPECT_EQ (colour->choices.joinIntoString ("|"), "Clean|Console|Tape 1|Tape 2|Tube|BRIT|F90|VHS|Harvane");
    auto* room = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (ParameterIds::roomMode));
    EXPECT_EQ (room->choices.joinIntoString ("|"), "A - Wide Studio|B - Control Room|C - Promo Room");
    auto* lowCut = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (ParameterIds::lowCutMode));
    EXPECT_EQ (lowCut->choices.joinIntoString ("|"), "Off|60 Hz|90 Hz");

    auto* compress = processor.apvts.getParameter (ParameterIds::compress);
    // Float texts show one decimal, so 45 reads "45.0".
    EXPECT_EQ (compress->getText (compress->convertTo0to1 (45.0f), 100), "45.0");
    auto* ceiling = processor.apvts.getParameter (ParameterIds::ceiling);
    // The ceiling's top end is -0.1 dB, not 0 dB.
    EXPECT_FLOAT_EQ (ceiling->convertFrom0to1 (1.0f), -0.1f);
}

TEST (ParameterLayout, BypassParameterIsTheHostBypass)
{
    QuellbrookTarnwickAudioProcessor processor;
    // Pointer identity: the host's bypass is this very parameter, not a copy of it.
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter (ParameterIds::bypass));
}

TEST (GateText, ValueToText)
{
    // The amount maps linearly to -70 + 0.45 × amount dB: 50 gives -70 + 22.5 = -47.5 dB, 0.1
    // gives -69.955 dB; 0 and 0.05 show OFF, and 150 shows the same -25 dB as 100.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "OFF" },        { 0.05f, "OFF" },        { 0.1f, "-69.955 dB" }, { 1.0f, "-69.55 dB" },
        { 10.0f, "-65.5 dB" },  { 23.0f, "-59.65 dB" },  { 50.0f, "-47.5 dB" },  { 99.9f, "-25.045 dB" },
        { 100.0f, "-25 dB" },   { 150.0f, "-25 dB" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (gateValueToText (value, 3), juce::String (text)) << value;
}

TEST (GateText, TextToValue)
{
    // The inverse map (dB + 70) / 0.45, clamped to 0 ... 100: -47.5 gives 22.5 / 0.45 = 50, -69.9
    // gives 0.1 / 0.45 ≈ 0.22222; "loud" reads as 0 dB, above -25, so it gives 100.
    const std::pair<const char*, float> cases[] = {
        { "OFF", 0.0f },      { " oFf  ", 0.0f },     { "-47.5 dB", 50.0f }, { "-47.5", 50.0f },
        { "-25", 100.0f },    { "-20", 100.0f },      { "-70", 0.0f },       { "-80", 0.0f },
        { "-69.9", 0.22222f }, { "loud", 100.0f },
        // Infinite texts clamp to the ends of the range.
        { "inf", 100.0f },     { "-inf", 0.0f },
        // Exponents too long for the framework's own reader (sanitize.sh shows its overflow).
        { "1e99999999999", 100.0f }, { "-1e99999999999 dB", 0.0f },
        { "-60e-99999999999", 100.0f }, // reads as -0 dB, above the range
    };
    // A tolerance of 1e-4 covers the division in the inverse map, e.g. 0.22222 for -69.9.
    for (const auto& [text, value] : cases)
        EXPECT_NEAR (gateTextToValue (text), value, 1.0e-4f) << text;

    // A text that reads as not-a-number gives no amount (the parameter keeps its own).
    for (const char* text : { "nan", "-NaN dB", " nan" })
        EXPECT_TRUE (std::isnan (gateTextToValue (text))) << text;
}

TEST (GateText, HostTextOfTheGateParameterUsesTheThreshold)
{
    QuellbrookTarnwickAudioProcessor processor;
    auto* gate = processor.apvts.getParameter (ParameterIds::gate);
    // The host text of the gate goes through the threshold conversion, not the plain float text
    // "50.0".
    EXPECT_EQ (gate->getText (gate->convertTo0to1 (50.0f), 10), "-47.5 dB");
    EXPECT_EQ (gate->getText (0.0f, 10), "OFF");
    // Through the parameter, -69.9 dB gives 0.22222, which snaps to the 0.1 grid as 0.2.
    EXPECT_NEAR (gate->convertFrom0to1 (gate->getValueForText ("-69.9")), 0.2f, 1.0e-4f);
}

TEST (Snapshots, FollowTheRawValues)
{
    ProcessorHarness h;
    h.setPlain (ParameterIds::colorType, 8.0f);
    h.setPlain (ParameterIds::eqMode, 2.0f);
    h.setPlain (ParameterIds::compressEnabled, 0.0f);
    h.setPlain (ParameterIds::room, 37.5f);
    h.setPlain (ParameterIds::roomMode, 2.0f);
    // Each plain value is set through the harness so the snapshots below read what the parameters
    // pass to the raw values.
    h.setPlain (ParameterIds::microShift, 1.0f);

    const auto voice = h.processor->getVoiceSettings();
    const auto space = h.processor->getSpaceSettings();
    const auto density = h.processor->getDensitySettings();
    EXPECT_EQ (voice.eqMode, 2);
    EXPECT_FALSE (voice.compressEnabled);
    EXPECT_NEAR (space.room, 37.5f, 1.0e-4f);
    EXPECT_EQ (space.roomMode, 2);
    EXPECT_TRUE (space.microShift);
    EXPECT_EQ (density.colorType, 8);
}

// Choices are truncated, not rounded, and a switch is on from exactly 0.5, whatever raw value
// sits behind the parameter.
TEST (Snapshots, TruncateChoicesAndSwitchOnAtOneHalf)
{
    // Writing the raw atomics directly skips the parameter objects and their snapping, so the
    // snapshots see values no parameter would hold.
    QuellbrookTarnwickAudioProcessor processor;
    auto store = [&] (const char* parameterId, float raw) { processor.apvts.getRawParameterValue (parameterId)->store (raw); };

    // 1.999 truncates to choice 1; rounding would give 2.
    store (ParameterIds::eqMode, 1.999f);
    store (ParameterIds::roomMode, 2.0f);
    store (ParameterIds::colorType, 7.999f);
    // Exactly 0.5 counts as on, 0.4999 as off.
    store (ParameterIds::compressEnabled, 0.5f);
    store (ParameterIds::eqEnabled, 0.4999f);
    store (ParameterIds::microShift, 0.5f);
    store (ParameterIds::spaceEnabled, 0.4999f);
    store (ParameterIds::densityEnabled, 0.4999f);
    // A float is passed on as stored: 12.34 is not snapped to the 0.1 grid, so the exact
    // comparison below holds.
    store (ParameterIds::glue, 12.34f);

    const auto voice = processor.getVoiceSettings();
    const auto space = processor.getSpaceSettings();
    const auto density = processor.getDensitySettings();
    EXPECT_EQ (voice.eqMode, 1);
    EXPECT_EQ (space.roomMode, 2);
    EXPECT_EQ (density.colorType, 7);
    EXPECT_TRUE (voice.compressEnabled);
    EXPECT_FALSE (voice.eqEnabled);
    EXPECT_TRUE (space.microShift);
    EXPECT_FALSE (space.spaceEnabled);
    EXPECT_FALSE (density.densityEnabled);
    EXPECT_EQ (density.glue, 12.34f);
}

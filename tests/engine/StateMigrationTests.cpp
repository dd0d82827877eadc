/*
 * Tests of the migration that upgrades saved blocks with older stateVersion values. The helpers
 * build a block from root attributes and PARAM children, apply it to a processor and compare the
 * restored plain values. ensuredParameters pairs each parameter a step adds with its default and
 * the version bound below which that step runs. prepareDistinctValues moves an instance away from
 * all those defaults, so a test can tell whether a step ran. The first two tests call
 * findStateParameter, ensureStateParameter and the two room remaps directly; the rest go through
 * apply and check the whole chain of steps.
 */
#include <gtest/gtest.h>

#include "engine/StateMigration.h"
#include "support/StateBlockBytes.h"

using namespace stateblocks;
namespace id = ParameterIds;

namespace
{
// Builds one parameter child in its saved form, with the id and then the value as attributes.
juce::String param (const char* parameterId, const juce::String& value)
{
    return "<PARAM id=\"" + juce::String (parameterId) + "\" value=\"" + value + "\"/>";
}

// An empty rootAttributes leaves out stateVersion, which the version-zero test relies on.
juce::MemoryBlock blockWith (const juce::String& rootAttributes, const juce::String& children)
{
    return fromElement ("<QuellbrookTarnwickState " + rootAttributes + ">" + children + "</QuellbrookTarnwickState>");
}

// Every parameter the steps ensure, with the value it gets when the block lacks it.
struct Ensured
{
    const char* parameterId;
    float value;
    int addedBefore; // the step runs for stored versions below this
};
// Bounds are exclusive. Gate's step at 704 runs for a block stored at 703 or below, so a block
// saved at 704 keeps its gate.
const Ensured ensuredParameters[] = {
    { id::spaceEnabled, 0.0f, 301 },  { id::color, 10.0f, 400 },        { id::colorType, 1.0f, 400 },
    { id::glue, 15.0f, 400 },         { id::lowCutMode, 1.0f, 500 },    { id::compressEnabled, 1.0f, 500 },
    { id::eqEnabled, 1.0f, 500 },     { id::densityEnabled, 1.0f, 500 }, { id::microShiftMode, 1.0f, 503 },
    { id::broadcastFit, 0.0f, 506 },  { id::broadcastFitProfile, 0.0f, 506 }, { id::roomTilt, 0.0f, 507 },
    { id::ceiling, -0.3f, 507 },      { id::widthTilt, 0.0f, 508 },     { id::autoLevel, 0.0f, 606 },
    { id::gate, 0.0f, 704 },
};

// An instance whose values differ from everything the migration would add, so that an added
// value and a kept one can be told apart.
void prepareDistinctValues (QuellbrookTarnwickAudioProcessor& p)
{
    p.setCurrentProgram (4); // colorType 7, ceiling -0.1, autoLevel 1, lowCutMode 0, ...
    // Each value here differs from its entry's default in ensuredParameters. For example, gate is
    // 33 against 0 and eqEnabled is 0 against 1.
    setPlain (p, id::gate, 33.0f);
    setPlain (p, id::spaceEnabled, 1.0f);
    setPlain (p, id::broadcastFitProfile, 1.0f);
    setPlain (p, id::widthTilt, 4.0f);
    setPlain (p, id::roomTilt, 2.0f);
    setPlain (p, id::microShiftMode, 2.0f);
    setPlain (p, id::eqEnabled, 0.0f);
}
} // namespace

TEST (StateMigration, FindAndEnsureWorkOnTheIdAttribute)
{
    juce::ValueTree state ("QuellbrookTarnwickState");
    juce::ValueTree first ("Other");
    first.setProperty ("id", "gate", nullptr);
    first.setProperty ("value", 4, nullptr);
    juce::ValueTree second ("PARAM");
    second.setProperty ("id", "gate", nullptr);
    second.setProperty ("value", 9, nullptr);
    state.appendChild (first, nullptr);
    state.appendChild (second, nullptr);

    // The first child in order whose id matches exactly; the element name plays no part.
    EXPECT_EQ (StateMigration::findStateParameter (state, "gate"), first);
    EXPECT_FALSE (StateMigration::findStateParameter (state, "Gate").isValid());
    EXPECT_FALSE (StateMigration::findStateParameter (state, "room").isValid());

    // Gate already exists, on the Other child. Nothing is appended, and its value 4 stays even
    // though 1.0 was asked for.
    StateMigration::ensureStateParameter (state, "gate", 1.0f);
    EXPECT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ ((int) first["value"], 4);

    // A missing id appends a new PARAM child at the end, with id before value and the value held
    // as a double.
    StateMigration::ensureStateParameter (state, "ceiling", -0.3f);
    ASSERT_EQ (state.getNumChildren(), 3);
    const auto added = state.getChild (2);
    EXPECT_EQ (added.getType().toString(), "PARAM");
    EXPECT_EQ (added.getPropertyName (0).toString(), "id");
    EXPECT_EQ (added.getPropertyName (1).toString(), "value");
    EXPECT_TRUE (added["value"].isDouble());
    EXPECT_FLOAT_EQ ((float) (double) added["value"], -0.3f);
}

TEST (StateMigration, RoomRemapsComposeToTodaysRooms)
{
    // Before 301, index 1 becomes 5 and index 2 becomes 6. Every other index, including -1, 0 and
    // 3, becomes 0.
    for (int old = -1; old <= 3; ++old)
        EXPECT_EQ (StateMigration::remapRoomBefore301 (old), old == 1 ? 5 : old == 2 ? 6 : 0) << old;

    // Before 602 the eight old indices fold in pairs onto three rooms, and a negative index goes
    // to 0.
    const int expected602[] = { 0, 0, 1, 1, 1, 1, 2, 2 };
    for (int old = 0; old < 8; ++old)
        EXPECT_EQ (StateMigration::remapRoomBefore602 (old), expected602[old]) << old;
    EXPECT_EQ (StateMigration::remapRoomBefore602 (-3), 0);
}

TEST (StateMigration, VersionZeroWithoutRoomGetsEveryStep)
{
    QuellbrookTarnwickAudioProcessor processor;
    prepareDistinctValues (processor);
    const float spreadBefore = plain (processor, id::spread);
    const float inputBefore = plain (processor, id::inputGain);

    // No stateVersion at all counts as version 0.
    ASSERT_TRUE (apply (processor, blockWith ("", param (id::compress, "20.0"))));

    // Version 0 is below every bound, so each ensured parameter replaces the distinct value with
    // its default. Compress is stored in the block and comes back as 20.
    for (const auto& e : ensuredParameters)
        EXPECT_NEAR (plain (processor, e.parameterId), e.value, 1.0e-5f) << e.parameterId;
    EXPECT_EQ (plain (processor, id::roomMode), 1.0f); // B - Control Room
    EXPECT_NEAR (plain (processor, id::compress), 20.0f, 1.0e-5f);

    // Parameters the migration does not add keep what the instance held.
    EXPECT_EQ (plain (processor, id::spread), spreadBefore);
    EXPECT_EQ (plain (processor, id::inputGain), inputBefore);
}

TEST (StateMigration, PreRoomRenumberingIndicesEndOnTheSameRoom)
{
    for (int room = 0; room <= 2; ++room)
    {
        // Stored as a parameter child.
        QuellbrookTarnwickAudioProcessor viaChild;
        // At 250 both remaps run: 0 -> 0 -> 0, 1 -> 5 -> 1 and 2 -> 6 -> 2, so each index ends
        // where it started.
        ASSERT_TRUE (apply (viaChild, blockWith ("stateVersion=\"250\"", param (id::roomMode, juce::String (room)))));
        EXPECT_EQ (plain (viaChild, id::roomMode), (float) room) << room;

        // Stored on the root, as the oldest versions did: it moves into a parameter child.
        QuellbrookTarnwickAudioProcessor viaRoot;
        // Starting from room 2 shows that the root attribute, not the instance's own value,
        // decides rooms 0 and 1.
        setPlain (viaRoot, id::roomMode, 2.0f);
        ASSERT_TRUE (apply (viaRoot, blockWith ("stateVersion=\"100\" roomMode=\"" + juce::String (room) + "\"", {})));
        EXPECT_EQ (plain (viaRoot, id::roomMode), (float) room) << room;
        // After the move the attribute is gone from both the live tree and a fresh save.
        EXPECT_FALSE (viaRoot.apvts.state.hasProperty ("roomMode"));
        EXPECT_FALSE (xmlOf (saved (viaRoot))->hasAttribute ("roomMode"));
    }
}

TEST (StateMigration, Version505GetsTheLaterParametersAndTheSecondRemap)
{
    QuellbrookTarnwickAudioProcessor processor;
    prepareDistinctValues (processor);

    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"505\"",
                                              param (id::roomMode, "5") + param (id::ceiling, "-1.5")
                                                  + param (id::lowCutMode, "2") + param (id::microShiftMode, "0")
                                                  + param (id::colorType, "4"))));

    for (const auto& e : ensuredParameters)
    {
        // Steps with bounds at or below 505 do not run. Ceiling's step (bound 507) does run, but
        // the block already holds -1.5, and ensure keeps an existing value.
        if (e.addedBefore <= 505 || std::string (e.parameterId) == id::ceiling)
            continue;
        EXPECT_NEAR (plain (processor, e.parameterId), e.value, 1.0e-5f) << e.parameterId;
    }

    // Stored 5 passes only the remap before 602, so 5 becomes 1.
    EXPECT_EQ (plain (processor, id::roomMode), 1.0f);
    EXPECT_NEAR (plain (processor, id::ceiling), -1.5f, 1.0e-5f);
    EXPECT_EQ (plain (processor, id::lowCutMode), 2.0f);
    EXPECT_EQ (plain (processor, id::microShiftMode), 0.0f);
    EXPECT_EQ (plain (processor, id::colorType), 4.0f);

    // Steps below 505 did not run: what they would add keeps the instance's value.
    EXPECT_EQ (plain (processor, id::spaceEnabled), 1.0f);
    EXPECT_EQ (plain (processor, id::eqEnabled), 0.0f);
}

TEST (StateMigration, Version601RoomIndicesMapOntoThreeRooms)
{
    // At 601 only the second remap runs: 4 -> 1, 6 -> 2, 1 -> 0 and 2 -> 1.
    const std::pair<int, float> cases[] = { { 4, 1.0f }, { 6, 2.0f }, { 1, 0.0f }, { 2, 1.0f } };
    for (const auto& [stored, expected] : cases)
    {
        QuellbrookTarnwickAudioProcessor processor;
        ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"601\"", param (id::roomMode, juce::String (stored)))));
        EXPECT_EQ (plain (processor, id::roomMode), expected) << stored;
    }
}

TEST (StateMigration, CurrentAndNewerVersionsAreNotMigrated)
{
    for (const auto* version : { "704", "950" })
    {
        QuellbrookTarnwickAudioProcessor processor;
        prepareDistinctValues (processor);
        const auto before = allPlainValues (processor);

        ASSERT_TRUE (apply (processor, blockWith (juce::String ("stateVersion=\"") + version + "\"", param (id::roomMode, "2"))));
        auto expected = before;
        // Only the stored room changes. At 704 and at 950 no remap and no ensure runs, so the
        // stored 2 is taken as it is.
        expected[id::roomModeIndex] = 2.0f;
        EXPECT_EQ (allPlainValues (processor), expected) << version;
    }

    // At 606 only the gate step runs.
    QuellbrookTarnwickAudioProcessor processor;
    prepareDistinctValues (processor);
    // 606 is not below autoLevel's bound of 606, so autoLevel keeps program 4's value of 1. It is
    // below 704, so gate drops from 33 to 0.
    ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"606\"", {})));
    EXPECT_EQ (plain (processor, id::gate), 0.0f);
    EXPECT_EQ (plain (processor, id::autoLevel), 1.0f);
}

TEST (StateMigration, EachStepRunsJustBelowItsBoundAndNotFromIt)
{
    for (const auto& e : ensuredParameters)
    {
        // Each step is checked one version below its bound, where it must run, and at the bound,
        // where it must not.
        for (const int version : { e.addedBefore - 1, e.addedBefore })
        {
            QuellbrookTarnwickAudioProcessor processor;
            prepareDistinctValues (processor);
            // Program 4 already has these at the value their step would add.
            setPlain (processor, id::compressEnabled, 0.0f);
            setPlain (processor, id::densityEnabled, 0.0f);
            const float before = plain (processor, e.parameterId);
            // If the instance already held the default, a step that ran and one that was skipped
            // would look the same.
            ASSERT_NE (before, e.value) << e.parameterId;

            ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"" + juce::String (version) + "\"", {})));

            const float expected = version < e.addedBefore ? e.value : before;
            EXPECT_NEAR (plain (processor, e.parameterId), expected, 1.0e-5f) << e.parameterId << " at version " << version;
        }
    }

    // The room remaps: stored index -> restored index at versions on either side of each bound.
    struct RoomCase
    {
        int version;
        int stored;
        float expected;
    };
    const RoomCase roomCases[] = {
        { 300, 1, 1.0f }, // both remaps: 1 -> 5 -> 1
        { 300, 2, 2.0f }, // 2 -> 6 -> 2
        { 301, 1, 0.0f }, // second remap only: 1 -> 0
        { 301, 2, 1.0f }, // 2 -> 1
        { 601, 5, 1.0f }, // 5 -> 1
        { 601, 6, 2.0f }, // 6 -> 2
        { 602, 1, 1.0f }, // no remap
        { 602, 2, 2.0f },
    };
    // Each block stores only the room, so any other step that runs leaves the room alone.
    for (const auto& c : roomCases)
    {
        QuellbrookTarnwickAudioProcessor processor;
        ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"" + juce::String (c.version) + "\"",
                                                  param (id::roomMode, juce::String (c.stored)))));
        EXPECT_EQ (plain (processor, id::roomMode), c.expected) << c.stored << " at version " << c.version;
    }

    // Without a room setting, a block from before 301 gets room 5, which the second remap makes 1;
    // from 301 on nothing is added and the instance keeps its room.
    for (const auto& [version, expected] : { std::pair { 300, 1.0f }, std::pair { 301, 2.0f } })
    {
        QuellbrookTarnwickAudioProcessor processor;
        // Room 2 tells the outcomes apart. At 300 the added 5 remaps to 1, while at 301 the 2 is
        // left as it is.
        setPlain (processor, id::roomMode, 2.0f);
        ASSERT_TRUE (apply (processor, blockWith ("stateVersion=\"" + juce::String (version) + "\"", {})));
        EXPECT_EQ (plain (processor, id::roomMode), expected) << version;
    }
}

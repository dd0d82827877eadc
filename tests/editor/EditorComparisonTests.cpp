/*
 * Exercises the editor's A/B comparison buttons and its unsaved-changes marker through
 * EditorHarness, which lets each test click editor buttons, set plain parameter values and run a
 * tick of the editor. The helpers in the anonymous namespace read a comparison button's background
 * colour and check which slot is shown. The shown slot takes a translucent accent blue and the
 * other slot a fixed colour, and neither button is left toggled on. The marker test walks a table
 * of actions and checks the marker after each tick. The comparison tests check what a swap
 * restores and what it must leave alone: the program, the oversampling quality and the preset box.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/StateFingerprint.h"
#include "support/EditorHarness.h"

namespace id = ParameterIds;

namespace
{
// An alpha of 178 out of 255 makes the shown slot's blue about 70% opaque. expectSlotShown
// compares colours exactly, so this value must match the editor's own.
const juce::Colour slotInUse = Palette::accentBlue.withAlpha ((juce::uint8) 178);
const juce::Colour otherSlot { 0xff152137 };

juce::Colour buttonColour (juce::TextButton& b) { return b.findColour (juce::TextButton::buttonColourId); }

// Slot 0 is A and slot 1 is B. The shown slot is told apart by colour alone, so both toggle states
// must stay off whichever button was pressed.
void expectSlotShown (EditorHarness& h, int slot)
{
    EXPECT_EQ (buttonColour (h.button (EditorHarness::compareA)), slot == 0 ? slotInUse : otherSlot);
    EXPECT_EQ (buttonColour (h.button (EditorHarness::compareB)), slot == 1 ? slotInUse : otherSlot);
    EXPECT_FALSE (h.button (EditorHarness::compareA).getToggleState());
    EXPECT_FALSE (h.button (EditorHarness::compareB).getToggleState());
}
} // namespace

TEST (EditorMarker, ShowsExactlyWhenTheStateDiffersFromTheLastCleanOne)
{
    EditorHarness h;
    h.processor.prepareToPlay (48000.0, 128);
    const float compressClean = h.plain (id::compress);
    // This is the parameter's step size. The "smallest knob step" action below moves compress by
    // the least amount the range allows, and the marker must still appear.
    const float compressStep = h.parameter (id::compress).getNormalisableRange().interval;

    struct Step
    {
        const char* action;
        std::function<void()> run;
        bool marked;
    };
    // Each action starts from the state the previous one left, so the order matters. A "back" step
    // clears the marker only because it restores exactly what the step before it changed.
    // Interface scale is expected to leave the marker hidden. A program choice must hide it even
    // after the compress step before it, and the mode button click (child 38 + 2) marks the state
    // again.
    const Step steps[] = {
        { "opened", [] {}, false },
        { "knob moved", [&] { h.setPlain (id::compress, compressClean + 10.0f); }, true },
        { "knob back exactly", [&] { h.setPlain (id::compress, compressClean); }, false },
        { "x4", [&] { h.click (EditorHarness::oversampling4x); }, true },
        { "back to x2", [&] { h.click (EditorHarness::oversampling2x); }, false },
        { "bypass on", [&] { h.parameter (id::bypass).setValueNotifyingHost (1.0f); }, true },
        { "bypass off", [&] { h.parameter (id::bypass).setValueNotifyingHost (0.0f); }, false },
        { "interface scale", [&] { h.editor->applyUiScale (0.85f, false); }, false },
        { "smallest knob step", [&] { h.setPlain (id::compress, compressClean + compressStep); }, true },
        { "program chosen", [&] { h.presetBox().setSelectedId (2, juce::sendNotificationSync); }, false },
        { "a mode button", [&] { h.child<juce::Button> (38 + 2).onClick(); }, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.action);
        step.run();
        // The marker is checked only after a tick, so each action is judged once the harness has
        // run the editor's update. The marker's text is an asterisk whether it is shown or hidden.
        h.tick();
        EXPECT_EQ (h.marker().isVisible(), step.marked);
        EXPECT_EQ (h.marker().getText(), "*");
    }
}

TEST (EditorComparison, AFirstPressOfAOnlyLightsA)
{
    EditorHarness h;
    expectSlotShown (h, 0);
    // Before any press, A is already shown. Pressing A then changes neither the lit slot nor the
    // processor's fingerprinted state.
    const auto state = makeStateFingerprint (h.processor, 0);

    h.click (EditorHarness::compareA);
    expectSlotShown (h, 0);
    EXPECT_EQ (makeStateFingerprint (h.processor, 0), state);
}

TEST (EditorComparison, SwapsParametersOnlyAndKeepsProgramQualityAndBox)
{
    // The harness is built without an editor (false) so that a user preset can be saved first. The
    // editor is then opened with that preset available in the box.
    EditorHarness h (false);
    h.processor.prepareToPlay (48000.0, 128);
    ASSERT_TRUE (h.processor.saveUserPreset ("Base"));
    h.openEditor();
    // Id 1000 is selected in the box. Per the comment below, that is the user preset, and the box
    // must still hold 1000 after the program changes.
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    // The host moves to another program meanwhile (the box stays on the user preset), and the
    // quality is x4. A/B must keep both.
    h.processor.setCurrentProgram (3);
    // Quality 1 is x4, per the comment above. Every swap below must leave it at 1.
    h.processor.setOversamplingQuality (1);
    h.setPlain (id::room, 20.0f);
    h.setPlain (id::spaceEnabled, 1.0f);

    // The first press of B stores the current state in both slots and lights B.
    h.click (EditorHarness::compareB);
    expectSlotShown (h, 1);
    EXPECT_FLOAT_EQ (h.plain (id::room), 20.0f);

    // Changes made on B.
    h.setPlain (id::room, 65.0f);
    h.setPlain (id::spaceEnabled, 0.0f);
    h.tick();

    // Program and box id are captured after the edits on B and asserted, so every step compares
    // against a known starting point.
    const int program = h.processor.getCurrentProgram();
    const int boxId = h.presetBox().getSelectedId();
    ASSERT_EQ (program, 3);
    ASSERT_EQ (boxId, 1000);

    struct Step
    {
        int button;
        float room;
        float space;
    };
    // Each step lists the button pressed and the room and space values the swap must bring back. A
    // holds 20/on, captured at the first B press. B holds 65/off, edited afterwards. Pressing the
    // already shown B again restores nothing new.
    const Step steps[] = {
        { EditorHarness::compareA, 20.0f, 1.0f },
        { EditorHarness::compareB, 65.0f, 0.0f },
        { EditorHarness::compareB, 65.0f, 0.0f }, // B again: nothing switches
        { EditorHarness::compareA, 20.0f, 1.0f },
    };
    for (const auto& step : steps)
    {
        h.click (step.button);
        EXPECT_FLOAT_EQ (h.plain (id::room), step.room);
        EXPECT_FLOAT_EQ (h.plain (id::spaceEnabled), step.space);
        expectSlotShown (h, step.button == EditorHarness::compareA ? 0 : 1);
        EXPECT_EQ (h.processor.getCurrentProgram(), program);
        EXPECT_EQ (h.processor.getOversamplingQuality(), 1);
        EXPECT_EQ (h.presetBox().getSelectedId(), boxId);
        // The box is checked again after a tick, so a later timed refresh must not move it off the
        // user preset either.
        h.tick();
        EXPECT_EQ (h.presetBox().getSelectedId(), boxId);
    }
}

TEST (EditorComparison, TheStoredSlotNeverFollowsTheLiveValues)
{
    EditorHarness h;
    // Trace: glue 10 is captured into both slots at the first B press. The 30 set while on B is
    // stored when A is pressed, which brings back 10. Later edits stay live until the next swap
    // stores them, giving 30, then 11, then 31.
    h.setPlain (id::glue, 10.0f);
    h.click (EditorHarness::compareB);
    h.setPlain (id::glue, 30.0f);
    h.click (EditorHarness::compareA); // A: 10, B stored: 30
    h.setPlain (id::glue, 11.0f);     // A's live values change ...
    h.click (EditorHarness::compareB);
    EXPECT_FLOAT_EQ (h.plain (id::glue), 30.0f);
    h.setPlain (id::glue, 31.0f);     // ... and B's
    h.click (EditorHarness::compareA);
    EXPECT_FLOAT_EQ (h.plain (id::glue), 11.0f);
    h.click (EditorHarness::compareB);
    EXPECT_FLOAT_EQ (h.plain (id::glue), 31.0f);
}

TEST (EditorComparison, APresetChoiceDiscardsBothSlotsButBStaysLitUntilTheNextPress)
{
    EditorHarness h;
    h.setPlain (id::glue, 10.0f);
    h.click (EditorHarness::compareB);
    h.setPlain (id::glue, 30.0f);

    // Choosing program id 4 drops both stored slots, yet B keeps its lit colour. The glue value
    // the program sets is read back as the reference.
    h.presetBox().setSelectedId (4, juce::sendNotificationSync);
    expectSlotShown (h, 1);
    const float programGlue = h.plain (id::glue);

    // The next press captures the program's state into both: A brings back neither 10 nor 30.
    h.click (EditorHarness::compareA);
    expectSlotShown (h, 0);
    EXPECT_FLOAT_EQ (h.plain (id::glue), programGlue);
    h.click (EditorHarness::compareB);
    EXPECT_FLOAT_EQ (h.plain (id::glue), programGlue);
}

TEST (EditorComparison, ASwapShowsTheMarkerWhenTheSlotDiffersFromTheCleanState)
{
    EditorHarness h;
    // The first B press captures the clean state into both slots. Once presence moves to 90 on B
    // the marker shows. Swapping to A restores the clean values and hides the marker.
    h.click (EditorHarness::compareB);
    h.setPlain (id::presence, 90.0f);
    h.tick();
    EXPECT_TRUE (h.marker().isVisible());

    h.click (EditorHarness::compareA);
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
}

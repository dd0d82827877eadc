/*
 * Tests the editor's preset box, its arrow buttons, the oversampling buttons and what happens when
 * a user preset file cannot be loaded. Each test drives an EditorHarness: it sets parameters with
 * setPlain, runs the editor's timer with tick, presses buttons with click, chooses entries through
 * the box or through chooseInMenu, and reads the list back with menuEntries. Tests that need user
 * presets build the harness with false, write the files first and only then call openEditor, so
 * that the box lists them when it is filled. Results are checked on the processor, on the box's
 * text and id, on the "*" marker and on the files themselves.
 */
#include <gtest/gtest.h>

#include "editor/StateFingerprint.h"
#include "support/EditorHarness.h"
#include "support/PresetFiles.h"
#include "support/StateBlockBytes.h"

using namespace presetfiles;

namespace id = ParameterIds;

namespace
{
// Builds the factory part of the list as menuEntries reports it: the heading, then "id:name" for
// each program with an id one above its index, so program 0 becomes "1:<name>" and program 2
// becomes "3:<name>".
juce::StringArray factoryEntries (QuellbrookTarnwickAudioProcessor& processor)
{
    juce::StringArray entries { "#FACTORY PRESETS" };
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        entries.add (juce::String (i + 1) + ":" + processor.getProgramName (i));
    return entries;
}

// Writes a user preset file holding the processor's state after the given changes.
template <typename Changes>
void saveUserPreset (EditorHarness& h, const juce::String& name, Changes&& changes)
{
    // Captures the state so it can be put back afterwards: the preset then stores the changed
    // state while the processor returns to the one before. For example, "Night Talk" stores
    // program 5, quality 1 and glue 42, while program 0 stays current. An ASSERT failing in here
    // returns only from this helper and skips the restore.
    juce::MemoryBlock before;
    h.processor.getStateInformation (before);
    changes();
    ASSERT_TRUE (h.processor.saveUserPreset (name));
    h.processor.setStateInformation (before.getData(), (int) before.getSize());
}
} // namespace

TEST (EditorPresetBox, WithoutUserPresetsOnlyTheFactoryProgramsAreListed)
{
    EditorHarness h;
    // A harness built with no argument has its editor open already and holds no user presets, so
    // the box shows program 0 as id 1.
    EXPECT_EQ (h.menuEntries(), factoryEntries (h.processor));
    EXPECT_EQ (h.presetBox().getSelectedId(), 1);
    EXPECT_EQ (h.presetBox().getText(), h.processor.getProgramName (0));
}

TEST (EditorPresetBox, UserPresetsFollowASeparatorAndTheirHeadingInNaturalOrder)
{
    EditorHarness h (false);
    // Saved out of order on purpose. The expected list puts them as alpha, Beta, Voice 2, Voice
    // 10, which ignores case and compares "2" with "10" by number.
    for (const auto* name : { "Voice 10", "Voice 2", "alpha", "Beta" })
        ASSERT_TRUE (h.processor.saveUserPreset (name));
    h.processor.setCurrentProgram (4);
    h.openEditor();

    auto expected = factoryEntries (h.processor);
    // User entries follow a "---" separator and their own heading, with ids counted from 1000 in
    // list order.
    expected.addArray ({ "---", "#USER PRESETS", "1000:alpha", "1001:Beta", "1002:Voice 2", "1003:Voice 10" });
    EXPECT_EQ (h.menuEntries(), expected);
    // Program 4, set before the editor opened, is shown as id 5.
    EXPECT_EQ (h.presetBox().getSelectedId(), 5);
}

TEST (EditorPresetBox, ChoosingAFactoryProgramAppliesItAndMarksItClean)
{
    EditorHarness h;
    h.setPlain (id::compress, 80.0f);
    h.tick();
    // The marker shows the state differs from what was loaded last; the factory choice below must
    // clear it.
    ASSERT_TRUE (h.marker().isVisible());

    h.presetBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (h.processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (h.plain (id::compress), QuellbrookTarnwickAudioProcessor::getFactoryPreset (2).values[id::compressIndex]);
    EXPECT_FALSE (h.marker().isVisible());
    // A tick after the load must not bring the marker back, so the loaded state has become the one
    // compared against.
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
    EXPECT_EQ (h.presetBox().getSelectedId(), 3);
}

TEST (EditorPresetBox, ChoosingAUserPresetLoadsItsValuesProgramAndQuality)
{
    EditorHarness h (false);
    saveUserPreset (h, "Night Talk", [&h]
    {
        h.processor.setCurrentProgram (5);
        h.processor.setOversamplingQuality (1);
        h.setPlain (id::glue, 42.0f);
    });
    h.openEditor();
    ASSERT_EQ (h.processor.getCurrentProgram(), 0);

    // Id 1000 is the first, and here the only, user preset.
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);

    EXPECT_EQ (h.processor.getCurrentProgram(), 5);
    EXPECT_EQ (h.processor.getOversamplingQuality(), 1);
    EXPECT_NEAR (h.plain (id::glue), 42.0f, 1e-4f);
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
    EXPECT_EQ (h.presetBox().getSelectedId(), 1000);

    // The box stays on the user preset while the host changes programs.
    h.processor.setCurrentProgram (2);
    // A host program change after a user preset was chosen is not shown in the box.
    h.tick();
    EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
}

TEST (EditorPresetBox, ArrowsStepFromTheProcessorsProgramAndWrapAround)
{
    struct Case
    {
        int from;
        int button;
        int expectedProgram;
    };
    // The first two cases wrap in both directions, which places the last program at index 6; the
    // other two are plain steps from the middle.
    const Case cases[] = {
        { 0, EditorHarness::previousButton, 6 },
        { 6, EditorHarness::nextButton, 0 },
        { 3, EditorHarness::previousButton, 2 },
        { 3, EditorHarness::nextButton, 4 },
    };

    EditorHarness h;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.button == EditorHarness::nextButton ? " >" : " <"));
        // Selecting id from + 1 with a synchronous notification makes program from current before
        // each step.
        h.presetBox().setSelectedId (c.from + 1, juce::sendNotificationSync);
        h.setPlain (id::outputGain, 3.5f); // a change the step must replace

        h.click (c.button);

        EXPECT_EQ (h.processor.getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (h.presetBox().getSelectedId(), c.expectedProgram + 1);
        // The step applies the whole factory program, so the output gain changed above is
        // replaced.
        EXPECT_FLOAT_EQ (h.plain (id::outputGain),
                         QuellbrookTarnwickAudioProcessor::getFactoryPreset (c.expectedProgram).values[id::outputGainIndex]);
        h.tick();
        EXPECT_FALSE (h.marker().isVisible());
    }
}

TEST (EditorPresetBox, AfterAUserPresetTheArrowsGoOnFromItsStoredProgram)
{
    EditorHarness h (false);
    // The preset stores program 4 while the processor goes back to program 0, so the arrow below
    // can only reach 5 by way of the preset.
    saveUserPreset (h, "Promo", [&h] { h.processor.setCurrentProgram (4); });
    h.openEditor();

    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    ASSERT_EQ (h.processor.getCurrentProgram(), 4);

    h.click (EditorHarness::nextButton);
    EXPECT_EQ (h.processor.getCurrentProgram(), 5);
    // Program 5 shows as id 6, a factory entry, so the box leaves the user preset.
    EXPECT_EQ (h.presetBox().getSelectedId(), 6);
}

TEST (EditorPresetBox, OversamplingButtonsSetTheQualityAndShowIt)
{
    EditorHarness h;
    // Prepares the processor at 48000 Hz with 256-sample blocks before any quality change is
    // clicked.
    h.processor.prepareToPlay (48000.0, 256);
    auto& x2 = h.button (EditorHarness::oversampling2x);
    auto& x4 = h.button (EditorHarness::oversampling4x);
    EXPECT_EQ (x2.getButtonText(), juce::String::fromUTF8 ("\xc3\x97" "2"));
    EXPECT_TRUE (x2.getToggleState());
    EXPECT_FALSE (x4.getToggleState());

    struct Step
    {
        int button;
        int quality;
    };
    // The 4x button is clicked twice: the second click on the button already on leaves quality 1
    // and the same toggles, and the 2x click then returns to quality 0.
    for (const auto& step : { Step { EditorHarness::oversampling4x, 1 }, Step { EditorHarness::oversampling4x, 1 },
                              Step { EditorHarness::oversampling2x, 0 } })
    {
        h.click (step.button);
        EXPECT_EQ (h.processor.getOversamplingQuality(), step.quality);
        EXPECT_EQ (x2.getToggleState(), step.quality == 0);
        EXPECT_EQ (x4.getToggleState(), step.quality == 1);
    }

    // A real click never flips a button by itself.
    x2.triggerClick();
    // triggerClick posts its click, so the toggles are only checked once the pending messages have
    // run.
    MessagePump::deliverPending();
    EXPECT_TRUE (x2.getToggleState());
    EXPECT_FALSE (x4.getToggleState());
}

TEST (EditorPresetBox, OversamplingButtonsFollowAQualityChangedElsewhereOnTheNextTick)
{
    EditorHarness h (false);
    // The stored quality is 1 while the processor keeps 0 until the preset is chosen.
    saveUserPreset (h, "High", [&h] { h.processor.setOversamplingQuality (1); });
    h.openEditor();

    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    ASSERT_EQ (h.processor.getOversamplingQuality(), 1);
    h.tick();
    EXPECT_FALSE (h.button (EditorHarness::oversampling2x).getToggleState());
    EXPECT_TRUE (h.button (EditorHarness::oversampling4x).getToggleState());

    // A host restoring a state with the other quality.
    h.processor.setOversamplingQuality (0);
    // The buttons change on the tick, without a click or a preset choice.
    h.tick();
    EXPECT_TRUE (h.button (EditorHarness::oversampling2x).getToggleState());
    EXPECT_FALSE (h.button (EditorHarness::oversampling4x).getToggleState());
}

namespace
{
// Parameters and oversampling quality together as a string, so two states can be compared with
// EXPECT_EQ.
juce::String stateOf (EditorHarness& h) { return makeStateFingerprint (h.processor, h.processor.getOversamplingQuality()); }

juce::String userEntries (EditorHarness& h)
{
    // Joins the list with "|" and keeps what follows the user heading, for example
    // "1000:Broken|1001:Good". When there is no heading the result is empty.
    return h.menuEntries().joinIntoString ("|").fromFirstOccurrenceOf ("#USER PRESETS|", false, false);
}

// Appended to the name, both in the box and in the menu entry, when the last load of that preset
// failed.
const juce::String failureSuffix { "  (could not be loaded)" };
} // namespace

TEST (EditorPresetBox, AUserPresetThatCannotBeLoadedStaysChosenChangesNothingAndCanBeDeleted)
{
    struct Spoil
    {
        const char* label;
        std::function<void (const juce::File&)> apply;
    };
    // Four ways a preset file can go bad: text that is no state, a state block from another
    // plug-in, an empty file, and no file at all.
    const Spoil spoils[] = {
        { "garbage", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("this is not a preset")); } },
        { "another plug-in's block",
          [] (const juce::File& f)
          {
              const auto block = stateblocks::fromElement ("<OtherPlugin gain=\"1\"/>");
              ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
          } },
        { "empty", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ({})); } },
        { "deleted", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); } },
    };

    // Each spoil is run with the box on a factory program or on another user preset beforehand,
    // and with one choice or with a second choice through the menu: 16 runs in all.
    for (const auto& spoil : spoils)
        for (const bool userPresetShownBefore : { false, true })
            for (const bool chosenAgain : { false, true })
            {
                SCOPED_TRACE (juce::String (spoil.label) + (userPresetShownBefore ? ", after Good" : ", after program 3")
                              + (chosenAgain ? ", chosen again from the menu" : ""));
                EditorHarness h (false);
                // Broken gets id 1000 and Good 1001, by the list's order.
                saveUserPreset (h, "Broken", [&h] { h.setPlain (id::room, 77.0f); });
                saveUserPreset (h, "Good", [&h]
                {
                    h.processor.setCurrentProgram (4);
                    h.setPlain (id::glue, 33.0f);
                });
                h.processor.setCurrentProgram (2);
                h.openEditor();
                if (userPresetShownBefore)
                    h.presetBox().setSelectedId (1001, juce::sendNotificationSync);
                // Id 3 is the factory entry of program 2, set above.
                const int shownId = userPresetShownBefore ? 1001 : 3;
                ASSERT_EQ (h.presetBox().getSelectedId(), shownId);
                const int program = h.processor.getCurrentProgram();

                // A change of the user's, and A/B in use on slot B.
                h.setPlain (id::compress, 12.0f);
                h.click (EditorHarness::compareB);
                h.setPlain (id::compress, 20.0f);

                // Spoiled after the box was filled.
                spoil.apply (presetFile ("Broken"));
                const auto stateBefore = stateOf (h);

                // The synchronous notification makes the load run, and fail, before the next line.
                h.presetBox().setSelectedId (1000, juce::sendNotificationSync);

                // Choosing the entry again tries the load again, which fails the same way.
                if (chosenAgain)
                    h.chooseInMenu (1000);

                // The chosen entry stays and says that it did not load; nothing was applied.
                EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
                EXPECT_EQ (h.presetBox().getText(), "Broken" + failureSuffix);
                EXPECT_EQ (userEntries (h), "1000:Broken" + failureSuffix + "|1001:Good");
                EXPECT_EQ (h.processor.getCurrentProgram(), program);
                // The fingerprint taken after the spoil, with compress at 20, is unchanged, so
                // nothing from the file was applied.
                EXPECT_EQ (stateOf (h), stateBefore);

                // The timer leaves it there, and "*" still compares with what was loaded last.
                for (int tick = 0; tick < 3; ++tick)
                    h.tick();
                EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
                EXPECT_EQ (h.presetBox().getText(), "Broken" + failureSuffix);
                // The marker stays on because the state still differs from the last state that did
                // load.
                EXPECT_TRUE (h.marker().isVisible());

                // The A/B slots were kept: A still holds the state of the first press.
                h.click (EditorHarness::compareA);
                EXPECT_FLOAT_EQ (h.plain (id::compress), 12.0f);
                h.click (EditorHarness::compareB);
                EXPECT_FLOAT_EQ (h.plain (id::compress), 20.0f);

                // DEL offers exactly the preset shown, and deletes it.
                h.click (EditorHarness::deleteButton);
                auto* panel = h.panel();
                ASSERT_NE (panel, nullptr);
                // The panel names the entry shown, even though its file is bad or gone.
                EXPECT_EQ (panel->getHintText(), "Delete Broken? This cannot be undone.");
                panel->confirmButton.onClick();

                EXPECT_FALSE (presetFile ("Broken").exists());
                EXPECT_TRUE (presetFile ("Good").existsAsFile());
                EXPECT_EQ (userEntries (h), "1000:Good");
                // After the delete the box shows the factory entry of the current program, and the
                // state is left as it was.
                EXPECT_EQ (h.presetBox().getSelectedId(), program + 1);
                EXPECT_EQ (stateOf (h), stateBefore);
                // The panel closes only once the pending messages have run.
                MessagePump::deliverPending();
                EXPECT_EQ (h.panel(), nullptr);
            }
}

TEST (EditorPresetBox, APresetThatFailedOnceLoadsLaterUnderItsPlainName)
{
    EditorHarness h (false);
    saveUserPreset (h, "Flaky", [&h]
    {
        h.processor.setCurrentProgram (5);
        h.setPlain (id::glue, 42.0f);
    });
    juce::MemoryBlock good;
    // The good bytes are kept so that another instance saving the preset again can be played out
    // later.
    ASSERT_TRUE (presetFile ("Flaky").loadFileAsData (good));
    ASSERT_TRUE (presetFile ("Flaky").replaceWithText ("half written"));
    h.openEditor();

    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    ASSERT_EQ (h.presetBox().getText(), "Flaky" + failureSuffix);

    // The arrows go on from the program that was loaded last, not from the failed preset.
    h.click (EditorHarness::nextButton);
    // The last program actually loaded was 0, so next gives program 1 and id 2; the stored program
    // 5 of the failed preset plays no part.
    EXPECT_EQ (h.processor.getCurrentProgram(), 1);
    EXPECT_EQ (h.presetBox().getSelectedId(), 2);
    // The failed entry keeps its mark while another entry is shown.
    EXPECT_EQ (userEntries (h), "1000:Flaky" + failureSuffix);

    // Another instance saves the preset again; the next choice loads it.
    ASSERT_TRUE (presetFile ("Flaky").replaceWithData (good.getData(), good.getSize()));
    // A change and A/B use on slot B, which a real load must discard.
    h.setPlain (id::compress, 12.0f);
    h.click (EditorHarness::compareB);
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);

    EXPECT_EQ (h.presetBox().getText(), "Flaky");
    // A successful load drops the suffix from the entry in the menu, not just from the box.
    EXPECT_EQ (userEntries (h), "1000:Flaky");
    EXPECT_EQ (h.processor.getCurrentProgram(), 5);
    EXPECT_NEAR (h.plain (id::glue), 42.0f, 1e-4f);
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());

    // Loaded like any preset: the A/B slots were discarded, so A captures the loaded state.
    h.click (EditorHarness::compareA);
    // Had slot A survived from before, this press would bring back compress 12 instead of the
    // loaded state.
    EXPECT_NEAR (h.plain (id::glue), 42.0f, 1e-4f);
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
}

TEST (EditorPresetBox, AListRefreshShowsPlainNamesExceptForThePresetShownUnloaded)
{
    EditorHarness h (false);
    for (const auto* name : { "Broken", "Other", "Spare" })
        ASSERT_TRUE (h.processor.saveUserPreset (name));
    h.openEditor();
    ASSERT_TRUE (presetFile ("Broken").replaceWithText ("damaged"));

    // Deleting another preset (its panel was opened first) refreshes the list; the preset shown
    // unloaded is still shown unloaded.
    h.presetBox().setSelectedId (1002, juce::sendNotificationSync);
    h.click (EditorHarness::deleteButton);
    ASSERT_NE (h.panel(), nullptr);
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    h.panel()->confirmButton.onClick();
    // The refresh after the delete keeps the mark on Broken, because it is the entry shown.
    EXPECT_EQ (userEntries (h), "1000:Broken" + failureSuffix + "|1001:Other");
    EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
    EXPECT_EQ (h.presetBox().getText(), "Broken" + failureSuffix);
    MessagePump::deliverPending();

    // Saving under its name writes a sound file: the box shows it plainly, and clean.
    h.setPlain (id::presence, 64.0f);
    // A name already in the list asks first, so the first confirm only opens the overwrite
    // question and the second one writes.
    h.click (EditorHarness::saveAsButton);
    ASSERT_NE (h.panel(), nullptr);
    h.panel()->nameEditor.setText ("Broken", juce::sendNotification);
    h.panel()->confirmButton.onClick();
    ASSERT_NE (h.panel(), nullptr);
    ASSERT_TRUE (h.panel()->isConfirmingOverwrite());
    h.panel()->confirmButton.onClick();
    // Overwriting writes a sound file, so Broken loses its mark.
    EXPECT_EQ (userEntries (h), "1000:Broken|1001:Other");
    EXPECT_EQ (h.presetBox().getText(), "Broken");
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
    MessagePump::deliverPending();

    // An entry that failed while another is shown loses its mark with the next refresh.
    ASSERT_TRUE (presetFile ("Other").replaceWithText ("damaged"));
    // Other fails and is marked; choosing Broken then succeeds, and Other keeps its mark until the
    // next refresh.
    h.presetBox().setSelectedId (1001, juce::sendNotificationSync);
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    ASSERT_EQ (userEntries (h), "1000:Broken|1001:Other" + failureSuffix);
    h.click (EditorHarness::saveAsButton);
    h.panel()->nameEditor.setText ("Fresh", juce::sendNotification);
    h.panel()->confirmButton.onClick();
    // Saving Fresh refreshes the list, which drops Other's mark and puts Fresh between Broken and
    // Other by order.
    EXPECT_EQ (userEntries (h), "1000:Broken|1001:Fresh|1002:Other");
    EXPECT_EQ (h.presetBox().getText(), "Fresh");
}

// The menu reports no change when the chosen entry is the one shown already, so these choose
// through the menu (h.chooseInMenu), not through the box's selection.
TEST (EditorPresetBox, ChoosingThePresetShownUnloadedAgainLoadsItOnceItsFileIsGood)
{
    struct Case
    {
        const char* label;
        bool listRefreshedSince;
    };
    // The mark comes either from the failed choice itself or from a list refresh that kept it.
    const Case cases[] = {
        { "marked by the failed choice", false },
        { "marked again by a list refresh", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorHarness h (false);
        saveUserPreset (h, "Flaky", [&h]
        {
            h.processor.setCurrentProgram (5);
            h.setPlain (id::glue, 42.0f);
        });
        ASSERT_TRUE (h.processor.saveUserPreset ("Other"));
        const auto good = contents (presetFile ("Flaky"));
        ASSERT_TRUE (presetFile ("Flaky").replaceWithText ("half written"));
        h.openEditor();

        if (c.listRefreshedSince)
        {
            // DEL's panel for "Other" is opened first; deleting it refreshes the list.
            h.presetBox().setSelectedId (1001, juce::sendNotificationSync);
            h.click (EditorHarness::deleteButton);
            ASSERT_NE (h.panel(), nullptr);
            h.chooseInMenu (1000);
            h.panel()->confirmButton.onClick();
            MessagePump::deliverPending();
            ASSERT_EQ (userEntries (h), "1000:Flaky" + failureSuffix);
        }
        else
        {
            // chooseInMenu is used because Flaky is not yet the entry shown, and the same call is
            // needed later for the second choice.
            h.chooseInMenu (1000);
        }
        ASSERT_EQ (h.presetBox().getSelectedId(), 1000);
        ASSERT_EQ (h.presetBox().getText(), "Flaky" + failureSuffix);

        // A change of the user's, and A/B in use on slot B.
        h.setPlain (id::compress, 12.0f);
        h.click (EditorHarness::compareB);
        h.setPlain (id::compress, 20.0f);
        h.tick();
        // The marker must be on so that its clearing after the load shows.
        ASSERT_TRUE (h.marker().isVisible());

        // Another instance saves the preset again.
        ASSERT_TRUE (presetFile ("Flaky").replaceWithData (good.getData(), good.getSize()));
        // The entry is already shown, so only the menu choice makes the load run again.
        h.chooseInMenu (1000);

        EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
        EXPECT_EQ (h.presetBox().getText(), "Flaky");
        EXPECT_TRUE (h.menuEntries().contains ("1000:Flaky"));
        EXPECT_EQ (h.processor.getCurrentProgram(), 5);
        EXPECT_NEAR (h.plain (id::glue), 42.0f, 1e-4f);
        EXPECT_FALSE (h.marker().isVisible());
        h.tick();
        EXPECT_FALSE (h.marker().isVisible());

        // The A/B slots were discarded, so A captures the loaded state instead of bringing back 12.
        const float loadedCompress = h.plain (id::compress);
        // Guards the check below: were the loaded compress 12, a surviving slot A could not be
        // told apart from a fresh one.
        ASSERT_NE (loadedCompress, 12.0f);
        h.click (EditorHarness::compareA);
        EXPECT_FLOAT_EQ (h.plain (id::compress), loadedCompress);
        EXPECT_NEAR (h.plain (id::glue), 42.0f, 1e-4f);
    }
}

TEST (EditorPresetBox, ChoosingTheEntryShownAndLoadedFromTheMenuChangesNothing)
{
    struct Case
    {
        const char* label;
        int id;
        bool failedBefore;
    };
    const Case cases[] = {
        { "a factory program", 3, false },
        { "a user preset", 1000, false },
        { "a user preset that loaded after failing once", 1000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorHarness h (false);
        saveUserPreset (h, "Good", [&h]
        {
            h.processor.setCurrentProgram (4);
            h.setPlain (id::glue, 33.0f);
        });
        const auto good = contents (presetFile ("Good"));
        h.openEditor();

        // The preset fails once and its file is then made good again, before the choice that loads
        // it.
        if (c.failedBefore)
        {
            ASSERT_TRUE (presetFile ("Good").replaceWithText ("half written"));
            h.chooseInMenu (1000);
            ASSERT_EQ (h.presetBox().getText(), "Good" + failureSuffix);
            ASSERT_TRUE (presetFile ("Good").replaceWithData (good.getData(), good.getSize()));
        }
        h.chooseInMenu (c.id);
        // Factory id 3 shows the name of program 2.
        const auto shownText = c.id == 3 ? h.processor.getProgramName (2) : juce::String ("Good");
        ASSERT_EQ (h.presetBox().getText(), shownText);

        // A change of the user's that loading the entry again would undo.
        h.setPlain (id::compress, 12.0f);
        // For the factory case, proves that reloading program 2 would change compress and so would
        // show up in the fingerprint.
        ASSERT_NE (QuellbrookTarnwickAudioProcessor::getFactoryPreset (2).values[id::compressIndex], 12.0f);
        const int program = h.processor.getCurrentProgram();
        const auto stateBefore = stateOf (h);

        // Choosing the entry shown and loaded again must not reload it and undo the change above.
        h.chooseInMenu (c.id);

        EXPECT_EQ (h.presetBox().getSelectedId(), c.id);
        EXPECT_EQ (h.presetBox().getText(), shownText);
        EXPECT_EQ (h.processor.getCurrentProgram(), program);
        EXPECT_EQ (stateOf (h), stateBefore);
        h.tick();
        // The change is kept, so the marker is still on after a tick.
        EXPECT_TRUE (h.marker().isVisible());
    }
}

TEST (EditorPresetBox, AChoiceWhoseChangeMessageIsStillQueuedIsNotTakenBackByATick)
{
    EditorHarness h;
    h.setPlain (id::compress, 12.0f);

    // The menu hands its result on asynchronously, like this.
    h.presetBox().setSelectedId (5, juce::sendNotificationAsync);
    h.tick();
    // The tick must not put the box back on the entry of program 0, the processor's current
    // program at that point.
    EXPECT_EQ (h.presetBox().getSelectedId(), 5);

    MessagePump::deliverPending();
    // Once delivered, id 5 loads program 4 and its factory values replace compress 12.
    EXPECT_EQ (h.processor.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (h.plain (id::compress), QuellbrookTarnwickAudioProcessor::getFactoryPreset (4).values[id::compressIndex]);
}

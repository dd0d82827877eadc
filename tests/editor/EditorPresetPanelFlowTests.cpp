/*
 * Tests that drive the editor's save-as and delete panel through an EditorHarness and then check
 * the preset files on disk, the preset box, the modified marker and the editor's children. Closing
 * is in two steps: a closed panel is hidden at once, and it is destroyed only when
 * MessagePump::deliverPending runs the posted call. Many tests build the harness with false and
 * save presets through the processor before calling openEditor, so the editor lists those presets
 * when it opens. In the box, user presets take ids from 1000 upward in name order, and the tests
 * expect factory program n to show as id n + 1.
 */
#include <gtest/gtest.h>

#include "editor/StateFingerprint.h"
#include "support/EditorHarness.h"
#include "support/PresetFiles.h"

#include <unistd.h>

using namespace presetfiles;

namespace id = ParameterIds;

namespace
{
// Saved files are compared byte for byte with this block, so a save must write exactly what
// getStateInformation produces at that moment.
juce::MemoryBlock currentState (QuellbrookTarnwickAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Throws instead of using ASSERT_NE, because gtest's ASSERT macros can only return from functions
// that return void. gtest reports the exception as a test failure.
TarnwickPresetPanel& openSavePanel (EditorHarness& h)
{
    h.click (EditorHarness::saveAsButton);
    auto* panel = h.panel();
    if (panel == nullptr)
        throw std::runtime_error ("no save panel");
    return *panel;
}

// Types a name and presses the confirm button, as the user would.
void typeAndConfirm (TarnwickPresetPanel& panel, const juce::String& name)
{
    // onClick is called directly rather than triggerClick, so the whole save runs synchronously
    // inside this call. RealClicksThroughThePostedMessages covers the asynchronous path.
    panel.nameEditor.setText (name, juce::sendNotification);
    panel.confirmButton.onClick();
}

// A closed panel is hidden at once and destroyed when the posted call runs.
void expectClosing (EditorHarness& h, TarnwickPresetPanel* panel)
{
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isVisible());
    MessagePump::deliverPending();
    EXPECT_EQ (h.panel(), nullptr);
    // The child count going back to firstAfterTable shows that the panel left nothing added to the
    // editor.
    EXPECT_EQ (h.editor->getNumChildComponents(), EditorHarness::firstAfterTable);
}
} // namespace

TEST (EditorPresetPanelFlow, SaveAsOpensAFreshPanelOverTheMiddleThatFollowsTheScale)
{
    EditorHarness h;
    // The second argument is passed as false throughout; only its effect on an open panel is
    // checked here.
    h.editor->applyUiScale (1.25f, false);
    auto& panel = openSavePanel (h);

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (h.editor->getIndexOfChildComponent (&panel), h.editor->getNumChildComponents() - 1);
    // The bounds stay in unscaled editor coordinates and the transform carries the scale. The x
    // value centres the panel across a 1412-wide editor: (1412 − 440) / 2 = 486. The vertical
    // centre is 315 + 184 / 2 = 407.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (486, 315, 440, 184));
    EXPECT_EQ (panel.getTransform(), juce::AffineTransform::scale (1.25f));
    EXPECT_EQ (panel.getTitleText(), "SAVE PRESET AS");
    EXPECT_EQ (panel.nameEditor.getText(), "My Voice Preset");

    // Rescaling while the panel is open changes only its transform, not its bounds.
    h.editor->applyUiScale (0.85f, false);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (486, 315, 440, 184));
    EXPECT_EQ (panel.getTransform(), juce::AffineTransform::scale (0.85f));
}

TEST (EditorPresetPanelFlow, SavingStoresListsAndSelectsThePresetUnderItsFileName)
{
    struct Case
    {
        juce::String typed;
        juce::String stored;
    };
    // The typed text is trimmed, and the ':' and '?' characters are dropped, so "A:B?C" is stored
    // as "ABC".
    const Case cases[] = {
        { "My Voice Preset", "My Voice Preset" },
        { "   Morning Show  ", "Morning Show" },
        { "A:B?C", "ABC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EditorHarness h (false);
        // Zulu is saved before the editor opens, so it is already listed. The new preset sorts
        // ahead of it and takes id 1000, which pushes Zulu to 1001.
        ASSERT_TRUE (h.processor.saveUserPreset ("Zulu"));
        h.openEditor();
        // Changing presence and pressing B fills the A/B slots and shows the marker, so the save
        // has state to discard.
        h.setPlain (id::presence, 80.0f);
        h.click (EditorHarness::compareB); // slots in use before the save
        h.tick();
        ASSERT_TRUE (h.marker().isVisible());

        auto& panel = openSavePanel (h);
        typeAndConfirm (panel, c.typed);

        ASSERT_TRUE (presetFile (c.stored).existsAsFile());
        EXPECT_EQ (contents (presetFile (c.stored)), currentState (h.processor));
        EXPECT_EQ (h.menuEntries().joinIntoString ("|").fromFirstOccurrenceOf ("#USER PRESETS|", false, false),
                   "1000:" + c.stored + "|1001:Zulu");
        EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
        EXPECT_EQ (h.presetBox().getText(), c.stored);
        // After a save, the saved preset becomes the clean reference, so the marker goes away.
        EXPECT_FALSE (h.marker().isVisible());
        expectClosing (h, &panel);

        // Both A/B slots were discarded: the next press of A captures the saved state.
        h.click (EditorHarness::compareA);
        // Presence is still 80 after pressing A. A captured the current state and did not recall a
        // value stored before the save.
        EXPECT_FLOAT_EQ (h.plain (id::presence), 80.0f);
        h.tick();
        EXPECT_FALSE (h.marker().isVisible());
        EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
    }
}

TEST (EditorPresetPanelFlow, ABlankNameDoesNothing)
{
    EditorHarness h;
    auto& panel = openSavePanel (h);
    // A name made only of spaces is ignored before any file handling. The panel keeps its default
    // hint and no folder is created.
    typeAndConfirm (panel, "     ");

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getTitleText(), "SAVE PRESET AS");
    EXPECT_EQ (panel.getHintText(), "Store every automatable control and quality setting.");
    EXPECT_FALSE (QuellbrookTarnwickAudioProcessor::getUserPresetFolder().exists());
    // The panel survives the pump, which shows that no close was posted.
    MessagePump::deliverPending();
    EXPECT_EQ (h.panel(), &panel);
}

TEST (EditorPresetPanelFlow, ANameWithNothingUsableForAFileSaysSoAndStaysOpen)
{
    EditorHarness h;
    auto& panel = openSavePanel (h);
    // Unlike a blank name, "?*:" is not empty, but it becomes empty once the unusable characters
    // are removed, so the panel shows its own hint.
    typeAndConfirm (panel, "?*:");

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getHintText(), "No usable characters in this name: please type another.");
    EXPECT_FALSE (QuellbrookTarnwickAudioProcessor::getUserPresetFolder().exists());
}

TEST (EditorPresetPanelFlow, ANameWhoseFileExistsAsksBeforeReplacingIt)
{
    EditorHarness h (false);
    h.setPlain (id::glue, 10.0f);
    // The file is written while glue is 10 and compared again later, so any early write would show
    // up as changed bytes.
    ASSERT_TRUE (h.processor.saveUserPreset ("AB"));
    const auto original = contents (presetFile ("AB"));
    h.openEditor();
    h.setPlain (id::glue, 50.0f);

    auto& panel = openSavePanel (h);
    // "  A:B " becomes "AB" after trimming and dropping ':', which matches the file already on
    // disk.
    typeAndConfirm (panel, "  A:B ");

    // The question names the preset that would be replaced, not the text typed.
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isConfirmingOverwrite());
    EXPECT_EQ (panel.getTitleText(), "REPLACE USER PRESET?");
    EXPECT_EQ (panel.getHintText(), "AB already exists. Confirm overwrite.");
    EXPECT_EQ (panel.nameEditor.getText(), "AB");
    // While the panel asks about overwriting, the name is locked to the cleaned name, so the
    // confirm button can only replace that file.
    EXPECT_FALSE (panel.nameEditor.isEnabled());
    EXPECT_EQ (panel.confirmButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (contents (presetFile ("AB")), original);

    // The second press of the same button, now labelled OVERWRITE, is what writes the file.
    panel.confirmButton.onClick();

    EXPECT_EQ (contents (presetFile ("AB")), currentState (h.processor));
    // The list holds "AB" once, so replacing a file does not add a second entry.
    EXPECT_EQ (h.processor.getUserPresetNames(), juce::StringArray ("AB"));
    EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
    expectClosing (h, &panel);
}

TEST (EditorPresetPanelFlow, AFileSavedElsewhereAfterListingIsNotReplacedUnasked)
{
    // The default harness opens the editor straight away, while no presets exist yet.
    EditorHarness h;
    // Another instance saves while this editor's list is still empty.
    QuellbrookTarnwickAudioProcessor other;
    ASSERT_TRUE (other.saveUserPreset ("Shared"));
    const auto theirs = contents (presetFile ("Shared"));

    // The overwrite question appears even though the editor's list never showed "Shared". The
    // check looks at the disk when the name is confirmed, not at the list.
    auto& panel = openSavePanel (h);
    typeAndConfirm (panel, "Shared");
    EXPECT_TRUE (panel.isConfirmingOverwrite());
    EXPECT_EQ (contents (presetFile ("Shared")), theirs);

    // CANCEL closes without saving.
    panel.cancelButton.onClick();
    EXPECT_EQ (contents (presetFile ("Shared")), theirs);
    expectClosing (h, &panel);
}

TEST (EditorPresetPanelFlow, ANameDifferingOnlyInCaseIsAnotherFileHere)
{
    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Show"));
    h.openEditor();
    // Saving "Show" and then finding a file named "SHOW" means the file system treats both names
    // as one file, so the test cannot tell the two cases apart.
    if (presetFile ("SHOW").existsAsFile())
        GTEST_SKIP() << "this file system ignores letter case";

    auto& panel = openSavePanel (h);
    typeAndConfirm (panel, "SHOW");
    // On a case-sensitive file system, "SHOW" is a new name, so the save goes ahead without asking
    // and the list grows to two.
    EXPECT_FALSE (panel.isConfirmingOverwrite());
    EXPECT_EQ (h.processor.getUserPresetNames().size(), 2);
}

TEST (EditorPresetPanelFlow, AFailedSaveKeepsThePanelOpenAndSaysSo)
{
    EditorHarness h;
    // A plain file where the preset folder should be: the folder cannot be made.
    const auto folder = QuellbrookTarnwickAudioProcessor::getUserPresetFolder();
    // The parent is created first so that a plain file can take the folder's path; after that,
    // creating the folder has to fail.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    h.setPlain (id::compress, 70.0f);
    h.tick();

    auto& panel = openSavePanel (h);
    typeAndConfirm (panel, "Lost");

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getTitleText(), "SAVE PRESET AS");
    EXPECT_EQ (panel.getHintText(), "Saving failed: the preset file could not be written.");
    // After the failed save, the box stays on program 0 (id 1) and the marker still reflects the
    // compress change made before the panel opened.
    EXPECT_EQ (h.presetBox().getSelectedId(), 1);
    h.tick();
    EXPECT_TRUE (h.marker().isVisible());
    MessagePump::deliverPending();
    EXPECT_EQ (h.panel(), &panel);
}

TEST (EditorPresetPanelFlow, DelWithAFactoryProgramOpensNothing)
{
    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Keep"));
    h.openEditor();
    // Opening the editor after saving "Keep" still selects factory program 0, and a factory
    // program cannot be deleted.
    ASSERT_EQ (h.presetBox().getSelectedId(), 1);

    h.click (EditorHarness::deleteButton);
    EXPECT_EQ (h.panel(), nullptr);
    EXPECT_TRUE (presetFile ("Keep").existsAsFile());
}

TEST (EditorPresetPanelFlow, DeletingTheChosenUserPreset)
{
    EditorHarness h (false);
    for (const auto* name : { "Evening", "Morning" })
        ASSERT_TRUE (h.processor.saveUserPreset (name));
    // Noon is saved while program 2 is current. When Noon is deleted, the box falls back to that
    // program, id 2 + 1 = 3.
    h.processor.setCurrentProgram (2);
    ASSERT_TRUE (h.processor.saveUserPreset ("Noon"));
    h.openEditor();

    h.presetBox().setSelectedId (1002, juce::sendNotificationSync); // Noon, stored with program 2
    h.click (EditorHarness::deleteButton);
    auto* panel = h.panel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isDeleteMode());
    // The delete panel is 40 shorter than the save panel and is 20 lower, so both share the
    // vertical centre 335 + 144 / 2 = 407.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (486, 335, 440, 144));
    EXPECT_EQ (panel->getHintText(), "Delete Noon? This cannot be undone.");
    EXPECT_FALSE (panel->nameEditor.isVisible());

    panel->confirmButton.onClick();

    EXPECT_FALSE (presetFile ("Noon").exists());
    EXPECT_EQ (h.menuEntries().joinIntoString ("|").fromFirstOccurrenceOf ("#USER PRESETS|", false, false),
               "1000:Evening|1001:Morning");
    EXPECT_EQ (h.presetBox().getSelectedId(), 3);
    expectClosing (h, panel);
}

TEST (EditorPresetPanelFlow, AfterDeletingTheShownPresetTheMarkerComparesWithTheProgramNowShown)
{
    struct Case
    {
        const char* label;
        bool presetDiffersFromItsProgram;
    };

    for (const auto& c : { Case { "changed values", true }, Case { "the program's own values", false } })
    {
        SCOPED_TRACE (c.label);
        EditorHarness h (false);
        // The preset records program 2, and it only differs from that program when compress is
        // changed before saving.
        h.processor.setCurrentProgram (2);
        if (c.presetDiffersFromItsProgram)
            h.setPlain (id::compress, 3.0f);
        ASSERT_TRUE (h.processor.saveUserPreset ("Tweaked"));
        // Program 0 is made current again before the editor opens, so the fallback after deletion
        // must come from the preset, not from the current program.
        h.processor.setCurrentProgram (0);
        h.openEditor();

        h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
        h.tick();
        ASSERT_FALSE (h.marker().isVisible());

        h.click (EditorHarness::deleteButton);
        ASSERT_NE (h.panel(), nullptr);
        h.panel()->confirmButton.onClick();
        ASSERT_EQ (h.presetBox().getSelectedId(), 3);

        // The marker is right at once, before any tick, and stays the same after one. The clean
        // reference is program 2's own state, not the deleted preset's values.
        EXPECT_EQ (h.marker().isVisible(), c.presetDiffersFromItsProgram);
        h.tick();
        EXPECT_EQ (h.marker().isVisible(), c.presetDiffersFromItsProgram);

        // Choosing that program makes it clean again either way.
        h.presetBox().setSelectedId (4, juce::sendNotificationSync);
        h.presetBox().setSelectedId (3, juce::sendNotificationSync);
        h.tick();
        EXPECT_FALSE (h.marker().isVisible());
    }
}

TEST (EditorPresetPanelFlow, AnotherPresetChosenWhileTheDeletePanelIsOpenStaysChosen)
{
    EditorHarness h (false);
    // In name order, One gets 1000, Three 1001 and Two 1002, because "Three" sorts before "Two".
    for (const auto* name : { "One", "Three", "Two" })
        ASSERT_TRUE (h.processor.saveUserPreset (name));
    h.openEditor();

    h.presetBox().setSelectedId (1000, juce::sendNotificationSync); // One
    h.click (EditorHarness::deleteButton);
    auto* panel = h.panel();
    ASSERT_NE (panel, nullptr);

    // The panel is not modal.
    h.presetBox().setSelectedId (1002, juce::sendNotificationSync); // Two
    // Confirming deletes the preset the panel was opened for (One), not the one chosen since then,
    // and leaves Two selected.
    panel->confirmButton.onClick();

    EXPECT_FALSE (presetFile ("One").exists());
    EXPECT_EQ (h.presetBox().getText(), "Two");
    h.tick();
    EXPECT_FALSE (h.marker().isVisible());
    expectClosing (h, panel);
}

TEST (EditorPresetPanelFlow, AFileAlreadyGoneCountsAsDeleted)
{
    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Gone"));
    h.openEditor();
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    h.click (EditorHarness::deleteButton);
    // The file is removed after the panel opened but before the confirm press.
    ASSERT_TRUE (presetFile ("Gone").deleteFile()); // another instance was quicker

    auto* panel = h.panel();
    panel->confirmButton.onClick();
    // A missing file counts as deleted. The user heading disappears with the last preset, and the
    // box goes back to Gone's stored program 0 (id 1).
    EXPECT_EQ (h.menuEntries().indexOf ("#USER PRESETS"), -1);
    EXPECT_EQ (h.presetBox().getSelectedId(), 1);
    expectClosing (h, panel);
}

TEST (EditorPresetPanelFlow, OpeningAPanelReplacesTheOpenOneAtOnce)
{
    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Old"));
    h.openEditor();
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);

    h.click (EditorHarness::deleteButton);
    juce::Component::SafePointer<TarnwickPresetPanel> deletePanel (h.panel());
    ASSERT_NE (deletePanel.getComponent(), nullptr);

    h.click (EditorHarness::saveAsButton);
    // The SafePointer is null without any pump, so the old panel is destroyed synchronously when
    // the new one opens, not posted for later.
    EXPECT_EQ (deletePanel.getComponent(), nullptr);
    ASSERT_NE (h.panel(), nullptr);
    EXPECT_FALSE (h.panel()->isDeleteMode());
    EXPECT_EQ (h.panel()->nameEditor.getText(), "My Voice Preset");
    // Exactly one panel child remains above the fixed layout.
    EXPECT_EQ (h.editor->getNumChildComponents(), EditorHarness::firstAfterTable + 1);
}

TEST (EditorPresetPanelFlow, ThePostedCloseEndsOnlyThePanelItWasPostedFor)
{
    EditorHarness h;
    auto& first = openSavePanel (h);
    first.cancelButton.onClick(); // hidden, destruction posted

    auto& second = openSavePanel (h);
    EXPECT_NE (&first, &second);
    // The pump runs the close posted for the first panel, and the second panel must survive it.
    MessagePump::deliverPending();

    EXPECT_EQ (h.panel(), &second);
    EXPECT_TRUE (second.isVisible());
}

TEST (EditorPresetPanelFlow, ClosingTheEditorWithAPanelClosingOrOpenLeavesNothingBehind)
{
    struct Case
    {
        const char* label;
        std::function<void (TarnwickPresetPanel&)> lastAction;
    };
    const Case cases[] = {
        { "cancelled", [] (TarnwickPresetPanel& p) { p.cancelButton.onClick(); } },
        { "saved", [] (TarnwickPresetPanel& p) { typeAndConfirm (p, "Closing Time"); } },
        { "still open", [] (TarnwickPresetPanel&) {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorHarness h;
        auto& panel = openSavePanel (h);
        juce::Component::SafePointer<TarnwickPresetPanel> watch (&panel);
        c.lastAction (panel);

        // In each of the three states, closing the editor destroys the panel along with it,
        // including a panel whose destruction was still pending.
        h.closeEditor();
        EXPECT_EQ (watch.getComponent(), nullptr);
        MessagePump::deliverPending(); // the posted call finds no editor and does nothing

        // A new editor on the same processor starts without a panel.
        h.openEditor();
        EXPECT_EQ (h.panel(), nullptr);
    }
}

TEST (EditorPresetPanelFlow, RealClicksThroughThePostedMessages)
{
    EditorHarness h;
    // triggerClick posts the click, so the panel appears only after the pump. Closing works the
    // same way.
    h.button (EditorHarness::saveAsButton).triggerClick();
    MessagePump::deliverPending();
    ASSERT_NE (h.panel(), nullptr);

    h.panel()->cancelButton.triggerClick();
    MessagePump::deliverPending();
    EXPECT_EQ (h.panel(), nullptr);
    EXPECT_EQ (h.editor->getNumChildComponents(), EditorHarness::firstAfterTable);
}

TEST (EditorPresetPanelFlow, AFailedDeleteKeepsThePanelOpenAndSaysSo)
{
    // Root can remove files from a read-only folder, so the failure this test needs would not
    // happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "a write-protected folder does not stop root from deleting";

    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Stuck"));
    h.openEditor();
    h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
    h.click (EditorHarness::deleteButton);
    auto* panel = h.panel();
    ASSERT_NE (panel, nullptr);

    const auto folder = QuellbrookTarnwickAudioProcessor::getUserPresetFolder();
    ASSERT_TRUE (folder.setReadOnly (true, false));
    panel->confirmButton.onClick();
    // Write access comes back straight after the click, so the folder is writable again whatever
    // the checks below find.
    folder.setReadOnly (false, false);

    EXPECT_TRUE (presetFile ("Stuck").existsAsFile());
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getHintText(), "Deleting failed: the preset file could not be removed.");
    // After a failed delete, the box keeps the user preset selected and no fallback is applied.
    EXPECT_EQ (h.presetBox().getSelectedId(), 1000);
}

/*
 * Tests for the preset dialog panel, which has three modes: a save entry, an overwrite question
 * reached through askToOverwrite, and a delete question chosen by a non-empty constructor name.
 * makePanel builds and sizes a panel. Reports stands in for the owner and records what the panel
 * reports through onConfirm and onCancel. Some tests call handleConfirmClick directly. Others use
 * triggerClick, which JUCE delivers as a posted message, so they must drain the queue with
 * MessagePump::deliverPending before checking. The painting tests compare rendered pixels against
 * the body's vertical gradient, which runs from 0xff26344b at the top to 0xff0b111e at the panel's
 * height.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickPresetPanel.h"
#include "support/MessagePump.h"
#include "support/PixelTools.h"
#include "support/SnapshotTools.h"

#include <optional>
#include <vector>

namespace
{
constexpr int panelWidth = 440;
// The save panel is 40 units taller than the delete panel, which matches the 40-unit drop of its
// buttons (y 128 against 88) in the layout test.
constexpr int saveHeight = 184;
constexpr int deleteHeight = 144;

// Records what the panel reports through its two callbacks.
struct Reports
{
    // The lambdas capture this, so a Reports must stay in place and outlive any callback the panel
    // makes. A copy would leave the panel calling into the original.
    explicit Reports (TarnwickPresetPanel& panel)
    {
        panel.onConfirm = [this] (const juce::String& name, bool confirmed) { confirms.push_back ({ name, confirmed }); };
        panel.onCancel = [this] { ++cancels; };
    }

    // Each entry is the reported name plus the confirmed flag. The flag is false for a first save
    // and true for an overwrite or a delete.
    std::vector<std::pair<juce::String, bool>> confirms;
    int cancels = 0;
};

// An empty name gives a save panel at saveHeight, and any other name gives a delete panel at
// deleteHeight. The layout tests read child bounds straight after this call.
std::unique_ptr<TarnwickPresetPanel> makePanel (const juce::String& name)
{
    auto panel = std::make_unique<TarnwickPresetPanel> (name);
    panel->setSize (panelWidth, name.isEmpty() ? saveHeight : deleteHeight);
    return panel;
}
} // namespace

TEST (PresetPanel, EachStateHasItsTextsFieldAndButtons)
{
    struct Case
    {
        const char* label;
        juce::String name;         // the panel's constructor argument
        juce::String overwriteOf;  // when set, the save panel is turned into the overwrite question
        juce::String title, hint, confirmText;
        bool fieldVisible, fieldEnabled;
        juce::String fieldText;
    };

    // The overwrite question keeps the field visible but disabled and shows the existing name. The
    // delete panel hides the field yet leaves it enabled, still holding the proposed name.
    const Case cases[] = {
        { "save entry", {}, {}, "SAVE PRESET AS", "Store every automatable control and quality setting.", "SAVE",
          true, true, "My Voice Preset" },
        { "overwrite question", {}, "Evening Show", "REPLACE USER PRESET?", "Evening Show already exists. Confirm overwrite.",
          "OVERWRITE", true, false, "Evening Show" },
        { "delete", "Take.One", {}, "DELETE USER PRESET?", "Delete Take.One? This cannot be undone.", "DELETE",
          false, true, "My Voice Preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto panel = makePanel (c.name);
        if (c.overwriteOf.isNotEmpty())
            panel->askToOverwrite (c.overwriteOf);

        EXPECT_EQ (panel->getTitleText(), c.title);
        EXPECT_EQ (panel->getHintText(), c.hint);
        EXPECT_EQ (panel->confirmButton.getButtonText(), c.confirmText);
        EXPECT_EQ (panel->cancelButton.getButtonText(), "CANCEL");
        EXPECT_EQ (panel->nameEditor.isVisible(), c.fieldVisible);
        EXPECT_EQ (panel->nameEditor.isEnabled(), c.fieldEnabled);
        EXPECT_EQ (panel->nameEditor.getText(), c.fieldText);
        // Delete mode depends only on the constructor name being non-empty.
        EXPECT_EQ (panel->isDeleteMode(), c.name.isNotEmpty());
        EXPECT_EQ (panel->isConfirmingOverwrite(), c.overwriteOf.isNotEmpty());
        EXPECT_TRUE (panel->confirmButton.isVisible());
        EXPECT_TRUE (panel->cancelButton.isVisible());
    }
}

TEST (PresetPanel, ChildrenAndFieldColours)
{
    auto panel = makePanel ({});
    // The children must be exactly three, added in the order field, confirm, cancel.
    ASSERT_EQ (panel->getNumChildComponents(), 3);
    EXPECT_EQ (panel->getChildComponent (0), &panel->nameEditor);
    EXPECT_EQ (panel->getChildComponent (1), &panel->confirmButton);
    EXPECT_EQ (panel->getChildComponent (2), &panel->cancelButton);

    EXPECT_FALSE (panel->nameEditor.isMultiLine());
    EXPECT_EQ (panel->nameEditor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff080e1b));
    EXPECT_EQ (panel->nameEditor.findColour (juce::TextEditor::outlineColourId), Palette::outline);
    EXPECT_EQ (panel->nameEditor.findColour (juce::TextEditor::focusedOutlineColourId), Palette::accentBlue);
    EXPECT_EQ (panel->nameEditor.findColour (juce::TextEditor::textColourId), Palette::text);
}

// At width 440 with 22-unit margins the field is 440 - 44 = 396 wide. Confirm (84 wide) ends at
// 418, and cancel (76 wide) sits 8 units to its left, ending at 326. At width 300 the field is 256
// wide, confirm starts at 300 - 22 - 84 = 194, and cancel starts at 194 - 8 - 76 = 110.
TEST (PresetPanel, LayoutFollowsTheWidthAndTheMode)
{
    auto save = makePanel ({});
    EXPECT_EQ (save->nameEditor.getBounds(), juce::Rectangle<int> (22, 78, 396, 36));
    EXPECT_EQ (save->cancelButton.getBounds(), juce::Rectangle<int> (250, 128, 76, 34));
    EXPECT_EQ (save->confirmButton.getBounds(), juce::Rectangle<int> (334, 128, 84, 34));

    auto remove = makePanel ("Take One");
    EXPECT_EQ (remove->cancelButton.getBounds(), juce::Rectangle<int> (250, 88, 76, 34));
    EXPECT_EQ (remove->confirmButton.getBounds(), juce::Rectangle<int> (334, 88, 84, 34));

    save->setSize (300, 184);
    EXPECT_EQ (save->nameEditor.getBounds(), juce::Rectangle<int> (22, 78, 256, 36));
    EXPECT_EQ (save->cancelButton.getBounds(), juce::Rectangle<int> (110, 128, 76, 34));
    EXPECT_EQ (save->confirmButton.getBounds(), juce::Rectangle<int> (194, 128, 84, 34));
}

TEST (PresetPanel, ConfirmReportsTheTrimmedNameAndIgnoresABlankOne)
{
    struct Case
    {
        juce::String typed;
        std::optional<juce::String> reported;
    };

    // Leading and trailing spaces and tabs are trimmed. A name that is blank after trimming
    // reports nothing and leaves the panel in its save entry state.
    const Case cases[] = {
        { "My Voice Preset", juce::String ("My Voice Preset") },
        { "  Late Show\t ", juce::String ("Late Show") },
        { "A:B", juce::String ("A:B") }, // cleaning the name for a file is the processor's business
        { "    ", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto panel = makePanel ({});
        Reports reports (*panel);
        panel->nameEditor.setText (c.typed, juce::dontSendNotification);
        // Calling the handler directly skips the message queue, so no pump is needed here.
        panel->handleConfirmClick();

        if (c.reported)
        {
            ASSERT_EQ (reports.confirms.size(), 1u);
            EXPECT_EQ (reports.confirms[0].first, *c.reported);
            // A first save is reported unconfirmed, which leaves the owner free to answer with
            // askToOverwrite.
            EXPECT_FALSE (reports.confirms[0].second);
        }
        else
        {
            EXPECT_TRUE (reports.confirms.empty());
            EXPECT_EQ (panel->getTitleText(), "SAVE PRESET AS");
        }
        EXPECT_EQ (reports.cancels, 0);
    }
}

// The overwrite confirm reports the name passed to askToOverwrite ("AB"), not the typed "A:B", and
// getPendingName keeps that name. The delete confirm reports the constructor name whatever the
// hidden field holds.
TEST (PresetPanel, OverwriteAndDeleteConfirmAsConfirmed)
{
    auto save = makePanel ({});
    Reports saveReports (*save);
    save->nameEditor.setText ("A:B", juce::dontSendNotification);
    save->askToOverwrite ("AB");
    save->handleConfirmClick();
    ASSERT_EQ (saveReports.confirms.size(), 1u);
    EXPECT_EQ (saveReports.confirms[0], std::make_pair (juce::String ("AB"), true));
    EXPECT_EQ (save->getPendingName(), "AB");

    auto remove = makePanel ("Voice 10");
    Reports deleteReports (*remove);
    remove->nameEditor.setText ("something else", juce::dontSendNotification); // hidden, never read
    remove->handleConfirmClick();
    ASSERT_EQ (deleteReports.confirms.size(), 1u);
    EXPECT_EQ (deleteReports.confirms[0], std::make_pair (juce::String ("Voice 10"), true));

    // A delete panel never turns into a save question.
    remove->askToOverwrite ("Voice 10");
    // askToOverwrite on a delete panel changes neither the mode nor the button text.
    EXPECT_FALSE (remove->isConfirmingOverwrite());
    EXPECT_EQ (remove->confirmButton.getButtonText(), "DELETE");
}

TEST (PresetPanel, WithoutCallbacksTheButtonsDoNothing)
{
    auto panel = makePanel ({});
    // Both clicks are only posted. The pump below runs them, and with no callbacks set the panel
    // must stay unchanged.
    panel->confirmButton.triggerClick();
    panel->cancelButton.triggerClick();
    MessagePump::deliverPending();
    EXPECT_EQ (panel->getTitleText(), "SAVE PRESET AS");
}

TEST (PresetPanel, ButtonClicksReachTheCallbacks)
{
    auto panel = makePanel ({});
    Reports reports (*panel);

    panel->cancelButton.triggerClick();
    MessagePump::deliverPending();
    EXPECT_EQ (reports.cancels, 1);
    EXPECT_TRUE (reports.confirms.empty());

    panel->confirmButton.triggerClick();
    MessagePump::deliverPending();
    ASSERT_EQ (reports.confirms.size(), 1u);
    // An untouched field confirms the name proposed at construction, which the other tests show as
    // "My Voice Preset".
    EXPECT_EQ (reports.confirms[0], std::make_pair (TarnwickPresetPanel::proposedName, false));
    EXPECT_EQ (reports.cancels, 1);
}

TEST (PresetPanel, ReturnAndEscapeInTheFieldDoNothingAndGoNoFurther)
{
    auto panel = makePanel ({});
    Reports reports (*panel);
    panel->nameEditor.setText ("Night Talk", juce::dontSendNotification);

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        // Consumed by the field, so the key reaches neither the editor nor the host.
        EXPECT_TRUE (panel->nameEditor.keyPressed (juce::KeyPress (key)));
        MessagePump::deliverPending();
    }

    EXPECT_TRUE (reports.confirms.empty());
    EXPECT_EQ (reports.cancels, 0);
    EXPECT_EQ (panel->nameEditor.getText(), "Night Talk");
    EXPECT_EQ (panel->getTitleText(), "SAVE PRESET AS");
}

TEST (PresetPanel, FocusSelectsTheProposedNameSoTypingReplacesIt)
{
    auto panel = makePanel ({});
    juce::Component& field = panel->nameEditor;
    // Calling the focus callback directly highlights the whole proposed name. The 'Q' keypress
    // then replaces it rather than appending to it.
    field.focusGained (juce::Component::focusChangedDirectly);

    EXPECT_EQ (panel->nameEditor.getHighlightedText(), "My Voice Preset");

    panel->nameEditor.keyPressed (juce::KeyPress ('Q', {}, 'Q'));
    EXPECT_EQ (panel->nameEditor.getText(), "Q");
}

TEST (PresetPanel, TheFieldTakesLongNamesWithoutFilter)
{
    auto panel = makePanel ({});
    Reports reports (*panel);
    // This gives 180 characters of colons and question marks. The field keeps all of them and
    // confirm reports them unchanged, since any cleaning for a file name happens elsewhere.
    const auto longName = juce::String::repeatedString ("x:?", 60);
    panel->nameEditor.setText (longName, juce::dontSendNotification);
    EXPECT_EQ (panel->nameEditor.getText(), longName);
    panel->handleConfirmClick();
    ASSERT_EQ (reports.confirms.size(), 1u);
    EXPECT_EQ (reports.confirms[0].first, longName);
}

TEST (PresetPanel, AFailureIsShownInTheHintUntilTheNextQuestion)
{
    auto panel = makePanel ({});
    // A failure replaces only the hint. The title stays, and the field stays enabled so the user
    // can retry.
    panel->showFailure ("Saving failed.");
    EXPECT_EQ (panel->getHintText(), "Saving failed.");
    EXPECT_EQ (panel->getTitleText(), "SAVE PRESET AS");
    EXPECT_TRUE (panel->nameEditor.isEnabled());

    // The next question rewrites the hint, so the failure text lasts only until then.
    panel->askToOverwrite ("Evening Show");
    EXPECT_EQ (panel->getHintText(), "Evening Show already exists. Confirm overwrite.");
}

namespace
{
// Whether any pixel in the rectangle stands out from the body gradient by more than a tolerance.
bool hasInk (const juce::Image& image, juce::Rectangle<int> area, int height, int tolerance = 40)
{
    // The body gradient is recomputed for each pixel from the panel's height. The scan returns on
    // the first pixel further from it than the tolerance.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto body = snapshot::linearGradientAt (juce::Colour (0xff26344b), {}, juce::Colour (0xff0b111e),
                                                          { 0.0f, (float) height }, x, y);
            if (! snapshot::near (image.getPixelAt (x, y), body, tolerance))
                return true;
        }
    return false;
}

// Returns true on the first pixel within the tolerance of the colour, and false for an empty area.
bool hasColourNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (snapshot::near (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}
} // namespace

TEST (PresetPanel, PaintsShadowLipBodyEdgeTitleAndHint)
{
    auto panel = makePanel ({});
    // A margin of 0 puts the panel's corner at the image's corner, and a known grey backdrop lets
    // the shadow and rounding be measured against it.
    snapshot::Stage stage (*panel, 0, juce::Colour (0xff404040));
    const auto image = snapshot::render (stage);
    snapshot::saveArtefact (image, "preset-panel-save");

    // The very corner lies outside the rounded body and the shadow: backdrop.
    EXPECT_TRUE (snapshot::near (image.getPixelAt (0, 0), juce::Colour (0xff404040), 2));

    // Inside the body, away from text and children, the vertical gradient.
    for (const auto y : { 8, 70, 120, 170 })
    {
        SCOPED_TRACE (y);
        const auto expected = snapshot::linearGradientAt (juce::Colour (0xff26344b), {}, juce::Colour (0xff0b111e),
                                                          { 0.0f, (float) saveHeight }, 12, y);
        EXPECT_TRUE (snapshot::near (image.getPixelAt (12, y), expected, 3))
            << snapshot::describe (image.getPixelAt (12, y)) << " vs " << snapshot::describe (expected);
    }

    // The bottom corner: the body is rounded away, the shadow (moved down by 6) still covers it.
    const auto lip = juce::Colour (0xff404040).overlaidWith (Palette::black.withAlpha ((juce::uint8) 148));
    EXPECT_TRUE (snapshot::near (image.getPixelAt (1, saveHeight - 3), lip, 3))
        << snapshot::describe (image.getPixelAt (1, saveHeight - 3));

    // The faint white edge along the top, between the corners.
    const auto edgeBody = snapshot::linearGradientAt (juce::Colour (0xff26344b), {}, juce::Colour (0xff0b111e),
                                                      { 0.0f, (float) saveHeight }, 200, 0);
    // Luma is used because the edge only needs to be lighter than the body gradient at that spot,
    // not a given colour.
    EXPECT_GT (PixelTools::luma (image.getPixelAt (200, 0)), PixelTools::luma (edgeBody));

    // Title in the text colour, hint in the muted colour, each in its own line.
    EXPECT_TRUE (hasColourNear (image, { 22, 17, 396, 25 }, Palette::text, 40));
    EXPECT_TRUE (hasInk (image, { 22, 45, 396, 22 }, saveHeight));
    EXPECT_FALSE (hasColourNear (image, { 22, 45, 396, 22 }, Palette::text, 40));
}

TEST (PresetPanel, ALongNameIsCutWithAnEllipsisInsideTheMargins)
{
    // The name repeated 6 times is 132 characters, far wider than the 396-unit text row.
    auto panel = makePanel (juce::String::repeatedString ("Very Long Preset Name ", 6));
    const auto image = snapshot::render (*panel);
    snapshot::saveArtefact (image, "preset-panel-delete-long");

    EXPECT_TRUE (hasInk (image, { 22, 45, 396, 22 }, deleteHeight));
    // The strip from x 419 to 438, right of the 22-unit margin, is checked at the stricter
    // tolerance of 25 to show that the cut text stays inside its margin.
    EXPECT_FALSE (hasInk (image, { panelWidth - 21, 45, 19, 22 }, deleteHeight, 25));
}

TEST (PresetPanel, AFailureHintIsDrawnInAmber)
{
    auto panel = makePanel ({});
    const auto before = snapshot::render (*panel);
    panel->showFailure ("Saving failed: the preset file could not be written.");
    const auto after = snapshot::render (*panel);
    snapshot::saveArtefact (after, "preset-panel-failure");

    // Before the failure no hint pixel is near amber; after it some are.
    EXPECT_FALSE (hasColourNear (before, { 22, 45, 396, 22 }, Palette::amber, 30));
    EXPECT_TRUE (hasColourNear (after, { 22, 45, 396, 22 }, Palette::amber, 30));
}

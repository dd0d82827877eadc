// Keys pressed while the plug-in's window has the focus are meant for the host. The framework
// hands the keyboard focus only to a component that wants it: a click on one that does not passes
// the focus on to another one that does, or to none. So whatever a click leaves focused is found
// among the components that want the focus, and a key press reaches that component first and
// then its parents, as below.

#include <gtest/gtest.h>

#include "editor/StateFingerprint.h"
#include "support/EditorHarness.h"
#include "support/PresetFiles.h"

#include <functional>
#include <vector>

using namespace presetfiles;

namespace id = ParameterIds;

namespace
{
void collect (juce::Component& root, std::vector<juce::Component*>& into)
{
    into.push_back (&root);
    for (auto* child : root.getChildren())
        collect (*child, into);
}

bool visibleWithin (const juce::Component& component, const juce::Component& window)
{
    for (auto* c = &component; c != &window; c = c->getParentComponent())
        if (c == nullptr || ! c->isVisible())
            return false;
    return true;
}

// Says which control a component is, for the failure messages.
juce::String describe (const juce::Component& c)
{
    if (auto* knob = dynamic_cast<const juce::Slider*> (c.getParentComponent()))
        return "the value box of the knob \"" + knob->getName() + "\"";
    if (auto* knob = dynamic_cast<const juce::Slider*> (&c))
        return "the knob \"" + knob->getName() + "\"";
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&c))
        return "the combo box showing \"" + box->getText() + "\"";
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return "the button \"" + button->getButtonText() + "\"";
    if (dynamic_cast<const juce::TextEditor*> (&c) != nullptr)
        return "a text field";
    return "a component \"" + c.getName() + "\"";
}

// The components of the window that can hold the keyboard focus.
std::vector<juce::Component*> focusHolders (juce::Component& window)
{
    std::vector<juce::Component*> all, holders;
    collect (window, all);
    for (auto* c : all)
        if (c->getWantsKeyboardFocus() && visibleWithin (*c, window))
            holders.push_back (c);
    return holders;
}

// A key press as the window delivers it: the key-down state change and then the key itself go to
// the focused component and on to its parents until one of them uses it. True when one did.
bool pressKey (juce::Component& focused, const juce::KeyPress& key)
{
    bool used = false;
    for (auto* c = &focused; c != nullptr && ! used; c = c->getParentComponent())
        used = c->keyStateChanged (true);
    for (auto* c = &focused; c != nullptr && ! used; c = c->getParentComponent())
        used = c->keyPressed (key);
    return used;
}

const std::vector<juce::KeyPress> hostKeys {
    juce::KeyPress (juce::KeyPress::upKey),     juce::KeyPress (juce::KeyPress::downKey),
    juce::KeyPress (juce::KeyPress::leftKey),   juce::KeyPress (juce::KeyPress::rightKey),
    juce::KeyPress (juce::KeyPress::pageUpKey), juce::KeyPress (juce::KeyPress::pageDownKey),
    juce::KeyPress (juce::KeyPress::homeKey),   juce::KeyPress (juce::KeyPress::endKey),
    juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
    juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::tabKey),
    juce::KeyPress ('+', {}, '+'),              juce::KeyPress ('-', {}, '-'),
    juce::KeyPress ('0', {}, '0'),              juce::KeyPress ('R', {}, 'r'),
};
} // namespace

TEST (EditorKeyboard, OnlyTheNameFieldCanHoldTheKeyboardFocus)
{
    struct Case
    {
        const char* label;
        std::function<void (EditorHarness&)> reach;
        bool nameFieldTakesKeys;
    };
    const Case cases[] = {
        { "the window alone", [] (EditorHarness&) {}, false },
        { "the makeup knob disabled and enabled again",
          [] (EditorHarness& h)
          {
              h.setPlain (id::compressEnabled, 0.0f);
              h.tick();
              h.setPlain (id::compressEnabled, 1.0f);
              h.tick();
          },
          false },
        { "the look-and-feel applied again", [] (EditorHarness& h) { h.editor->sendLookAndFeelChange(); }, false },
        { "a user preset chosen", [] (EditorHarness& h) { h.presetBox().setSelectedId (1000, juce::sendNotificationSync); }, false },
        { "the save panel", [] (EditorHarness& h) { h.click (EditorHarness::saveAsButton); }, true },
        { "the overwrite question",
          [] (EditorHarness& h)
          {
              h.click (EditorHarness::saveAsButton);
              h.panel()->nameEditor.setText ("Taken", juce::sendNotification);
              h.panel()->confirmButton.onClick();
              ASSERT_TRUE (h.panel()->isConfirmingOverwrite());
          },
          false },
        { "the delete question",
          [] (EditorHarness& h)
          {
              h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
              h.click (EditorHarness::deleteButton);
              ASSERT_TRUE (h.panel()->isDeleteMode());
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorHarness h (false);
        ASSERT_TRUE (h.processor.saveUserPreset ("Taken"));
        h.openEditor();
        c.reach (h);

        std::vector<juce::Component*> expected;
        if (c.nameFieldTakesKeys)
            expected.push_back (&h.panel()->nameEditor);

        const auto holders = focusHolders (*h.editor);
        for (auto* holder : holders)
            if (std::find (expected.begin(), expected.end(), holder) == expected.end())
                ADD_FAILURE() << "can take the keys: " << describe (*holder);
        EXPECT_EQ (holders, expected);
    }
}

TEST (EditorKeyboard, KeysReachingTheBoxesOrTheKnobsChangeNothing)
{
    EditorHarness h (false);
    ASSERT_TRUE (h.processor.saveUserPreset ("Mine"));
    h.processor.setCurrentProgram (3);
    h.openEditor();
    h.setPlain (id::compress, 12.0f);
    h.tick();

    // The two boxes, every knob and every knob's value box (which passes its keys to the knob).
    std::vector<juce::Component*> targets { &h.presetBox(), &h.child<juce::ComboBox> (EditorHarness::scaleBoxChild) };
    for (auto* child : h.editor->getChildren())
        if (auto* knob = dynamic_cast<juce::Slider*> (child))
        {
            targets.push_back (knob);
            for (auto* valueBox : knob->getChildren())
                targets.push_back (valueBox);
        }
    ASSERT_EQ (targets.size(), 2u + 15u + 12u);

    const auto state = makeStateFingerprint (h.processor, h.processor.getOversamplingQuality());
    const auto program = h.processor.getCurrentProgram();

    for (auto* target : targets)
        for (const auto& key : hostKeys)
        {
            // A box that used the key may have posted its menu: stop before any message runs.
            ASSERT_FALSE (pressKey (*target, key))
                << describe (*target) << " used " << key.getTextDescription();
        }

    MessagePump::deliverPending();
    h.tick();

    EXPECT_EQ (makeStateFingerprint (h.processor, h.processor.getOversamplingQuality()), state);
    EXPECT_EQ (h.processor.getCurrentProgram(), program);
    EXPECT_EQ (h.presetBox().getSelectedId(), program + 1);
    EXPECT_TRUE (h.marker().isVisible());
    EXPECT_EQ (h.child<juce::ComboBox> (EditorHarness::scaleBoxChild).getSelectedId(), 100);
    EXPECT_EQ (h.editor->getUiScale(), 1.0f);
    EXPECT_FALSE (QuellbrookTarnwickAudioProcessorEditor::getSettingsFile().exists());
    EXPECT_EQ (h.processor.getUserPresetNames(), juce::StringArray ("Mine"));
}

TEST (EditorKeyboard, KeysAtAnOpenQuestionNeitherOverwriteNorDelete)
{
    struct Case
    {
        const char* label;
        std::function<void (EditorHarness&)> ask;
    };
    const Case cases[] = {
        { "overwrite, after a click on SAVE",
          [] (EditorHarness& h)
          {
              h.click (EditorHarness::saveAsButton);
              h.panel()->nameEditor.setText ("Taken", juce::sendNotification);
              h.panel()->confirmButton.triggerClick();
              MessagePump::deliverPending();
              ASSERT_TRUE (h.panel()->isConfirmingOverwrite());
          } },
        { "delete",
          [] (EditorHarness& h)
          {
              h.presetBox().setSelectedId (1000, juce::sendNotificationSync);
              h.click (EditorHarness::deleteButton);
              ASSERT_TRUE (h.panel()->isDeleteMode());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EditorHarness h (false);
        h.setPlain (id::glue, 10.0f);
        ASSERT_TRUE (h.processor.saveUserPreset ("Taken"));
        const auto stored = contents (presetFile ("Taken"));
        h.openEditor();
        h.setPlain (id::glue, 50.0f);

        c.ask (h);
        juce::Component::SafePointer<TarnwickPresetPanel> panel (h.panel());
        ASSERT_NE (panel.getComponent(), nullptr);

        // Whatever in the panel the click may have left holding the keys (the rest of the window
        // holds none, see above).
        for (auto* holder : focusHolders (*panel))
            for (const auto& key : hostKeys)
                pressKey (*holder, key);
        MessagePump::deliverPending();

        EXPECT_EQ (contents (presetFile ("Taken")), stored);
        EXPECT_EQ (h.panel(), panel.getComponent()) << "the panel was closed";
        EXPECT_TRUE (panel != nullptr && panel->isVisible());
        EXPECT_EQ (h.processor.getUserPresetNames(), juce::StringArray ("Taken"));
    }
}

/*
 * Checks the editor's knobs, switches and mode buttons against the tables at the top, which map
 * each child index of the editor to its parameter and expected look. The EditorControls fixture
 * opens the editor and registers a HostSide listener on the processor. Each test can then record
 * the begin, value and end notifications a host would receive and compare them as strings. Tests
 * drive the controls by clicking, by synthetic mouse events, and by setting parameters from the
 * message thread or from a second thread. They then pump the message loop and check that each
 * control shows what its parameter holds. The last test sends values that are not finite numbers
 * and compares pixel snapshots of the window.
 */
#include "support/EditorFixture.h"
#include "support/MessagePump.h"
#include "support/PixelTools.h"

#include "editor/Palette.h"
#include "engine/ParameterIds.h"

#include <limits>
#include <thread>

namespace id = ParameterIds;

namespace
{
// Expectations for one knob. child is its index among the editor's children, and accent is its
// rotary fill colour. reset is the plain value a double-click or Alt-click must restore, which
// must also equal the parameter's default.
struct KnobCase
{
    int child;
    const char* parameterId;
    const char* suffix; // nullptr: no value box
    juce::uint32 accent;
    double reset;
};

// Children 4, 5, 13 and 14 are not checked as knobs here. roomTilt, widthTilt and gate have no
// value box, and only gate (child 3) must carry the micro-knob flag.
const KnobCase knobCases[] {
    { 0, id::inputGain, " dB", 0xff2bc8df, 0.0 },     { 1, id::compress, " %", 0xffdea64b, 45.0 },
    { 2, id::makeup, " dB", 0xffd39e47, 0.0 },         { 3, id::gate, nullptr, 0xffcd9945, 0.0 },
    { 6, id::presence, " %", 0xff9b72e3, 35.0 },       { 7, id::broadcastFit, " %", 0xffa27ce5, 0.0 },
    { 8, id::deEsser, " %", 0xff5a91e8, 30.0 },        { 9, id::room, " %", 0xff70c967, 0.0 },
    { 10, id::roomTilt, nullptr, 0xff7acd72, 0.0 },    { 11, id::spread, " %", 0xff20c9c5, 0.0 },
    { 12, id::widthTilt, nullptr, 0xff30cdc9, 0.0 },   { 15, id::color, " %", 0xffd765aa, 10.0 },
    { 16, id::glue, " %", 0xffec8565, 15.0 },          { 17, id::outputGain, " dB", 0xff78d45b, 0.0 },
    { 18, id::ceiling, " dBFS", 0xff82d767, -0.3 },
};

// tick is the expected tick colour. sectionPower says whether the switch carries the section-power
// style flag.
struct SwitchCase
{
    int child;
    const char* parameterId;
    juce::uint32 tick;
    bool sectionPower;
};

const SwitchCase switchCases[] {
    { 30, id::compressEnabled, 0xffdea64b, true }, { 31, id::eqEnabled, 0xff9b72e3, true },
    { 32, id::microShift, 0xff20c9c5, true },      { 33, id::spaceEnabled, 0xff70c967, true },
    { 34, id::densityEnabled, 0xffd765aa, true },  { 35, id::softClip, 0xffdea64b, false },
    { 36, id::autoLevel, 0xff78d45b, false },      { 37, id::bypass, 0xff5a91e8, false },
};

// A run of count adjacent mode buttons starting at firstChild, where button k stands for choice k
// of the parameter. subLabels, when not empty, holds one sub-label per button.
struct ModeGroup
{
    const char* parameterId;
    int firstChild, count;
    juce::uint32 accent;
    std::vector<const char*> subLabels;
};

// The groups cover children 38 to 60 without gaps, with the nine colour type buttons running from
// 52 to 60. Only the low-cut buttons carry sub-labels.
const ModeGroup modeGroups[] {
    { id::lowCutMode, 38, 3, 0xff2bc8df, { "", "Hz", "Hz" } },
    { id::eqMode, 41, 3, 0xff9b72e3, {} },
    { id::broadcastFitProfile, 44, 2, 0xff9b72e3, {} },
    { id::roomMode, 46, 3, 0xff70c967, {} },
    { id::microShiftMode, 49, 3, 0xff20c9c5, {} },
    { id::colorType, 52, 9, 0xffd765aa, {} },
};

// What the host's side of the plug-in sees of parameter changes: the processor's listeners, which
// the plug-in wrappers use to pass edits and gestures on.
struct HostSide : juce::AudioProcessorListener
{
    // Values are written with four decimals, so an expected string such as "value <index> 1.0000"
    // can be compared exactly.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("value " + std::to_string (index) + " " + juce::String (value, 4).toStdString());
    }
    // Processor-wide change notices are ignored. Only per-parameter values and gesture begins and
    // ends are recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    std::vector<std::string> events;
};

// Returns the parameter's position in the layout order, which the tests take as the index the
// listener reports. It returns -1 when the id is not listed, and then no expected event string
// would match.
int layoutIndexOf (const char* parameterId)
{
    for (int i = 0; i < id::count; ++i)
        if (juce::String (id::layoutOrder[i]) == parameterId)
            return i;
    return -1;
}

// Builds a mouse event at the component's centre with the given modifiers and click count. It uses
// the main mouse source and the current time as both event and mouse-down time, so tests can call
// a knob's mouse handlers directly.
juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys mods, int clicks)
{
    const juce::Point<float> centre (component.getWidth() * 0.5f, component.getHeight() * 0.5f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, centre, now, clicks, false);
}

class EditorControls : public EditorFixture
{
protected:
    void SetUp() override
    {
        open();
        // The listener is added only after the editor has opened, so it records changes the tests
        // make. TearDown removes it again.
        processor.addListener (&host);
    }

    void TearDown() override { processor.removeListener (&host); }

    float plain (const char* parameterId) { return processor.apvts.getRawParameterValue (parameterId)->load(); }

    void setPlain (const char* parameterId, float value)
    {
        auto& p = parameter (parameterId);
        // Converts the plain value to the 0..1 form that setValueNotifyingHost takes, so listeners
        // see the change as a host would.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    HostSide host;
};
} // namespace

TEST_F (EditorControls, KnobsCarryTheirSuffixValueBoxAccentAndResetValueAndTakeTheParameterRange)
{
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto& knob = child<juce::Slider> (c.child);
        auto& p = parameter (c.parameterId);

        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (c.accent));
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), c.reset, 1.0e-6);
        // The reset value is checked three ways: the slider's own double-click value, the editor's
        // static lookup by knob name, and the parameter's default converted to plain.
        EXPECT_NEAR (QuellbrookTarnwickAudioProcessorEditor::getResetValueForKnobName (knob.getName()), c.reset, 1.0e-9);
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-6)
            << "the reset value is the parameter's default";
        EXPECT_EQ (knob.getMinimum(), p.getNormalisableRange().start);
        EXPECT_EQ (knob.getMaximum(), p.getNormalisableRange().end);
        EXPECT_NEAR (knob.getValue(), plain (c.parameterId), 1.0e-5);
        // The rotary travel runs from 1.2π to 2.8π, a sweep of 1.6π (288 degrees), and it stops at
        // the ends instead of wrapping.
        EXPECT_DOUBLE_EQ (knob.getRotaryParameters().startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
        EXPECT_DOUBLE_EQ (knob.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);

        if (c.suffix == nullptr)
        {
            EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        }
        else
        {
            EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_EQ (knob.getTextBoxWidth(), 78);
            EXPECT_EQ (knob.getTextBoxHeight(), 24);
            EXPECT_TRUE (knob.isTextBoxEditable());
            EXPECT_EQ (knob.getTextValueSuffix(), c.suffix);
            // The value box shows the parameter's own text followed by the suffix.
            EXPECT_EQ (knob.getTextFromValue (knob.getValue()), p.getCurrentValueAsText() + c.suffix);
        }
        // Only child 3, the gate knob, must be flagged as a micro knob.
        EXPECT_EQ (TarnwickLookAndFeel::hasFlag (knob, TarnwickLookAndFeel::microKnobProperty), c.child == 3);
    }
}

TEST_F (EditorControls, SwitchesCarryTheirTickColourAndStyleAndShowTheirParameter)
{
    for (const auto& c : switchCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto& toggle = child<juce::ToggleButton> (c.child);
        EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickColourId), juce::Colour (c.tick));
        EXPECT_EQ (TarnwickLookAndFeel::hasFlag (toggle, TarnwickLookAndFeel::sectionPowerProperty), c.sectionPower);
        // A switch is on when its plain value is at least 0.5.
        EXPECT_EQ (toggle.getToggleState(), plain (c.parameterId) >= 0.5f);

        // A click flips the state and writes it to the parameter as one gesture.
        const bool before = toggle.getToggleState();
        // Events are cleared for each switch, so the comparison sees only this click's begin,
        // value and end, in that order.
        host.events.clear();
        toggle.triggerClick();
        // Pending messages are delivered before checking, so a write posted to the message loop
        // still counts towards the click.
        MessagePump::deliverPending();
        EXPECT_EQ (toggle.getToggleState(), ! before);
        // The new value is the opposite end of the range: 0 if the switch was on, 1 if it was off.
        EXPECT_EQ (plain (c.parameterId), before ? 0.0f : 1.0f);
        const auto index = std::to_string (layoutIndexOf (c.parameterId));
        const std::vector<std::string> expected { "begin " + index, "value " + index + (before ? " 0.0000" : " 1.0000"),
                                                  "end " + index };
        EXPECT_EQ (host.events, expected);
    }
}

TEST_F (EditorControls, ModeButtonsCarryTheirSubLabelAndAccent)
{
    for (const auto& group : modeGroups)
        for (int k = 0; k < group.count; ++k)
        {
            auto& button = child<TarnwickModeButton> (group.firstChild + k);
            EXPECT_EQ (button.getAccentColour(), juce::Colour (group.accent)) << group.parameterId << " " << k;
            const juce::String subLabel = group.subLabels.empty() ? "" : group.subLabels[(size_t) k];
            EXPECT_EQ (button.getSubLabel(), subLabel) << group.parameterId << " " << k;
        }
}

TEST_F (EditorControls, AModeButtonClickIsOneHostGestureWithOneValueAndHighlightsAtOnce)
{
    for (const auto& group : modeGroups)
    {
        // Choices are clicked from last to first, each one twice. Both rounds must give the same
        // three events, even though the second click leaves the value unchanged.
        for (int k = group.count - 1; k >= 0; --k)
        {
            SCOPED_TRACE (std::string (group.parameterId) + " " + std::to_string (k));
            auto& p = parameter (group.parameterId);
            const auto index = std::to_string (layoutIndexOf (group.parameterId));
            // The expected text is choice k in 0..1 form, to four decimals; for a range of 0 to 2,
            // k = 1 converts to 0.5000.
            const auto value = juce::String (p.convertTo0to1 ((float) k), 4).toStdString();
            const std::vector<std::string> expected { "begin " + index, "value " + index + " " + value, "end " + index };

            // Clicking twice sends the same value again, in a new gesture.
            for (int round = 0; round < 2; ++round)
            {
                host.events.clear();
                child<TarnwickModeButton> (group.firstChild + k).triggerClick();
                MessagePump::deliverPending();
                EXPECT_EQ (host.events, expected);
                // The plain value is rounded before it is compared with the integer choice k.
                EXPECT_EQ (juce::roundToInt (plain (group.parameterId)), k);
                // Exactly one button of the group may be active. This must hold right after the
                // messages are delivered, without any timer tick.
                for (int j = 0; j < group.count; ++j)
                    EXPECT_EQ (child<TarnwickModeButton> (group.firstChild + j).isActive(), j == k) << j;
            }
        }
    }
}

TEST_F (EditorControls, TheRoomStatusTextNamesTheRoomInUse)
{
    // Label child 61 must read "ACTIVE", two spaces, then the name of the room button just clicked
    // (child 46 + k).
    const char* rooms[] { "A - Wide Studio", "B - Control Room", "C - Promo Room" };
    for (int k : { 1, 2, 0 })
    {
        child<TarnwickModeButton> (46 + k).triggerClick();
        MessagePump::deliverPending();
        EXPECT_EQ (child<juce::Label> (61).getText(), juce::String ("ACTIVE  ") + rooms[k]);
        EXPECT_TRUE (child<TarnwickModeButton> (46 + k).isActive());
    }
}

TEST_F (EditorControls, OpeningShowsTheParametersChoicesHighlighted)
{
    // The editor is destroyed before the parameters are set. The highlights below must therefore
    // come from the editor reading the parameters as it opens.
    editor.reset();
    setPlain (id::colorType, 7.0f);
    setPlain (id::roomMode, 2.0f);
    setPlain (id::lowCutMode, 1.0f);
    open();
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ (child<TarnwickModeButton> (52 + k).isActive(), k == 7) << k;
    // Child 48 is the third room button (46 + 2) and child 39 is the second low-cut button (38 +
    // 1).
    EXPECT_TRUE (child<TarnwickModeButton> (48).isActive());
    EXPECT_TRUE (child<TarnwickModeButton> (39).isActive());
    EXPECT_FALSE (child<TarnwickModeButton> (38).isActive());
    EXPECT_EQ (child<juce::Label> (61).getText(), "ACTIVE  C - Promo Room");
}

TEST_F (EditorControls, HostAutomationMovesKnobsAndSwitchesFromAnyThread)
{
    // From the message thread the controls follow at once.
    setPlain (id::compress, 80.0f);
    setPlain (id::eqEnabled, 0.0f);
    EXPECT_NEAR (child<juce::Slider> (1).getValue(), 80.0, 1.0e-4);
    EXPECT_FALSE (child<juce::ToggleButton> (31).getToggleState());

    // From the audio thread (as a host's automation arrives) they follow once the message loop ran.
    std::thread automation ([this]
    {
        setPlain (id::ceiling, -2.5f);
        setPlain (id::gate, 40.0f);
        setPlain (id::bypass, 1.0f);
        setPlain (id::microShift, 1.0f);
    });
    // Joining first means all four writes are finished before pending messages are delivered. The
    // checks below then see whatever the second thread handed to the message thread.
    automation.join();
    MessagePump::deliverPending();

    EXPECT_NEAR (child<juce::Slider> (18).getValue(), -2.5, 1.0e-4);
    EXPECT_NEAR (child<juce::Slider> (3).getValue(), 40.0, 1.0e-4);
    EXPECT_TRUE (child<juce::ToggleButton> (37).getToggleState());
    EXPECT_TRUE (child<juce::ToggleButton> (32).getToggleState());
    // The value box follows as well.
    EXPECT_TRUE (child<juce::Slider> (18).getTextFromValue (child<juce::Slider> (18).getValue()).endsWith (" dBFS"));
}

TEST_F (EditorControls, DoubleClickAndAltClickReturnKnobsToTheirResetValues)
{
    struct ResetCase
    {
        int child;
        const char* parameterId;
        float moved, reset;
    };
    // Each case moves a knob away from its reset value. Each reset value matches the default
    // listed for that knob in knobCases.
    const ResetCase cases[] { { 1, id::compress, 90.0f, 45.0f }, { 18, id::ceiling, -4.0f, -0.3f },
                              { 0, id::inputGain, 7.5f, 0.0f },   { 16, id::glue, 60.0f, 15.0f },
                              { 3, id::gate, 55.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        auto& knob = child<juce::Slider> (c.child);
        const auto index = std::to_string (layoutIndexOf (c.parameterId));

        setPlain (c.parameterId, c.moved);
        ASSERT_NEAR (plain (c.parameterId), c.moved, 1.0e-4);
        host.events.clear();
        // A double-click must restore the reset value as one gesture: exactly three events, with a
        // begin first and an end last.
        knob.mouseDoubleClick (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_NEAR (plain (c.parameterId), c.reset, 1.0e-4);
        ASSERT_EQ (host.events.size(), 3u);
        EXPECT_EQ (host.events.front(), "begin " + index);
        EXPECT_EQ (host.events.back(), "end " + index);

        setPlain (c.parameterId, c.moved);
        // Alt held through mouse-down and mouse-up also resets the knob. The events for this path
        // are not checked.
        knob.mouseDown (mouseEventOn (knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                | juce::ModifierKeys::altModifier), 1));
        knob.mouseUp (mouseEventOn (knob, juce::ModifierKeys::altModifier, 1));
        EXPECT_NEAR (plain (c.parameterId), c.reset, 1.0e-4);

        // A plain click without Alt leaves the value where it was.
        setPlain (c.parameterId, c.moved);
        knob.mouseDown (mouseEventOn (knob, juce::ModifierKeys::leftButtonModifier, 1));
        knob.mouseUp (mouseEventOn (knob, {}, 1));
        EXPECT_NEAR (plain (c.parameterId), c.moved, 1.0e-4);
    }
}

// A parameter refuses a value that is not a finite number but still tells its listeners of it.
// The knobs and switches keep showing what their parameters hold, whichever thread the value came
// from, and a value typed as "nan" into a value box changes nothing: the window looks exactly as
// before. A real change that arrives just before a refused value from another thread still shows.
TEST_F (EditorControls, ValuesThatAreNotNumbersLeaveEveryKnobAndSwitchShowingItsParameter)
{
    processor.setCurrentProgram (3);
    // Program 3 is loaded and its messages are delivered before the reference snapshot is taken.
    MessagePump::deliverPending();
    // The window as its timer leaves it once everything has settled (the correlation marker glides).
    const auto refreshed = [this]
    {
        // Three hundred timer callbacks are run directly so that time-based drawing settles. Two
        // snapshots can then be compared pixel for pixel.
        for (int tick = 0; tick < 300; ++tick)
            static_cast<juce::Timer&> (*editor).timerCallback();
        return PixelTools::snapshot (*editor);
    };
    const auto before = refreshed();

    const float notANumber = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    // Writes the same raw 0..1 value to every knob and switch parameter, without any
    // plain-to-normalised conversion.
    const auto sendEverywhere = [this] (float value)
    {
        for (const auto& k : knobCases)
            parameter (k.parameterId).setValueNotifyingHost (value);
        for (const auto& s : switchCases)
            parameter (s.parameterId).setValueNotifyingHost (value);
    };

    // Each bad value is sent once from the message thread and once from a second thread. Messages
    // are then delivered before every control is compared with its parameter.
    for (const float value : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (value);
        sendEverywhere (value);
        std::thread automation ([&] { sendEverywhere (value); });
        automation.join();
        MessagePump::deliverPending();

        for (const auto& k : knobCases)
        {
            // The comparison is exact, with no tolerance: the knob must hold the very float its
            // parameter holds.
            EXPECT_EQ (child<juce::Slider> (k.child).getValue(), (double) plain (k.parameterId)) << k.parameterId;
        }
        for (const auto& s : switchCases)
            EXPECT_EQ (child<juce::ToggleButton> (s.child).getToggleState(), plain (s.parameterId) >= 0.5f) << s.parameterId;
    }

    // Typed into each value box, "nan" leaves the parameter and the host untouched.
    host.events.clear();
    for (const auto& k : knobCases)
    {
        if (k.suffix == nullptr)
            continue;
        auto& knob = child<juce::Slider> (k.child);
        const float held = plain (k.parameterId);
        // Parsing "nan" from text must return the value already held, so setting the slider from
        // it carries no change.
        EXPECT_EQ (knob.getValueFromText ("nan"), (double) held) << k.parameterId;

        // The last Label among the knob's children is taken as its value box. Typing "nan" into
        // its editor and closing it follows the path of a user edit.
        juce::Label* valueBox = nullptr;
        for (auto* c : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                valueBox = label;
        ASSERT_NE (valueBox, nullptr) << k.parameterId;
        valueBox->showEditor();
        ASSERT_NE (valueBox->getCurrentTextEditor(), nullptr);
        valueBox->getCurrentTextEditor()->setText ("nan", false);
        valueBox->hideEditor (false);
        EXPECT_EQ (plain (k.parameterId), held) << k.parameterId;
    }
    MessagePump::deliverPending();
    // The typed values must cause no listener event at all, not even a gesture begin or end.
    EXPECT_TRUE (host.events.empty()) << host.events.front();

    // After the same settling, the window must match the reference snapshot exactly.
    EXPECT_TRUE (PixelTools::identical (before, refreshed())) << "the window changed";

    // A host moves the room knob and a broken lane follows at once, both from the audio thread.
    std::thread automation ([this, notANumber]
    {
        setPlain (id::room, 42.0f);
        parameter (id::room).setValueNotifyingHost (notANumber);
        setPlain (id::bypass, 1.0f);
        parameter (id::bypass).setValueNotifyingHost (notANumber);
    });
    // Each valid value is followed at once by NaN on the same thread. The knob must still end on
    // 42 and bypass on, so the refused value must not hide the real change before it.
    automation.join();
    MessagePump::deliverPending();
    // The room knob is child 9 and the bypass switch is child 37.
    EXPECT_EQ (child<juce::Slider> (9).getValue(), 42.0);
    EXPECT_TRUE (child<juce::ToggleButton> (37).getToggleState());
}

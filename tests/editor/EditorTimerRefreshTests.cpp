/*
 * Tests for what the editor updates on each timer tick, driven by h.tick(). They cover the alpha
 * dimming of each switched-off section's controls, the Makeup knob's enabled state, whole-window
 * repaints, the meters and displays fed from processor fields, the gate label text, the preset box
 * following the host's program, and the mode buttons. Parameters are set through the harness or
 * stored directly, and each check is made after the next tick.
 */
#include <gtest/gtest.h>

#include "editor/TarnwickGateIndicator.h"
#include "editor/TarnwickGlueMeter.h"
#include "editor/TarnwickMeter.h"
#include "editor/TarnwickModeButton.h"
#include "editor/TarnwickTiltDisplay.h"
#include "support/EditorHarness.h"

#include <set>

namespace id = ParameterIds;

namespace
{
// Counts whole-component repaints only; a child's repaint reaches its parent as a partial one.
class WholeRepaintCounter : public juce::CachedComponentImage
{
public:
    // The component takes ownership of the counter given to setCachedComponentImage, so only a
    // reference is returned. The count is reset after installing, so any repaint that installing
    // it causes is not counted.
    static WholeRepaintCounter& attach (juce::Component& component)
    {
        auto* counter = new WholeRepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    // A full invalidation means a whole-component repaint. Region invalidations, such as those
    // that come from children, are ignored.
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    int count = 0;
};

// Rounding to a byte allows an exact integer check: 138 matches any alpha that rounds to 138/255.
int alphaByte (const juce::Component& c) { return juce::roundToInt (c.getAlpha() * 255.0f); }

// Child indices of each section's dimmed group, from the layout table.
const std::set<int> compressGroup { 1, 2 };
const std::set<int> eqGroup { 6, 41, 42, 43, 7, 44, 45 };
const std::set<int> spaceGroup { 9, 46, 47, 48, 10, 13 };
const std::set<int> microShiftGroup { 11, 49, 50, 51, 12, 14 };
const std::set<int> densityGroup { 15, 16, 52, 53, 54, 55, 56, 57, 58, 59, 60, 62 };

// Switches are driven with the normalised values 1 and 0.
void setSwitch (EditorHarness& h, const char* switchId, bool on) { h.parameter (switchId).setValueNotifyingHost (on ? 1.0f : 0.0f); }
} // namespace

TEST (EditorTimerRefresh, ASwitchedOffSectionDimsExactlyItsOwnGroup)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> off;
        std::set<int> dimmed;
    };

    // The expected sets for the combined cases are unions of the single-section groups.
    auto both = microShiftGroup;
    both.insert (spaceGroup.begin(), spaceGroup.end());
    std::set<int> all;
    for (const auto* group : { &compressGroup, &eqGroup, &spaceGroup, &microShiftGroup, &densityGroup })
        all.insert (group->begin(), group->end());

    const Case cases[] = {
        { "all on", {}, {} },
        { "compress", { id::compressEnabled }, compressGroup },
        { "eq", { id::eqEnabled }, eqGroup },
        { "space", { id::spaceEnabled }, spaceGroup },
        { "microshift", { id::microShift }, microShiftGroup },
        { "density", { id::densityEnabled }, densityGroup },
        { "space and microshift", { id::spaceEnabled, id::microShift }, both },
        { "all off", { id::compressEnabled, id::eqEnabled, id::spaceEnabled, id::microShift, id::densityEnabled }, all },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Switched before the editor opens: the first tick already shows the dimming.
        EditorHarness h (false);
        // Every switch is turned on first, so only the switches listed in the case are off,
        // whatever the defaults are.
        for (const auto* s : { id::compressEnabled, id::eqEnabled, id::spaceEnabled, id::microShift, id::densityEnabled })
            setSwitch (h, s, true);
        for (const auto* s : c.off)
            setSwitch (h, s, false);
        h.openEditor();
        h.tick();

        for (int i = 0; i < h.editor->getNumChildComponents(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& child = *h.editor->getChildComponent (i);
            // 255 means full opacity, and 138 is the dimmed level expected for every member of a
            // switched-off group.
            EXPECT_EQ (alphaByte (child), c.dimmed.count (i) ? 138 : 255);
            // Of all controls only the Makeup knob is ever disabled, with the compressor.
            const bool compressOff = std::any_of (c.off.begin(), c.off.end(), [] (const char* s)
                                                  { return juce::String (s) == id::compressEnabled; });
            EXPECT_EQ (child.isEnabled(), ! (i == EditorHarness::makeupKnob && compressOff));
        }

        // Back on: the next tick restores full alpha.
        for (const auto* s : c.off)
            setSwitch (h, s, true);
        h.tick();
        for (int i = 0; i < h.editor->getNumChildComponents(); ++i)
            EXPECT_EQ (alphaByte (*h.editor->getChildComponent (i)), 255) << i;
        EXPECT_TRUE (h.child<juce::Slider> (EditorHarness::makeupKnob).isEnabled());
    }
}

TEST (EditorTimerRefresh, TheWholeWindowIsRepaintedOnlyWhenSectionStatesChange)
{
    EditorHarness h;
    // Attached after the editor is built, so only repaints caused by ticks are counted.
    auto& repaints = WholeRepaintCounter::attach (*h.editor);

    h.tick(); // the first tick always repaints
    EXPECT_EQ (repaints.count, 1);

    for (int i = 0; i < 3; ++i)
        h.tick();
    EXPECT_EQ (repaints.count, 1);

    // A knob, a mode, the meters and the gate move: no whole-window repaint.
    h.setPlain (id::compress, 70.0f);
    h.setPlain (id::gate, 40.0f);
    // Meter readings are processor fields written directly, without a parameter.
    h.processor.inputPeakLeftDb = -3.0f;
    h.tick();
    EXPECT_EQ (repaints.count, 1);

    // eqEnabled is flipped from whatever state it is in, so the test does not depend on its
    // default.
    setSwitch (h, id::eqEnabled, ! (h.plain (id::eqEnabled) >= 0.5f));
    h.tick();
    EXPECT_EQ (repaints.count, 2);
    h.tick();
    EXPECT_EQ (repaints.count, 2);

    // Switched and switched back between two ticks: nothing changed as the timer sees it.
    setSwitch (h, id::densityEnabled, false);
    setSwitch (h, id::densityEnabled, true);
    h.tick();
    EXPECT_EQ (repaints.count, 2);
}

TEST (EditorTimerRefresh, DisplaysAndMetersGetTheirOwnReadings)
{
    EditorHarness h;
    h.setPlain (id::roomTilt, 4.5f);
    h.setPlain (id::widthTilt, -3.0f);
    // -100 dB stands for silence in these checks. Each meter channel fed a level must show more
    // than -100, and each silent channel must show -100 or less.
    h.processor.inputPeakLeftDb = -6.0f;
    h.processor.inputPeakRightDb = -100.0f;
    h.processor.outputPeakLeftDb = -100.0f;
    h.processor.outputPeakRightDb = -12.0f;
    h.processor.compressorReductionDb = 5.0f;
    h.processor.stereoCorrelation = -0.5f;
    h.processor.glueReductionDb = 2.5f;
    h.processor.gateReductionDb = 9.0f;

    h.tick();

    EXPECT_FLOAT_EQ (h.child<TarnwickTiltDisplay> (EditorHarness::roomTiltDisplayChild).getTiltDb(), 4.5f);
    EXPECT_FLOAT_EQ (h.child<TarnwickTiltDisplay> (EditorHarness::widthTiltDisplayChild).getTiltDb(), -3.0f);

    auto& input = h.child<TarnwickMeter> (EditorHarness::inputMeterChild);
    auto& output = h.child<TarnwickMeter> (EditorHarness::outputMeterChild);
    auto& reduction = h.child<TarnwickMeter> (EditorHarness::reductionMeterChild);
    EXPECT_GT (input.getDisplayedLevelDb (0), -100.0f);
    EXPECT_LE (input.getDisplayedLevelDb (1), -100.0f);
    EXPECT_LE (output.getDisplayedLevelDb (0), -100.0f);
    EXPECT_GT (output.getDisplayedLevelDb (1), -100.0f);
    // Only the direction is checked for the reduction meter and the correlation (below 1), not
    // exact values. The glue meter and gate indicator must show the exact values.
    EXPECT_GT (reduction.getDisplayedReductionDb(), 0.0f);
    EXPECT_LT (reduction.getDisplayedCorrelation(), 1.0f);

    EXPECT_FLOAT_EQ (h.child<TarnwickGlueMeter> (EditorHarness::glueMeterChild).getReductionDb(), 2.5f);
    EXPECT_FLOAT_EQ (h.child<TarnwickGateIndicator> (EditorHarness::gateIndicatorChild).getReductionDb(), 9.0f);
}

TEST (EditorTimerRefresh, GateLabelShowsTheThresholdText)
{
    struct Case
    {
        float raw;
        const char* text;
    };
    // The expected texts fit -70 + 0.45 × raw, for example 0.06 → -69.973 dB and 50 → -47.5 dB.
    // Raw values up to 0.05 show as OFF.
    const Case cases[] = {
        { 0.0f, "OFF" }, { 0.05f, "OFF" }, { 0.06f, "-69.973 dB" }, { 1.0f, "-69.55 dB" },
        { 50.0f, "-47.5 dB" }, { 100.0f, "-25 dB" },
    };

    EditorHarness h;
    auto& label = h.child<juce::Label> (EditorHarness::gateLabel);
    for (const auto& c : cases)
    {
        // The raw value as the host may leave it, not snapped to the knob's steps.
        h.processor.apvts.getRawParameterValue (id::gate)->store (c.raw);
        h.tick();
        EXPECT_EQ (label.getText(), c.text) << c.raw;
    }
}

TEST (EditorTimerRefresh, TheBoxFollowsTheHostsProgramWithoutApplyingIt)
{
    EditorHarness h;
    h.tick();
    ASSERT_EQ (h.presetBox().getSelectedId(), 1);
    ASSERT_FALSE (h.marker().isVisible());

    // A program change from the host: the box follows on the next tick, the clean state is the
    // one of the program last chosen in the editor, so "*" shows.
    h.processor.setCurrentProgram (3);
    // The host's program change does not move the box by itself. The box moves on the next tick.
    EXPECT_EQ (h.presetBox().getSelectedId(), 1);
    h.tick();
    EXPECT_EQ (h.presetBox().getSelectedId(), 4);
    EXPECT_TRUE (h.marker().isVisible());
    // The editor only shows the program and does not apply it again or change it.
    EXPECT_EQ (h.processor.getCurrentProgram(), 3);

    // An emptied box is filled again on the next tick.
    h.presetBox().setSelectedId (0, juce::dontSendNotification);
    h.tick();
    EXPECT_EQ (h.presetBox().getSelectedId(), 4);
}

TEST (EditorTimerRefresh, ModeButtonsFollowTheHost)
{
    EditorHarness h;
    // The index 6 is turned into a normalised value with the parameter's own range. Of the nine
    // mode buttons at children 52 to 60, only the one at 52 + 6 must be active.
    h.parameter (id::colorType).setValueNotifyingHost (h.parameter (id::colorType).convertTo0to1 (6.0f));
    h.tick();
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ (h.child<TarnwickModeButton> (52 + k).isActive(), k == 6) << k;
}

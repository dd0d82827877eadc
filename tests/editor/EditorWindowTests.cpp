/*
 * Checks the plugin editor window against a hand-written design table and against reference
 * drawings. The table in expectedChildren lists every child in z-order with its kind, text,
 * unscaled design bounds and tooltip. checkKindAndText and tooltipOf compare one live child with
 * one row, and the tests reach children by their position in that table: 4 is the gate label, 19
 * the preset box, 20 the modified marker, 37 the bypass switch, 61 the room status label and 63 to
 * 65 the meters. Scale tests loop over scaleCases, expecting each child to keep its design bounds
 * while one shared scale transform places it. Picture tests compare snapshots with each other
 * through changedArea, or with the backdrop and meters painted directly.
 */
#include "support/EditorFixture.h"
#include "support/SnapshotTools.h"

#include "BinaryData.h"
#include "editor/EditorBackdrop.h"
#include "editor/Palette.h"
#include "engine/ParameterIds.h"

namespace
{
// Chooses which check checkKindAndText applies to a child: the component class it must be, and
// whether its name, text or title is compared.
enum class Kind
{
    knob,
    label,
    gateIndicator,
    tiltDisplay,
    comboBox,
    textButton,
    toggle,
    modeButton,
    glueMeter,
    meter
};

// One row of the design table; bounds are unscaled design units and the tooltip is compared
// exactly.
struct ExpectedChild
{
    Kind kind;
    const char* text; // name of a knob, combo box or switch; text of a label or button; meter title
    // Design-space bounds. The child's own getBounds must equal these at every scale, because
    // scaling comes only from the child's transform.
    int x, y, w, h;
    // An empty tooltip also matches a child that is not a tooltip client, since tooltipOf returns
    // an empty string then.
    const char* tooltip;
};

const juce::String times = juce::String::fromUTF8 ("\xc3\x97");
const juce::String plusMinus = juce::String::fromUTF8 ("\xc2\xb1");

// The window's children in z-order, written out from the design independently of the editor's
// own layout table.
const std::vector<ExpectedChild>& expectedChildren()
{
    // Built once on first call, so every test indexes the same vector. Row order must follow the
    // window's child order, since rows are matched to children by index. The "ACTIVE  " row has
    // zero-size bounds at the origin.
    static const std::vector<ExpectedChild> table {
        { Kind::knob, "Input Gain", 25, 185, 166, 215, "Input trim: -18 to +18 dB" },
        { Kind::knob, "Compress", 224, 185, 166, 215, "Stereo-linked soft-knee voice leveler: 0 to 100%" },
        { Kind::knob, "Makeup", 238, 506, 138, 185, "Manual compressor makeup: -6 to +12 dB" },
        { Kind::knob, "Gate", 344, 420, 52, 48, "Soft voice gate threshold; 0 is fully bypassed" },
        { Kind::label, "", 340, 470, 60, 18, "" },
        { Kind::gateIndicator, "", 336, 404, 66, 16, "" },
        { Kind::knob, "Presence", 437, 185, 166, 215, "Amount of the selected broad Magic EQ curve" },
        { Kind::knob, "Broadcast Fit", 442, 535, 84, 102,
          "Continuous dynamic voice-spectrum alignment to the selected broadcast profile" },
        { Kind::knob, "De-Esser", 39, 506, 138, 185, "Wide-band sibilance control around 5-8 kHz" },
        { Kind::knob, "Room", 649, 185, 166, 215, "Conservative close-room wet level: 0 to 100%" },
        { Kind::knob, "Room Tilt", 690, 535, 84, 78, "Wet-only room tilt: darker left, brighter right" },
        { Kind::knob, "Spread", 845, 185, 166, 215, "Subtle filtered dual-head \xc2\xb1" "cents width: 0 to 100%" },
        { Kind::knob, "Width Tilt", 886, 535, 84, 78, "Wet-only MicroShift tilt: darker left, brighter right" },
        { Kind::tiltDisplay, "", 693, 613, 78, 24, "" },
        { Kind::tiltDisplay, "", 889, 613, 78, 24, "" },
        { Kind::knob, "Color", 1029, 185, 101, 215, "Gain-compensated character intensity: 0 to 100%" },
        { Kind::knob, "Glue", 1138, 185, 101, 215, "Final stereo-linked glue compression: 0 to 100%" },
        { Kind::knob, "Output Gain", 1258, 185, 132, 215, "Output trim before the adjustable safety ceiling" },
        { Kind::knob, "Ceiling", 1282, 535, 84, 102, "Adjustable final safety ceiling: -6.0 to -0.1 dBFS" },
        { Kind::comboBox, "Preset", 553, 31, 238, 38, "Factory and user presets" },
        { Kind::label, "*", 739, 31, 20, 38, "" },
        { Kind::textButton, "<", 507, 31, 38, 38, "Previous factory preset" },
        { Kind::textButton, ">", 799, 31, 38, 38, "Next factory preset" },
        { Kind::textButton, "SAVE AS", 845, 31, 62, 38, "Save all current parameters as a user preset" },
        { Kind::textButton, "DEL", 915, 31, 39, 38, "Delete the selected user preset" },
        { Kind::textButton, "A", 421, 31, 34, 38, "Store/switch to comparison state A" },
        { Kind::textButton, "B", 461, 31, 34, 38, "Store/switch to comparison state B" },
        { Kind::comboBox, "", 974, 31, 84, 38, "Interface scale" },
        { Kind::textButton, "\xc3\x97" "2", 1167, 31, 42, 38, "Oversampling \xc3\x97" "2: normal quality and CPU" },
        { Kind::textButton, "\xc3\x97" "4", 1215, 31, 42, 38, "Oversampling \xc3\x97" "4: high quality and higher CPU" },
        { Kind::toggle, "COMPRESS", 368, 122, 30, 30, "Smoothly enable or bypass the voice leveler" },
        { Kind::toggle, "MAGIC EQ", 580, 122, 30, 30, "Smoothly enable or bypass Magic EQ" },
        { Kind::toggle, "MICROSHIFT", 972, 122, 30, 30, "Enable filtered dual-head \xc2\xb1" "cents MicroShift" },
        { Kind::toggle, "SPACE", 792, 122, 30, 30, "Enable the selected close-room ambience" },
        { Kind::toggle, "DENSITY", 1204, 122, 30, 30, "Smoothly enable or bypass Color and Glue" },
        { Kind::toggle, "SOFT CLIP", 1262, 421, 124, 34, "Wide-knee analog-style peak rounding; safety ceiling remains active" },
        { Kind::toggle, "AUTO", 1262, 470, 124, 34, "Slow input-referenced loudness matching before output safety" },
        { Kind::toggle, "BYPASS", 1272, 29, 122, 40, "Smooth dry-signal global bypass" },
        { Kind::modeButton, "OFF", 28, 421, 49, 38, "Low Cut bypassed" },
        { Kind::modeButton, "60", 81, 421, 54, 38, "12 dB/oct high-pass at 60 Hz" },
        { Kind::modeButton, "90", 139, 421, 49, 38, "12 dB/oct high-pass at 90 Hz" },
        { Kind::modeButton, "WARM", 440, 421, 49, 38, "Broad warm voice curve" },
        { Kind::modeButton, "OPEN", 493, 421, 54, 38, "Broad open commercial voice curve" },
        { Kind::modeButton, "AIR", 551, 421, 49, 38, "Broad high-air voice curve" },
        { Kind::modeButton, "MALE", 532, 535, 76, 38, "Broadcast Fit profile tuned for lower male voice ranges" },
        { Kind::modeButton, "FEMALE", 532, 579, 76, 38, "Broadcast Fit profile tuned for higher female voice ranges" },
        { Kind::modeButton, "A", 652, 421, 49, 38, "Quick room A: Wide Studio" },
        { Kind::modeButton, "B", 705, 421, 54, 38, "Quick room B: Control Room" },
        { Kind::modeButton, "C", 763, 421, 49, 38, "Quick room C: Promo Room" },
        { Kind::modeButton, "TIGHT", 849, 421, 49, 38, "Tight, focused and most mono-safe MicroShift" },
        { Kind::modeButton, "CLASSIC", 902, 421, 54, 38, "Balanced default MicroShift character" },
        { Kind::modeButton, "WIDE", 960, 421, 47, 38, "Wider promo and imaging MicroShift character" },
        { Kind::modeButton, "CLEAN", 1032, 470, 62, 38, "Density character profile" },
        { Kind::modeButton, "CONSOLE", 1103, 470, 62, 38, "Density character profile" },
        { Kind::modeButton, "TAPE 1", 1174, 470, 62, 38, "Density character profile" },
        { Kind::modeButton, "TAPE 2", 1032, 516, 62, 38, "Density character profile" },
        { Kind::modeButton, "TUBE", 1103, 516, 62, 38, "Density character profile" },
        { Kind::modeButton, "BRIT", 1174, 516, 62, 38, "Density character profile" },
        { Kind::modeButton, "F90", 1032, 562, 62, 38, "Density character profile" },
        { Kind::modeButton, "VHS", 1103, 562, 62, 38, "Density character profile" },
        { Kind::modeButton, "HARVANE", 1174, 562, 62, 38, "Density character profile" },
        { Kind::label, "ACTIVE  ", 0, 0, 0, 0, "" },
        { Kind::glueMeter, "", 1034, 642, 200, 34, "" },
        { Kind::meter, "INPUT", 18, 750, 441, 82, "" },
        { Kind::meter, "VOICE GAIN REDUCTION", 485, 750, 441, 82, "" },
        { Kind::meter, "OUTPUT", 952, 750, 442, 82, "" },
    };
    return table;
}

// Components that do not derive from SettableTooltipClient yield an empty string rather than
// failing the cast.
juce::String tooltipOf (juce::Component& component)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        return client->getTooltip();
    return {};
}

// Checks kind and text of one child; returns a description of what differs, empty when all match.
juce::String checkKindAndText (juce::Component& component, const ExpectedChild& expected)
{
    // The table holds UTF-8 bytes, so converting with fromUTF8 keeps multi-byte characters intact
    // before comparing with JUCE strings.
    const juce::String text = juce::String::fromUTF8 (expected.text);
    // Each case returns at its first mismatch, so a child reports at most one difference per
    // check.
    switch (expected.kind)
    {
        case Kind::knob:
        {
            auto* knob = dynamic_cast<juce::Slider*> (&component);
            if (knob == nullptr) return "not a slider";
            if (knob->getName() != text) return "name " + knob->getName();
            // Besides its name, a knob must use the rotary drag style; a linear slider with the
            // right name still fails.
            if (knob->getSliderStyle() != juce::Slider::RotaryHorizontalVerticalDrag) return "not a rotary knob";
            return {};
        }
        case Kind::label:
        {
            auto* label = dynamic_cast<juce::Label*> (&component);
            if (label == nullptr) return "not a label";
            // A prefix match: the row "ACTIVE  " accepts longer status text, and a row with empty
            // text accepts any label.
            if (! label->getText().startsWith (text)) return "text " + label->getText();
            return {};
        }
        case Kind::gateIndicator:
            // The custom gate indicator, tilt display and glue meter are checked only by type,
            // since their rows carry no text.
            return dynamic_cast<TarnwickGateIndicator*> (&component) != nullptr ? juce::String() : "not the gate indicator";
        case Kind::tiltDisplay:
            return dynamic_cast<TarnwickTiltDisplay*> (&component) != nullptr ? juce::String() : "not a tilt display";
        case Kind::comboBox:
        {
            auto* box = dynamic_cast<juce::ComboBox*> (&component);
            if (box == nullptr) return "not a combo box";
            if (box->getName() != text) return "name " + box->getName();
            return {};
        }
        case Kind::textButton:
        {
            auto* button = dynamic_cast<juce::TextButton*> (&component);
            if (button == nullptr) return "not a text button";
            if (button->getButtonText() != text) return "text " + button->getButtonText();
            return {};
        }
        case Kind::toggle:
        {
            auto* toggle = dynamic_cast<juce::ToggleButton*> (&component);
            if (toggle == nullptr) return "not a toggle";
            if (toggle->getName() != text) return "name " + toggle->getName();
            // Toggles flagged as section power switches must show no button text, while other
            // toggles show their name; a flagged toggle named COMPRESS passes only with empty
            // button text.
            const bool section = TarnwickLookAndFeel::hasFlag (*toggle, TarnwickLookAndFeel::sectionPowerProperty);
            const auto shown = section ? juce::String() : text;
            if (toggle->getButtonText() != shown) return "shows " + toggle->getButtonText();
            return {};
        }
        case Kind::modeButton:
        {
            auto* button = dynamic_cast<TarnwickModeButton*> (&component);
            if (button == nullptr) return "not a mode button";
            if (button->getName() != text) return "name " + button->getName();
            return {};
        }
        case Kind::glueMeter:
            return dynamic_cast<TarnwickGlueMeter*> (&component) != nullptr ? juce::String() : "not the glue meter";
        case Kind::meter:
        {
            auto* meter = dynamic_cast<TarnwickMeter*> (&component);
            if (meter == nullptr) return "not a meter";
            if (meter->getTitle() != text) return "title " + meter->getTitle();
            return {};
        }
    }
    // Reached only for a value outside the enum, since every case returns.
    return "unknown kind";
}

// One UI scale with the window size it must produce and the whole percent used in failure traces
// and snapshot file names.
struct ScaleCase
{
    float scale;
    int width, height, percent;
};

// Sizes follow the 1412 × 900 base window: 1412 × 0.75 = 1059 and 900 × 0.75 = 675, while 1412 ×
// 0.85 = 1200.2 gives 1200.
const ScaleCase scaleCases[] { { 0.75f, 1059, 675, 75 }, { 0.85f, 1200, 765, 85 }, { 1.0f, 1412, 900, 100 },
                               { 1.25f, 1765, 1125, 125 } };

// Where two pictures of the same size differ by more than a small threshold (empty when they match).
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    // Both images must have the same size and pixel format, because rows and byte offsets of a are
    // used to read b.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    // The box starts inverted: left and top at the far edge and right and bottom at -1, so any
    // changed pixel shrinks or grows it, and right < 0 afterwards means nothing changed.
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto* rowA = pa.getLinePointer (y);
        const auto* rowB = pb.getLinePointer (y);
        // x walks bytes, not pixels, so every channel byte is compared; x / pixelStride recovers
        // the column, e.g. byte 10 with a stride of 4 is pixel 2.
        for (int x = 0; x < a.getWidth() * pa.pixelStride; ++x)
        {
            // A difference of more than 8 levels in any single channel byte marks the pixel as
            // changed; smaller differences are treated as rounding noise.
            if (std::abs ((int) rowA[x] - (int) rowB[x]) > 8)
            {
                const int px = x / pa.pixelStride;
                left = juce::jmin (left, px);
                right = juce::jmax (right, px);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    }
    // right and bottom are inclusive, so +1 makes them exclusive: a single changed pixel at (5, 7)
    // gives the rectangle (5, 7, 1, 1).
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Gives the tests the EditorFixture helpers (open, child, processor, editor, parameter) under the
// suite name EditorWindow.
class EditorWindow : public EditorFixture
{
};
} // namespace

TEST_F (EditorWindow, HasTheSixtySixChildrenInOrderAtTheirDesignBoundsUnderTheScaleAtEveryScale)
{
    auto& window = open();
    // ASSERT rather than EXPECT, because the loop below indexes the table by child index and would
    // read past it on a count mismatch.
    ASSERT_EQ (window.getNumChildComponents(), (int) expectedChildren().size());
    EXPECT_FALSE (window.isResizable());
    // A fixed-size window: neither the resizable flag nor a corner resizer may be present.
    EXPECT_EQ (window.resizableCorner, nullptr);

    for (const auto& scaleCase : scaleCases)
    {
        window.applyUiScale (scaleCase.scale, false);
        // Every case is inside the allowed range, so the stored scale must equal the requested one
        // exactly.
        EXPECT_EQ (window.getUiScale(), scaleCase.scale);
        EXPECT_EQ (window.getWidth(), scaleCase.width);
        EXPECT_EQ (window.getHeight(), scaleCase.height);

        // All children must carry this same uniform transform; their bounds stay in design units.
        const auto transform = juce::AffineTransform::scale (scaleCase.scale);
        for (int i = 0; i < window.getNumChildComponents(); ++i)
        {
            const auto& expected = expectedChildren()[(size_t) i];
            auto& component = *window.getChildComponent (i);
            // Failures name the child by its 1-based position and table text and by the scale
            // percent.
            SCOPED_TRACE ("child #" + std::to_string (i + 1) + " (" + expected.text + ") at "
                          + std::to_string (scaleCase.percent) + " %");

            EXPECT_EQ (checkKindAndText (component, expected), juce::String());
            EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (expected.x, expected.y, expected.w, expected.h));
            EXPECT_TRUE (component.getTransform() == transform);
            EXPECT_EQ (tooltipOf (component), juce::String::fromUTF8 (expected.tooltip));
            // Index 20 is the "*" modified marker, the only child allowed to be hidden on opening.
            EXPECT_TRUE (component.isVisible() || i == 20) << "only the modified marker starts hidden";
            // The window itself is never scaled: the framework's own scale factor stays at 1.
            EXPECT_EQ (window.getTransform(), juce::AffineTransform());
        }
    }
}

TEST_F (EditorWindow, AChildCoversItsDesignBoundsTimesTheScaleInWindowPixels)
{
    auto& window = open();
    window.applyUiScale (1.25f, false);
    // Child 65 is the OUTPUT meter, the last child.
    auto& outputMeter = *window.getChildComponent (65);
    // (952, 750, 442, 82) x 1.25 = (1190, 937.5, 552.5, 102.5): the smallest pixel rectangle around it.
    EXPECT_EQ (outputMeter.getBoundsInParent(), juce::Rectangle<int> (1190, 937, 553, 103));
    // Mapping the meter's local bounds into the window gives the same scaled rectangle as
    // getBoundsInParent.
    EXPECT_EQ (window.getLocalArea (&outputMeter, outputMeter.getLocalBounds()),
               juce::Rectangle<int> (1190, 937, 553, 103));

    window.applyUiScale (0.75f, false);
    // Child 37 is the BYPASS switch at (1272, 29, 122, 40); × 0.75 this is (954, 21.75, 91.5, 30),
    // whose smallest pixel container spans 954 to 1046 by 21 to 52, i.e. 92 × 31.
    auto& bypass = *window.getChildComponent (37);
    EXPECT_EQ (window.getLocalArea (&bypass, bypass.getLocalBounds()), juce::Rectangle<int> (954, 21, 92, 31));
}

TEST_F (EditorWindow, ScalesOutsideTheRangeAreLimited)
{
    auto& window = open();
    // Requests above the top case are clamped to 1.25, giving the same 1765 × 1125 size as the
    // largest scale case.
    window.applyUiScale (2.0f, false);
    EXPECT_EQ (window.getUiScale(), 1.25f);
    EXPECT_EQ (window.getBounds().getWidth(), 1765);
    EXPECT_EQ (window.getBounds().getHeight(), 1125);

    // Requests below the bottom case are clamped to 0.75, giving 1059 × 675.
    window.applyUiScale (0.1f, false);
    EXPECT_EQ (window.getUiScale(), 0.75f);
    EXPECT_EQ (window.getWidth(), 1059);
    EXPECT_EQ (window.getHeight(), 675);
}

TEST_F (EditorWindow, ModifiedMarkerIsAHiddenStarOverThePresetBoxThatLetsClicksThrough)
{
    auto& window = open();
    // The marker lies after the preset box in child order, so it is drawn on top of it.
    auto& marker = child<juce::Label> (20);
    auto& presetBox = child<juce::ComboBox> (19);

    EXPECT_EQ (marker.getText(), "*");
    EXPECT_FALSE (marker.isVisible());
    EXPECT_EQ (marker.getJustificationType(), juce::Justification::centred);
    // The marker's text colour, bold weight and 17-unit height are part of its design.
    EXPECT_EQ (marker.findColour (juce::Label::textColourId), juce::Colour (0xffe3b366));
    EXPECT_TRUE (marker.getFont().isBold());
    EXPECT_FLOAT_EQ (marker.getFont().getHeight(), 17.0f);

    // Shown, it still passes clicks to the box below, at every scale.
    window.setVisible (true);
    // Shown explicitly so the hit test below meets a visible marker that could catch the click.
    marker.setVisible (true);
    for (const auto& scaleCase : scaleCases)
    {
        window.applyUiScale (scaleCase.scale, false);
        // The design point (749, 50) lies inside both the marker (739 to 759 across) and the box
        // (553 to 791); at 1.25 it becomes (936.25, 62.5) before rounding.
        const auto inMarker = juce::Point<float> (749.0f, 50.0f) * scaleCase.scale;
        auto* hit = window.getComponentAt (inMarker.roundToInt());
        // getComponentAt searches from the topmost child down, so reaching the box, or a component
        // inside it, proves the marker does not take mouse clicks.
        EXPECT_TRUE (hit == &presetBox || presetBox.isParentOf (hit)) << scaleCase.percent;
        // Confirms the probe really lies inside the scaled marker, so the previous check cannot
        // pass just because the point missed it.
        EXPECT_TRUE (marker.getBoundsInParent().contains (inMarker.roundToInt())) << scaleCase.percent;
    }
}

TEST_F (EditorWindow, PresetBoxListsTheFactoryProgramsAndShowsTheCurrentOne)
{
    // Set before the window opens, so the box must pick up the current program while it is built.
    processor.setCurrentProgram (3);
    open();
    auto& presetBox = child<juce::ComboBox> (19);
    // ASSERT stops the test if the count is not 7, since the loop below reads seven items.
    ASSERT_EQ (presetBox.getNumItems(), 7);
    for (int i = 0; i < 7; ++i)
    {
        // Item IDs are 1-based: item i carries ID i + 1, so program 3 shows as selected ID 4.
        EXPECT_EQ (presetBox.getItemId (i), i + 1);
        EXPECT_EQ (presetBox.getItemText (i), processor.getProgramName (i));
    }
    EXPECT_EQ (presetBox.getSelectedId(), 4);
}

TEST_F (EditorWindow, RoomStatusLabelAndGateLabelCarryTheirStyles)
{
    open();
    // Child 61 is the label whose text starts with "ACTIVE  ".
    auto& roomStatus = child<juce::Label> (61);
    EXPECT_EQ (roomStatus.findColour (juce::Label::textColourId), Palette::mutedText);
    EXPECT_FLOAT_EQ (roomStatus.getFont().getHeight(), 9.5f);
    EXPECT_TRUE (roomStatus.getFont().isBold());
    EXPECT_EQ (roomStatus.getJustificationType(), juce::Justification::centred);

    auto& gateLabel = child<juce::Label> (4);
    EXPECT_TRUE (TarnwickLookAndFeel::hasFlag (gateLabel, TarnwickLookAndFeel::insetValueProperty));
    // Both flags start true, so reading false proves the getter wrote them and the label passes
    // clicks to what lies below.
    bool clicks = true, childClicks = true;
    gateLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FLOAT_EQ (gateLabel.getFont().getHeight(), 8.6f);
    EXPECT_EQ (gateLabel.findColour (juce::Label::textColourId), Palette::text);
    EXPECT_EQ (gateLabel.findColour (juce::Label::outlineColourId), Palette::outline);
}

TEST_F (EditorWindow, EveryChildDrawsWithTheEditorsLookAndFeel)
{
    auto& window = open();
    auto* lookAndFeel = dynamic_cast<TarnwickLookAndFeel*> (&window.getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    // Each child must resolve to the exact look-and-feel object the window uses, not just an
    // object of the same class.
    for (auto* component : window.getChildren())
        EXPECT_EQ (&component->getLookAndFeel(), lookAndFeel);
    // The editor's look-and-feel must not be the global default one.
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), lookAndFeel);
}

TEST_F (EditorWindow, SlotAIsShownAsTheSlotInUse)
{
    open();
    // Slot A (child 25) carries the colour that marks the slot in use when the window opens.
    EXPECT_EQ (child<juce::TextButton> (25).findColour (juce::TextButton::buttonColourId), juce::Colour (0xb25a91e8));
    // Clicks must not toggle the A, B, ×2 and ×4 buttons by themselves; the children checked are
    // 25, 26, 28 and 29.
    EXPECT_FALSE (child<juce::TextButton> (25).getClickingTogglesState());
    EXPECT_FALSE (child<juce::TextButton> (26).getClickingTogglesState());
    EXPECT_FALSE (child<juce::TextButton> (28).getClickingTogglesState());
    EXPECT_FALSE (child<juce::TextButton> (29).getClickingTogglesState());
}

TEST_F (EditorWindow, OpensAndClosesRepeatedlyAndLeavesTheParametersFreeOfListeners)
{
    for (int round = 0; round < 3; ++round)
    {
        open();
        // Turning on the BYPASS switch with a synchronous notification writes the bypass parameter
        // while the window is alive.
        child<juce::ToggleButton> (37).setToggleState (true, juce::sendNotificationSync);
        // Destroys the window so the next round opens a new one on the same processor.
        editor.reset();
    }
    // After three open and close rounds the processor holds no editor.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // With every attachment gone, host changes reach no control of a deleted window.
    EXPECT_GE (processor.apvts.getRawParameterValue (ParameterIds::bypass)->load(), 0.5f);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (1.0f - p->getValue());
    EXPECT_LT (processor.apvts.getRawParameterValue (ParameterIds::bypass)->load(), 0.5f);
}

TEST_F (EditorWindow, TheHostMakesTheWindowThroughTheProcessor)
{
    EXPECT_TRUE (processor.hasEditor());
    // The unique_ptr owns the editor, so resetting it below is what destroys the window.
    std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditorIfNeeded());
    ASSERT_NE (made, nullptr);
    EXPECT_NE (dynamic_cast<QuellbrookTarnwickAudioProcessorEditor*> (made.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), made.get());
    // A new editor opens at scale 1.0, i.e. the 1412 × 900 base size.
    EXPECT_EQ (made->getWidth(), 1412);
    EXPECT_EQ (made->getHeight(), 900);
    made.reset();
    // Destroying the editor clears the processor's active editor, yet the processor still reports
    // that it can make one.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (processor.hasEditor(), true);
}

TEST_F (EditorWindow, DeletingThroughTheTimerBaseRunsTheWholeDestructor)
{
    auto* window = new QuellbrookTarnwickAudioProcessorEditor (processor);
    // Deleting through the Timer base, not the editor type, exercises a virtual destructor path.
    juce::Timer* asTimer = window;
    EXPECT_TRUE (asTimer->isTimerRunning());
    // The window refreshes on a 33 ms timer, about thirty times a second.
    EXPECT_EQ (asTimer->getTimerInterval(), 33);
    delete asTimer; // the leak detector and a sanitizer would both notice a partial destruction
    // Parameter changes after deletion must reach no part of the destroyed window.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.5f);
}

TEST_F (EditorWindow, SnapshotsOfTheWholeWindowAtEveryScale)
{
    auto& window = open();
    for (const auto& scaleCase : scaleCases)
    {
        window.applyUiScale (scaleCase.scale, false);
        // A scale factor of 1.0 sizes the image in window pixels, so its size must match the
        // case's window size.
        const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), scaleCase.width);
        ASSERT_EQ (image.getHeight(), scaleCase.height);

        // TARNWICK_TEST_ARTEFACT_DIR is a build-supplied folder; the snapshots are saved there to
        // be looked at, not compared.
        const juce::File folder (TARNWICK_TEST_ARTEFACT_DIR);
        folder.createDirectory();
        auto file = folder.getChildFile ("editor_window_" + juce::String (scaleCase.percent) + ".png");
        // Deleted first because FileOutputStream appends to an existing file, which would leave an
        // old image in front of the new one.
        file.deleteFile();
        {
            // The inner scope closes the stream so the PNG is flushed before the loop continues.
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        }

        // The picture follows the scale: the bypass switch, drawn by the look-and-feel as a lit or
        // dark pill, changes the pixels at its scaled place and nowhere near the window's origin.
        const auto before = image;
        // Flips the bypass switch, so exactly that switch changes its drawing.
        child<juce::ToggleButton> (37).setToggleState (! child<juce::ToggleButton> (37).getToggleState(),
                                                       juce::sendNotificationSync);
        const auto after = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto changed = changedArea (before, after);
        // The allowed region is the bypass bounds scaled and widened by 4 pixels; at 1.0 this is
        // (1268, 25, 130, 48).
        const auto expectedArea = juce::Rectangle<float> (1272.0f, 29.0f, 122.0f, 40.0f)
                                      .transformedBy (juce::AffineTransform::scale (scaleCase.scale))
                                      .expanded (4.0f)
                                      .getSmallestIntegerContainer();
        EXPECT_FALSE (changed.isEmpty()) << scaleCase.percent;
        // The changed pixels must sit wholly inside that region, which fails if the switch is
        // drawn unscaled or at the window's origin.
        EXPECT_TRUE (expectedArea.contains (changed)) << scaleCase.percent << " % changed " << changed.toString();
    }
}

TEST_F (EditorWindow, PaintsTheBackdropUnderTheScaleWithTheSectionSwitchesOfTheParameters)
{
    auto& window = open();
    // Points of the backdrop that no child covers: panel titles, panel bodies, the band rule, the
    // footer, the header title.
    const juce::Point<int> probes[] { { 60, 132 }, { 300, 131 }, { 480, 700 }, { 700, 680 }, { 930, 690 },
                                      { 1100, 140 }, { 1300, 690 }, { 700, 736 }, { 300, 866 }, { 150, 32 } };
    // Child bounds are in design units, as are the probes, so this proves no child covers a probe
    // before the backdrop is compared there.
    for (auto* component : window.getChildren())
        for (const auto& p : probes)
            ASSERT_FALSE (component->getBounds().contains (p)) << p.toString();

    // Writes a switch as a host would, 1 for on and 0 for off, through the fixture's parameter
    // lookup.
    const auto setSwitch = [this] (const char* parameterId, bool on)
    { parameter (parameterId).setValueNotifyingHost (on ? 1.0f : 0.0f); };

    struct SwitchCase
    {
        bool compress, eq, space, microShift, density;
    };
    // All sections on, then two complementary mixes, so each section's switch is seen both on and
    // off.
    for (const auto& s : { SwitchCase { true, true, true, true, true }, SwitchCase { false, true, false, true, false },
                           SwitchCase { true, false, true, false, true } })
    {
        // All five switches are set before the scale loop, so every snapshot of a case shows the
        // same switch state.
        setSwitch (ParameterIds::compressEnabled, s.compress);
        setSwitch (ParameterIds::eqEnabled, s.eq);
        setSwitch (ParameterIds::spaceEnabled, s.space);
        setSwitch (ParameterIds::microShift, s.microShift);
        setSwitch (ParameterIds::densityEnabled, s.density);

        for (const auto& scaleCase : scaleCases)
        {
            window.applyUiScale (scaleCase.scale, false);
            const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);

            // The same backdrop drawn directly: what the window must show where no child lies.
            juce::Image expected (juce::Image::ARGB, scaleCase.width, scaleCase.height, true);
            {
                juce::Graphics g (expected);
                // The same uniform scale the window applies, so design coordinates land on the
                // same pixels.
                g.addTransform (juce::AffineTransform::scale (scaleCase.scale));
                // createCopy gives the test its own pixels, so the silhouette conversion does not
                // alter the cached image.
                auto logo = juce::ImageCache::getFromMemory (BinaryData::quellbrook_symbol_png,
                                                            BinaryData::quellbrook_symbol_pngSize).createCopy();
                QuellbrookTarnwickAudioProcessorEditor::convertToSilhouette (logo);
                // The brace order must match the member order of SectionSwitches for each flag to
                // reach its section.
                EditorBackdrop::paintBackdrop (g, logo, { s.compress, s.eq, s.space, s.microShift, s.density });
            }

            for (const auto& p : probes)
            {
                // Probes scale to window pixels and truncate; at 0.85, (60, 132) becomes (51,
                // 112.2) and reads pixel (51, 112).
                const auto at = (p.toFloat() * scaleCase.scale).toInt();
                // A tolerance of 2 levels allows for rounding differences between the two drawing
                // paths.
                EXPECT_TRUE (snapshot::near (picture.getPixelAt (at.x, at.y), expected.getPixelAt (at.x, at.y), 2))
                    << scaleCase.percent << " % at design " << p.toString() << ": "
                    << snapshot::describe (picture.getPixelAt (at.x, at.y)) << " vs "
                    << snapshot::describe (expected.getPixelAt (at.x, at.y));
            }
        }
    }
}

TEST_F (EditorWindow, MetersLookTheSameFromTheirFrameImageAsDrawnAfreshAtEveryScale)
{
    auto& window = open();
    for (int index : { 63, 64, 65 })
    {
        auto& meter = child<TarnwickMeter> (index);
        // Level meters get levels and the gain reduction meter gets a reduction, so each shows
        // non-trivial content before the snapshots.
        if (meter.getMode() == TarnwickMeter::level)
            meter.setLevels (-12.0f, -0.001f);
        else
            meter.setGainReduction (7.0f, -0.4f);
    }

    for (const auto& scaleCase : scaleCases)
    {
        window.applyUiScale (scaleCase.scale, false);
        const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);

        // The reference: the window without its meters, and each meter drawn directly on top, under
        // the same transform the window gives it.
        for (int index : { 63, 64, 65 })
            window.getChildComponent (index)->setVisible (false);
        // The window snapshot with the three meters hidden serves as the background of the
        // reference.
        auto reference = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        for (int index : { 63, 64, 65 })
            window.getChildComponent (index)->setVisible (true);
        {
            juce::Graphics g (reference);
            for (int index : { 63, 64, 65 })
            {
                auto& meter = child<TarnwickMeter> (index);
                juce::Graphics::ScopedSaveState state (g);
                // Translation first, then the meter's own transform: a local point p lands at (p +
                // position) × scale, the same mapping the window uses for its children.
                g.addTransform (juce::AffineTransform::translation (meter.getPosition().toFloat())
                                    .followedBy (meter.getTransform()));
                // Clips to the meter's local bounds, so drawing past its area cannot spread onto
                // the background.
                g.reduceClipRegion (meter.getLocalBounds());
                // Draws the meter straight onto the reference, bypassing its cached frame image,
                // so the two pictures differ only in how the frame is composed.
                meter.paintWithoutFrameCache (g);
            }
        }

        int worst = 0;
        for (int index : { 63, 64, 65 })
        {
            // The scaled pixel area of the meter in the window; only these pixels are compared.
            const auto area = window.getChildComponent (index)->getBoundsInParent();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto a = picture.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                    // The largest difference of red, green and blue; alpha is not compared.
                    const auto d = juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                                               std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                               std::abs ((int) a.getBlue() - (int) b.getBlue()));
                    worst = juce::jmax (worst, d);
                }
        }
        // Composing the frame in its own image first rounds a semi-transparent edge or glyph pixel
        // differently by a few levels; a copy off by a fraction of a pixel (a blurred frame) would
        // be off by tens of levels along every line.
        EXPECT_LE (worst, 8) << scaleCase.percent << " %";
    }
}

TEST_F (EditorWindow, OnAHighDensityScreenTheBackdropIsDrawnAtTheScreensResolution)
{
    auto& window = open();
    window.applyUiScale (1.25f, false);
    // A snapshot at twice the resolution stands for a screen with two pixels per point.
    const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f);
    // 1412 × 1.25 = 1765, doubled to 3530.
    ASSERT_EQ (picture.getWidth(), 3530);

    juce::Image expected (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    {
        juce::Graphics g (expected);
        // UI scale 1.25 times two pixels per point gives 2.5 pixels per design unit.
        g.addTransform (juce::AffineTransform::scale (2.5f));
        auto logo = juce::ImageCache::getFromMemory (BinaryData::quellbrook_symbol_png,
                                                    BinaryData::quellbrook_symbol_pngSize).createCopy();
        QuellbrookTarnwickAudioProcessorEditor::convertToSilhouette (logo);
        EditorBackdrop::SectionSwitches switches;
        // The switches follow the parameters' current values, read as on at 0.5 and above, so the
        // reference matches whatever state the window opened with.
        switches.space = processor.apvts.getRawParameterValue (ParameterIds::spaceEnabled)->load() >= 0.5f;
        switches.microShift = processor.apvts.getRawParameterValue (ParameterIds::microShift)->load() >= 0.5f;
        switches.compress = processor.apvts.getRawParameterValue (ParameterIds::compressEnabled)->load() >= 0.5f;
        switches.eq = processor.apvts.getRawParameterValue (ParameterIds::eqEnabled)->load() >= 0.5f;
        switches.density = processor.apvts.getRawParameterValue (ParameterIds::densityEnabled)->load() >= 0.5f;
        EditorBackdrop::paintBackdrop (g, logo, switches);
    }

    // Fine detail (the title's glyph edges, a one-unit rule) comes out the same, not magnified.
    int worst = 0;
    // Design-unit areas holding fine detail, each checked pixel by pixel at full resolution.
    for (const auto& area : { juce::Rectangle<int> (87, 17, 250, 30), juce::Rectangle<int> (18, 734, 400, 4),
                              juce::Rectangle<int> (20, 112, 170, 50) })
    {
        // Each area × 2.5 in pixels: (18, 734, 400, 4) becomes (45, 1835, 1000, 10).
        const auto pixels = (area.toFloat() * 2.5f).getSmallestIntegerContainer();
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                worst = juce::jmax (worst, snapshot::difference (picture.getPixelAt (x, y), expected.getPixelAt (x, y)));
    }
    // Up to 8 levels absorb rounding, while a backdrop drawn at lower resolution and magnified
    // would blur edges by far more.
    EXPECT_LE (worst, 8);
}

#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/TarnwickModeButton.h"
#include "support/SnapshotTools.h"

namespace
{
const juce::Colour accent = Palette::pink;
const juce::Colour bezel { 0xff070809 };
const juce::Colour inactiveBase { 0xff182235 };
constexpr int margin = 12;

juce::Colour fillColour() { return accent.interpolatedWith (Palette::lightBlue, 0.16f); }

// Renders a button of the editor's colour-type size (62 x 38) in a given state on a stage.
juce::Image renderButton (TarnwickModeButton& button, bool active, juce::Button::ButtonState state)
{
    snapshot::Stage stage (button, margin);
    button.setActive (active);
    button.setState (state);
    auto image = snapshot::render (stage);
    stage.removeChildComponent (&button);
    return image;
}

juce::Image renderButtonAlone (const juce::String& name, const juce::String& sub, int w, int h,
                               juce::Button::ButtonState state, bool active = false)
{
    TarnwickModeButton button (name, sub, accent);
    button.setSize (w, h);
    button.setActive (active);
    button.setState (state);
    return snapshot::render (button);
}

struct FaceCase
{
    const char* label;
    bool active;
    juce::Button::ButtonState state;
};

const FaceCase faceCases[] = {
    { "normal", false, juce::Button::buttonNormal },
    { "hovered", false, juce::Button::buttonOver },
    { "pressed", false, juce::Button::buttonDown },
    { "active", true, juce::Button::buttonNormal },
    { "activeHovered", true, juce::Button::buttonOver },
    { "activePressed", true, juce::Button::buttonDown },
};
} // namespace

TEST (ModeButton, ConstructionKeepsNameSubLabelAccentAndStaysOutOfKeyboardFocus)
{
    TarnwickModeButton button ("60", "Hz", accent);
    EXPECT_EQ (button.getName(), "60");
    EXPECT_EQ (button.getButtonText(), "60");
    EXPECT_EQ (button.getSubLabel(), "Hz");
    EXPECT_EQ (button.getAccentColour(), accent);
    EXPECT_FALSE (button.isActive());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_TRUE (button.getTooltip().isEmpty());
    EXPECT_FALSE (button.onClick);
}

TEST (ModeButton, SetActiveRepaintsOnlyWhenTheFlagChanges)
{
    TarnwickModeButton button ("WARM", {}, accent);
    button.setSize (49, 38);
    auto& repaints = snapshot::RepaintCounter::attach (button);

    button.setActive (false);
    EXPECT_EQ (repaints.count, 0);
    button.setActive (true);
    EXPECT_EQ (repaints.count, 1);
    button.setActive (true);
    EXPECT_EQ (repaints.count, 1);
    button.setActive (false);
    EXPECT_EQ (repaints.count, 2);
    EXPECT_FALSE (button.isActive());
}

// The face gradient runs from the base colour brightened (0.16 active, 0.035 not, 0.02 pressed)
// at the face's top-left corner to the base darkened by 0.24 at its bottom-right corner; hover
// brightens the base by 0.07 first; an active face is the accent fill at alpha 0.56 (0.66 pressed)
// over the bezel.
TEST (ModeButton, FaceColoursFollowActiveHoveredAndPressedStates)
{
    for (const auto& c : faceCases)
    {
        SCOPED_TRACE (c.label);
        TarnwickModeButton button ("TAPE 2", {}, accent);
        button.setSize (62, 38);
        const auto image = renderButton (button, c.active, c.state);
        snapshot::saveArtefact (image, juce::String ("modebutton_") + c.label);

        const bool down = c.state == juce::Button::buttonDown;
        const bool highlighted = c.state != juce::Button::buttonNormal;
        auto base = c.active ? fillColour().withAlpha (down ? 0.66f : 0.56f) : inactiveBase;
        if (highlighted)
            base = base.brighter (0.07f);
        const float lift = down ? 0.02f : (c.active ? 0.16f : 0.035f);
        const float top = down ? 2.8f : 1.0f;
        const juce::Point<float> from (1.0f, top), to (61.0f, top + 36.0f);

        // Two points on the face well away from the centred name and from the top line.
        for (auto [x, y] : { std::pair { 9, 9 }, std::pair { 53, 30 } })
        {
            const auto expected = bezel.overlaidWith (
                snapshot::linearGradientAt (base.brighter (lift), from, base.darker (0.24f), to, x, y));
            const auto actual = image.getPixelAt (x + margin, y + margin);
            EXPECT_TRUE (snapshot::near (actual, expected, 4))
                << "at " << x << "," << y << " got " << snapshot::describe (actual) << " expected "
                << snapshot::describe (expected);
        }
    }
}

// The glow and the shadows reach beyond the bezel; like every child component the button is
// clipped to its bounds, so they show in its corners, which the bezel's rounding leaves free.
TEST (ModeButton, ActiveButtonGlowsInItsCornersAndInactiveDoesNot)
{
    TarnwickModeButton button ("TAPE 2", {}, accent);
    button.setSize (62, 38);
    const juce::Colour backdrop (0xff404040);
    const auto bothGlows = backdrop.overlaidWith (fillColour().withAlpha ((juce::uint8) 23))
                               .overlaidWith (fillColour().withAlpha ((juce::uint8) 56));

    // Top corners: inside both glows (7 and 3.5 units out), above the shadows (from 3.4 down).
    const auto active = renderButton (button, true, juce::Button::buttonNormal);
    const auto inactive = renderButton (button, false, juce::Button::buttonNormal);
    for (int x : { 0, 61 })
    {
        EXPECT_TRUE (snapshot::near (active.getPixelAt (margin + x, margin), bothGlows, 3))
            << snapshot::describe (active.getPixelAt (margin + x, margin));
        EXPECT_EQ (inactive.getPixelAt (margin + x, margin), backdrop);
    }
}

TEST (ModeButton, ShadowsShowInTheBottomCorners)
{
    TarnwickModeButton button ("TAPE 2", {}, accent);
    button.setSize (62, 38);
    const juce::Colour backdrop (0xff404040);
    const auto shadows = backdrop.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 204))
                             .overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 71));

    const auto image = renderButton (button, false, juce::Button::buttonNormal);
    snapshot::saveArtefact (image, "modebutton_on_stage");
    for (int x : { 0, 61 })
        EXPECT_TRUE (snapshot::near (image.getPixelAt (margin + x, margin + 37), shadows, 3))
            << snapshot::describe (image.getPixelAt (margin + x, margin + 37));
    // Mid-way down the sides only a sliver outside the bezel is left: darker than the backdrop.
    EXPECT_LT (image.getPixelAt (margin, margin + 19).getBrightness(), backdrop.getBrightness());
}

TEST (ModeButton, PressingMovesOnlyTheFaceWhileGlowAndShadowsStay)
{
    for (bool active : { false, true })
    {
        SCOPED_TRACE (active ? "active" : "inactive");
        TarnwickModeButton button ("TAPE 2", {}, accent);
        button.setSize (62, 38);
        const auto up = renderButton (button, active, juce::Button::buttonNormal);
        const auto down = renderButton (button, active, juce::Button::buttonDown);

        const int x = margin + 31;
        // Glow and shadows in the corners: the same pixels in both states.
        for (auto [cx, cy] : { std::pair { 0, 0 }, std::pair { 61, 0 }, std::pair { 0, 37 }, std::pair { 61, 37 } })
            EXPECT_EQ (up.getPixelAt (margin + cx, margin + cy), down.getPixelAt (margin + cx, margin + cy)) << cx << "," << cy;

        // The face and its outline start at y = 1 when up and 2.8 when down: row 1 shows the
        // outline when up and bare bezel when down.
        EXPECT_TRUE (snapshot::near (down.getPixelAt (x, margin + 1), bezel, 2))
            << snapshot::describe (down.getPixelAt (x, margin + 1));
        EXPECT_GT (snapshot::difference (up.getPixelAt (x, margin + 1), bezel), 60);
    }
}

TEST (ModeButton, PressedInactiveFaceCoversTheBottomRowThatTheBezelCoversWhenUp)
{
    const auto up = renderButtonAlone ("TAPE 2", {}, 62, 38, juce::Button::buttonNormal);
    const auto down = renderButtonAlone ("TAPE 2", {}, 62, 38, juce::Button::buttonDown);

    // The framework counts a pressed button as under the mouse too, so the base is brightened.
    const auto base = inactiveBase.brighter (0.07f);
    const auto expected = snapshot::linearGradientAt (base.brighter (0.02f), { 1.0f, 2.8f },
                                                      base.darker (0.24f), { 61.0f, 38.8f }, 31, 37);
    EXPECT_TRUE (snapshot::near (down.getPixelAt (31, 37), expected, 4)) << snapshot::describe (down.getPixelAt (31, 37));
    EXPECT_FALSE (snapshot::near (up.getPixelAt (31, 37), expected, 8));
}

TEST (ModeButton, NameIsCentredOverTheWholeHeightWithoutSubLabelAndMovesTwoDownWhenPressed)
{
    const auto blank = renderButtonAlone ("", {}, 49, 38, juce::Button::buttonNormal);
    const auto named = renderButtonAlone ("OFF", {}, 49, 38, juce::Button::buttonNormal);
    const auto blankDown = renderButtonAlone ("", {}, 49, 38, juce::Button::buttonDown);
    const auto namedDown = renderButtonAlone ("OFF", {}, 49, 38, juce::Button::buttonDown);
    snapshot::saveArtefact (named, "modebutton_off");

    const auto ink = snapshot::differenceBounds (named, blank);
    const auto inkDown = snapshot::differenceBounds (namedDown, blankDown);
    ASSERT_FALSE (ink.isEmpty());
    ASSERT_FALSE (inkDown.isEmpty());

    // Inside the name area (3, 1, 43, 36) and centred on the button's middle.
    EXPECT_TRUE (juce::Rectangle<int> (3, 1, 43, 36).contains (ink)) << ink.toString();
    EXPECT_NEAR (ink.getCentreY(), 19, 2);
    EXPECT_NEAR (ink.getCentreX(), 24, 2);

    EXPECT_EQ (inkDown.getY(), ink.getY() + 2);
    EXPECT_EQ (inkDown.getHeight(), ink.getHeight());
    EXPECT_EQ (inkDown.getX(), ink.getX());
}

TEST (ModeButton, SubLabelSitsUnderTheNameAndBothMoveTwoDownWhenPressed)
{
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonDown })
    {
        const int shift = state == juce::Button::buttonDown ? 2 : 0;
        SCOPED_TRACE (shift);
        for (bool active : { false, true })
        {
            const auto full = renderButtonAlone ("60", "Hz", 54, 38, state, active);
            const auto noName = renderButtonAlone ("", "Hz", 54, 38, state, active);
            const auto blankSub = renderButtonAlone ("60", " ", 54, 38, state, active);
            if (shift == 0)
                snapshot::saveArtefact (full, active ? "modebutton_60hz_active" : "modebutton_60hz");

            const auto nameInk = snapshot::differenceBounds (full, noName);
            const auto subInk = snapshot::differenceBounds (full, blankSub);
            ASSERT_FALSE (nameInk.isEmpty());
            ASSERT_FALSE (subInk.isEmpty());

            // Name area (3, 1 + shift, 48, 19), sub-label area (2, 19 + shift, 50, 18).
            EXPECT_TRUE (juce::Rectangle<int> (3, 1 + shift, 48, 19).contains (nameInk)) << nameInk.toString();
            EXPECT_TRUE (juce::Rectangle<int> (2, 19 + shift, 50, 18).contains (subInk)) << subInk.toString();
            EXPECT_LT (nameInk.getCentreY(), subInk.getY());
        }
    }
}

TEST (ModeButton, LongNameStaysOnOneLineInsideItsArea)
{
    const auto blank = renderButtonAlone ("", {}, 62, 38, juce::Button::buttonNormal);
    const auto longName = renderButtonAlone ("HARVANE HARVANE HARVANE HARVANE", {}, 62, 38, juce::Button::buttonNormal);
    const auto ink = snapshot::differenceBounds (longName, blank);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (3, 1, 56, 36).contains (ink)) << ink.toString();
    EXPECT_LE (ink.getHeight(), 14); // one line of 9.2-unit text, never a second one
}

TEST (ModeButton, ButtonSmallerThanItsMarginsDrawsShapesButNoText)
{
    // At 6 units wide the name area (reduced by 3 on each side) has no width, so no text appears.
    for (auto [w, h] : { std::pair { 6, 38 }, std::pair { 6, 5 } })
    {
        const auto named = renderButtonAlone ("CLASSIC", {}, w, h, juce::Button::buttonNormal, true);
        const auto blank = renderButtonAlone ("", {}, w, h, juce::Button::buttonNormal, true);
        EXPECT_TRUE (snapshot::differenceBounds (named, blank, 0).isEmpty());
        EXPECT_GT (named.getPixelAt (w / 2, h / 2).getAlpha(), 0); // the face is still there
    }
}

// TarnwickLookAndFeel's colour scheme on top of the framework's dark scheme.

#include <gtest/gtest.h>

#include "editor/TarnwickLookAndFeel.h"

using namespace juce;

TEST (TarnwickLookAndFeelColours, SchemeHoldsTheEditorColours)
{
    TarnwickLookAndFeel lookAndFeel;

    // Each case pairs a colour ID with the exact ARGB word expected from the scheme and a label
    // for failure messages.
    struct Case { int id; uint32 argb; const char* what; };

    // The text box outline is the combo outline 0x464b50 at alpha 0xd9, and the menu highlight is
    // the button-on blue 0x5a91e8 at alpha 0x8c.
    const Case cases[] {
        { Slider::textBoxTextColourId, 0xfff0f3f6, "slider text" },
        { Slider::textBoxBackgroundColourId, 0xff080d18, "slider text box background" },
        { Slider::textBoxOutlineColourId, 0xd9464b50, "slider text box outline" },
        { ComboBox::backgroundColourId, 0xff080e1b, "combo background" },
        { ComboBox::textColourId, 0xfff0f3f6, "combo text" },
        { ComboBox::outlineColourId, 0xff464b50, "combo outline" },
        { PopupMenu::backgroundColourId, 0xff0d1422, "menu background" },
        { PopupMenu::textColourId, 0xfff0f3f6, "menu text" },
        { PopupMenu::highlightedBackgroundColourId, 0x8c5a91e8, "menu highlight" },
        { TextButton::buttonColourId, 0xff152137, "button face" },
        { TextButton::buttonOnColourId, 0xff5a91e8, "button face when on" },
        { TextButton::textColourOffId, 0xfff0f3f6, "button text" },
        { TextButton::textColourOnId, 0xffffffff, "button text when on" },
        { TooltipWindow::backgroundColourId, 0xff10151b, "tooltip background" },
        { TooltipWindow::textColourId, 0xfff0f3f6, "tooltip text" },
        { TooltipWindow::outlineColourId, 0xff464b50, "tooltip outline" },
    };

    // Comparing packed ARGB words means the alpha must match exactly too.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << c.what;

    // Everything else keeps the framework's dark scheme.
    LookAndFeel_V4 framework;
    // IDs the scheme leaves alone must equal a default LookAndFeel_V4's colours, including
    // Label::outlineColourId, even though the slider's value box is given a different outline.
    for (const auto id : { (int) ResizableWindow::backgroundColourId, (int) Label::textColourId,
                           (int) ToggleButton::tickColourId, (int) Slider::rotarySliderFillColourId,
                           (int) Label::outlineColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), framework.findColour (id)) << id;
}

TEST (TarnwickLookAndFeelColours, ReachTheComponentsThatUseIt)
{
    TarnwickLookAndFeel lookAndFeel;
    Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::TextBoxBelow);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 166, 215);

    // The slider copies its text-box colours into its value box.
    Label* valueBox = nullptr;
    // If there are several Label children, the loop keeps the last one found.
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<Label*> (child))
            valueBox = label;

    ASSERT_NE (valueBox, nullptr);
    EXPECT_EQ (valueBox->findColour (Label::textColourId).getARGB(), 0xfff0f3f6u);
    // This outline carries alpha 0xd9, unlike the default Label outline checked in the previous
    // test.
    EXPECT_EQ (valueBox->findColour (Label::outlineColourId).getARGB(), 0xd9464b50u);

    // Detaches the look-and-feel before the local objects are destroyed.
    knob.setLookAndFeel (nullptr);
}

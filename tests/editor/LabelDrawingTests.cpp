// TarnwickLookAndFeel's recessed value fields: knob value boxes and labels marked insetValue.

#include <gtest/gtest.h>

#include "editor/TarnwickLookAndFeel.h"
#include "support/PixelTools.h"

using namespace juce;

namespace
{
// A signal colour no recessed field ever shows: where it appears, the framework's default
// label drawing (which fills the label's background colour) was used.
const Colour defaultBackground { 0xff00ff00 };

struct LabelDrawing : ::testing::Test
{
    TarnwickLookAndFeel lookAndFeel;
    Slider knob { Slider::RotaryHorizontalVerticalDrag, Slider::TextBoxBelow };
    Label* valueBox = nullptr;
    Label plain { {}, "88.8" }, marked { {}, "88.8" };

    LabelDrawing()
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setTextBoxStyle (Slider::TextBoxBelow, false, 78, 24);
        knob.setBounds (0, 0, 166, 215);

        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<Label*> (child))
                valueBox = label;

        for (auto* label : { &plain, &marked })
        {
            label->setLookAndFeel (&lookAndFeel);
            label->setSize (78, 24);
        }

        marked.getProperties().set (TarnwickLookAndFeel::insetValueProperty, true);

        if (valueBox != nullptr)
            for (auto* label : { valueBox, &plain, &marked })
                label->setColour (Label::backgroundColourId, defaultBackground);
    }

    ~LabelDrawing() override
    {
        for (auto* c : std::initializer_list<Component*> { &knob, &plain, &marked })
            c->setLookAndFeel (nullptr);
    }

    Image draw (Label& label)
    {
        return PixelTools::render (label.getWidth(), label.getHeight(), 0,
                                   [&] (Graphics& g) { lookAndFeel.drawLabel (g, label); });
    }

    static bool showsDefaultDrawing (const Image& image)
    {
        return PixelTools::maxChannelDifference (image.getPixelAt (2, image.getHeight() - 3), defaultBackground) <= 2;
    }
};
} // namespace

TEST_F (LabelDrawing, ValueBoxesAndMarkedLabelsAreRecessedOthersDefault)
{
    ASSERT_NE (valueBox, nullptr);
    ASSERT_EQ (valueBox->getWidth(), 78);
    ASSERT_EQ (valueBox->getHeight(), 24);

    EXPECT_FALSE (showsDefaultDrawing (draw (*valueBox)));
    EXPECT_FALSE (showsDefaultDrawing (draw (marked)));
    EXPECT_TRUE (showsDefaultDrawing (draw (plain)));

    marked.getProperties().set (TarnwickLookAndFeel::insetValueProperty, false);
    EXPECT_TRUE (showsDefaultDrawing (draw (marked)));

    PixelTools::saveArtefact (PixelTools::enlarged (draw (*valueBox), 4), "value-box");
}

TEST_F (LabelDrawing, FieldHasShadedTopLightBottomAndAGreyWell)
{
    marked.setText ({}, dontSendNotification);
    const auto image = draw (marked);

    // The well is a neutral grey gradient, darkest at the top left; the upper inner shadow line
    // lies at y = 3.7 and the lower light line one unit above the well's bottom.
    const auto wellLeft = image.getPixelAt (10, 12), wellRight = image.getPixelAt (66, 14);
    EXPECT_LE (std::abs ((int) wellLeft.getBlue() - (int) wellLeft.getRed()), 6); // the default box is 0xff080d18
    EXPECT_LT (PixelTools::luma (wellLeft), PixelTools::luma (wellRight));
    EXPECT_LT (PixelTools::luma (wellRight), 30.0f);

    EXPECT_LT (PixelTools::luma (image.getPixelAt (39, 3)), PixelTools::luma (image.getPixelAt (39, 12)));
    EXPECT_GT (PixelTools::luma (image.getPixelAt (39, 20)), PixelTools::luma (image.getPixelAt (39, 17)));
}

TEST_F (LabelDrawing, RimTakesTheOutlineColourAtSeventyTwoPercent)
{
    marked.setText ({}, dontSendNotification);
    marked.setColour (Label::outlineColourId, Colour (0xffff0000));
    const auto red = draw (marked).getPixelAt (39, 0);
    EXPECT_GT ((int) red.getRed() - (int) red.getGreen(), 100) << red.toDisplayString (true);

    // Only the rim's alpha is replaced: a transparent outline colour still draws the rim.
    marked.setColour (Label::outlineColourId, Colour (0x000000ff));
    const auto blue = draw (marked).getPixelAt (39, 0);
    EXPECT_GT ((int) blue.getBlue() - (int) blue.getRed(), 100) << blue.toDisplayString (true);
}

TEST_F (LabelDrawing, DisabledTextIsDrawnAtFiftyTwoPercent)
{
    marked.setColour (Label::textColourId, Colours::white);
    marked.setFont (Font (16.0f, Font::bold));
    const auto enabledImage = draw (marked);
    marked.setEnabled (false);
    const auto disabledImage = draw (marked);
    marked.setText ({}, dontSendNotification);
    const auto blank = draw (marked);

    const auto enabledInk = PixelTools::inkBetween (enabledImage, blank, 8);
    const auto disabledInk = PixelTools::inkBetween (disabledImage, blank, 8);
    ASSERT_GT (enabledInk.pixels, 30);

    // The brightest text pixel lies on the dark well; its lift above the well scales with alpha.
    const auto well = PixelTools::luma (blank.getPixelAt (39, 12));
    EXPECT_NEAR ((disabledInk.strongestLuma - well) / (enabledInk.strongestLuma - well), 0.52f, 0.04f);

    // The field itself does not change.
    EXPECT_EQ (disabledImage.getPixelAt (2, 12), enabledImage.getPixelAt (2, 12));
}

TEST_F (LabelDrawing, ValueBoxBeingEditedIsDrawnByTheFramework)
{
    ASSERT_NE (valueBox, nullptr);
    valueBox->setEditable (true);
    valueBox->showEditor();
    ASSERT_TRUE (valueBox->isBeingEdited());
    EXPECT_TRUE (showsDefaultDrawing (draw (*valueBox)));

    valueBox->hideEditor (true);
    ASSERT_FALSE (valueBox->isBeingEdited());
    EXPECT_FALSE (showsDefaultDrawing (draw (*valueBox)));
}

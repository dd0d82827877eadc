// The editor's knobs, switches and mode buttons: their set-up and their binding to the parameters.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"
#include "engine/ParameterIds.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
// The room choice texts, for the room status line.
const juce::StringArray roomNames { "A - Wide Studio", "B - Control Room", "C - Promo Room" };

// Lights only the button whose position equals `index` and turns every other one off. An index
// below 0 or at least N matches no position, so the whole row goes dark. For example, index 2 on a
// three-button row activates only buttons[2].
template <size_t N>
void setActiveIndex (std::array<TarnwickModeButton, N>& buttons, int index)
{
    for (size_t j = 0; j < N; ++j)
        buttons[j].setActive ((int) j == index);
}
} // namespace

// Gives the value a knob returns to on an alt double-click. It matches the exact name string
// passed to setupKnob, so a renamed knob quietly falls back to 0. Input Gain, Makeup, Room and the
// other unlisted knobs reset to 0 this way.
double QuellbrookTarnwickAudioProcessorEditor::getResetValueForKnobName (const juce::String& name)
{
    if (name == "Compress") return 45.0;
    if (name == "De-Esser") return 30.0;
    if (name == "Presence") return 35.0;
    if (name == "Color") return 10.0;
    if (name == "Glue") return 15.0;
    if (name == "Ceiling") return -0.3;
    return 0.0;
}

// The name does two jobs: it labels the slider and it is the key for its reset value. The reset is
// armed only with the alt modifier held. The text box below is editable, 78 x 24, and shows one
// decimal place.
void QuellbrookTarnwickAudioProcessorEditor::setupKnob (juce::Slider& knob, const juce::String& name,
                                                        const juce::String& suffix, juce::Colour accent)
{
    knob.setName (name);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 24);
    knob.setTextValueSuffix (suffix);
    knob.setDoubleClickReturnValue (true, getResetValueForKnobName (name), juce::ModifierKeys::altModifier);
    knob.setNumDecimalPlacesToDisplay (1);
    knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
}

// Each knob gets its accent from the colour of its section. Variants inside a section use a
// slightly darker or brighter shade of that accent.
void QuellbrookTarnwickAudioProcessorEditor::setUpControls()
{
    setupKnob (inputGainSlider, "Input Gain", " dB", Palette::cyan);
    setupKnob (compressSlider, "Compress", " %", Palette::amber);
    setupKnob (makeupSlider, "Makeup", " dB", Palette::amber.darker (0.05f));
    setupKnob (gateSlider, "Gate", {}, Palette::amber.darker (0.08f));

    // This override must come after setupKnob, which has just set TextBoxBelow. The gate's value
    // is shown instead by gateValueLabel, and the look-and-feel draws the knob small because of
    // the micro-knob property.
    gateSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    gateSlider.getProperties().set (TarnwickLookAndFeel::microKnobProperty, true);
    gateSlider.setTooltip ("Soft voice gate threshold; 0 is fully bypassed");

    gateValueLabel.setJustificationType (juce::Justification::centred);
    gateValueLabel.setColour (juce::Label::textColourId, Palette::text);
    gateValueLabel.setColour (juce::Label::outlineColourId, Palette::outline);
    gateValueLabel.setFont (makeUiFont (8.6f, true));
    gateValueLabel.getProperties().set (TarnwickLookAndFeel::insetValueProperty, true);
    // Mouse clicks on the value label pass through to whatever lies beneath it, so the label only
    // displays.
    gateValueLabel.setInterceptsMouseClicks (false, false);

    setupKnob (presenceSlider, "Presence", " %", Palette::purple);
    setupKnob (broadcastFitSlider, "Broadcast Fit", " %", Palette::purple.brighter (0.08f));
    setupKnob (deEsserSlider, "De-Esser", " %", Palette::accentBlue);
    setupKnob (roomSlider, "Room", " %", Palette::green);
    setupKnob (roomTiltSlider, "Room Tilt", " dB", Palette::green.brighter (0.08f));
    setupKnob (spreadSlider, "Spread", " %", Palette::teal);
    setupKnob (widthTiltSlider, "Width Tilt", " dB", Palette::teal.brighter (0.08f));
    // Both tilt knobs lose their own text box after setupKnob has given them one. The layout
    // places separate room tilt and width tilt displays under them.
    roomTiltSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    widthTiltSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setupKnob (colorSlider, "Color", " %", Palette::pink);
    setupKnob (glueSlider, "Glue", " %", juce::Colour (0xffec8565));
    setupKnob (outputGainSlider, "Output Gain", " dB", Palette::lime);
    setupKnob (ceilingSlider, "Ceiling", " dBFS", Palette::lime.brighter (0.08f));

    inputGainSlider.setTooltip ("Input trim: -18 to +18 dB");
    compressSlider.setTooltip ("Stereo-linked soft-knee voice leveler: 0 to 100%");
    makeupSlider.setTooltip ("Manual compressor makeup: -6 to +12 dB");
    presenceSlider.setTooltip ("Amount of the selected broad Magic EQ curve");
    broadcastFitSlider.setTooltip ("Continuous dynamic voice-spectrum alignment to the selected broadcast profile");
    deEsserSlider.setTooltip ("Wide-band sibilance control around 5-8 kHz");
    roomSlider.setTooltip ("Conservative close-room wet level: 0 to 100%");
    roomTiltSlider.setTooltip ("Wet-only room tilt: darker left, brighter right");
    // The literal is split right after the escape because "cents" begins with 'c', a hex digit.
    // Without the split, that letter would be read as part of the escape. The adjacent literals
    // join after escapes are processed, and fromUTF8 reads the joined bytes as UTF-8.
    spreadSlider.setTooltip (juce::String::fromUTF8 ("Subtle filtered dual-head \xc2\xb1" "cents width: 0 to 100%"));
    widthTiltSlider.setTooltip ("Wet-only MicroShift tilt: darker left, brighter right");
    colorSlider.setTooltip ("Gain-compensated character intensity: 0 to 100%");
    glueSlider.setTooltip ("Final stereo-linked glue compression: 0 to 100%");
    outputGainSlider.setTooltip ("Output trim before the adjustable safety ceiling");
    ceilingSlider.setTooltip ("Adjustable final safety ceiling: -6.0 to -0.1 dBFS");
}

// The tick colour of each section switch is the accent of its own section. Soft clip, auto level
// and bypass borrow amber, lime and blue.
void QuellbrookTarnwickAudioProcessorEditor::setUpSwitches()
{
    compressPowerButton.setColour (juce::ToggleButton::tickColourId, Palette::amber);
    eqPowerButton.setColour (juce::ToggleButton::tickColourId, Palette::purple);
    microShiftPowerButton.setColour (juce::ToggleButton::tickColourId, Palette::teal);
    spacePowerButton.setColour (juce::ToggleButton::tickColourId, Palette::green);
    densityPowerButton.setColour (juce::ToggleButton::tickColourId, Palette::pink);
    softClipButton.setColour (juce::ToggleButton::tickColourId, Palette::amber);
    autoLevelButton.setColour (juce::ToggleButton::tickColourId, Palette::lime);
    bypassButton.setColour (juce::ToggleButton::tickColourId, Palette::accentBlue);

    // Section switches keep their names but show no text: they are drawn as round power buttons.
    for (auto* sectionSwitch : { &compressPowerButton, &eqPowerButton, &spacePowerButton, &microShiftPowerButton,
                                 &densityPowerButton })
    {
        // The look-and-feel reads this property to draw a round power button. The text is cleared
        // while the component name stays as it was.
        sectionSwitch->getProperties().set (TarnwickLookAndFeel::sectionPowerProperty, true);
        sectionSwitch->setButtonText ({});
    }

    compressPowerButton.setTooltip ("Smoothly enable or bypass the voice leveler");
    eqPowerButton.setTooltip ("Smoothly enable or bypass Magic EQ");
    microShiftPowerButton.setTooltip (juce::String::fromUTF8 ("Enable filtered dual-head \xc2\xb1" "cents MicroShift"));
    spacePowerButton.setTooltip ("Enable the selected close-room ambience");
    densityPowerButton.setTooltip ("Smoothly enable or bypass Color and Glue");
    softClipButton.setTooltip ("Wide-knee analog-style peak rounding; safety ceiling remains active");
    autoLevelButton.setTooltip ("Slow input-referenced loudness matching before output safety");
    bypassButton.setTooltip ("Smooth dry-signal global bypass");
}

// The id is copied into a String that the lambda owns, so the click handler does not rely on the
// char pointer later. Every click goes through setChoiceParameter, which also repaints the active
// state of every mode row.
void QuellbrookTarnwickAudioProcessorEditor::bindModeButton (TarnwickModeButton& button, const char* parameterId,
                                                             int index, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    const juce::String id (parameterId);
    button.onClick = [this, id, index] { setChoiceParameter (id, index); };
}

// Mode buttons keep no selection of their own. Which one looks active is decided only by
// updateModeButtons, from the parameter values. In the colour-type loop, button k writes choice k,
// and the number of buttons comes from the array size.
void QuellbrookTarnwickAudioProcessorEditor::bindModeButtons()
{
    using namespace ParameterIds;
    bindModeButton (lowCutButtons[0], lowCutMode, 0, "Low Cut bypassed");
    bindModeButton (lowCutButtons[1], lowCutMode, 1, "12 dB/oct high-pass at 60 Hz");
    bindModeButton (lowCutButtons[2], lowCutMode, 2, "12 dB/oct high-pass at 90 Hz");
    bindModeButton (eqModeButtons[0], eqMode, 0, "Broad warm voice curve");
    bindModeButton (eqModeButtons[1], eqMode, 1, "Broad open commercial voice curve");
    bindModeButton (eqModeButtons[2], eqMode, 2, "Broad high-air voice curve");
    bindModeButton (broadcastFitProfileButtons[0], broadcastFitProfile, 0,
                    "Broadcast Fit profile tuned for lower male voice ranges");
    bindModeButton (broadcastFitProfileButtons[1], broadcastFitProfile, 1,
                    "Broadcast Fit profile tuned for higher female voice ranges");
    bindModeButton (roomModeButtons[0], roomMode, 0, "Quick room A: Wide Studio");
    bindModeButton (roomModeButtons[1], roomMode, 1, "Quick room B: Control Room");
    bindModeButton (roomModeButtons[2], roomMode, 2, "Quick room C: Promo Room");
    bindModeButton (microShiftModeButtons[0], microShiftMode, 0, "Tight, focused and most mono-safe MicroShift");
    bindModeButton (microShiftModeButtons[1], microShiftMode, 1, "Balanced default MicroShift character");
    bindModeButton (microShiftModeButtons[2], microShiftMode, 2, "Wider promo and imaging MicroShift character");
    for (int k = 0; k < (int) colorTypeButtons.size(); ++k)
        bindModeButton (colorTypeButtons[(size_t) k], colorType, k, "Density character profile");
}

// Each attachment keeps its control and its parameter in step both ways for as long as it exists.
// getParameter is dereferenced directly, so every id listed here must name a parameter in the
// tree. The lambdas hold the tree by reference and are used only inside this call.
void QuellbrookTarnwickAudioProcessorEditor::attachControls()
{
    auto& tree = audioProcessor.apvts;
    const auto knob = [&tree] (const char* id, juce::Slider& slider)
    { return std::make_unique<KnobAttachment> (*tree.getParameter (id), slider); };
    const auto toggle = [&tree] (const char* id, juce::Button& button)
    { return std::make_unique<SwitchAttachment> (*tree.getParameter (id), button); };

    using namespace ParameterIds;
    inputGainAttachment = knob (inputGain, inputGainSlider);
    compressAttachment = knob (compress, compressSlider);
    makeupAttachment = knob (makeup, makeupSlider);
    gateAttachment = knob (gate, gateSlider);
    presenceAttachment = knob (presence, presenceSlider);
    broadcastFitAttachment = knob (broadcastFit, broadcastFitSlider);
    deEsserAttachment = knob (deEsser, deEsserSlider);
    roomAttachment = knob (room, roomSlider);
    roomTiltAttachment = knob (roomTilt, roomTiltSlider);
    widthTiltAttachment = knob (widthTilt, widthTiltSlider);
    spreadAttachment = knob (spread, spreadSlider);
    colorAttachment = knob (color, colorSlider);
    glueAttachment = knob (glue, glueSlider);
    outputGainAttachment = knob (outputGain, outputGainSlider);
    ceilingAttachment = knob (ceiling, ceilingSlider);

    compressEnabledAttachment = toggle (compressEnabled, compressPowerButton);
    eqEnabledAttachment = toggle (eqEnabled, eqPowerButton);
    microShiftAttachment = toggle (microShift, microShiftPowerButton);
    spaceEnabledAttachment = toggle (spaceEnabled, spacePowerButton);
    densityEnabledAttachment = toggle (densityEnabled, densityPowerButton);
    softClipAttachment = toggle (softClip, softClipButton);
    autoLevelAttachment = toggle (autoLevel, autoLevelButton);
    bypassAttachment = toggle (bypass, bypassButton);
}

// The index is snapped to a legal value of the parameter's range and then normalised. For a choice
// ranging 0 to 2, index 1 becomes 0.5 and index 2 becomes 1.0. The begin and end gesture calls
// frame the single write so the host sees one discrete change.
void QuellbrookTarnwickAudioProcessorEditor::setChoiceParameter (const juce::String& parameterId, int index)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) index)));
        parameter->endChangeGesture();
    }

    // The buttons are refreshed even when the id is unknown and nothing was written, so the rows
    // always show the tree's current values.
    updateModeButtons();
}

// The raw value is the unnormalised choice index stored as a float, so rounding turns 1.9999 into
// 2. A missing id yields 0, which lights the first button of the row.
int QuellbrookTarnwickAudioProcessorEditor::getChoiceIndex (const juce::String& parameterId) const
{
    if (auto* value = audioProcessor.apvts.getRawParameterValue (parameterId))
        return juce::roundToInt (value->load());
    return 0;
}

void QuellbrookTarnwickAudioProcessorEditor::updateModeButtons()
{
    using namespace ParameterIds;
    setActiveIndex (lowCutButtons, getChoiceIndex (lowCutMode));
    setActiveIndex (eqModeButtons, getChoiceIndex (eqMode));
    setActiveIndex (broadcastFitProfileButtons, getChoiceIndex (broadcastFitProfile));

    // Only the room index is clamped, because it indexes roomNames and must stay between 0 and 2.
    // The other rows pass their index through unchanged, and an out-of-range value lights none of
    // their buttons.
    const auto roomIndex = juce::jlimit (0, roomNames.size() - 1, getChoiceIndex (roomMode));
    setActiveIndex (roomModeButtons, roomIndex);
    // For room 1 the text reads "ACTIVE  B - Control Room". The label's layout bounds are empty,
    // so the text is kept but never drawn.
    roomStatusLabel.setText ("ACTIVE  " + roomNames[roomIndex], juce::dontSendNotification);

    setActiveIndex (microShiftModeButtons, getChoiceIndex (microShiftMode));
    setActiveIndex (colorTypeButtons, getChoiceIndex (colorType));
}

// The editor's 33 ms refresh of everything that follows the processor or the host rather than
// the user's own gestures. Knobs and switches need nothing here: their attachments follow the
// parameters by themselves.

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "engine/GateText.h"
#include "engine/ParameterIds.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
// The 8-bit alpha of a switched-off section's controls.
constexpr float dimmedAlpha = 138.0f / 255.0f;

float rawValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* value = tree.getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

bool switchOn (juce::AudioProcessorValueTreeState& tree, const char* id) { return rawValue (tree, id) >= 0.5f; }

float read (const std::atomic<float>& field) { return field.load (std::memory_order_relaxed); }
} // namespace

void QuellbrookTarnwickAudioProcessorEditor::timerCallback()
{
    auto& tree = audioProcessor.apvts;

    const bool compressOn = switchOn (tree, ParameterIds::compressEnabled);
    makeupSlider.setEnabled (compressOn);

    std::array<bool, 5> power {};
    power[compressSection] = compressOn;
    power[eqSection] = switchOn (tree, ParameterIds::eqEnabled);
    power[spaceSection] = switchOn (tree, ParameterIds::spaceEnabled);
    power[microShiftSection] = switchOn (tree, ParameterIds::microShift);
    power[densitySection] = switchOn (tree, ParameterIds::densityEnabled);

    const bool sectionsChanged = ! sectionPowerKnown || power != lastSectionPower;

    // Alpha only repaints a control when it changes, so this costs nothing on a quiet tick. The
    // gate knob, its label and indicator sit in the compress section but work without it.
    setSectionDimmed ({ &compressSlider, &makeupSlider }, power[compressSection]);
    setSectionDimmed ({ &presenceSlider, &eqModeButtons[0], &eqModeButtons[1], &eqModeButtons[2], &broadcastFitSlider,
                        &broadcastFitProfileButtons[0], &broadcastFitProfileButtons[1] },
                      power[eqSection]);
    setSectionDimmed ({ &roomSlider, &roomModeButtons[0], &roomModeButtons[1], &roomModeButtons[2], &roomTiltSlider,
                        &roomTiltDisplay },
                      power[spaceSection]);
    setSectionDimmed ({ &spreadSlider, &microShiftModeButtons[0], &microShiftModeButtons[1], &microShiftModeButtons[2],
                        &widthTiltSlider, &widthTiltDisplay },
                      power[microShiftSection]);
    setSectionDimmed ({ &colorSlider, &glueSlider, &colorTypeButtons[0], &colorTypeButtons[1], &colorTypeButtons[2],
                        &colorTypeButtons[3], &colorTypeButtons[4], &colorTypeButtons[5], &colorTypeButtons[6],
                        &colorTypeButtons[7], &colorTypeButtons[8], &glueMeter },
                      power[densitySection]);

    // The section overlays are part of the editor's own painting.
    if (sectionsChanged)
    {
        lastSectionPower = power;
        sectionPowerKnown = true;
        repaint();
    }

    roomTiltDisplay.setTilt (rawValue (tree, ParameterIds::roomTilt));
    widthTiltDisplay.setTilt (rawValue (tree, ParameterIds::widthTilt));

    inputMeter.setLevels (read (audioProcessor.inputPeakLeftDb), read (audioProcessor.inputPeakRightDb));
    reductionMeter.setGainReduction (read (audioProcessor.compressorReductionDb), read (audioProcessor.stereoCorrelation));
    outputMeter.setLevels (read (audioProcessor.outputPeakLeftDb), read (audioProcessor.outputPeakRightDb));
    glueMeter.setReduction (read (audioProcessor.glueReductionDb));

    // The same text as the parameter's own; the label repaints only when it changes.
    gateValueLabel.setText (gateValueToText (rawValue (tree, ParameterIds::gate), 16), juce::dontSendNotification);
    gateIndicator.setReduction (read (audioProcessor.gateReductionDb));

    // The box follows the host's program while it shows a factory program (or nothing). A user
    // preset stays shown, and so does a choice the user just made whose change message has not
    // been delivered yet: moving the box under it would apply the old program instead.
    const int programId = audioProcessor.getCurrentProgram() + 1;
    const int selectedId = presetBox.getSelectedId();
    if (selectedId < 1000 && selectedId != programId && (selectedId == presetBoxSettledId || selectedId == 0))
    {
        presetBox.setSelectedId (programId, juce::dontSendNotification);
        presetBoxSettledId = programId;
    }

    presetModifiedLabel.setVisible (cleanFingerprint.isNotEmpty() && getStateFingerprint() != cleanFingerprint);

    updateModeButtons();

    // A restored state or a loaded user preset may change the quality behind the buttons' back.
    updateOversamplingButtons();
}

void QuellbrookTarnwickAudioProcessorEditor::setSectionDimmed (std::initializer_list<juce::Component*> components,
                                                               bool sectionOn)
{
    for (auto* component : components)
        component->setAlpha (sectionOn ? 1.0f : dimmedAlpha);
}

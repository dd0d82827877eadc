/*
 * Builds the host's parameter list and reads the current values back as per-stage settings.
 * createParameterLayout adds the 29 parameters in exactly the order of ParameterIds::layoutOrder,
 * cacheParameterPointers fetches each parameter's raw value by that same order, and the
 * get*Settings methods read values by the ParameterIds::Index positions. Adding, removing or
 * reordering a parameter therefore means changing the layout calls, layoutOrder and Index
 * together, or index-based reads pick up the wrong parameter.
 */
#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "engine/FiniteParameters.h"
#include "engine/GateText.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Every parameter carries version hint 1 along with its ID text.
juce::ParameterID idOf (const char* id) { return { id, 1 }; }

// Every float steps by 0.1 in plain units, so Input Gain (-18 to 18) has 361 legal values; label
// is the unit text the host shows next to the value.
void addFloat (Parameters& list, const char* id, const char* name, float min, float max,
               float defaultValue, const char* label)
{
    list.push_back (std::make_unique<FiniteFloatParameter> (
        idOf (id), name, juce::NormalisableRange<float> (min, max, 0.1f), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label)));
}

// A choice's plain value is its index in choices, which the settings getters cast to int, so
// reordering entries would change what a stored index selects.
void addChoice (Parameters& list, const char* id, const char* name, juce::StringArray choices,
                int defaultIndex)
{
    list.push_back (std::make_unique<FiniteChoiceParameter> (idOf (id), name, choices, defaultIndex));
}

// A switch reads as on or off, not as a continuous value.
void addSwitch (Parameters& list, const char* id, const char* name, bool defaultOn)
{
    list.push_back (std::make_unique<FiniteBoolParameter> (idOf (id), name, defaultOn));
}

// Gate differs from addFloat only in having no unit label and its own text conversion in both
// directions, so the host displays and parses it through gateValueToText and gateTextToValue.
void addGate (Parameters& list)
{
    list.push_back (std::make_unique<FiniteFloatParameter> (
        idOf (ParameterIds::gate), "Gate", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (gateValueToText)
            .withValueFromStringFunction (gateTextToValue)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuellbrookTarnwickAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIds;
    // The order of the add calls below is the layout order.
    Parameters list;

    addFloat (list, id::inputGain, "Input Gain", -18.0f, 18.0f, 0.0f, "dB");
    addChoice (list, id::lowCutMode, "Low Cut", { "Off", "60 Hz", "90 Hz" }, 1);
    addFloat (list, id::compress, "Compress", 0.0f, 100.0f, 45.0f, "%");
    addSwitch (list, id::compressEnabled, "Compress Enabled", true);
    addFloat (list, id::makeup, "Makeup", -6.0f, 12.0f, 0.0f, "dB");
    addGate (list);
    addFloat (list, id::deEsser, "De-Esser", 0.0f, 100.0f, 30.0f, "%");
    addFloat (list, id::presence, "Presence", 0.0f, 100.0f, 35.0f, "%");
    addChoice (list, id::eqMode, "EQ Mode", { "Warm", "Open", "Air" }, 1);
    addSwitch (list, id::eqEnabled, "Magic EQ Enabled", true);
    addFloat (list, id::broadcastFit, "Broadcast Fit", 0.0f, 100.0f, 0.0f, "%");
    addChoice (list, id::broadcastFitProfile, "Broadcast Fit Profile", { "Male", "Female" }, 0);
    addFloat (list, id::spread, "Spread", 0.0f, 100.0f, 0.0f, "%");
    addSwitch (list, id::microShift, "MicroShift", false);
    addChoice (list, id::microShiftMode, "MicroShift Mode", { "Tight", "Classic", "Wide" }, 1);
    addFloat (list, id::widthTilt, "Width Tilt", -9.0f, 9.0f, 0.0f, "dB");
    addSwitch (list, id::spaceEnabled, "Space", false);
    addFloat (list, id::room, "Room", 0.0f, 100.0f, 0.0f, "%");
    addChoice (list, id::roomMode, "Room Mode", { "A - Wide Studio", "B - Control Room", "C - Promo Room" }, 0);
    addFloat (list, id::roomTilt, "Room Tilt", -9.0f, 9.0f, 0.0f, "dB");
    addFloat (list, id::color, "Color", 0.0f, 100.0f, 10.0f, "%");
    // Default index 1 selects "Console".
    addChoice (list, id::colorType, "Color Type",
               { "Clean", "Console", "Tape 1", "Tape 2", "Tube", "BRIT", "F90", "VHS", "Harvane" }, 1);
    addFloat (list, id::glue, "Glue", 0.0f, 100.0f, 15.0f, "%");
    addSwitch (list, id::densityEnabled, "Density Enabled", true);
    addFloat (list, id::outputGain, "Output Gain", -18.0f, 6.0f, 0.0f, "dB");
    addSwitch (list, id::autoLevel, "Auto Level", false);
    addSwitch (list, id::softClip, "Soft Clip", true);
    // With step 0.1 starting at -6, the legal values run -6.0, -5.9 and so on up to -0.1; the
    // default -0.3 lies on a step.
    addFloat (list, id::ceiling, "Safety Ceiling", -6.0f, -0.1f, -0.3f, "dB");
    addSwitch (list, id::bypass, "Bypass", false);

    // The layout is built from the iterator range and takes over each unique_ptr, so list must not
    // be used afterwards.
    return { list.begin(), list.end() };
}

void QuellbrookTarnwickAudioProcessor::cacheParameterPointers()
{
    // rawParameterValues is indexed like layoutOrder, so its size must not exceed
    // ParameterIds::count.
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        rawParameterValues[i] = apvts.getRawParameterValue (ParameterIds::layoutOrder[i]);
}

VoiceSettings QuellbrookTarnwickAudioProcessor::getVoiceSettings() const noexcept
{
    namespace id = ParameterIds;
    VoiceSettings s;
    s.compress = rawValue (id::compressIndex);
    s.deEsser = rawValue (id::deEsserIndex);
    s.presence = rawValue (id::presenceIndex);
    // Choice values come back as floats holding the index; the cast truncates, so an eqMode of 1.0
    // becomes 1, "Open".
    s.eqMode = static_cast<int> (rawValue (id::eqModeIndex));
    s.lowCutMode = static_cast<int> (rawValue (id::lowCutModeIndex));
    // compressEnabled is read here and again in getOutputSettings, so both stages see the same
    // switch.
    s.compressEnabled = switchOn (id::compressEnabledIndex);
    s.eqEnabled = switchOn (id::eqEnabledIndex);
    s.broadcastFit = rawValue (id::broadcastFitIndex);
    s.broadcastFitProfile = static_cast<int> (rawValue (id::broadcastFitProfileIndex));
    return s;
}

SpaceSettings QuellbrookTarnwickAudioProcessor::getSpaceSettings() const noexcept
{
    namespace id = ParameterIds;
    SpaceSettings s;
    // Each getter copies only the parameters its own stage reads; one parameter may appear in more
    // than one getter.
    s.spread = rawValue (id::spreadIndex);
    s.microShift = switchOn (id::microShiftIndex);
    s.microShiftMode = static_cast<int> (rawValue (id::microShiftModeIndex));
    s.widthTilt = rawValue (id::widthTiltIndex);
    s.spaceEnabled = switchOn (id::spaceEnabledIndex);
    s.room = rawValue (id::roomIndex);
    s.roomMode = static_cast<int> (rawValue (id::roomModeIndex));
    s.roomTilt = rawValue (id::roomTiltIndex);
    return s;
}

DensitySettings QuellbrookTarnwickAudioProcessor::getDensitySettings() const noexcept
{
    namespace id = ParameterIds;
    DensitySettings s;
    s.color = rawValue (id::colorIndex);
    s.colorType = static_cast<int> (rawValue (id::colorTypeIndex));
    s.glue = rawValue (id::glueIndex);
    s.densityEnabled = switchOn (id::densityEnabledIndex);
    return s;
}

OutputSettings QuellbrookTarnwickAudioProcessor::getOutputSettings() const noexcept
{
    namespace id = ParameterIds;
    OutputSettings s;
    // Gains and the ceiling are passed on in dB as the parameters hold them.
    s.inputGainDb = rawValue (id::inputGainIndex);
    s.makeupDb = rawValue (id::makeupIndex);
    s.compressEnabled = switchOn (id::compressEnabledIndex);
    s.outputGainDb = rawValue (id::outputGainIndex);
    s.autoLevel = switchOn (id::autoLevelIndex);
    s.softClip = switchOn (id::softClipIndex);
    s.ceilingDb = rawValue (id::ceilingIndex);
    s.bypass = switchOn (id::bypassIndex);
    return s;
}

/*
 * Builds the plug-in window: the constructor reads the interface scale from a per-user settings
 * file, whitens a copy of the logo, wires every control's callback, fills the preset box, attaches
 * the controls and starts the refresh timer. Every child is laid out in design coordinates, from a
 * table whose entries match, one for one, the order that getChildrenInTableOrder returns. The
 * children and the editor itself are then scaled as a whole by uiScale. applyUiScale is the one
 * place where the scale changes: it clamps it, may store it, resizes the editor and lays the
 * children out again.
 */
#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"

#include "BinaryData.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"
#include "editor/TarnwickPresetPanel.h"
#include "editor/UiFonts.h"
#include "engine/ParameterIds.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include <cmath>

namespace
{
juce::String multiplied (const char* factor) { return juce::String::fromUTF8 ("\xc3\x97") + factor; }

// Only the three listed percentages give another scale; any other stored number, 100 or an
// unexpected 110 alike, falls back to 1.0.
float scaleFromPercent (int percent)
{
    switch (percent)
    {
        case 75: return 0.75f;
        case 85: return 0.85f;
        case 125: return 1.25f;
        default: return 1.0f;
    }
}
} // namespace

QuellbrookTarnwickAudioProcessorEditor::QuellbrookTarnwickAudioProcessorEditor (QuellbrookTarnwickAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      roomTiltDisplay (Palette::green),
      widthTiltDisplay (Palette::teal),
      oversampling2xButton (multiplied ("2")),
      oversampling4xButton (multiplied ("4")),
      lowCutButtons { { { "OFF", {}, Palette::cyan }, { "60", "Hz", Palette::cyan }, { "90", "Hz", Palette::cyan } } },
      eqModeButtons { { { "WARM", {}, Palette::purple }, { "OPEN", {}, Palette::purple }, { "AIR", {}, Palette::purple } } },
      broadcastFitProfileButtons { { { "MALE", {}, Palette::purple }, { "FEMALE", {}, Palette::purple } } },
      roomModeButtons { { { "A", {}, Palette::green }, { "B", {}, Palette::green }, { "C", {}, Palette::green } } },
      microShiftModeButtons { { { "TIGHT", {}, Palette::teal }, { "CLASSIC", {}, Palette::teal }, { "WIDE", {}, Palette::teal } } },
      colorTypeButtons { { { "CLEAN", {}, Palette::pink }, { "CONSOLE", {}, Palette::pink }, { "TAPE 1", {}, Palette::pink },
                           { "TAPE 2", {}, Palette::pink }, { "TUBE", {}, Palette::pink }, { "BRIT", {}, Palette::pink },
                           { "F90", {}, Palette::pink }, { "VHS", {}, Palette::pink }, { "HARVANE", {}, Palette::pink } } },
      inputMeter ("INPUT", TarnwickMeter::level, juce::Colour (0xff48d6b2)),
      reductionMeter ("VOICE GAIN REDUCTION", TarnwickMeter::reduction, juce::Colour (0xffffb84d)),
      outputMeter ("OUTPUT", TarnwickMeter::level, juce::Colour (0xff76d85b))
{
    // Set before any child is added, so children that have no look-and-feel of their own draw with
    // the editor's.
    setLookAndFeel (&editorLookAndFeel);
    setResizable (false, false);
    // The design size for now; applyUiScale at the end of the constructor gives the scaled size.
    setSize (designWidth, designHeight);

    // The scale is read once, here; a later pick in another instance does not reach this one.
    settingsFile = std::make_unique<juce::PropertiesFile> (getSettingsFile(), makeSettingsOptions());
    // With no stored key the default 100 gives a scale of 1.0.
    uiScale = scaleFromPercent (settingsFile->getIntValue (uiScaleKey, 100));

    // The image cache keeps its own decoded logo; the editor whitens a private copy.
    logoImage = juce::ImageCache::getFromMemory (BinaryData::quellbrook_symbol_png, BinaryData::quellbrook_symbol_pngSize);
    if (logoImage.isValid())
    {
        logoImage = logoImage.createCopy();
        // convertToSilhouette rewrites the pixels in place, so it must run on the copy and not on
        // the cached image.
        convertToSilhouette (logoImage);
    }

    // The controls are set up before the preset list is filled and before they are added to the
    // editor.
    setUpControls();

    // An empty name selects no user preset, so the box shows the processor's current program, with
    // ID program index + 1.
    refreshPresetList ({});

    presetModifiedLabel.setText ("*", juce::dontSendNotification);
    presetModifiedLabel.setJustificationType (juce::Justification::centred);
    presetModifiedLabel.setColour (juce::Label::textColourId, Palette::amber.brighter (0.18f));
    presetModifiedLabel.setFont (makeUiFont (17.0f, true));
    presetModifiedLabel.setInterceptsMouseClicks (false, false);
    presetModifiedLabel.setVisible (false);

    presetBox.setTooltip ("Factory and user presets");
    presetBox.setName ("Preset");
    // Set only after the first refreshPresetList, which sends no notification in any case, so
    // building the list applies nothing.
    presetBox.onChange = [this] { handlePresetSelection(); };

    saveAsButton.setTooltip ("Save all current parameters as a user preset");
    deletePresetButton.setTooltip ("Delete the selected user preset");
    saveAsButton.onClick = [this] { showSavePresetPanel(); };
    deletePresetButton.onClick = [this] { showDeletePresetPanel(); };

    compareAButton.setTooltip ("Store/switch to comparison state A");
    compareBButton.setTooltip ("Store/switch to comparison state B");
    compareAButton.setClickingTogglesState (false);
    compareBButton.setClickingTogglesState (false);
    compareAButton.onClick = [this] { selectComparisonSlot (0); };
    compareBButton.onClick = [this] { selectComparisonSlot (1); };

    // Each scale item's ID is the percentage itself, which lets handleScaleSelection turn the ID
    // straight into a scale.
    for (const int percent : { 75, 85, 100, 125 })
        scaleBox.addItem (juce::String (percent) + "%", percent);
    // For example, a scale of 0.85 selects ID 85.
    scaleBox.setSelectedId (juce::roundToInt (uiScale * 100.0f), juce::dontSendNotification);
    scaleBox.setTooltip ("Interface scale");
    scaleBox.onChange = [this] { handleScaleSelection(); };

    oversampling2xButton.setTooltip ("Oversampling " + multiplied ("2") + ": normal quality and CPU");
    oversampling4xButton.setTooltip ("Oversampling " + multiplied ("4") + ": high quality and higher CPU");
    oversampling2xButton.setClickingTogglesState (false);
    oversampling4xButton.setClickingTogglesState (false);
    oversampling2xButton.onClick = [this] { selectOversampling2x(); };
    oversampling4xButton.onClick = [this] { selectOversampling4x(); };
    // Sets the two toggle states from the processor's quality before the window first shows.
    updateOversamplingButtons();

    previousPresetButton.setTooltip ("Previous factory preset");
    nextPresetButton.setTooltip ("Next factory preset");
    previousPresetButton.onClick = [this] { selectPreviousFactoryPreset(); };
    nextPresetButton.onClick = [this] { selectNextFactoryPreset(); };

    // The window is worked with the mouse. A button that takes the keyboard focus would act on a
    // Return or space meant for the host, so no button of the window takes it; the mode buttons,
    // the knobs and the two combo boxes refuse it themselves. Only text fields take the keys.
    for (auto* button : std::initializer_list<juce::Button*> {
             &previousPresetButton, &nextPresetButton, &saveAsButton, &deletePresetButton, &compareAButton,
             &compareBButton, &oversampling2xButton, &oversampling4xButton, &compressPowerButton, &eqPowerButton,
             &microShiftPowerButton, &spacePowerButton, &densityPowerButton, &softClipButton, &autoLevelButton,
             &bypassButton })
        button->setWantsKeyboardFocus (false);

    setUpSwitches();
    bindModeButtons();

    roomStatusLabel.setJustificationType (juce::Justification::centred);
    roomStatusLabel.setColour (juce::Label::textColourId, Palette::mutedText);
    roomStatusLabel.setFont (makeUiFont (9.5f, true));

    // Children are added in table order, so each later one in the list sits above the earlier
    // ones.
    for (auto* child : getChildrenInTableOrder())
        addAndMakeVisible (child);

    // The attachments come after the children are in place; the fingerprint below is taken only
    // after they have pushed the parameter values, so "*" starts hidden.
    attachControls();
    updateModeButtons();

    cleanFingerprint = getStateFingerprint();
    presetModifiedLabel.setVisible (false);

    // A byte alpha of 178 out of 255.
    compareAButton.setColour (juce::TextButton::buttonColourId, Palette::accentBlue.withAlpha ((juce::uint8) 178));

    startTimer (timerIntervalMs);
    // Not persisted, since the value was just read from the settings file.
    applyUiScale (uiScale, false);
}

QuellbrookTarnwickAudioProcessorEditor::~QuellbrookTarnwickAudioProcessorEditor()
{
    // Stopped first, so timerCallback cannot run while members are being torn down.
    stopTimer();

    presetBox.onChange = nullptr;
    previousPresetButton.onClick = nullptr;
    nextPresetButton.onClick = nullptr;
    saveAsButton.onClick = nullptr;
    deletePresetButton.onClick = nullptr;
    compareAButton.onClick = nullptr;
    compareBButton.onClick = nullptr;
    scaleBox.onChange = nullptr;
    oversampling2xButton.onClick = nullptr;
    oversampling4xButton.onClick = nullptr;

    // Detached while editorLookAndFeel, which it points to, still exists.
    setLookAndFeel (nullptr);
    // The members then go in reverse declaration order: attachments before their controls, an
    // open preset panel with the editor, the look-and-feel last.
}

juce::File QuellbrookTarnwickAudioProcessorEditor::getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quellbrook")
        .getChildFile ("TARNWICK")
        .getChildFile ("TARNWICK.settings");
}

juce::PropertiesFile::Options QuellbrookTarnwickAudioProcessorEditor::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TARNWICK";
    options.filenameSuffix = "settings";
    options.folderName = "Quellbrook/TARNWICK";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // applyUiScale calls saveIfNeeded itself as soon as a scale is picked, so the write does not
    // wait for this delay.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// Turns every pixel white and keeps only its brightness as transparency: alpha = sqrt(0.241·r² +
// 0.691·g² + 0.068·b²) × the original alpha. The weights add up to 1, so opaque white stays fully
// opaque and black becomes fully transparent. Opaque pure red comes out at about 0.49.
void QuellbrookTarnwickAudioProcessorEditor::convertToSilhouette (juce::Image& image)
{
    // An image that failed to load is left as it is.
    if (! image.isValid())
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const float r = (float) colour.getRed() / 255.0f;
            const float g = (float) colour.getGreen() / 255.0f;
            const float b = (float) colour.getBlue() / 255.0f;
            const float a = (float) colour.getAlpha() / 255.0f;
            const float luminance = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
            pixels.setPixelColour (x, y, juce::Colours::white.withAlpha (luminance * a));
        }
    }
}

void QuellbrookTarnwickAudioProcessorEditor::resized()
{
    const auto& table = EditorLayout::childBounds();
    const auto children = getChildrenInTableOrder();
    // Entry i of the table belongs to child i of the list; both must keep the same order and
    // length.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setBounds (table[i]);

    // Every child the editor has now, an open preset panel included, follows the scale.
    const auto transform = juce::AffineTransform::scale (uiScale);
    // Bounds are in design coordinates and the transform scales them. At 1.25, a child placed at
    // (100, 100) is drawn at (125, 125). The preset panel is not in the table, so it keeps the
    // bounds it was opened with and only takes the transform.
    for (auto* child : getChildren())
        child->setTransform (transform);
}

void QuellbrookTarnwickAudioProcessorEditor::applyUiScale (float scale, bool persist)
{
    // The scale is clamped before it is stored, so the settings file never holds a value outside
    // the range.
    uiScale = juce::jlimit (minimumScale, maximumScale, scale);

    if (persist && settingsFile != nullptr)
    {
        // Stored as a whole percentage: a scale of 0.85 is stored as 85.
        settingsFile->setValue (uiScaleKey, juce::roundToInt (uiScale * 100.0f));
        settingsFile->saveIfNeeded();
    }

    // Keeps the window's position and scales only its size.
    setBounds (getX(), getY(), juce::roundToInt ((float) designWidth * uiScale),
               juce::roundToInt ((float) designHeight * uiScale));
    // Called directly because setBounds reports a resize only when the size changes. At
    // construction, with a scale of 1.0, the size stays the same, yet the children added since the
    // first layout still need their bounds and transforms.
    resized();
    repaint();
}

void QuellbrookTarnwickAudioProcessorEditor::handleScaleSelection()
{
    // While the snapshot environment variable is set to anything, a new scale is applied but not
    // written to the settings file.
    const auto snapshotMode = juce::SystemStats::getEnvironmentVariable (snapshotEnvironmentVariable, {});
    // The item ID is the percentage, so ID 125 gives 1.25.
    const auto scale = (float) scaleBox.getSelectedId() * 0.01f;
    applyUiScale (scale, snapshotMode.isEmpty());
}

std::array<juce::Component*, EditorLayout::childCount> QuellbrookTarnwickAudioProcessorEditor::getChildrenInTableOrder()
{
    // The order is shared with EditorLayout::childBounds and decides which child is drawn on top.
    // A new control needs its bounds at the same position in that table, and
    // EditorLayout::childCount must grow with it.
    return { &inputGainSlider, &compressSlider, &makeupSlider, &gateSlider, &gateValueLabel, &gateIndicator,
             &presenceSlider, &broadcastFitSlider, &deEsserSlider, &roomSlider, &roomTiltSlider, &spreadSlider,
             &widthTiltSlider, &roomTiltDisplay, &widthTiltDisplay, &colorSlider, &glueSlider, &outputGainSlider,
             &ceilingSlider,
             &presetBox, &presetModifiedLabel, &previousPresetButton, &nextPresetButton, &saveAsButton,
             &deletePresetButton, &compareAButton, &compareBButton, &scaleBox, &oversampling2xButton,
             &oversampling4xButton,
             &compressPowerButton, &eqPowerButton, &microShiftPowerButton, &spacePowerButton, &densityPowerButton,
             &softClipButton, &autoLevelButton, &bypassButton,
             &lowCutButtons[0], &lowCutButtons[1], &lowCutButtons[2],
             &eqModeButtons[0], &eqModeButtons[1], &eqModeButtons[2],
             &broadcastFitProfileButtons[0], &broadcastFitProfileButtons[1],
             &roomModeButtons[0], &roomModeButtons[1], &roomModeButtons[2],
             &microShiftModeButtons[0], &microShiftModeButtons[1], &microShiftModeButtons[2],
             &colorTypeButtons[0], &colorTypeButtons[1], &colorTypeButtons[2], &colorTypeButtons[3],
             &colorTypeButtons[4], &colorTypeButtons[5], &colorTypeButtons[6], &colorTypeButtons[7],
             &colorTypeButtons[8],
             &roomStatusLabel, &glueMeter, &inputMeter, &reductionMeter, &outputMeter };
}

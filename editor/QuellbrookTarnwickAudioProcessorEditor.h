#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "editor/ControlAttachments.h"
#include "editor/EditorLayout.h"
#include "editor/MouseOnlyControls.h"
#include "editor/TarnwickGateIndicator.h"
#include "editor/TarnwickGlueMeter.h"
#include "editor/TarnwickLookAndFeel.h"
#include "editor/TarnwickMeter.h"
#include "editor/TarnwickModeButton.h"
#include "editor/TarnwickTiltDisplay.h"

class QuellbrookTarnwickAudioProcessor;
class TarnwickPresetPanel;

// The plug-in window. Everything is laid out and drawn in a fixed design space of 1412 x 900
// units; one uniform factor, uiScale, maps it to pixels, applied as a transform to every child and
// to the editor's own painting, so the picture is the same at every interface scale.
//
// Member order matters: members are destroyed in reverse, so the attachments, declared last, go
// before the controls they are bound to, and the look-and-feel, declared first, outlives every
// child that draws with it.
class QuellbrookTarnwickAudioProcessorEditor : public juce::AudioProcessorEditor,
                                               public juce::Timer
{
public:
    static constexpr int designWidth = 1412;
    static constexpr int designHeight = 900;
    static constexpr float minimumScale = 0.75f;
    static constexpr float maximumScale = 1.25f;
    static constexpr int timerIntervalMs = 33;
    static inline const juce::Identifier uiScaleKey { "uiScalePercent" };
    static constexpr const char* snapshotEnvironmentVariable = "QUELLBROOK_TARNWICK_UI_SNAPSHOT";

    explicit QuellbrookTarnwickAudioProcessorEditor (QuellbrookTarnwickAudioProcessor& processor);
    ~QuellbrookTarnwickAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Sets the interface scale (limited to 0.75 ... 1.25), resizes the window and re-lays out the
    // children; with persist the chosen scale is written to the settings file at once.
    void applyUiScale (float scale, bool persist);
    float getUiScale() const noexcept { return uiScale; }

    // Where the editor keeps its settings: beside the user presets, in the user's application-data
    // folder ("~/.config/Quellbrook/TARNWICK/TARNWICK.settings" on Linux).
    static juce::File getSettingsFile();
    static juce::PropertiesFile::Options makeSettingsOptions();

    // The white silhouette of the logo artwork: white everywhere, opacity following the perceived
    // brightness of each pixel times its own opacity. Works in place on an ARGB image.
    static void convertToSilhouette (juce::Image& image);

    // The value a knob returns to on a double-click or Alt-click, chosen by its name.
    static double getResetValueForKnobName (const juce::String& name);

private:
    // Editor shell.
    void handleScaleSelection();
    // The 66 children in z-order, the order of EditorLayout's bounds table.
    std::array<juce::Component*, EditorLayout::childCount> getChildrenInTableOrder();

    // Controls and parameter binding.
    void setUpControls();     // knob set-up, the gate label and the knob tooltips
    void setUpSwitches();     // tick colours, section power style and tooltips of the eight switches
    void bindModeButtons();   // the 23 mode buttons in member order
    void attachControls();    // the 15 slider and 8 button attachments
    void setupKnob (juce::Slider& knob, const juce::String& name, const juce::String& suffix, juce::Colour accent);
    void bindModeButton (TarnwickModeButton& button, const char* parameterId, int index, const juce::String& tooltip);
    void setChoiceParameter (const juce::String& parameterId, int index);
    int getChoiceIndex (const juce::String& parameterId) const;
    void updateModeButtons();

    // Timer refresh.
    void timerCallback() override;
    void setSectionDimmed (std::initializer_list<juce::Component*> components, bool sectionOn);

    // Preset box, navigation and oversampling buttons.
    void refreshPresetList (const juce::String& nameToSelect);
    void handlePresetSelection();
    void showPresetEntry (int id, const juce::String& name, bool unloaded);
    void setUserPresetEntry (int id, const juce::String& name, bool unloaded);
    void selectPreviousFactoryPreset();
    void selectNextFactoryPreset();
    void selectOversampling2x();
    void selectOversampling4x();
    void updateOversamplingButtons();

    // Preset panel and the save and delete flows.
    void showSavePresetPanel();
    void showDeletePresetPanel();
    void savePresetAs (const juce::String& name, bool confirmed);
    void confirmDeletePreset (const juce::String& name, bool ignored);
    void closePresetPanel();

    // A/B comparison and the modified marker.
    juce::String getStateFingerprint() const;
    void markPresetClean();
    void selectComparisonSlot (int slot);
    void initialiseComparisonSlots();

    // The static part of the backdrop, rendered once per interface scale and section-switch
    // combination and reused by every paint until one of them changes (see paint).
    struct BackdropCache
    {
        juce::Image image;
        int switchMask = -1;
        float scale = 0.0f;
    };

    QuellbrookTarnwickAudioProcessor& audioProcessor;

    TarnwickLookAndFeel editorLookAndFeel;
    juce::Image logoImage;
    BackdropCache backdropCache;

    MouseOnlyKnob inputGainSlider, compressSlider, makeupSlider, gateSlider;
    juce::Label gateValueLabel;
    TarnwickGateIndicator gateIndicator;
    MouseOnlyKnob deEsserSlider, presenceSlider, broadcastFitSlider, spreadSlider, roomSlider, roomTiltSlider,
        widthTiltSlider;
    TarnwickTiltDisplay roomTiltDisplay;
    TarnwickTiltDisplay widthTiltDisplay;
    MouseOnlyKnob colorSlider, glueSlider, outputGainSlider, ceilingSlider;

    MouseOnlyComboBox presetBox;
    juce::Label presetModifiedLabel;
    juce::TextButton previousPresetButton { "<" }, nextPresetButton { ">" }, saveAsButton { "SAVE AS" },
        deletePresetButton { "DEL" }, compareAButton { "A" }, compareBButton { "B" };
    MouseOnlyComboBox scaleBox;
    juce::TextButton oversampling2xButton, oversampling4xButton;

    std::unique_ptr<juce::PropertiesFile> settingsFile;
    float uiScale = 1.0f;

    juce::StringArray userPresetNames;
    // The box's selection as the editor last set or handled it. A different selection is the
    // user's choice whose change message is still on its way, and the timer leaves it alone.
    int presetBoxSettledId = 0;
    // The user preset the box shows although its file did not load (its entry says so); empty
    // while the box shows what was applied.
    juce::String unloadedPresetName;
    std::unique_ptr<TarnwickPresetPanel> presetPanel;
    std::array<juce::ValueTree, 2> compareState;
    bool compareInitialised = false;
    int compareSlot = 0;
    juce::String cleanFingerprint;

    // Section switch states (compress, eq, space, microShift, density) as of the last whole-window
    // repaint the timer caused; they count only once sectionPowerKnown is set.
    enum SectionIndex
    {
        compressSection,
        eqSection,
        spaceSection,
        microShiftSection,
        densitySection
    };
    std::array<bool, 5> lastSectionPower { true, true, false, false, true };
    bool sectionPowerKnown = false;

    juce::ToggleButton compressPowerButton { "COMPRESS" }, eqPowerButton { "MAGIC EQ" },
        microShiftPowerButton { "MICROSHIFT" }, spacePowerButton { "SPACE" }, densityPowerButton { "DENSITY" },
        softClipButton { "SOFT CLIP" }, autoLevelButton { "AUTO" }, bypassButton { "BYPASS" };

    std::array<TarnwickModeButton, 3> lowCutButtons;
    std::array<TarnwickModeButton, 3> eqModeButtons;
    std::array<TarnwickModeButton, 2> broadcastFitProfileButtons;
    std::array<TarnwickModeButton, 3> roomModeButtons;
    std::array<TarnwickModeButton, 3> microShiftModeButtons;
    std::array<TarnwickModeButton, 9> colorTypeButtons;

    juce::Label roomStatusLabel;
    TarnwickGlueMeter glueMeter;
    TarnwickMeter inputMeter;
    TarnwickMeter reductionMeter;
    TarnwickMeter outputMeter;

    std::unique_ptr<KnobAttachment> inputGainAttachment, compressAttachment, makeupAttachment, gateAttachment,
        deEsserAttachment, presenceAttachment, broadcastFitAttachment, spreadAttachment, roomAttachment,
        roomTiltAttachment, widthTiltAttachment, colorAttachment, glueAttachment, outputGainAttachment,
        ceilingAttachment;

    std::unique_ptr<SwitchAttachment> compressEnabledAttachment, eqEnabledAttachment, microShiftAttachment,
        spaceEnabledAttachment, densityEnabledAttachment, softClipAttachment, autoLevelAttachment,
        bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellbrookTarnwickAudioProcessorEditor)
};

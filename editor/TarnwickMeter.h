#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's meter strip. A level meter (mode Level) shows the left and right peak levels with
// peak-hold markers and latched clip lamps; a reduction meter (mode Reduction) shows gain
// reduction with a stereo correlation strip under it. It computes nothing from audio: once per
// refresh tick the owner hands it the processor's latest readings through setLevels or
// setGainReduction, and the meter applies its own ballistics and repaints.
class TarnwickMeter : public juce::Component
{
public:
    enum Mode
    {
        level = 0,
        reduction = 1
    };

    // Ballistics per refresh tick (the editor refreshes every 33 ms).
    static constexpr float floorDb = -100.0f;
    static constexpr float levelFallPerTickDb = 1.5f;
    static constexpr int peakHoldTicks = 45;
    static constexpr float peakDropDb = 0.8f;
    static constexpr float clipThresholdDb = -0.01f;
    static constexpr float reductionFallPerTickDb = 0.3f;
    static constexpr float correlationSmoothing = 0.2f;

    // Drawing scales: the level bars run linearly in dB from -60 (empty) to 0 dBFS (full); the
    // reduction bar is full at 15 dB.
    static constexpr float levelScaleBottomDb = -60.0f;
    static constexpr float reductionFullScaleDb = 15.0f;

    TarnwickMeter (const juce::String& title, int mode, juce::Colour colour);
    ~TarnwickMeter() override;

    // Level meters: one tick with the newest left and right peak levels in dB (floor -100).
    void setLevels (float leftDb, float rightDb);

    // Reduction meter: one tick with the newest gain reduction (positive dB) and the stereo
    // correlation (-1 ... 1).
    void setGainReduction (float reductionDbIn, float correlationIn);

    void paint (juce::Graphics& g) override;

    // The same picture as paint, with the frame drawn afresh instead of copied from its image.
    void paintWithoutFrameCache (juce::Graphics& g) const;

    // The readout texts: the larger displayed level of a level meter ("-100.0 dBFS" in silence)
    // and the displayed reduction of a reduction meter ("6.0 dB").
    juce::String getReadoutText() const;

    const juce::String& getTitle() const noexcept { return title; }
    int getMode() const noexcept { return mode; }
    juce::Colour getColour() const noexcept { return colour; }

    // The displayed state, for whoever needs to read the meter rather than look at it.
    float getDisplayedLevelDb (int channel) const noexcept { return channel == 0 ? levelLeftDb : levelRightDb; }
    float getPeakMarkerDb (int channel) const noexcept { return channel == 0 ? peakLeftDb : peakRightDb; }
    int getPeakHoldTicksLeft (int channel) const noexcept { return channel == 0 ? peakHoldLeft : peakHoldRight; }
    bool isClipLatched (int channel) const noexcept { return channel == 0 ? clipLeft : clipRight; }
    float getDisplayedReductionDb() const noexcept { return reductionDb; }
    float getDisplayedCorrelation() const noexcept { return correlation; }

private:
    struct ChannelState
    {
        float& displayedDb;
        float& peakDb;
        int& holdTicks;
        bool& clip;
    };

    static void advanceChannel (ChannelState channel, float newDb) noexcept;

    void paintFrame (juce::Graphics& g, float barTop, float barHeight) const;
    void paintCachedFrame (juce::Graphics& g, float barTop, float barHeight);
    void paintLevelPart (juce::Graphics& g, float barTop, float barHeight) const;
    void paintReductionPart (juce::Graphics& g, float barTop, float barHeight) const;
    static void drawChannelBar (juce::Graphics& g, juce::Rectangle<float> bar, float fillFraction, float markerDb,
                                bool clipLit, const juce::String& letter, juce::Colour barColour);

    juce::String title;
    int mode = level;
    juce::Colour colour;

    float levelLeftDb = floorDb, levelRightDb = floorDb;
    float reductionDb = 0.0f, correlation = 0.0f;
    float peakLeftDb = floorDb, peakRightDb = floorDb;
    int peakHoldLeft = 0, peakHoldRight = 0;
    bool clipLeft = false, clipRight = false;

    // The frame (panel, glow, title, empty bar tracks) never changes for a given size, but its
    // gradients are most of a repaint; it is kept as an image at the screen's pixel resolution,
    // rendered with the same sub-pixel placement as the meter has on screen.
    juce::Image frameCache;
    float frameCacheScale = 0.0f;
    juce::Point<float> frameCacheOffset;
    juce::Rectangle<int> frameCacheBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickMeter)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The density section's glue compressor reduction: a caption, a numeric readout and four lamp
// segments that light from 0.25 dB and then above 1, 2 and 3 dB.
class TarnwickGlueMeter : public juce::Component
{
public:
    static constexpr float maxReductionDb = 12.0f;
    static constexpr float firstSegmentFromDb = 0.25f;
    static constexpr int segmentCount = 4;

    TarnwickGlueMeter();
    ~TarnwickGlueMeter() override;

    // Stores the glue reduction (limited to 0 ... 12 dB) and repaints when it moved.
    void setReduction (float newReductionDb);
    float getReductionDb() const noexcept { return reductionDb; }

    // How many segments the current reduction lights (0 ... 4).
    int getLitSegmentCount() const noexcept;

    // The numeric readout, the reduction with one decimal ("0.0 dB").
    juce::String getReadoutText() const;

    void paint (juce::Graphics& g) override;

private:
    float reductionDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickGlueMeter)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A lamp labelled "GATE" that lights while the soft gate reduces the signal by more than
// 0.25 dB, its halo growing brighter with deeper reduction (full at 12 dB).
class TarnwickGateIndicator : public juce::Component
{
public:
    static constexpr float maxReductionDb = 24.0f;
    static constexpr float litAboveDb = 0.25f;
    static constexpr float fullHaloDb = 12.0f;

    TarnwickGateIndicator();
    ~TarnwickGateIndicator() override;

    // Stores the gate reduction (limited to 0 ... 24 dB) and repaints when it moved.
    void setReduction (float newReductionDb);
    float getReductionDb() const noexcept { return reductionDb; }
    bool isLit() const noexcept { return reductionDb > litAboveDb; }

    void paint (juce::Graphics& g) override;

private:
    float reductionDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickGateIndicator)
};

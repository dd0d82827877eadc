#pragma once

#include "engine/stages/dsp/Biquad.h"
#include "engine/stages/density/ColorProfile.h"

#include <array>

// The nine colour characters with their filters, for up to two channels. A sample of one type
// and channel runs high-pass, tone filter, curve, 12 Hz DC high-pass, low-pass and trim. Only the
// types that are asked for advance; the others keep whatever state they had.
class ColorShaper
{
public:
    static constexpr int maxChannels = 2;

    // Copies the profile table and designs every filter for the rate, keeping the filter states.
    // Call it from preparation, then resetAll before the first sample.
    void build (double sampleRate);

    // One sample of a type (0 ... 8) on a channel (0 or 1). A result that is not finite comes back
    // as 0. Whenever a non-finite value shows up inside, that type's filters on that channel are
    // cleared, so the colour recovers as soon as the input is finite again instead of staying
    // stuck on a poisoned filter state.
    float shapeSample (int type, int channel, float sample) noexcept
    {
        auto& set = filters[(size_t) type][(size_t) channel];
        const auto& profile = profiles[(size_t) type];
        const auto& curve = curves[(size_t) type];

        const float s = set.toneFilter.processSample (set.preHighPass.processSample (sample));
        const float v = applyColorCurve (curve, s);
        const float w = set.postLowPass.processSample (set.dcHighPass.processSample (v));
        const float r = w * profile.trim;

        // The curve clamps an infinite s to +-4, so r can be finite while the filters before the
        // curve hold inf or NaN; either way the set is cleared.
        if (! std::isfinite (r) || ! std::isfinite (s))
        {
            set.reset();
            return std::isfinite (r) ? r : 0.0f;
        }

        return r;
    }

    // The longest run shapeRun takes at once.
    static constexpr int maxRunLength = 256;

    // A run of samples (at most maxRunLength) of a type on channels 0 ... numChannels - 1: the
    // same as shapeSample for each sample in turn, bit for bit, but with the curve four samples at
    // a time between the serial filter passes. A run in which anything turns non-finite is done
    // again sample by sample from the states it started with, so the clearing happens exactly
    // where shapeSample does it.
    void shapeRun (int type, int numChannels, const float* const* in, float* const* out, int numSamples) noexcept;

    // Clears the filters of one type on both channels (the index clamped to a real type).
    void resetType (int type) noexcept;
    void resetAll() noexcept;

    const ColorProfile& profile (int type) const noexcept { return profiles[(size_t) ColorTypes::clamp (type)]; }

private:
    template <int numChannels>
    void shapeRunOf (int type, const float* const* in, float* const* out, int numSamples) noexcept;

    struct FilterSet
    {
        Biquad preHighPass, toneFilter, postLowPass, dcHighPass;

        void reset() noexcept
        {
            preHighPass.reset();
            toneFilter.reset();
            postLowPass.reset();
            dcHighPass.reset();
        }
    };

    std::array<ColorProfile, ColorTypes::count> profiles {};
    std::array<ColorCurve, ColorTypes::count> curves {};
    std::array<std::array<FilterSet, maxChannels>, ColorTypes::count> filters;
    alignas (16) float beforeCurve[maxChannels][maxRunLength] {};
    alignas (16) float afterCurve[maxChannels][maxRunLength] {};
};

/*
 * Checks the voice chain against a hand-written single-precision model of its sample loop, sample
 * by sample. testVoice builds a two-channel speech-like input with loud, quiet and silent
 * stretches. settingsAt supplies four settings phases. compareWithModel feeds the stage and the
 * model the same blocks of changing size and the same phase, and checks the reduction after each
 * block, the largest sample difference, finiteness, and that channels beyond two pass through
 * untouched. The model keeps its filter, smoother and envelope state across calls, so prepare must
 * run once before any process.
 */
#include <gtest/gtest.h>

#include "engine/stages/voice/VoiceChain.h"
#include "engine/stages/dsp/FastDecibels.h"
#include "bench/SpeechSignal.h"
#include "support/TestSignals.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

// The voice chain against a plain, straight-line model of its sample loop: one function, written
// from the stage's definition (constants, order of the steps, single precision), with its own
// filters, envelopes and smoothers. Any change of a constant, a time, an order, a clamp or a
// per-block versus per-sample update in the stage shows up as a difference in the output.
namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Filter = juce::dsp::IIR::Filter<float>;
using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// One-pole coefficient for a time constant in ms; at 48000 Hz and 1 ms it is exp(-1/48) ≈ 0.9794.
float coefficientFor (double rate, float ms) { return std::exp (-1.0f / ((ms * 0.001f) * (float) rate)); }
float toDb (float g) { return juce::Decibels::gainToDecibels (g); }
float toGain (float dB) { return juce::Decibels::decibelsToGain (dB); }
// The band gains use the engine's own decibel conversion (see FastDecibels.h): one unit in the last place of a band gain
// moves this chain's output by up to 4e-6, twice the tolerance of the comparison, so the model
// takes the same conversion, whose own accuracy (worst relative error 9.1e-8, under 1e-6) is
// tested on its own in FastDecibelsTests.
float toBandGain (float dB) { return fastdb::decibelsToGain (dB); }
// The same for the leveling detector's levels (worst relative error 1.79e-7, under 1e-6).
float toLevelDb (float g) { return fastdb::gainToDecibels (g); }
// One-pole step: c near 1 holds y, c = 0 jumps to x. From y = 0 toward x = 1 with c = 0.9794 it
// gives 0.0206.
float follow (float y, float x, float c) { return (1.0f - c) * x + c * y; }

// Soft-knee reduction in dB: zero below threshold - knee/2, the straight slope above threshold +
// knee/2, a quadratic between that meets both ends. With knee 14 and ratio 2, a level 7 dB over
// gives 3.5, and a level at the threshold gives 7 x 0.5 x 7 / 28 = 0.875.
float kneeReduction (float level, float threshold, float ratio, float knee)
{
    const float over = level - threshold, slope = 1.0f - 1.0f / ratio, half = knee * 0.5f;
    if (over <= -half)
        return 0.0f;
    if (over >= half)
        return slope * over;
    return (half + over) * slope * (half + over) / (knee + knee);
}

// Designs at or above half the rate are made at 0.45 x the rate.
float designed (float f, double rate) { return f >= 0.5 * rate ? (float) (0.45 * rate) : f; }

// Runs both channels through one shared chain of detectors, so their gains are linked. prepare
// sets the designs and snaps every smoother; each process call then continues from the state the
// last one left.
struct ReferenceVoiceChain
{
    // Centres of the five analysis band-passes; offsets and balance are indexed [profile][band] in
    // dB.
    static constexpr float bandFrequencies[5] = { 160.0f, 400.0f, 1000.0f, 2800.0f, 6500.0f };
    static constexpr float offsets[2][5] = { { 0.9f, -2.15f, 0.25f, 2.85f, 1.15f }, { -0.25f, -1.65f, 0.4f, 2.55f, 1.75f } };
    static constexpr float balance[2][5] = { { 3.2f, 0.8f, 0.0f, 1.2f, -1.8f }, { -0.6f, 1.0f, 0.8f, 1.6f, -1.0f } };

    double rate = 48000.0;
    // Delay in samples: 2 ms rounded, at least 1; 96 at 48000 Hz, 16 at 8000 Hz.
    int lookahead = 1;
    Filter hp60[2], hp90[2], deEss[2], side[2], bands[2][5], curves[2][3][3];
    std::vector<float> line[2];
    int writePosition = 0;
    Smoother compressAmount, deEsserAmount, presenceAmount, compressMix, eqMix, fitAmount, lowCutW[3], eqW[3];
    // meanSquare, peak, deEssEnv and broadband hold linear levels; leveling, transient, reduction
    // and deEssRed hold dB.
    float meanSquare = 0, peak = 0, leveling = 0, transient = 0, reduction = 0, deEssEnv = 0, deEssRed = 0;
    float bandEnv[5] = {}, targets[5] = {}, corrections[5] = {}, broadband = 0;
    // Counts samples toward the next 64-sample target update; it carries over between blocks.
    int counter = 0;

    // Percent to 0..1, clamped: 130 gives 1, -10 gives 0.
    static float amountOf (float v) { return juce::jlimit (0.0f, 1.0f, v / 100.0f); }
    // Clamps the index to 0..2 before comparing, so mode -1 weights curve 0 and mode 5 weights
    // curve 2.
    static float oneHot (int index, int k) { return std::max (0, std::min (2, index)) == k ? 1.0f : 0.0f; }

    std::array<Smoother*, 12> smoothers()
    {
        return { &compressAmount, &deEsserAmount, &presenceAmount, &compressMix, &eqMix, &fitAmount,
                 &lowCutW[0],     &lowCutW[1],    &lowCutW[2],     &eqW[0],      &eqW[1], &eqW[2] };
    }

    void prepare (double r, const VoiceSettings& s)
    {
        // Keeps the rate at least 1, because coefficientFor divides by it.
        rate = std::max (1.0, r);
        lookahead = std::max (1, juce::roundToInt (0.002 * rate));
        for (auto& l : line)
            l.assign ((size_t) lookahead + 1, 0.0f);

        auto a60 = Coefficients::makeHighPass (rate, designed (60.0f, rate), 0.70710677f);
        auto a90 = Coefficients::makeHighPass (rate, designed (90.0f, rate), 0.70710677f);
        auto band = Coefficients::makeBandPass (rate, designed (6500.0f, rate), 0.75f);
        auto detector = Coefficients::makeHighPass (rate, designed (105.0f, rate), 0.70710677f);
        struct Design
        {
            int shape; // 0 low shelf, 1 peak, 2 high shelf
            float f, q, dB;
        };
        // Rows follow the eqMode index. Each row's three filters run in series.
        const Design designs[3][3] = { { { 0, 170, 0.7f, 3 }, { 1, 3800, 0.65f, -2 }, { 2, 9500, 0.7f, 1 } },
                                       { { 1, 350, 0.7f, -2.5f }, { 1, 3000, 0.65f, 3.5f }, { 2, 10000, 0.7f, 2.5f } },
                                       { { 1, 350, 0.7f, -1.5f }, { 1, 3000, 0.65f, 2 }, { 2, 10000, 0.7f, 5 } } };
        for (int c = 0; c < 2; ++c)
        {
            hp60[c].coefficients = a60;
            hp90[c].coefficients = a90;
            deEss[c].coefficients = band;
            side[c].coefficients = detector;
            for (int k = 0; k < 5; ++k)
                bands[c][k].coefficients = Coefficients::makeBandPass (rate, designed (bandFrequencies[k], rate), 0.62f);
            for (int m = 0; m < 3; ++m)
                for (int j = 0; j < 3; ++j)
                {
                    const auto& d = designs[m][j];
                    const float f = designed (d.f, rate), g = std::pow (10.0f, d.dB / 20.0f);
                    curves[c][m][j].coefficients = d.shape == 0   ? Coefficients::makeLowShelf (rate, f, d.q, g)
                                                 : d.shape == 1 ? Coefficients::makePeakFilter (rate, f, d.q, g)
                                                                : Coefficients::makeHighShelf (rate, f, d.q, g);
                }
        }
        // 50 ms linear ramps: 2400 steps at 48000 Hz.
        for (auto* sm : smoothers())
            sm->reset (rate, 0.05);

        // Snapping current and target lets the first block start at the settings without a ramp.
        compressAmount.setCurrentAndTargetValue (amountOf (s.compress));
        deEsserAmount.setCurrentAndTargetValue (amountOf (s.deEsser));
        presenceAmount.setCurrentAndTargetValue (amountOf (s.presence));
        compressMix.setCurrentAndTargetValue (s.compressEnabled ? 1.0f : 0.0f);
        eqMix.setCurrentAndTargetValue (s.eqEnabled ? 1.0f : 0.0f);
        fitAmount.setCurrentAndTargetValue (amountOf (s.broadcastFit));
        for (int k = 0; k < 3; ++k)
        {
            lowCutW[k].setCurrentAndTargetValue (oneHot (s.lowCutMode, k));
            eqW[k].setCurrentAndTargetValue (oneHot (s.eqMode, k));
        }

        for (int c = 0; c < 2; ++c)
        {
            for (auto* f : { &hp60[c], &hp90[c], &deEss[c], &side[c] })
                f->reset();
            for (auto& f : bands[c])
                f.reset();
            for (auto& curve : curves[c])
                for (auto& f : curve)
                    f.reset();
        }
    }

    void updateTargets (int profile)
    {
        // The negated test also catches NaN. A silent or quiet voice, below -52 dB, gets flat
        // targets.
        if (! (broadband > 0.0f) || toDb (broadband) < -52.0f)
        {
            std::fill (std::begin (targets), std::end (targets), 0.0f);
            return;
        }
        float B[5];
        for (int k = 0; k < 5; ++k)
            B[k] = toDb (std::max (bandEnv[k], 0.000001f));
        const float mean = (B[0] + B[1] + B[2] + B[3] + B[4]) / 5.0f;
        const int p = std::max (0, std::min (1, profile));
        for (int k = 0; k < 5; ++k)
            targets[k] = juce::jlimit (-3.5f, 3.5f, balance[p][k] - (B[k] - mean));
    }

    void process (juce::AudioBuffer<float>& buffer, const VoiceSettings& s)
    {
        // At most two channels are processed; any further channel is left as it was.
        const int n = std::min (2, buffer.getNumChannels()), N = buffer.getNumSamples();
        if (n == 0 || N == 0)
            return;

        // Targets change once per block, and the smoothers step toward them per sample.
        compressAmount.setTargetValue (amountOf (s.compress));
        deEsserAmount.setTargetValue (amountOf (s.deEsser));
        presenceAmount.setTargetValue (amountOf (s.presence));
        compressMix.setTargetValue (s.compressEnabled ? 1.0f : 0.0f);
        eqMix.setTargetValue (s.eqEnabled ? 1.0f : 0.0f);
        fitAmount.setTargetValue (amountOf (s.broadcastFit));
        for (int k = 0; k < 3; ++k)
            lowCutW[k].setTargetValue (oneHot (s.lowCutMode, k));
        for (int k = 0; k < 3; ++k)
            eqW[k].setTargetValue (oneHot (s.eqMode, k));

        // These block-rate times use the unsmoothed setting, unlike the smoothed sAmt below. The
        // extra term starts above 55 %: at 70 % it is (0.15/0.45)^1.45 ≈ 0.203. At 100 % the
        // leveling attack is 2.5 ms, the mean-square attack 4 ms and the release 120 ms.
        const float cBlock = amountOf (s.compress);
        const float eBlock = std::pow (std::max (0.0f, (cBlock - 0.55f) / 0.45f), 1.45f);
        const float aLev = coefficientFor (rate, 12.0f - 8.0f * cBlock - 1.5f * eBlock);
        const float msAttack = coefficientFor (rate, 9.0f - 5.0f * cBlock);
        const float msRelease = coefficientFor (rate, 145.0f - 25.0f * eBlock);

        for (int i = 0; i < N; ++i)
        {
            // Low cut and detector.
            const float wOff = lowCutW[0].getNextValue(), w60 = lowCutW[1].getNextValue(), w90 = lowCutW[2].getNextValue();
            float y[2] = {}, p = 0.0f;
            for (int c = 0; c < n; ++c)
            {
                const float x = buffer.getSample (c, i);
                // Both high-passes run on every sample, so a low-cut change crossfades filters
                // whose state is already warm.
                y[c] = wOff * x + w60 * hp60[c].processSample (x) + w90 * hp90[c].processSample (x);
                // The detector takes the larger of the two side-chain magnitudes, taken after the
                // low cut.
                p = std::max (p, std::abs (side[c].processSample (y[c])));
            }

            // Lookahead.
            float d[2] = {};
            for (int c = 0; c < n; ++c)
            {
                // Writing before reading makes d exactly lookahead samples old, while the
                // detectors above see y at once.
                line[c][(size_t) writePosition] = y[c];
                d[c] = line[c][(size_t) ((writePosition + 1) % (lookahead + 1))];
            }
            writePosition = (writePosition + 1) % (lookahead + 1);

            // Detectors.
            const float p2 = p * p;
            meanSquare = follow (meanSquare, p2, p2 > meanSquare ? msAttack : msRelease);
            peak = follow (peak, p, p > peak ? coefficientFor (rate, 0.25f) : coefficientFor (rate, 38.0f));

            // Leveling.
            const float sAmt = compressAmount.getNextValue();
            const float E = std::pow (std::max (0.0f, (sAmt - 0.55f) / 0.45f), 1.45f);
            const float rmsDb = toLevelDb (std::sqrt (std::max (0.0f, meanSquare)));
            // At full amount (sAmt = E = 1) the threshold is -35 dB, the ratio 7 and the reduction
            // cap 8 dB. At 0 the ratio is 1 and the cap 0, so nothing is reduced.
            const float T = -8.0f - 20.0f * sAmt - 7.0f * E;
            const float R = 1.0f + 3.5f * sAmt + 2.5f * E;
            const float r = std::min (kneeReduction (rmsDb, T, R, 14.0f), 7.2f * sAmt + 0.8f * E);
            const float levCoef = r > leveling ? aLev
                                               : coefficientFor (rate, 115.0f + 245.0f * juce::jlimit (0.0f, 1.0f, leveling / 8.0f));
            leveling = follow (leveling, r, levCoef);

            // Transient.
            float t = 0.48f * ((toLevelDb (peak) - rmsDb) - (4.0f - 1.5f * E));
            // The crest factor above 4 - 1.5E dB, times 0.48, is capped at 0.7 sAmt + 0.1 E. A 10
            // dB crest with E = 0 gives 2.88, cut to the cap.
            t = t < 0.0f ? 0.0f : std::min (t, 0.7f * sAmt + 0.1f * E);
            transient = follow (transient, t, t > transient ? coefficientFor (rate, 0.35f) : coefficientFor (rate, 55.0f));

            // Gain.
            const float total = transient + leveling;
            const float g = toGain (-total);
            const float m = compressMix.getNextValue();
            // The reported reduction blends dB linearly, while G blends the linear gain. At m =
            // 0.5 and 6 dB, reduction is 3 but G ≈ 0.75.
            reduction = m * total;
            const float G = 1.0f + (g - 1.0f) * m;
            float v[2] = {};
            for (int c = 0; c < n; ++c)
                v[c] = d[c] * G;

            // De-esser.
            float b[2] = {}, q = 0.0f;
            for (int c = 0; c < n; ++c)
            {
                b[c] = deEss[c].processSample (v[c]);
                q = std::max (q, std::abs (b[c]));
            }
            const float one = coefficientFor (rate, 1.0f), seventyFive = coefficientFor (rate, 75.0f);
            deEssEnv = follow (deEssEnv, q, q > deEssEnv ? one : seventyFive);
            const float k = deEsserAmount.getNextValue();
            // Threshold -12 - 24k dB, slope 0.65, cap 10k dB. At k = 1 an envelope of -26 dB gives
            // 6.5 dB.
            float z = 0.65f * (toDb (deEssEnv) - (-12.0f - 24.0f * k));
            z = z < 0.0f ? 0.0f : std::min (z, 10.0f * k);
            deEssRed = follow (deEssRed, z, z > deEssRed ? one : seventyFive);
            const float h = toGain (-deEssRed);
            float u[2] = {};
            for (int c = 0; c < n; ++c)
                u[c] = v[c] - (1.0f - h) * b[c];

            // Controls of the tone sections.
            const float wW = eqW[0].getNextValue(), wO = eqW[1].getNextValue(), wA = eqW[2].getNextValue();
            const float ps = presenceAmount.getNextValue();
            const float eo = eqMix.getNextValue();

            // Broadcast Fit.
            float P = 0.0f, Q[5] = {}, bk[2][5] = {};
            for (int c = 0; c < n; ++c)
            {
                P = std::max (P, std::abs (u[c]));
                for (int j = 0; j < 5; ++j)
                {
                    bk[c][j] = bands[c][j].processSample (u[c]);
                    Q[j] = std::max (Q[j], std::abs (bk[c][j]));
                }
            }
            // Attack 8 ms and release 180 ms for the broadband envelope; 35 ms and 420 ms for the
            // bands.
            broadband = follow (broadband, P, P > broadband ? coefficientFor (rate, 8.0f) : coefficientFor (rate, 180.0f));
            for (int j = 0; j < 5; ++j)
                bandEnv[j] = follow (bandEnv[j], Q[j], Q[j] > bandEnv[j] ? coefficientFor (rate, 35.0f) : coefficientFor (rate, 420.0f));
            // Because the counter persists, updates fall every 64 samples even across blocks of 1,
            // 3 or 37.
            if (++counter == 64)
            {
                counter = 0;
                updateTargets (s.broadcastFitProfile);
            }
            const float a = coefficientFor (rate, 520.0f);
            for (int j = 0; j < 5; ++j)
                corrections[j] = a * corrections[j] + (1.0f - a) * targets[j];
            const float f = fitAmount.getNextValue();
            // Strength law: 1.3 at f = 1, 0.6417 at f = 0.5. Multiplying by eo fades Broadcast Fit
            // together with the EQ switch.
            const float A = std::pow (f, 0.64f) * (1.0f + 0.3f * std::max (0.0f, 2.0f * f - 1.0f)) * eo;
            const int prof = std::max (0, std::min (1, s.broadcastFitProfile));

            // Magic EQ amount.
            const float Ps = std::pow (std::max (0.0f, (ps - 0.55f) / 0.45f), 1.35f);
            // Presence up to 0.55 passes unchanged; above that half of a 1.35-power term is added,
            // giving 1.5 at full.
            const float M = (ps + 0.5f * Ps) * eo;

            for (int c = 0; c < n; ++c)
            {
                float x = u[c];
                for (int j = 0; j < 5; ++j)
                {
                    const float D = (0.58f * corrections[j] + offsets[prof][j]) * A;
                    // All five bands filter the same u in parallel; a band term of 0 dB leaves x
                    // unchanged.
                    x += 0.82f * (toBandGain (D) - 1.0f) * bk[c][j];
                }
                float curveOut[3];
                // All three curves run every sample, so an eqMode change is a crossfade between
                // running filters.
                for (int mIdx = 0; mIdx < 3; ++mIdx)
                    curveOut[mIdx] = curves[c][mIdx][2].processSample (
                        curves[c][mIdx][1].processSample (curves[c][mIdx][0].processSample (x)));
                const float e = wW * curveOut[0] + wO * curveOut[1] + wA * curveOut[2];
                // M above 1 pushes past the curve: 1.5 times its deviation at full presence.
                buffer.setSample (c, i, x + (e - x) * M);
            }
        }
    }
};

// A speech-like voice, different in the two channels (the right quieter, with its own hiss), with
// loud and quiet stretches so that every detector, the -52 dB analysis gate and both release laws
// come into play.
juce::AudioBuffer<float> testVoice (double rate, double seconds, int channels)
{
    // At least two source channels, so a mono request still has a channel 1 to read.
    auto voice = makeSpeechLikeSignal (rate, seconds, std::max (2, channels));
    const int length = voice.getNumSamples();
    // A fixed seed keeps the hiss, and so the comparison, reproducible.
    std::mt19937 rng (11);
    std::normal_distribution<float> hiss (0.0f, 0.02f);
    juce::AudioBuffer<float> out (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // Levels: 1.6 to 0.4 s, 0.004 (about -48 dB) to 0.6 s, 0.8 to 1.0 s, silence to 1.15 s,
        // then 1.2.
        const float level = t < 0.4 ? 1.6f : (t < 0.6 ? 0.004f : (t < 1.0 ? 0.8f : (t < 1.15 ? 0.0f : 1.2f)));
        for (int c = 0; c < channels; ++c)
        {
            float x = level * voice.getSample (std::min (c, 1), i);
            if (c == 1)
                x = 0.6f * x + level * hiss (rng);
            if (c >= 2)
                x = 0.25f;
            out.setSample (c, i, x);
        }
    }
    return out;
}

VoiceSettings settingsAt (int phase)
{
    VoiceSettings s;
    switch (phase)
    {
        case 0: // everything on
            s.compress = 70.0f, s.deEsser = 60.0f, s.presence = 80.0f, s.eqMode = 0, s.lowCutMode = 1;
            s.compressEnabled = true, s.eqEnabled = true, s.broadcastFit = 75.0f, s.broadcastFitProfile = 1;
            break;
        case 1: // every control moves, the compressor is switched off
            s.compress = 30.0f, s.deEsser = 100.0f, s.presence = 20.0f, s.eqMode = 2, s.lowCutMode = 2;
            s.compressEnabled = false, s.eqEnabled = true, s.broadcastFit = 40.0f, s.broadcastFitProfile = 0;
            break;
        case 2: // out-of-range choices and amounts, tone sections switched off
            // Clamped in the chain: compress 130 acts as 100 %, deEsser -10 as 0, eqMode -1 as 0,
            // lowCutMode 5 as 2, profile 3 as 1.
            s.compress = 130.0f, s.deEsser = -10.0f, s.presence = 100.0f, s.eqMode = -1, s.lowCutMode = 5;
            s.compressEnabled = true, s.eqEnabled = false, s.broadcastFit = 100.0f, s.broadcastFitProfile = 3;
            break;
        default: // tone sections back on, Broadcast Fit at 0, low cut off
            s.compress = 100.0f, s.deEsser = 30.0f, s.presence = 100.0f, s.eqMode = 1, s.lowCutMode = 0;
            s.compressEnabled = true, s.eqEnabled = true, s.broadcastFit = 0.0f, s.broadcastFitProfile = -2;
            break;
    }
    return s;
}

// Runs the stage and the model side by side over the voice in blocks of changing size, with the
// settings changing every 0.4 s, and compares every sample and the reduction after every block.
void compareWithModel (double rate, int channels)
{
    // 1.6 s covers the four 0.4 s phases.
    const auto input = testVoice (rate, 1.6, channels);
    auto stageOut = input, modelOut = input;

    VoiceChain stage;
    ReferenceVoiceChain model;
    // Both start snapped to phase 0.
    stage.prepare (rate, settingsAt (0));
    model.prepare (rate, settingsAt (0));

    // The block sizes cycle every 1481 samples. Tiny blocks make ramps, the lookahead and the
    // 64-sample counter cross block edges.
    const int blockSizes[] = { 512, 1, 37, 256, 64, 3, 480, 128 };
    int offset = 0, b = 0;
    float largest = 0.0f;
    while (offset < input.getNumSamples())
    {
        const int count = std::min (blockSizes[b++ % 8], input.getNumSamples() - offset);
        // The phase is chosen at each block's start, so a phase boundary inside a block takes
        // effect only at the next block.
        const auto settings = settingsAt (std::min (3, (int) (offset / (0.4 * rate))));
        // These buffers refer to slices of stageOut and modelOut, so processing writes into the
        // full outputs.
        juce::AudioBuffer<float> stageBlock (stageOut.getArrayOfWritePointers(), channels, offset, count);
        juce::AudioBuffer<float> modelBlock (modelOut.getArrayOfWritePointers(), channels, offset, count);
        stage.process (stageBlock, settings);
        model.process (modelBlock, settings);
        // reductionDb should match the model's value after the block's last sample.
        ASSERT_NEAR (stage.reductionDb(), model.reduction, 1.0e-4f) << rate << " Hz, block at " << offset;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i)
                largest = std::max (largest, std::abs (stageBlock.getSample (c, i) - modelBlock.getSample (c, i)));
        offset += count;
    }

    // Both run the same single-precision steps in the same order; only a different rounding of an
    // equivalent expression may separate them (a few units in the last place). A changed constant
    // or order moves samples by 1e-5 and far more.
    EXPECT_LT (largest, 2.0e-6f) << rate << " Hz, " << channels << " channels";
    EXPECT_TRUE (testsignals::allFinite (stageOut));
    // Guards against a match that only compares silence.
    EXPECT_GT (stageOut.getMagnitude (0, 0, stageOut.getNumSamples()), 0.05f) << "the comparison is not of silence";
    for (int c = 2; c < channels; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (stageOut.getSample (c, i), input.getSample (c, i)) << "channel " << c << " is not processed";
}
} // namespace

TEST (VoiceChainReference, StereoMatchesTheModelSampleBySample)
{
    // Lookaheads of 88 and 96 samples.
    for (double rate : { 44100.0, 48000.0 })
        compareWithModel (rate, 2);
}

TEST (VoiceChainReference, MonoAndThreeChannelBuffersMatchTheModel)
{
    // Mono drives the detectors from one channel; the third channel of three must come out
    // unchanged.
    compareWithModel (48000.0, 1);
    compareWithModel (48000.0, 3);
}

TEST (VoiceChainReference, LowRatesMatchTheModelWithTheirMovedDesigns)
{
    // At 8000 Hz the 6500 Hz band and the 9500 and 10000 Hz shelves are designed at 3600 Hz; at
    // 16000 Hz only the shelves move, to 7200 Hz.
    for (double rate : { 8000.0, 16000.0 })
        compareWithModel (rate, 2);
}

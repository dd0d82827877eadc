#include <gtest/gtest.h>

#include "engine/stages/space/RoomState.h"
#include "support/SpaceChainDriver.h"
#include "support/ToneAnalysis.h"

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <random>

namespace
{
struct RoomCase
{
    int room;
    int taps[5];         // early reflections in samples at 48 kHz
    int lines[4];        // feedback line lengths in samples at 48 kHz
    float firstLeft, firstRight, width; // first reflection's gains and the room's width
};

const RoomCase roomCases[] = {
    { 0, { 250, 466, 734, 1085, 1526 }, { 1205, 1522, 1838, 2213 }, 0.34f, 0.14f, 0.78f },
    { 1, { 192, 413, 682, 984, 1344 }, { 1070, 1387, 1694, 2069 }, 0.36f, 0.21f, 0.64f },
    { 2, { 293, 566, 898, 1315, 1834 }, { 1493, 1819, 2098, 2510 }, 0.28f, 0.13f, 0.92f },
};

SpaceSettings roomOn (int room, float amount = 100.0f)
{
    auto s = spaceSettingsAllOff();
    s.spaceEnabled = true;
    s.room = amount;
    s.roomMode = room;
    return s;
}

float impulse (int, long long i) { return i == 0 ? 1.0f : 0.0f; }
} // namespace

TEST (RoomState, LinesAreSizedForTheRate)
{
    for (const auto& c : roomCases)
    {
        RoomState state;
        state.prepare (getRoomDefinition (c.room), 48000.0);
        EXPECT_EQ (state.earlyBuffer.getNumSamples(), 2884);
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ (state.earlyTapSamples[t], c.taps[t]) << "room " << c.room << " tap " << t;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (state.lateLengths[j], c.lines[j]) << "room " << c.room << " line " << j;
        EXPECT_EQ (state.lateBuffer.getNumChannels(), 4);
        EXPECT_GE (state.lateBuffer.getNumSamples(), c.lines[3] + 1);
    }
    RoomState a;
    a.prepare (getRoomDefinition (0), 48000.0);
    EXPECT_EQ (a.lateBuffer.getNumSamples(), 2216);
}

// An impulse into a cleared room: until the feedback lines come round a second time, the raw
// wet is exactly the five reflections (left and right gains through the room's width) plus the
// first pass of each line (lines 0 and 2 on the left with +0.22, lines 1 and 3 on the right with
// -0.18, both scaled by the late mix).
TEST (RoomState, ImpulseGivesTheTapsAndFirstLinePassesOfEachRoom)
{
    for (const auto& c : roomCases)
    {
        const auto& d = getRoomDefinition (c.room);
        RoomState state;
        state.prepare (d, 48000.0);
        state.clear();

        const int N = 2 * c.lines[0];
        juce::AudioBuffer<float> input (2, N), wet (2, N);
        input.clear();
        input.setSample (0, 0, 1.2f); // mono sum 1
        input.setSample (1, 0, 0.8f);
        state.render (d, wet, input, 2, N);

        std::map<int, std::pair<double, double>> sums; // sample -> (L, R)
        for (int t = 0; t < 5; ++t)
        {
            sums[c.taps[t]].first += d.earlyGainLeft[t];
            sums[c.taps[t]].second += d.earlyGainRight[t];
        }
        sums[c.lines[0]].first += 0.22 * d.lateMix;
        sums[c.lines[2]].first += 0.22 * d.lateMix;
        sums[c.lines[1]].second += -0.18 * d.lateMix;
        sums[c.lines[3]].second += -0.18 * d.lateMix;

        for (int i = 0; i < N; ++i)
        {
            double L = 0.0, R = 0.0;
            if (auto it = sums.find (i); it != sums.end())
                std::tie (L, R) = it->second;
            const double mid = (L + R) * 0.5, side = (L - R) * 0.5 * c.width;
            ASSERT_NEAR (wet.getSample (0, i), mid + side, 1.0e-6) << "room " << c.room << " sample " << i;
            ASSERT_NEAR (wet.getSample (1, i), mid - side, 1.0e-6) << "room " << c.room << " sample " << i;
        }
        EXPECT_FLOAT_EQ (d.earlyGainLeft[0], c.firstLeft);
        EXPECT_FLOAT_EQ (d.earlyGainRight[0], c.firstRight);
        EXPECT_FLOAT_EQ (d.width, c.width);
    }
}

TEST (RoomState, TailsDecay)
{
    for (const auto& c : roomCases)
    {
        const auto& d = getRoomDefinition (c.room);
        RoomState state;
        state.prepare (d, 48000.0);
        state.clear();
        const int N = 48000;
        juce::AudioBuffer<float> input (1, N), wet (2, N);
        input.clear();
        input.setSample (0, 0, 1.0f);
        state.render (d, wet, input, 1, N);

        std::vector<float> left (wet.getReadPointer (0), wet.getReadPointer (0) + N);
        const double early = toneanalysis::rms (left, 0, 4800);
        const double late = toneanalysis::rms (left, 24000, 4800);
        EXPECT_LT (toneanalysis::toDb (late / early), -40.0) << "room " << c.room;
        EXPECT_GT (late, 0.0) << "room " << c.room; // it does ring on, through the feedback
    }
}

namespace
{
constexpr double pi = 3.14159265358979323846;

// The tone of each room as the room table gives it: reflection gains, the feedback network and
// the stereo width.
struct RoomNetwork
{
    double gainLeft[5], gainRight[5];
    double feedback, damping, width, lateMix;
};

const RoomNetwork roomNetworks[] = {
    { { 0.34, 0.18, 0.13, 0.12, 0.08 }, { 0.14, 0.36, 0.11, 0.17, 0.09 }, 0.42, 0.66, 0.78, 0.20 },
    { { 0.36, 0.20, 0.15, 0.10, 0.08 }, { 0.21, 0.33, 0.13, 0.16, 0.08 }, 0.38, 0.72, 0.64, 0.18 },
    { { 0.28, 0.17, 0.16, 0.10, 0.08 }, { 0.13, 0.29, 0.11, 0.17, 0.09 }, 0.58, 0.62, 0.92, 0.28 },
};

// Steady-state response (left, right) of a room's raw wet to its mono input at a normalised
// angular frequency. Line j returns what was written lateLengths[j] samples ago; its read passes
// a one-pole low-pass (y = (1 - d) x + d y) before the 0.5-scaled Hadamard mix with the feedback,
// and the input enters the lines with +0.22, -0.18, +0.22, -0.18. Solving w = M w + b gives the
// line inputs w; the late output takes the undamped reads, lines 0 and 2 left, 1 and 3 right.
std::pair<std::complex<double>, std::complex<double>> roomResponse (const RoomCase& c, const RoomNetwork& net, double omega)
{
    using Complex = std::complex<double>;
    const auto delay = [omega] (int samples) { return std::polar (1.0, -omega * samples); };
    const double hadamard[4][4] = { { 1, 1, 1, 1 }, { 1, -1, 1, -1 }, { 1, 1, -1, -1 }, { 1, -1, -1, 1 } };
    const Complex damp = (1.0 - net.damping) / (1.0 - net.damping * delay (1));

    Complex m[4][5]; // (I - M | b)
    const double inject[4] = { 0.22, -0.18, 0.22, -0.18 };
    for (int j = 0; j < 4; ++j)
    {
        for (int k = 0; k < 4; ++k)
            m[j][k] = (j == k ? 1.0 : 0.0) - 0.5 * net.feedback * hadamard[j][k] * damp * delay (c.lines[k]);
        m[j][4] = inject[j];
    }
    for (int p = 0; p < 4; ++p) // Gauss-Jordan; the system is diagonally dominant
        for (int j = 0; j < 4; ++j)
            if (j != p)
            {
                const Complex f = m[j][p] / m[p][p];
                for (int k = p; k < 5; ++k)
                    m[j][k] -= f * m[p][k];
            }
    Complex reads[4];
    for (int j = 0; j < 4; ++j)
        reads[j] = m[j][4] / m[j][j] * delay (c.lines[j]);

    Complex left = net.lateMix * (reads[0] + reads[2]), right = net.lateMix * (reads[1] + reads[3]);
    for (int t = 0; t < 5; ++t)
    {
        left += net.gainLeft[t] * delay (c.taps[t]);
        right += net.gainRight[t] * delay (c.taps[t]);
    }
    const Complex mid = (left + right) * 0.5, side = (left - right) * 0.5 * net.width;
    return { mid + side, mid - side };
}
} // namespace

// Once an input tone has run long enough for the room to settle, each channel's raw wet is the
// tone times the room's response: this pins every reflection gain, the feedback, the damping
// (DC passes it, higher tones are cut by it), the mixing matrix, the late mix and the width.
TEST (RoomState, SteadyToneFollowsTheRoomsFeedbackNetwork)
{
    const double rate = 48000.0;
    const int settle = 48000, window = 24000;
    for (const auto& c : roomCases)
    {
        const auto& net = roomNetworks[c.room];
        RoomState state;
        state.prepare (getRoomDefinition (c.room), rate);
        state.clear();

        for (double f : { 0.0, 750.0, 3000.0 }) // whole cycles in the window
        {
            const int N = settle + window;
            juce::AudioBuffer<float> input (2, N), wet (2, N);
            for (int i = 0; i < N; ++i)
            {
                const float x = 0.25f + 0.5f * (float) std::sin (2.0 * pi * f * i / rate + 0.3);
                input.setSample (0, i, x);
                input.setSample (1, i, x);
            }
            state.clear();
            state.render (getRoomDefinition (c.room), wet, input, 2, N);

            const auto in = toneanalysis::component (input.getReadPointer (0) + settle, window, f, rate);
            const auto expected = roomResponse (c, net, 2.0 * pi * f / rate);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto out = toneanalysis::component (wet.getReadPointer (ch) + settle, window, f, rate);
                const auto want = ch == 0 ? expected.first : expected.second;
                EXPECT_LT (std::abs (out / in - want), 1.0e-5)
                    << "room " << c.room << " at " << f << " Hz, channel " << ch << ": " << out / in << " vs " << want;
            }
        }
    }
}

// Through the whole stage the first reflection still arrives on its sample, and since both
// channels pass identical filters its left/right ratio is that of the room's first tap.
TEST (CloseRoom, ImpulseArrivesAtTheFirstTapWithTheRoomsLeftRightBalance)
{
    for (const auto& c : roomCases)
    {
        SpaceChainDriver driver (48000.0, 512, roomOn (c.room));
        driver.run (4096, impulse);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < c.taps[0]; ++i)
                ASSERT_EQ (driver.wet[(size_t) ch][(size_t) i], 0.0f) << "room " << c.room << " sample " << i;
            EXPECT_NE (driver.wet[(size_t) ch][(size_t) c.taps[0]], 0.0f);
        }

        const double mid = (c.firstLeft + c.firstRight) * 0.5, side = (c.firstLeft - c.firstRight) * 0.5 * c.width;
        const double left = driver.wet[0][(size_t) c.taps[0]], right = driver.wet[1][(size_t) c.taps[0]];
        EXPECT_NEAR (left / right, (mid + side) / (mid - side), 1.0e-4) << "room " << c.room;

        // The first output sample of a biquad is b0 times its input, so the reflection's level
        // shows the room gain and the full-level scale 0.52 directly.
        const auto& d = getRoomDefinition (c.room);
        const auto hp = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (48000.0, d.highPassHz, 0.70710677f);
        const auto lp = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (48000.0, d.lowPassHz, 0.70710677f);
        const double b0 = (hp[0] / hp[3]) * (lp[0] / lp[3]);
        const double roomGain[] = { 1.25, 2.5, 1.05 };
        EXPECT_NEAR (left, (mid + side) * b0 * roomGain[c.room] * 0.52, 1.0e-6) << "room " << c.room;
    }
}

TEST (CloseRoom, LevelFollowsTheRoomAmountLaw)
{
    const struct
    {
        float amount;
        double gain; // level x 0.52
    } cases[] = { { 25.0f, 0.2249 }, { 50.0f, 0.3346 }, { 100.0f, 0.52 } };

    SpaceChainDriver full (48000.0, 512, roomOn (0, 100.0f));
    full.run (512, impulse);
    for (const auto& c : cases)
    {
        EXPECT_NEAR (SpaceChain::roomLevel (c.amount / 100.0f) * 0.52, c.gain, 1.0e-4);
        SpaceChainDriver driver (48000.0, 512, roomOn (0, c.amount));
        driver.run (512, impulse);
        EXPECT_NEAR (driver.wet[0][250] / full.wet[0][250], c.gain / 0.52, 1.0e-4) << c.amount;
    }
    EXPECT_EQ (SpaceChain::roomLevel (0.0f), 0.0f);
}

// A room change crossfades linearly from the old room to the new one over floor(0.12 x rate)
// samples. With silence before the change and an impulse at it, the output is exactly
// x B + (1 - x) A, A and B being the two rooms' own responses and x = (i + 1) / steps.
TEST (CloseRoom, RoomChangeCrossfadesOverTheRampLength)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        const int steps = (int) std::floor (0.12 * rate);
        const int before = 1024, after = steps + 3000;
        auto impulseAtChange = [&] (int, long long i) { return i == before ? 1.0f : 0.0f; };

        SpaceChainDriver change (rate, 512, roomOn (0));
        change.run (before, impulseAtChange);
        change.settings.roomMode = 1;
        change.run (512, impulseAtChange);
        EXPECT_TRUE (change.chain.isRoomCrossfading());
        EXPECT_EQ (change.chain.getCurrentRoom(), 1);
        EXPECT_EQ (change.chain.getPreviousRoom(), 0);
        change.run (after - 512, impulseAtChange);
        EXPECT_FALSE (change.chain.isRoomCrossfading());
        EXPECT_EQ (change.chain.getPreviousRoom(), 1);

        SpaceChainDriver onlyA (rate, 512, roomOn (0)), onlyB (rate, 512, roomOn (1));
        onlyA.run (before + after, impulseAtChange);
        onlyB.run (before + after, impulseAtChange);

        double largestDifference = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < after; ++i)
            {
                const auto k = (size_t) (before + i);
                const double a = onlyA.wet[(size_t) ch][k], b = onlyB.wet[(size_t) ch][k];
                const double x = std::min (1.0, (i + 1.0) / steps);
                ASSERT_NEAR (change.wet[(size_t) ch][k], x * b + (1.0 - x) * a, 2.0e-6)
                    << "rate " << rate << " channel " << ch << " sample " << i;
                largestDifference = std::max (largestDifference, std::abs (a - b));
            }
        EXPECT_GT (largestDifference, 0.01); // the two rooms do sound different
    }
}

// A request made during a crossfade waits; when the running crossfade ends, the last request
// starts its own.
TEST (CloseRoom, RequestDuringACrossfadeWaitsAndOnlyTheLastCounts)
{
    SpaceChainDriver driver (48000.0, 512, roomOn (0));
    std::vector<std::pair<int, int>> rooms; // (current, previous) after each block
    driver.run (512 * 40, [] (int, long long i) { return i % 300 == 0 ? 0.5f : 0.0f; },
                [&] (long long start, SpaceSettings& s)
                {
                    if (start == 0)
                        s.roomMode = 1; // A -> B
                    else if (start == 4 * 512)
                        s.roomMode = 2; // 43 ms later: C ...
                    else if (start == 6 * 512)
                        s.roomMode = 0; // ... then A, which is what counts
                    if (start > 0)
                        rooms.emplace_back (driver.chain.getCurrentRoom(), driver.chain.getPreviousRoom());
                });
    rooms.emplace_back (driver.chain.getCurrentRoom(), driver.chain.getPreviousRoom());

    // 5760 samples: the A -> B crossfade ends in block 11 (0-based); at its end B -> A starts.
    for (int b = 0; b < 11; ++b)
        EXPECT_EQ (rooms[(size_t) b], std::make_pair (1, 0)) << "block " << b;
    EXPECT_EQ (rooms[11], std::make_pair (0, 1));
    EXPECT_EQ (rooms[39], std::make_pair (0, 0));
}

// Switched off (or at zero level), the room fades out over its ramp, then goes idle and empties
// all three rooms: switching on again starts from silence, not from the old tail.
TEST (CloseRoom, GoingIdleClearsTheTails)
{
    struct Case
    {
        const char* name;
        std::function<void (SpaceSettings&)> off;
        int fadeSamples;
    };
    const Case cases[] = {
        { "space off", [] (SpaceSettings& s) { s.spaceEnabled = false; }, 2400 },
        { "room at 0", [] (SpaceSettings& s) { s.room = 0.0f; }, 3840 },
    };

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> voice (48000);
    for (auto& v : voice)
        v = noise (rng);
    auto voiceThenSilence = [&] (int, long long i) { return i < 24000 ? voice[(size_t) i] : 0.0f; };

    for (const auto& c : cases)
    {
        SpaceChainDriver idle (48000.0, 480, roomOn (2)), playing (48000.0, 480, roomOn (2));
        idle.run (24000, voiceThenSilence);
        playing.run (24000, voiceThenSilence);
        EXPECT_FALSE (idle.chain.isRoomIdle());

        c.off (idle.settings);
        idle.run (4800, voiceThenSilence);
        playing.run (4800, voiceThenSilence);
        EXPECT_TRUE (idle.chain.isRoomIdle()) << c.name;
        for (int i = 24000 + c.fadeSamples; i < 28800; ++i)
            ASSERT_EQ (idle.wet[0][(size_t) i], 0.0f) << c.name << " sample " << i;

        idle.settings = roomOn (2);
        idle.run (24000, voiceThenSilence);
        playing.run (24000, voiceThenSilence);
        EXPECT_FALSE (idle.chain.isRoomIdle());
        for (int i = 28800; i < 52800; ++i)
            ASSERT_EQ (idle.wet[0][(size_t) i], 0.0f) << c.name << " sample " << i;
        // Without the idle pass the tail would still ring at the switch-on.
        EXPECT_GT (toneanalysis::rms (playing.wet[0], 28800, 480), 1.0e-6) << c.name;
    }
}

TEST (CloseRoom, RoomChosenWhileIdleIsTakenAtOnce)
{
    auto s = roomOn (0);
    s.spaceEnabled = false;
    SpaceChainDriver driver (48000.0, 512, s);
    driver.run (1024, impulse);
    EXPECT_TRUE (driver.chain.isRoomIdle());

    driver.settings.roomMode = 2;
    driver.run (512, impulse);
    EXPECT_EQ (driver.chain.getCurrentRoom(), 2);
    EXPECT_FALSE (driver.chain.isRoomCrossfading());

    driver.settings.spaceEnabled = true;
    driver.run (512, impulse);
    EXPECT_FALSE (driver.chain.isRoomIdle());
    EXPECT_EQ (driver.chain.getCurrentRoom(), 2);
    EXPECT_FALSE (driver.chain.isRoomCrossfading());
}

// Leaving idle, the room starts from cleared lines and filters exactly like a room prepared
// on, and its level rises with the control that woke it: spaceEnabled over 50 ms (2400 steps at
// 48 kHz, linear in the output), room over 80 ms (3840 steps of the amount, through the level
// law sqrt(a) x (0.82 + 0.18 a)).
TEST (CloseRoom, WakingFromIdleRampsTheLevelOverTheControlsRamp)
{
    const auto level = [] (double a) { return a > 0.0 ? std::sqrt (a) * (0.82 + 0.18 * a) : 0.0; };
    struct Case
    {
        const char* name;
        std::function<void (SpaceSettings&)> idle;
        int steps;
        bool throughLevelLaw;
    };
    const Case cases[] = {
        { "space switched on", [] (SpaceSettings& s) { s.spaceEnabled = false; }, 2400, false },
        { "room raised from 0", [] (SpaceSettings& s) { s.room = 0.0f; }, 3840, true },
    };

    std::mt19937 rng (21);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> voice (2 * 14400);
    for (auto& v : voice)
        v = noise (rng);
    const int change = 4800, after = 9600;

    for (const auto& c : cases)
    {
        auto settings = roomOn (1);
        settings.roomTilt = 6.0f;
        auto idleSettings = settings;
        c.idle (idleSettings);

        SpaceChainDriver woken (48000.0, 480, idleSettings), fresh (48000.0, 480, settings);
        woken.run (change, [&] (int ch, long long i) { return voice[(size_t) (2 * i + ch)]; });
        EXPECT_TRUE (woken.chain.isRoomIdle()) << c.name;
        woken.settings = settings;
        woken.run (after, [&] (int ch, long long i) { return voice[(size_t) (2 * i + ch)]; });
        fresh.run (after, [&] (int ch, long long i) { return voice[(size_t) (2 * (i + change) + ch)]; });

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < change; ++i)
                ASSERT_EQ (woken.wet[(size_t) ch][(size_t) i], 0.0f) << c.name << " sample " << i;
            for (int i = 0; i < after; ++i)
            {
                const double x = std::min (1.0, (i + 1.0) / c.steps);
                const double share = c.throughLevelLaw ? level (x) / level (1.0) : x;
                const double full = fresh.wet[(size_t) ch][(size_t) i];
                // The ramp adds its float step once per sample: up to steps x 2^-24 of drift.
                ASSERT_NEAR (woken.wet[(size_t) ch][(size_t) (change + i)], full * share,
                             c.steps * 6.0e-8 * std::abs (full) + 1.0e-6)
                    << c.name << ", channel " << ch << " sample " << i;
            }
        }
        EXPECT_GT (toneanalysis::rms (fresh.wet[0], 2400, 4800), 1.0e-3) << c.name;
    }
}

#include <gtest/gtest.h>

#include "engine/stages/RoomState.h"
#include "support/SpaceChainDriver.h"
#include "support/ToneAnalysis.h"

#include <cmath>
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

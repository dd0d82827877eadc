#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <random>

// What a careless or unusual host may do to the processor: odd rates and block sizes, buffers
// with more channels than the layout, a layout changed without a new prepare. None of it may
// crash, obtain memory on the audio thread or send anything but finite samples.

namespace
{
namespace id = ParameterIds;

// Every section on and moving, so each stage does real work in the blocks under test.
void switchEverythingOn (ProcessorHarness& h)
{
    h.setPlain (id::gate, 40.0f);
    h.setPlain (id::broadcastFit, 60.0f);
    h.setPlain (id::spread, 70.0f);
    h.setPlain (id::microShift, 1.0f);
    h.setPlain (id::spaceEnabled, 1.0f);
    h.setPlain (id::room, 60.0f);
    h.setPlain (id::color, 80.0f);
    h.setPlain (id::colorType, 4.0f);
    h.setPlain (id::glue, 70.0f);
    h.setPlain (id::autoLevel, 1.0f);
    h.setPlain (id::inputGain, 12.0f);
}

// Runs noise blocks of the given sizes and checks that every sample is finite and that the
// output channels stay within the largest magnitude the path may produce (the ceiling, or the
// dry input while passing through). Buffer channels beyond the output bus are not output.
void runBlocks (ProcessorHarness& h, int channels, std::initializer_list<int> sizes, int repeats, const char* what)
{
    std::mt19937 rng (17);
    for (int r = 0; r < repeats; ++r)
        for (const int size : sizes)
        {
            juce::AudioBuffer<float> buffer (channels, size);
            testsignals::fillNoise (buffer, 0.9f, rng);
            h.process (buffer);
            ASSERT_TRUE (testsignals::allFinite (buffer)) << what << ", block of " << size;
            for (int c = 0; c < std::min (channels, h.processor->getTotalNumOutputChannels()); ++c)
                ASSERT_LE (buffer.getMagnitude (c, 0, size), 1.0f) << what << ", channel " << c;
        }
    EXPECT_TRUE (std::isfinite (h.processor->outputPeakLeftDb.load())) << what;
    EXPECT_TRUE (std::isfinite (h.processor->stereoCorrelation.load())) << what;
    EXPECT_TRUE (std::isfinite (h.processor->compressorReductionDb.load())) << what;
    EXPECT_TRUE (std::isfinite (h.processor->glueReductionDb.load())) << what;
}
} // namespace

TEST (HostRobustness, OddRatesAndBlockSizesStayFinite)
{
    struct Case
    {
        double rate;
        int block;
    };
    const Case cases[] = { { 8000.0, 64 },    { 11025.0, 1 },  { 16000.0, 7 },  { 22050.0, 4096 },
                           { 44100.0, 0 },    { 44100.0, -5 }, { 96000.0, 33 }, { 192000.0, 512 },
                           { 384000.0, 128 }, { 768000.0, 1024 }, { 0.0, 256 }, { 1.0, 16 }, { 250.0, 3 }, { -44100.0, 64 } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        switchEverythingOn (h);
        h.prepare (c.rate, c.block);
        const int legal = std::max (1, c.block);
        const std::string what = "rate " + std::to_string (c.rate) + ", prepared block " + std::to_string (c.block);
        runBlocks (h, 2, { legal, std::max (1, legal / 2), 1, legal + 1 }, 6, what.c_str());
    }
}

TEST (HostRobustness, PreparingForLargerBlocksThenProcessingThem)
{
    ProcessorHarness h;
    switchEverythingOn (h);
    h.prepare (48000.0, 64);
    runBlocks (h, 2, { 64, 32 }, 4, "first prepare");

    h.prepare (48000.0, 2048);
    runBlocks (h, 2, { 2048, 1000, 1 }, 4, "larger prepare");

    juce::AudioBuffer<float> buffer (2, 2048);
    std::mt19937 rng (3);
    testsignals::fillNoise (buffer, 0.5f, rng);
    h.process (buffer);
    EXPECT_GT (h.processor->inputPeakLeftDb, -20.0f); // processed, not passed through

    h.prepare (44100.0, 128);
    runBlocks (h, 2, { 128, 2048 }, 4, "smaller prepare");
}

TEST (HostRobustness, BufferWithMoreChannelsThanTheLayout)
{
    for (const auto& [inputs, outputs] : { std::pair { 2, 2 }, std::pair { 1, 1 }, std::pair { 1, 2 } })
    {
        ProcessorHarness h (inputs, outputs);
        switchEverythingOn (h);
        h.prepare (48000.0, 256);
        const std::string what = std::to_string (inputs) + " in, " + std::to_string (outputs) + " out";
        runBlocks (h, 6, { 256, 100 }, 6, what.c_str());
        runBlocks (h, 1, { 256 }, 2, what.c_str());
    }
}

// A layout change must be followed by a prepare; a host that skips it must still not crash the
// processor, which then passes the audio on until it is prepared for the wider layout.
TEST (HostRobustness, LayoutWidenedWithoutANewPrepare)
{
    ProcessorHarness h (1, 1);
    h.prepare (48000.0, 256);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (h.processor->setBusesLayout (stereo));

    juce::AudioBuffer<float> buffer (2, 256), copy (2, 256);
    std::mt19937 rng (8);
    testsignals::fillNoise (buffer, 0.5f, rng);
    copy.makeCopyOf (buffer);
    h.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), copy.getSample (c, i));
    EXPECT_FLOAT_EQ (h.processor->compressorReductionDb, 0.0f);

    h.prepare (48000.0, 256);
    runBlocks (h, 2, { 256 }, 4, "prepared again for stereo");
    EXPECT_GT (h.processor->inputPeakRightDb, -20.0f);
}

TEST (HostRobustness, ProcessBlockObtainsNoMemory)
{
    for (const auto& [inputs, outputs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
    {
        ProcessorHarness h (inputs, outputs);
        switchEverythingOn (h);
        h.prepare (48000.0, 512);

        std::mt19937 rng (21);
        juce::AudioBuffer<float> buffer (outputs, 512), oversize (outputs, 513);
        juce::MidiBuffer midi;
        long long allocations = 0;
        for (int b = 0; b < 120; ++b)
        {
            // Move every switch and mode the path itself reads while blocks run.
            h.setPlain (id::bypass, (b / 20) % 2 == 1 ? 1.0f : 0.0f);
            h.setPlain (id::softClip, (b / 7) % 2 == 0 ? 1.0f : 0.0f);
            h.setPlain (id::compressEnabled, (b / 11) % 2 == 0 ? 1.0f : 0.0f);
            h.setPlain (id::ceiling, (b % 3 == 0) ? -6.0f : -0.3f);
            h.setPlain (id::outputGain, (b % 5 == 0) ? -12.0f : 3.0f);
            testsignals::fillNoise (buffer, 0.5f, rng);

            allocationcounter::Scope scope;
            h.processor->processBlock (buffer, midi);
            if (b % 30 == 0)
                h.processor->processBlock (oversize, midi);
            allocations += scope.count();
        }
        EXPECT_EQ (allocations, 0) << inputs << " in, " << outputs << " out";
    }
}

// A finite block so loud that its mean square overflows single precision must not reach the
// long-term levels: two infinite levels would set a NaN auto-level target and silence the output
// for good.
TEST (HostRobustness, AutoLevelSurvivesABlockTooLoudToMeasure)
{
    for (const float huge : { 1.0e20f, 1.0e30f })
    {
        ProcessorHarness h;
        h.setNeutral();
        h.setPlain (id::autoLevel, 1.0f);
        h.prepare (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        long long position = 0;
        auto runSine = [&] (float amplitude, int blocks)
        {
            for (int b = 0; b < blocks; ++b, position += 256)
            {
                testsignals::fillSine (buffer, 48000.0, 1000.0, amplitude, position);
                h.process (buffer);
                ASSERT_TRUE (testsignals::allFinite (buffer));
            }
        };
        runSine (0.1f, 100);
        runSine (huge, 1);
        runSine (0.1f, 400); // two seconds: the ceiling's overshoot has long gone

        // The level of the last 0.5 s is the input level, as before the loud block.
        double sum = 0.0;
        for (int b = 0; b < 94; ++b, position += 256)
        {
            testsignals::fillSine (buffer, 48000.0, 1000.0, 0.1f, position);
            h.process (buffer);
            sum += std::pow (testsignals::rms (buffer, 0), 2.0);
        }
        EXPECT_NEAR (testsignals::toDb (std::sqrt (sum / 94.0)), testsignals::toDb (0.1 / std::sqrt (2.0)), 0.5) << huge;
    }
}

#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedState.h"

// The built TARNWICK.vst3, found and loaded the way a host does it, through JUCE's VST3 hosting.
class PluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (TARNWICK_VST3_BUNDLE).isDirectory()) << TARNWICK_VST3_BUNDLE;
        format.findAllTypesForFile (types, TARNWICK_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};


#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE objects (parameter trees, timers, components) expect the framework to be initialised and
// a message manager to exist on the test thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

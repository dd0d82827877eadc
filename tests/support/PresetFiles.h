#pragma once

#include "engine/QuellbrookTarnwickAudioProcessor.h"

// The user preset files as the window's tests look at them: by name, in the (temporary) preset
// folder, byte for byte.
namespace presetfiles
{
inline juce::File presetFile (const juce::String& name)
{
    return QuellbrookTarnwickAudioProcessor::getUserPresetFolder().getChildFile (name + ".tarnwickpreset");
}

inline juce::MemoryBlock contents (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace presetfiles

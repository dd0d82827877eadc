/*
 * Decides once per process whether the host executable is Ardour, from its file name or from the
 * folder that holds its luasession tool.
 */
#include "engine/ArdourBusWorkaround.h"

#include <juce_audio_processors/juce_audio_processors.h>

bool ArdourBusWorkaround::isArdourExecutable (const juce::File& executable)
{
    return executable.getFileName().containsIgnoreCase ("ardour")
        || (executable.getFileName() == "luasession"
            && executable.getParentDirectory().getFileName().containsIgnoreCase ("ardour"));
}

bool ArdourBusWorkaround::isHostArdour()
{
    static const bool ardour = isArdourExecutable (juce::File (juce::PluginHostType::getHostPath()));
    return ardour;
}

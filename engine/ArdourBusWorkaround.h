#pragma once

#include <juce_core/juce_core.h>

// Ardour 7 (fixed only in Ardour 9) agrees a mono layout with a VST3 plug-in on a mono track,
// which its default strict I/O asks for, and then still hands two channels per bus to the
// plug-in's process call. JUCE 7's VST3 wrapper checks the channel count against the agreed
// layout, finds it different, and gives the plug-in a cleared buffer and the host cleared
// outputs: the track renders digital silence, with no error anywhere.
namespace ArdourBusWorkaround
{
// Whether an executable is Ardour's: its GUI and command-line tools carry "ardour" in their file
// name (JUCE's own test), and its Lua session tool (luasession) sits in Ardour's library folder.
bool isArdourExecutable (const juce::File& executable);

// Whether this process is Ardour, judged once.
bool isHostArdour();
} // namespace ArdourBusWorkaround

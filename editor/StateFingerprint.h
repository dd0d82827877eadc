#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The text the modified marker compares: each parameter's normalised value in the processor's
// parameter order, written with exactly seven decimals and a ";" after each, then "os=" and the
// oversampling quality. Two states give the same text exactly when no parameter moved by enough
// to show in the seventh decimal and the quality is the same. Neither the program index, the
// interface scale nor the A/B slot takes part.
juce::String makeStateFingerprint (const juce::AudioProcessor& processor, int oversamplingQuality);

// The fingerprint the state would have right after the factory program of this index were
// applied, worked out without applying it: every value goes through the same snapping and
// normalising as when the program sets its parameters.
juce::String makeProgramFingerprint (const juce::AudioProcessorValueTreeState& tree, int programIndex,
                                     int oversamplingQuality);

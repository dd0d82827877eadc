#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Brings a restored state tree written by an older version up to the present parameter set:
// parameters that did not exist yet get the value that reproduces the old sound, and the room
// choice, renumbered twice over the versions, is mapped onto today's three rooms.
namespace StateMigration
{
// The first child whose `id` attribute is exactly this parameter ID (its element name plays no
// part), or an invalid tree.
juce::ValueTree findStateParameter (const juce::ValueTree& state, const juce::String& parameterId);

// Appends a PARAM child holding the value when the tree has none for the ID; an existing child
// keeps whatever value it has.
void ensureStateParameter (juce::ValueTree& state, const juce::String& parameterId, float value);

// Runs every migration step whose bound lies above the stored version, oldest first.
void migrateState (juce::ValueTree& state, int storedVersion);

// Removes each parameter child whose value text does not read as a finite single-precision
// number, so that the parameter keeps its current value instead of taking NaN or infinity; every
// other value text is replaced by the number it reads as (NumberText::read), so that the
// parameter tree never hands the text to the framework's parser, which is undefined for
// exponents too long for an int.
void dropNonFiniteParameterValues (juce::ValueTree& state);

// Room index maps of the two renumberings.
int remapRoomBefore301 (int oldIndex) noexcept;
int remapRoomBefore602 (int oldIndex) noexcept;
} // namespace StateMigration

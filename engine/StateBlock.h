#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The processor's saved state as one block of bytes: the framework's XML-in-binary form ("VC2!",
// the little-endian length of the text, the XML text on one line, a zero byte) of the parameter
// tree plus three root attributes: the current factory program, the state version and the
// oversampling quality. The host's chunk and the user preset files carry this block.
namespace StateBlock
{
inline constexpr int currentVersion = 704;

// The type of the parameter tree and the root element of the block.
inline const juce::Identifier stateType { "QuellbrookTarnwickState" };

inline const juce::Identifier factoryPresetIndexAttribute { "factoryPresetIndex" };
inline const juce::Identifier stateVersionAttribute { "stateVersion" };
inline const juce::Identifier oversamplingQualityAttribute { "oversamplingQuality" };

// Limits on the XML text of a block before it reaches the parser, which would otherwise let a
// hostile or corrupt block exhaust memory or the stack, or hang. A block we write holds about
// two kilobytes, one root and one child per parameter, the XML declaration at its start, the
// predefined and numeric character references, and never a "<!" construct.
inline constexpr int maxXmlTextBytes = 1 << 20;
inline constexpr int maxElementOpenings = 1024;

// Writes the block for a copy of the parameter tree (the copy is given the three attributes).
void write (juce::ValueTree stateCopy, int programIndex, int oversamplingQuality, juce::MemoryBlock& destination);

// A block read, checked and migrated to the present parameter set, with the three attributes
// taken off the tree. The program index and the quality are as stored (not yet clamped).
struct Restored
{
    juce::ValueTree state;
    int programIndex = 0;
    int oversamplingQuality = 0;
};

// Empty when the block is rejected: too short, another magic, a length of 0 or less, text
// beyond the limits above (over 1 MiB, a "<!" construct, a processing instruction after the
// start, a malformed or unknown reference, too many elements), text that is not strict UTF-8
// (overlong forms, surrogates, values above U+10FFFF, cut-off sequences), XML that does not
// parse or repeats an attribute, or a root of another type than expectedType (compared ignoring
// case). The restored tree takes expectedType as its exact type. Parameter values are held as
// numbers (see StateMigration::dropNonFiniteParameterValues).
std::optional<Restored> read (const void* data, int sizeInBytes, const juce::Identifier& expectedType);
} // namespace StateBlock

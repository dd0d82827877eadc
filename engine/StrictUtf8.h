#pragma once

// Checks text for well-formed UTF-8 in the strict sense: every sequence the shortest form of a
// Unicode scalar value. Refused: stray continuation bytes, overlong forms (C0 B2 for '2'),
// encoded surrogates (ED A0 80), values above U+10FFFF, the bytes F5 to FF, and sequences cut
// short. Text is checked up to the first zero byte, where the framework's strings end.
//
// The framework's own check lets overlong forms and surrogates through; its strings then hold
// characters that its writer saves in forms its reader refuses (a lone lead byte, a reference
// to a surrogate), so a state restored from such text would save as one that no longer loads.
namespace StrictUtf8
{
bool isValid (const char* text, int numBytes) noexcept;
} // namespace StrictUtf8

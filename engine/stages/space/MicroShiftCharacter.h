#pragma once

#include <array>

// The three MicroShift settings: per-channel base delay and detune (left down, right up) and the
// wet gain that keeps the wider settings about as present as the tight one.
struct MicroShiftCharacter
{
    float delayLeftMs;
    float delayRightMs;
    float centsLeft;
    float centsRight;
    float wetGain;
};

inline constexpr std::array<MicroShiftCharacter, 3> microShiftCharacters { {
    { 8.5f, 11.5f, -3.0f, 3.0f, 0.84f },  // 0 Tight
    { 11.0f, 17.0f, -5.0f, 5.0f, 1.18f }, // 1 Classic
    { 15.0f, 23.0f, -8.0f, 8.0f, 1.32f }, // 2 Wide
} };

// Callers clamp the mode to 0 ... 2 first.
inline const MicroShiftCharacter& getMicroShiftCharacter (int mode) noexcept
{
    return microShiftCharacters[(size_t) mode];
}

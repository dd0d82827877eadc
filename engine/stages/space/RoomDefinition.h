#pragma once

#include <array>

// One small room: five early reflections with their own left and right gains, a four-line
// feedback network with damping, and the tone and level of its output.
struct RoomDefinition
{
    float earlyTapMs[5];
    float earlyGainLeft[5];
    float earlyGainRight[5];
    float lateDelayMs[4];
    float feedback;
    float damping;
    float width;
    float lateMix;
    float roomGain;
    float highPassHz;
    float lowPassHz;
};

inline constexpr int numRooms = 3;

inline constexpr std::array<RoomDefinition, numRooms> roomDefinitions { {
    // 0: "A - Wide Studio"
    { { 5.2f, 9.7f, 15.3f, 22.6f, 31.8f },
      { 0.34f, 0.18f, 0.13f, 0.12f, 0.08f },
      { 0.14f, 0.36f, 0.11f, 0.17f, 0.09f },
      { 25.1f, 31.7f, 38.3f, 46.1f },
      0.42f, 0.66f, 0.78f, 0.20f, 1.25f, 180.0f, 8500.0f },
    // 1: "B - Control Room"
    { { 4.0f, 8.6f, 14.2f, 20.5f, 28.0f },
      { 0.36f, 0.20f, 0.15f, 0.10f, 0.08f },
      { 0.21f, 0.33f, 0.13f, 0.16f, 0.08f },
      { 22.3f, 28.9f, 35.3f, 43.1f },
      0.38f, 0.72f, 0.64f, 0.18f, 2.5f, 190.0f, 8000.0f },
    // 2: "C - Promo Room"
    { { 6.1f, 11.8f, 18.7f, 27.4f, 38.2f },
      { 0.28f, 0.17f, 0.16f, 0.10f, 0.08f },
      { 0.13f, 0.29f, 0.11f, 0.17f, 0.09f },
      { 31.1f, 37.9f, 43.7f, 52.3f },
      0.58f, 0.62f, 0.92f, 0.28f, 1.05f, 185.0f, 9000.0f },
} };

// Callers clamp the room to 0 ... 2 first.
inline const RoomDefinition& getRoomDefinition (int room) noexcept
{
    return roomDefinitions[(size_t) room];
}

#pragma once

// Plain per-block snapshots of the parameters a stage reads. The processor fills them from the
// raw parameter values (float unchanged, choice truncated toward zero, switch on at >= 0.5) and
// hands them to the stages by reference.

// The gate reads one value, the gate amount in percent; a plain amount converts to it.
struct GateSettings
{
    GateSettings (float amount = 0.0f) noexcept : gate (amount) {}
    float gate;
};

struct VoiceSettings
{
    float compress = 45.0f;
    float deEsser = 30.0f;
    float presence = 35.0f;
    int eqMode = 1;
    int lowCutMode = 1;
    bool compressEnabled = true;
    bool eqEnabled = true;
    float broadcastFit = 0.0f;
    int broadcastFitProfile = 0;
};

struct SpaceSettings
{
    float spread = 0.0f;
    bool microShift = false;
    int microShiftMode = 1;
    float widthTilt = 0.0f;
    bool spaceEnabled = false;
    float room = 0.0f;
    int roomMode = 0;
    float roomTilt = 0.0f;
};

struct DensitySettings
{
    float color = 10.0f;
    int colorType = 1;
    float glue = 15.0f;
    bool densityEnabled = true;
};

// The path's own settings around the stages: gains, auto level, ceiling and bypass.
struct OutputSettings
{
    float inputGainDb = 0.0f;
    float makeupDb = 0.0f;
    bool compressEnabled = true;
    float outputGainDb = 0.0f;
    bool autoLevel = false;
    bool softClip = true;
    float ceilingDb = -0.3f;
    bool bypass = false;
};

#pragma once

// The ID text of every parameter. Hosts identify parameters by a hash of these texts and saved
// states store values under them, so they never change.
namespace ParameterIds
{
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* lowCutMode = "lowCutMode";
inline constexpr const char* compress = "compress";
inline constexpr const char* compressEnabled = "compressEnabled";
inline constexpr const char* makeup = "makeup";
inline constexpr const char* gate = "gate";
inline constexpr const char* deEsser = "deEsser";
inline constexpr const char* presence = "presence";
inline constexpr const char* eqMode = "eqMode";
inline constexpr const char* eqEnabled = "eqEnabled";
inline constexpr const char* broadcastFit = "broadcastFit";
inline constexpr const char* broadcastFitProfile = "broadcastFitProfile";
inline constexpr const char* spread = "spread";
inline constexpr const char* microShift = "microShift";
inline constexpr const char* microShiftMode = "microShiftMode";
inline constexpr const char* widthTilt = "widthTilt";
inline constexpr const char* spaceEnabled = "spaceEnabled";
inline constexpr const char* room = "room";
inline constexpr const char* roomMode = "roomMode";
inline constexpr const char* roomTilt = "roomTilt";
inline constexpr const char* color = "color";
inline constexpr const char* colorType = "colorType";
inline constexpr const char* glue = "glue";
inline constexpr const char* densityEnabled = "densityEnabled";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* autoLevel = "autoLevel";
inline constexpr const char* softClip = "softClip";
inline constexpr const char* ceiling = "ceiling";
inline constexpr const char* bypass = "bypass";

inline constexpr int count = 29;

// Layout order: the order of the host's parameter list, of rawParameterValues and of every
// factory program's value list.
inline constexpr const char* layoutOrder[count] = {
    inputGain, lowCutMode, compress, compressEnabled, makeup, gate, deEsser, presence, eqMode,
    eqEnabled, broadcastFit, broadcastFitProfile, spread, microShift, microShiftMode, widthTilt,
    spaceEnabled, room, roomMode, roomTilt, color, colorType, glue, densityEnabled, outputGain,
    autoLevel, softClip, ceiling, bypass
};

// Index of each parameter in layout order.
enum Index
{
    inputGainIndex, lowCutModeIndex, compressIndex, compressEnabledIndex, makeupIndex, gateIndex,
    deEsserIndex, presenceIndex, eqModeIndex, eqEnabledIndex, broadcastFitIndex,
    broadcastFitProfileIndex, spreadIndex, microShiftIndex, microShiftModeIndex, widthTiltIndex,
    spaceEnabledIndex, roomIndex, roomModeIndex, roomTiltIndex, colorIndex, colorTypeIndex,
    glueIndex, densityEnabledIndex, outputGainIndex, autoLevelIndex, softClipIndex, ceilingIndex,
    bypassIndex
};
} // namespace ParameterIds

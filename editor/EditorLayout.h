#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every child of the editor sits, in design units of the 1412 x 900 window, in the order the
// editor adds them (their z-order and child index).
namespace EditorLayout
{
inline constexpr int childCount = 66;

inline const std::array<juce::Rectangle<int>, childCount>& childBounds()
{
    static const std::array<juce::Rectangle<int>, childCount> bounds { {
        { 25, 185, 166, 215 },   // input gain knob
        { 224, 185, 166, 215 },  // compress knob
        { 238, 506, 138, 185 },  // makeup knob
        { 344, 420, 52, 48 },    // gate micro knob
        { 340, 470, 60, 18 },    // gate value label
        { 336, 404, 66, 16 },    // gate indicator
        { 437, 185, 166, 215 },  // presence knob
        { 442, 535, 84, 102 },   // broadcast fit knob
        { 39, 506, 138, 185 },   // de-esser knob
        { 649, 185, 166, 215 },  // room knob
        { 690, 535, 84, 78 },    // room tilt knob
        { 845, 185, 166, 215 },  // spread knob
        { 886, 535, 84, 78 },    // width tilt knob
        { 693, 613, 78, 24 },    // room tilt display
        { 889, 613, 78, 24 },    // width tilt display
        { 1029, 185, 101, 215 }, // color knob
        { 1138, 185, 101, 215 }, // glue knob
        { 1258, 185, 132, 215 }, // output gain knob
        { 1282, 535, 84, 102 },  // ceiling knob
        { 553, 31, 238, 38 },    // preset box
        { 739, 31, 20, 38 },     // modified marker, over the right end of the preset box
        { 507, 31, 38, 38 },     // previous preset
        { 799, 31, 38, 38 },     // next preset
        { 845, 31, 62, 38 },     // save as
        { 915, 31, 39, 38 },     // delete
        { 421, 31, 34, 38 },     // compare A
        { 461, 31, 34, 38 },     // compare B
        { 974, 31, 84, 38 },     // scale box
        { 1167, 31, 42, 38 },    // oversampling x2
        { 1215, 31, 42, 38 },    // oversampling x4
        { 368, 122, 30, 30 },    // compress power
        { 580, 122, 30, 30 },    // eq power
        { 972, 122, 30, 30 },    // microshift power
        { 792, 122, 30, 30 },    // space power
        { 1204, 122, 30, 30 },   // density power
        { 1262, 421, 124, 34 },  // soft clip
        { 1262, 470, 124, 34 },  // auto level
        { 1272, 29, 122, 40 },   // bypass
        { 28, 421, 49, 38 },     // low cut OFF
        { 81, 421, 54, 38 },     // low cut 60 Hz
        { 139, 421, 49, 38 },    // low cut 90 Hz
        { 440, 421, 49, 38 },    // WARM
        { 493, 421, 54, 38 },    // OPEN
        { 551, 421, 49, 38 },    // AIR
        { 532, 535, 76, 38 },    // MALE
        { 532, 579, 76, 38 },    // FEMALE
        { 652, 421, 49, 38 },    // room A
        { 705, 421, 54, 38 },    // room B
        { 763, 421, 49, 38 },    // room C
        { 849, 421, 49, 38 },    // TIGHT
        { 902, 421, 54, 38 },    // CLASSIC
        { 960, 421, 47, 38 },    // WIDE
        { 1032, 470, 62, 38 },   // colour types: a 3 x 3 grid, row k / 3, column k mod 3
        { 1103, 470, 62, 38 },
        { 1174, 470, 62, 38 },
        { 1032, 516, 62, 38 },
        { 1103, 516, 62, 38 },
        { 1174, 516, 62, 38 },
        { 1032, 562, 62, 38 },
        { 1103, 562, 62, 38 },
        { 1174, 562, 62, 38 },
        { 0, 0, 0, 0 },          // room status label: kept for its text, never seen
        { 1034, 642, 200, 34 },  // glue meter
        { 18, 750, 441, 82 },    // input meter
        { 485, 750, 441, 82 },   // reduction meter
        { 952, 750, 442, 82 },   // output meter
    } };
    return bounds;
}
} // namespace EditorLayout

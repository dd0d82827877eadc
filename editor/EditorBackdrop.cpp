/*
 * Paints the editor's static backdrop in a 1412 by 900 design space. The layers are the
 * background, then frame and header, then seven section panels, then captions. Switched-off
 * sections are dimmed last, so each layer covers the ones before it. paintBackdrop is the only
 * entry point for the layers: it reads the section switches once and passes each panel its state.
 * Callers fit the backdrop to the window by adding a scale transform first. The panel rectangles
 * and accent colours are shared arrays indexed 0 to 6 in section order, the same index isSectionOn
 * takes.
 */
#include "editor/EditorBackdrop.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"

#include <cmath>

namespace EditorBackdrop
{
// Palette.h is included above, so its colours are initialised before this array in every case.
const std::array<juce::Colour, 7> sectionAccentColours { Palette::cyan,  Palette::amber, Palette::purple, Palette::green,
                                                         Palette::teal,  Palette::pink,  Palette::lime };

// The panels sit 8 units apart and have an 18-unit margin on each side. For example, 18 + 180 + 8
// puts the second panel at 206, and the last panel ends at 1254 + 140 = 1394, which is 18 short of
// the width.
const std::array<juce::Rectangle<int>, 7> sectionRects { {
    { 18, 112, 180, 610 },
    { 206, 112, 204, 610 },
    { 418, 112, 204, 610 },
    { 630, 112, 204, 610 },
    { 842, 112, 172, 610 },
    { 1022, 112, 224, 610 },
    { 1254, 112, 140, 610 },
} };

namespace
{
// The background gradients, scanlines and specks span this full design size.
constexpr int designWidth = 1412;
constexpr int designHeight = 900;

const juce::Colour backgroundTop { 0xff26292c };
const juce::Colour backgroundBottom { 0xff080a0c };
const juce::Colour frameLine { 0xff111315 };
const juce::Colour headerStart { 0xff33373a };
const juce::Colour headerEnd { 0xff090a0b };
const juce::Colour panelEdge { 0xff070809 };
const juce::Colour panelBodyEnd { 0xff171a1d };
const juce::Colour panelBodyUpperStop { 0xff282c2f };
const juce::Colour panelBodyLowerStop { 0xff15181a };
// This colour is drawn twice over an off section, at two alpha bytes.
const juce::Colour switchedOffOverlay { 0xff02050a };
const juce::Colour screwLight { 0xff8b9093 };
const juce::Colour screwUpperStop { 0xff484c4f };
const juce::Colour screwLowerStop { 0xff202326 };
const juce::Colour screwDark { 0xff151719 };

// The titles put two blanks between the number and the name.
constexpr std::array<const char*, 7> sectionTitles { "1  INPUT + DE-ESS", "2  COMPRESS + GATE", "3  MAGIC EQ", "4  SPACE",
                                                     "5  WIDTH",          "6  DENSITY",         "7  OUTPUT" };

// A caption is centred unless it names another justification.
struct Caption
{
    const char* text;
    juce::Rectangle<int> area;
    juce::Justification justification = juce::Justification::centred;
};

const std::array<Caption, 10> knobCaptions { {
    { "INPUT GAIN", { 31, 164, 154, 20 } },
    { "COMPRESS", { 224, 164, 166, 20 } },
    { "MAKEUP", { 238, 487, 138, 20 } },
    { "PRESENCE", { 437, 164, 166, 20 } },
    { "DE-ESSER", { 31, 485, 154, 20 } },
    { "ROOM", { 649, 164, 166, 20 } },
    { "SPREAD", { 856, 164, 144, 20 } },
    { "COLOR", { 1029, 164, 101, 20 } },
    { "GLUE", { 1138, 164, 101, 20 } },
    { "OUTPUT", { 1262, 164, 124, 20 } },
} };

// The small captions before and after the dot that sits between "LEVELING" and "DENSITY".
const std::array<Caption, 2> smallCaptionsBeforeDot { {
    { "LOW CUT", { 30, 404, 156, 12 } },
    { "LEVELING", { 220, 700, 78, 18 }, juce::Justification::centredRight },
} };

const std::array<Caption, 9> smallCaptionsAfterDot { {
    { "DENSITY", { 318, 700, 78, 18 }, juce::Justification::centredLeft },
    { "BROADCAST FIT", { 432, 520, 176, 14 } },
    { "5-8 kHz  /  MAX 10 dB", { 30, 700, 156, 18 } },
    { "ROOM MODE", { 645, 404, 174, 12 } },
    { "ROOM TILT", { 645, 520, 174, 14 } },
    { "FILTERED WET  /  MONO-SAFE LOWS", { 849, 466, 158, 34 } },
    { "WIDTH TILT", { 849, 520, 158, 14 } },
    { "CHARACTER MATRIX", { 1032, 448, 204, 17 } },
    { "SAFETY CEILING", { 1262, 520, 124, 14 } },
} };

// Index 0 (input), index 6 (output) and any index outside 0 to 6 count as on.
bool isSectionOn (int index, const SectionSwitches& switches) noexcept
{
    switch (index)
    {
        case 1: return switches.compress;
        case 2: return switches.eq;
        case 3: return switches.space;
        case 4: return switches.microShift;
        case 5: return switches.density;
        default: return true; // input and output have no switch
    }
}

// A zero kerning value returns the font unchanged.
juce::Font uiFont (float height, float extraKerning)
{
    auto font = makeUiFont (height, true);
    return extraKerning != 0.0f ? font.withExtraKerningFactor (extraKerning) : font;
}

// The range is half-open. The last argument shortens text that does not fit with an ellipsis.
void drawCaptions (juce::Graphics& g, const Caption* begin, const Caption* end)
{
    for (auto* caption = begin; caption != end; ++caption)
        g.drawText (caption->text, caption->area, caption->justification, true);
}

void paintBackground (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, (float) designHeight, false));
    g.fillAll();

    // The gradient is radial from the top centre (706 is half the width), fading out over 560
    // units.
    g.setGradientFill (juce::ColourGradient (Palette::atAlpha (Palette::white, 0.045f), 706.0f, 40.0f,
                                             juce::Colours::transparentBlack, 706.0f, 600.0f, true));
    g.fillAll();

    // This radial glow fades out about 453 units from (80, 280).
    g.setGradientFill (juce::ColourGradient (Palette::atAlpha (Palette::lightBlue, 0.032f), 80.0f, 280.0f,
                                             juce::Colours::transparentBlack, 470.0f, 510.0f, true));
    g.fillAll();

    g.setColour (Palette::atAlpha (Palette::white, 0.012f));
    // One 1-unit line every 4 units from y 104 to 848 gives 187 scanlines.
    for (int y = 104; y < 850; y += 4)
        g.fillRect (0, y, designWidth, 1);

    // The specks follow fixed integer sequences, so every paint and every instance shows the same dust.
    for (int k = 0; k < 360; ++k)
    {
        // For k = 0 the speck is at (31, 119), 4 units wide and blue. For k = 1 it is at (114,
        // 166) and 1 unit wide. Alpha runs from 0.005 to 0.015 with k % 5.
        const int x = (31 + 83 * k) % designWidth;
        const int y = 100 + (19 + 47 * k) % 740;
        const int width = k % 11 == 0 ? 4 : (k % 4 == 0 ? 2 : 1);
        const auto base = k % 7 == 0 ? Palette::blue : Palette::white;
        g.setColour (Palette::atAlpha (base, 0.005f + 0.0025f * (float) (k % 5)));
        g.fillRect (x, y, width, 1);
    }
}

void paintFrameAndHeader (juce::Graphics& g, const juce::Image& logoImage)
{
    g.setColour (Palette::atAlpha (Palette::black, 0.6f));
    // This shadow sits lower than the frame line, so the frame appears to float.
    g.fillRoundedRectangle (6.0f, 9.0f, 1400.0f, 890.0f, 12.0f);

    g.setColour (frameLine);
    g.drawRoundedRectangle (5.5f, 4.5f, 1401.0f, 891.0f, 12.0f, 1.2f);

    g.setGradientFill (juce::ColourGradient (headerStart, 0.0f, 0.0f, headerEnd, (float) designWidth, 92.0f, false));
    g.fillRect (0, 0, designWidth, 92);

    g.setColour (Palette::atAlpha (Palette::white, 0.045f));
    g.fillRect (0, 1, designWidth, 1);
    g.setColour (Palette::outline);
    g.fillRect (0, 91, designWidth, 1);
    g.setColour (Palette::atAlpha (Palette::blue, 0.16f));
    g.fillRect (0, 92, designWidth, 1);

    // An invalid logo image is simply not drawn. The 756-unit square from (390, 95) is scaled into
    // 62 by 62.
    if (logoImage.isValid())
    {
        g.setColour (Palette::white);
        g.drawImage (logoImage, 17, 13, 62, 62, 390, 95, 756, 756, false);
    }

    g.setColour (Palette::text);
    g.setFont (uiFont (25.0f, 0.035f));
    g.drawText ("TARNWICK", juce::Rectangle<int> (87, 17, 250, 30), juce::Justification::centredLeft, true);

    g.setColour (Palette::mutedText);
    g.setFont (uiFont (9.7f, 0.075f));
    g.drawText ("BROADCAST VOICE PROCESSOR  /  v0.7.5 beta", juce::Rectangle<int> (88, 49, 300, 18),
                juce::Justification::centredLeft, true);

    g.setFont (uiFont (9.5f, 0.0f));
    g.drawText ("FACTORY + USER PRESETS", juce::Rectangle<int> (540, 12, 330, 14), juce::Justification::centred, true);
    g.drawText ("UI SCALE", juce::Rectangle<int> (965, 12, 102, 14), juce::Justification::centred, true);
    g.drawText ("OVERSAMPLING", juce::Rectangle<int> (1136, 12, 152, 14), juce::Justification::centred, true);

    // There is one screw 13 units in from each corner of the design area.
    drawScrew (g, { 13.0f, 13.0f }, 13.0f);
    drawScrew (g, { 1399.0f, 13.0f }, 13.0f);
    drawScrew (g, { 13.0f, 887.0f }, 13.0f);
    drawScrew (g, { 1399.0f, 887.0f }, 13.0f);
}

void paintPanel (juce::Graphics& g, int i, bool on)
{
    const auto& bounds = sectionRects[(size_t) i];
    const auto x = (float) bounds.getX();
    const auto y = (float) bounds.getY();
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto glowColour = sectionAccentColours[(size_t) i].withMultipliedSaturation (0.7f);

    // The shadow is drawn largest first. At n = 5 it grows 3.25 units per side, drops 8 units and
    // has alpha 0.275, so the overlaps darken toward the panel.
    for (int n = 5; n >= 1; --n)
    {
        const auto fn = (float) n;
        g.setColour (Palette::atAlpha (Palette::black, 0.055f * fn));
        g.fillRoundedRectangle (x - 0.65f * fn, y - 0.65f * fn + fn + 3.0f, w + 1.3f * fn, h + 1.3f * fn, 10.0f);
    }

    g.setColour (panelEdge);
    g.fillRoundedRectangle (x - 1.2f, y - 1.2f, w + 2.4f, h + 2.4f, 9.0f);

    juce::ColourGradient body (Palette::panel.brighter (0.08f), x, y, panelBodyEnd, x + w, y + h, false);
    body.addColour (0.18, panelBodyUpperStop);
    body.addColour (0.74, panelBodyLowerStop);
    g.setGradientFill (body);
    g.fillRoundedRectangle (x, y, w, h, 8.0f);

    // The glow is radial from the top centre over about 197 units, and weaker when the section is
    // off.
    g.setGradientFill (juce::ColourGradient (Palette::atAlpha (glowColour, on ? 0.07f : 0.02f), x + w / 2.0f, y + 8.0f,
                                             juce::Colours::transparentBlack, x + w / 2.0f, y + 205.0f, true));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f, 7.0f);

    // Texture dashes at fixed, panel-dependent places: the same on every paint.
    for (int j = 0; j < 20; ++j)
    {
        // The modulus is at least 1, so a very narrow panel cannot divide by zero. For panel 0 and
        // j = 1 the dash lands at (69, 241).
        const auto dashX = x + 8.0f + std::fmod ((float) (17 * i + 43 * j), juce::jmax (w - 18.0f, 1.0f));
        const auto dashY = y + 58.0f + std::fmod ((float) (29 * i + 71 * j), juce::jmax (h - 72.0f, 1.0f));
        const auto base = j % 6 == 0 ? glowColour : Palette::white;
        g.setColour (Palette::atAlpha (base, 0.01f + 0.003f * (float) (j % 3)));
        g.fillRect (dashX, dashY, (float) (j % 4 + 2), 0.65f);
    }

    g.setColour (Palette::atAlphaByte (Palette::white, 24));
    g.drawRoundedRectangle (x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f, 7.0f, 1.0f);

    g.setColour (Palette::atAlphaByte (Palette::black, 87));
    g.drawLine (x + 7.0f, y + h - 3.0f, x + w - 7.0f, y + h - 3.0f, 1.5f);
    g.drawLine (x + w - 3.0f, y + 8.0f, x + w - 3.0f, y + h - 8.0f, 1.5f);

    g.setColour (Palette::atAlphaByte (Palette::white, 8));
    g.drawLine (x + 3.0f, y + 8.0f, x + 3.0f, y + h - 8.0f, 1.0f);

    // This first dimming lies under the strip, outline, screws and title drawn next.
    if (! on)
    {
        g.setColour (Palette::atAlphaByte (switchedOffOverlay, 56));
        g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 7.0f);
    }

    g.setColour (Palette::atAlpha (glowColour, on ? 0.48f : 0.16f));
    g.fillRoundedRectangle (x, y, w, 3.0f, 2.0f);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 8.0f, 1.0f);

    drawScrew (g, { x + 10.0f, y + 10.0f }, 7.0f);
    drawScrew (g, { x + w - 10.0f, y + h - 10.0f }, 7.0f);

    // The title stops 42 units short of the right edge, where the section's power switch sits.
    g.setColour (on ? Palette::text : Palette::atAlphaByte (Palette::text, 143));
    g.setFont (uiFont (11.4f, 0.07f));
    // The title gets at most one line and may be squeezed to 82 % width before it is cut. The
    // width is clamped at zero for narrow rectangles.
    g.drawFittedText (sectionTitles[(size_t) i],
                      juce::Rectangle<int> (bounds.getX() + 14, bounds.getY(), juce::jmax (bounds.getWidth() - 56, 0), 49),
                      juce::Justification::centredLeft, 1, 0.82f);

    g.setColour (Palette::atAlphaByte (Palette::outline, 209));
    // The divider line under the title is at the title box's bottom edge.
    g.drawHorizontalLine (bounds.getY() + 49, x + 12.0f, x + w - 12.0f);
}

void paintCaptions (juce::Graphics& g)
{
    g.setColour (Palette::text);
    g.setFont (uiFont (10.3f, 0.065f));
    drawCaptions (g, knobCaptions.data(), knobCaptions.data() + knobCaptions.size());

    g.setColour (Palette::mutedText);
    g.setFont (uiFont (8.7f, 0.055f));
    drawCaptions (g, smallCaptionsBeforeDot.data(), smallCaptionsBeforeDot.data() + smallCaptionsBeforeDot.size());
    // The dot falls in the 20-unit gap between the right edge of "LEVELING" (298) and the left
    // edge of "DENSITY" (318).
    g.fillEllipse (306.0f, 707.0f, 3.0f, 3.0f);
    drawCaptions (g, smallCaptionsAfterDot.data(), smallCaptionsAfterDot.data() + smallCaptionsAfterDot.size());
}
} // namespace

// Draws a screw head: a dark shadow, a diagonal gradient face with a rim highlight, and a tilted
// slot. It also draws the panel screws and corner screws, so it sits outside the anonymous
// namespace.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    const auto d = diameter;
    const auto x0 = centre.x - d / 2.0f;
    const auto y0 = centre.y - d / 2.0f;

    g.setColour (Palette::atAlphaByte (Palette::black, 184));
    // The shadow is 2.4 units wider than the head and its centre is offset by (0.8, 1.8). For a
    // 13-unit head that is 15.4 units.
    g.fillEllipse (x0 + 0.8f - 1.2f, y0 + 1.8f - 1.2f, juce::jmax (d + 2.4f, 0.0f), juce::jmax (d + 2.4f, 0.0f));

    juce::ColourGradient head (screwLight, x0, y0, screwDark, x0 + d, y0 + d, false);
    head.addColour (0.32, screwUpperStop);
    head.addColour (0.68, screwLowerStop);
    g.setGradientFill (head);
    g.fillEllipse (x0, y0, d, d);

    g.setColour (Palette::atAlphaByte (Palette::white, 61));
    g.drawEllipse (x0 + 0.7f, y0 + 0.7f, juce::jmax (d - 1.4f, 0.0f), juce::jmax (d - 1.4f, 0.0f), 0.8f);

    // The slot spans 0.56 of the diameter with a 0.32 slope. Its width never goes below 1, so a
    // 7-unit screw gets a 1-unit slot and a 13-unit screw a 1.235-unit slot.
    const auto s = 0.28f * d;
    g.setColour (Palette::atAlphaByte (Palette::black, 219));
    g.drawLine (centre.x - s, centre.y + 0.32f * s, centre.x + s, centre.y - 0.32f * s, juce::jmax (0.095f * d, 1.0f));

    g.setColour (Palette::atAlphaByte (Palette::white, 31));
    g.drawLine (centre.x - s, centre.y + 0.32f * s - 0.7f, centre.x + s, centre.y - 0.32f * s - 0.7f, 0.7f);
}

// The layers are painted in order, each over the last: background, frame and header, panels,
// captions, off-section dimming, then the rule and footer.
void paintBackdrop (juce::Graphics& g, const juce::Image& logoImage, const SectionSwitches& switches)
{
    paintBackground (g);
    paintFrameAndHeader (g, logoImage);

    // The switches are taken once, before any panel is drawn, so one paint never mixes two states.
    std::array<bool, 7> on {};
    for (int i = 0; i < 7; ++i)
        on[(size_t) i] = isSectionOn (i, switches);

    for (int i = 0; i < 7; ++i)
        paintPanel (g, i, on[(size_t) i]);

    paintCaptions (g);

    // The second overlay also covers the strip, outline, screws, title and captions of an off section.
    g.setColour (Palette::atAlphaByte (switchedOffOverlay, 41));
    for (int i = 0; i < 7; ++i)
    {
        // Sections that are on get no second overlay.
        if (on[(size_t) i])
            continue;

        const auto r = sectionRects[(size_t) i].toFloat();
        g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() - 2.0f, r.getHeight() - 2.0f, 7.0f);
    }

    g.setColour (Palette::outline);
    // The rule spans 18 to 1394, the same span as the panels, 14 units below their bottoms at 722.
    g.fillRect (18, 736, 1376, 1);

    g.setColour (Palette::atAlphaByte (Palette::mutedText, 184));
    g.setFont (uiFont (9.5f, 0.0f));
    g.drawText ("QUELLBROOK  /  BROADCAST AUDIO TOOLS", juce::Rectangle<int> (18, 859, 441, 20),
                juce::Justification::centred, true);
}
} // namespace EditorBackdrop

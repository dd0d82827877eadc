#include <gtest/gtest.h>

#include "editor/EditorBackdrop.h"
#include "editor/Palette.h"
#include "support/PixelTools.h"

#include <cmath>
#include <functional>
#include <vector>

// The backdrop is checked against a small model of its own layers: each expected colour is the
// drawing's arithmetic composited over the layers known to lie beneath that pixel, so a probe
// fails when a layer is missing, misplaced, of the wrong colour or drawn in the wrong order.
namespace
{
using EditorBackdrop::SectionSwitches;

// The renderer blends in 8 bits and rounds down at every layer; the model computes in floating
// point. Three steps cover a stack of faint layers; the faintest layers (scanlines, specks) are
// checked by comparing with their neighbours instead.
constexpr float tolerance = 3.0f;
using Point = juce::Point<float>;

constexpr int designWidth = 1412;
constexpr int designHeight = 900;

const juce::Colour backgroundTop { 0xff26292c };
const juce::Colour backgroundBottom { 0xff080a0c };
const juce::Colour frameLine { 0xff111315 };
const juce::Colour headerStart { 0xff33373a };
const juce::Colour headerEnd { 0xff090a0b };
const juce::Colour panelEdge { 0xff070809 };
const juce::Colour bodyStart { 0xff3f4346 }; // the panel colour brightened by 0.08
const juce::Colour bodyUpperStop { 0xff282c2f };
const juce::Colour bodyLowerStop { 0xff15181a };
const juce::Colour bodyEnd { 0xff171a1d };
const juce::Colour overlay { 0xff02050a };
const juce::Colour screwLight { 0xff8b9093 };
const juce::Colour screwUpperStop { 0xff484c4f };
const juce::Colour screwLowerStop { 0xff202326 };
const juce::Colour screwDark { 0xff151719 };

struct Panel
{
    juce::Rectangle<int> bounds;
    juce::Colour accent;
    bool dimmable;
};

const Panel panels[7] = {
    { { 18, 112, 180, 610 }, Palette::cyan, false },   { { 206, 112, 204, 610 }, Palette::amber, true },
    { { 418, 112, 204, 610 }, Palette::purple, true }, { { 630, 112, 204, 610 }, Palette::green, true },
    { { 842, 112, 172, 610 }, Palette::teal, true },   { { 1022, 112, 224, 610 }, Palette::pink, true },
    { { 1254, 112, 140, 610 }, Palette::lime, false },
};

// The switch set with exactly the section of panel i (1 ... 5) switched off.
SectionSwitches withPanelOff (int i)
{
    SectionSwitches s;
    bool* flags[] = { nullptr, &s.compress, &s.eq, &s.space, &s.microShift, &s.density, nullptr };
    if (flags[i] != nullptr)
        *flags[i] = false;
    return s;
}

SectionSwitches allOff() { return { false, false, false, false, false }; }

//==============================================================================
// Colour arithmetic on opaque pixels, in floating point.
struct Rgb
{
    float r = 0, g = 0, b = 0;
};

Rgb rgb (juce::Colour c) { return { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() }; }

Rgb mix (Rgb a, Rgb b, float t) { return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t }; }

// The colour c at opacity `alpha` (0 ... 1) over dest.
Rgb over (Rgb dest, juce::Colour c, float alpha) { return mix (dest, rgb (c), alpha); }
Rgb overByte (Rgb dest, juce::Colour c, int alphaByte) { return over (dest, c, (float) alphaByte / 255.0f); }

float maxError (juce::Colour actual, Rgb expected)
{
    return juce::jmax (std::abs ((float) actual.getRed() - expected.r), std::abs ((float) actual.getGreen() - expected.g),
                       std::abs ((float) actual.getBlue() - expected.b));
}

std::string show (Rgb c)
{
    return "(" + std::to_string ((int) std::lround (c.r)) + ", " + std::to_string ((int) std::lround (c.g)) + ", "
         + std::to_string ((int) std::lround (c.b)) + ")";
}

std::string show (juce::Colour c)
{
    return "(" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " + std::to_string (c.getBlue())
         + ", a " + std::to_string (c.getAlpha()) + ")";
}

// Position along a linear gradient from p1 to p2 (0 ... 1).
float along (Point p1, Point p2, Point p)
{
    const auto axis = p2 - p1;
    const auto rel = p - p1;
    return juce::jlimit (0.0f, 1.0f, (rel.x * axis.x + rel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
}

// What is left of a radial gradient's inner alpha at p (it fades to transparent at the radius).
float radialFade (Point centre, float radius, Point p) { return juce::jmax (0.0f, 1.0f - centre.getDistanceFrom (p) / radius); }

Rgb stops (std::initializer_list<std::pair<float, juce::Colour>> table, float t)
{
    const auto* previous = table.begin();
    for (const auto* stop = table.begin() + 1; stop != table.end(); ++stop)
    {
        if (t <= stop->first)
            return mix (rgb (previous->second), rgb (stop->second), (t - previous->first) / (stop->first - previous->first));
        previous = stop;
    }
    return rgb (previous->second);
}

//==============================================================================
// The model of the lower layers.
struct Speck
{
    juce::Rectangle<int> area;
    juce::Colour colour;
    int alphaByte;
};

std::vector<Speck> makeSpecks()
{
    std::vector<Speck> result;
    const int alphaBytes[] = { 1, 2, 3, 3, 4 };
    for (int k = 0; k < 360; ++k)
        result.push_back ({ { (31 + 83 * k) % 1412, 100 + (19 + 47 * k) % 740, k % 11 == 0 ? 4 : (k % 4 == 0 ? 2 : 1), 1 },
                            k % 7 == 0 ? Palette::blue : Palette::white,
                            alphaBytes[k % 5] });
    return result;
}

const std::vector<Speck>& specks()
{
    static const auto all = makeSpecks();
    return all;
}

bool isScanlineRow (int y) { return y >= 104 && y < 850 && y % 4 == 0; }

// Background, glows, scanline and specks at design point p (scanlines and specks by the pixel
// that holds p, so only meaningful at scale 1 or away from them).
Rgb backgroundAt (Point p)
{
    auto c = mix (rgb (backgroundTop), rgb (backgroundBottom), juce::jlimit (0.0f, 1.0f, p.y / 900.0f));
    c = over (c, Palette::white, 11.0f / 255.0f * radialFade ({ 706, 40 }, 560.0f, p));
    c = over (c, Palette::lightBlue, 8.0f / 255.0f * radialFade ({ 80, 280 }, Point (80, 280).getDistanceFrom ({ 470, 510 }), p));

    const int x = (int) std::floor (p.x), y = (int) std::floor (p.y);
    if (isScanlineRow (y))
        c = overByte (c, Palette::white, 3);
    for (const auto& s : specks())
        if (s.area.contains (x, y))
            c = overByte (c, s.colour, s.alphaByte);
    return c;
}

Rgb frameShadowed (Rgb c) { return overByte (c, Palette::black, 153); }

Rgb headerAt (Point p) { return mix (rgb (headerStart), rgb (headerEnd), along ({ 0, 0 }, { 1412, 92 }, p)); }

juce::Colour glowColour (int i) { return panels[i].accent.withMultipliedSaturation (0.7f); }

// Panel body and glow (no dashes, rims, lines or overlays) at design point p.
Rgb panelBodyAt (int i, bool on, Point p)
{
    const auto r = panels[i].bounds.toFloat();
    const auto t = along (r.getTopLeft(), r.getBottomRight(), p);
    auto c = stops ({ { 0.0f, bodyStart }, { 0.18f, bodyUpperStop }, { 0.74f, bodyLowerStop }, { 1.0f, bodyEnd } }, t);
    const auto glowAlpha = (on ? 18.0f : 5.0f) / 255.0f;
    return over (c, glowColour (i), glowAlpha * radialFade ({ r.getCentreX(), r.getY() + 8.0f }, 197.0f, p));
}

Rgb dimmedTwice (Rgb c) { return overByte (overByte (c, overlay, 56), overlay, 41); }

// True when one of panel i's texture dashes touches pixel (x, y).
bool touchesDash (int i, int x, int y)
{
    const auto r = panels[i].bounds.toFloat();
    for (int j = 0; j < 20; ++j)
    {
        const auto dx = r.getX() + 8.0f + std::fmod ((float) (17 * i + 43 * j), juce::jmax (r.getWidth() - 18.0f, 1.0f));
        const auto dy = r.getY() + 58.0f + std::fmod ((float) (29 * i + 71 * j), juce::jmax (r.getHeight() - 72.0f, 1.0f));
        const juce::Rectangle<float> dash (dx, dy, (float) (j % 4 + 2), 0.65f);
        if (dash.intersects (juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f)))
            return true;
    }
    return false;
}

// A pixel in the lower body of panel i (below the glow, clear of dashes and captions).
juce::Point<int> lowerBodyPixel (int i)
{
    const auto& r = panels[i].bounds;
    const int y = r.getY() + 500;
    for (int x = r.getX() + 30; x < r.getRight() - 30; ++x)
        if (! touchesDash (i, x, y) && ! touchesDash (i, x - 1, y) && ! touchesDash (i, x + 1, y))
            return { x, y };
    ADD_FAILURE() << "no dash-free pixel in panel " << i;
    return { r.getCentreX(), y };
}

// True when p lies under one of the screws (corner or panel) or their shadows.
bool nearAScrew (Point p)
{
    const auto near = [p] (Point centre, float d) { return p.getDistanceFrom (centre) < d / 2.0f + 3.5f; };
    for (const Point corner : { Point (13, 13), Point (1399, 13), Point (13, 887), Point (1399, 887) })
        if (near (corner, 13.0f))
            return true;
    for (const auto& panel : panels)
    {
        const auto r = panel.bounds.toFloat();
        if (near ({ r.getX() + 10.0f, r.getY() + 10.0f }, 7.0f) || near ({ r.getRight() - 10.0f, r.getBottom() - 10.0f }, 7.0f))
            return true;
    }
    return false;
}

Rgb screwHeadAt (Point centre, float d, Point p)
{
    const Point topLeft (centre.x - d / 2.0f, centre.y - d / 2.0f);
    const auto t = along (topLeft, topLeft + Point (d, d), p);
    return stops ({ { 0.0f, screwLight }, { 0.32f, screwUpperStop }, { 0.68f, screwLowerStop }, { 1.0f, screwDark } }, t);
}

//==============================================================================
juce::Image paintAt (float scale, const SectionSwitches& switches, const juce::Image& logo = {})
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    EditorBackdrop::paintBackdrop (g, logo, switches);
    return image;
}

const juce::Image& allOnImage()
{
    static const juce::Image image = paintAt (1.0f, {});
    return image;
}

const juce::Image& allOffImage()
{
    static const juce::Image image = paintAt (1.0f, allOff());
    return image;
}

Point centreOf (int x, int y) { return { (float) x + 0.5f, (float) y + 0.5f }; }

// Bounding box of the pixels where the two images differ at all.
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Each channel lies between the two models' values, give or take the tolerance.
void expectBetween (juce::Colour actual, Rgb a, Rgb b)
{
    const auto inside = [] (int v, float x, float y)
    { return (float) v >= juce::jmin (x, y) - tolerance && (float) v <= juce::jmax (x, y) + tolerance; };
    EXPECT_TRUE (inside (actual.getRed(), a.r, b.r) && inside (actual.getGreen(), a.g, b.g) && inside (actual.getBlue(), a.b, b.b))
        << show (actual) << " not between " << show (a) << " and " << show (b);
}

struct Probe
{
    const char* what;
    int x, y;
    std::function<Rgb (Point)> expected;
};
} // namespace

//==============================================================================
TEST (EditorBackdrop, ConstantsFollowThePanelTable)
{
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (EditorBackdrop::sectionRects[(size_t) i], panels[i].bounds) << i;
        EXPECT_EQ (EditorBackdrop::sectionAccentColours[(size_t) i], panels[i].accent) << i;
    }
}

TEST (EditorBackdrop, LayersBelowThePanelsMatchTheirArithmetic)
{
    const auto& image = allOnImage();
    PixelTools::saveArtefact (image, "backdrop_all_on");

    const auto background = [] (Point p) { return backgroundAt (p); };
    const auto shadowedBackground = [] (Point p) { return frameShadowed (backgroundAt (p)); };
    const auto header = [] (Point p) { return headerAt (p); };
    const auto solid = [] (juce::Colour c) { return [c] (Point) { return rgb (c); }; };

    const Probe probes[] = {
        // Right of the frame nothing but the vertical gradient (and the scanlines) reaches.
        { "bare gradient, right margin", 1409, 450, background },
        { "bare gradient, right margin, higher", 1409, 202, background },
        { "bare gradient near the bottom", 1410, 897, background },
        { "scanline row", 1409, 452, background },
        { "side glow, left margin", 2, 300, background },
        // Above the panels: top glow under the frame shadow.
        { "top glow under the frame shadow", 706, 96, shadowedBackground },
        { "frame shadow left of the glow", 300, 96, shadowedBackground },
        { "frame shadow below the frame", 700, 897, shadowedBackground },
        { "frame line, left", 5, 450, solid (frameLine) },
        { "frame line, bottom", 700, 895, solid (frameLine) },
        // Header band and its rules.
        { "header band", 700, 60, header },
        { "header band, right", 1300, 50, header },
        { "header band, first row", 700, 0, header },
        { "header light rule", 700, 1, [] (Point p) { return overByte (headerAt (p), Palette::white, 11); } },
        { "header band above the outline rule", 700, 90, header },
        { "header outline rule", 700, 91, solid (Palette::outline) },
        { "header blue rule", 700, 92, [] (Point p) { return overByte (frameShadowed (backgroundAt (p)), Palette::blue, 41); } },
        { "below the blue rule", 700, 93, shadowedBackground },
        // Panel 1's edge and outline, the band rule, the corner screws' heads.
        { "panel edge", 17, 400, solid (panelEdge) },
        { "panel outline", 18, 400, solid (Palette::outline) },
        { "above the band rule", 700, 735, shadowedBackground },
        { "band rule", 700, 736, solid (Palette::outline) },
        { "below the band rule", 700, 737, shadowedBackground },
        { "top-left screw head", 13, 10, [] (Point p) { return screwHeadAt ({ 13, 13 }, 13, p); } },
        { "top-left screw head, lower", 13, 16, [] (Point p) { return screwHeadAt ({ 13, 13 }, 13, p); } },
        { "bottom-right screw head", 1399, 884, [] (Point p) { return screwHeadAt ({ 1399, 887 }, 13, p); } },
    };

    for (const auto& probe : probes)
    {
        const auto actual = image.getPixelAt (probe.x, probe.y);
        const auto expected = probe.expected (centreOf (probe.x, probe.y));
        EXPECT_EQ (actual.getAlpha(), 255) << probe.what;
        EXPECT_LE (maxError (actual, expected), tolerance)
            << probe.what << " at " << probe.x << ", " << probe.y << ": got " << show (actual) << ", expected " << show (expected);
    }

    // The scanline row is lighter than the rows on either side; the slot darkens the screw head.
    const auto sum = [&image] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return c.getRed() + c.getGreen() + c.getBlue();
    };
    EXPECT_GE (sum (1409, 452), sum (1409, 451) + 3);
    EXPECT_GE (sum (1409, 452), sum (1409, 453) + 3);
    const auto head = screwHeadAt ({ 13, 13 }, 13, centreOf (12, 13));
    EXPECT_LT (PixelTools::luma (image.getPixelAt (12, 13)), 0.2126f * head.r + 0.7152f * head.g + 0.0722f * head.b - 20.0f);
}

TEST (EditorBackdrop, DustSpecksSitWhereTheirSequenceSaysAndNowhereElse)
{
    // Below the panels only the vertical gradient and the frame shadow lie under the specks, so a
    // speck's row holds one colour apart from the speck itself. The faintest specks vanish in 8-bit
    // blending; those of alpha byte 4 lift every channel by at least one step.
    const auto& image = allOnImage();
    int checked = 0;

    for (const auto& s : specks())
    {
        const auto& a = s.area;
        if (a.getY() < 740 || isScanlineRow (a.getY()))
            continue;

        SCOPED_TRACE (juce::String (a.getX()) + ", " + juce::String (a.getY()));
        const auto left = image.getPixelAt (a.getX() - 1, a.getY());
        const auto right = image.getPixelAt (a.getRight(), a.getY());
        EXPECT_EQ (left, right); // the speck is exactly its width wide
        EXPECT_LE (maxError (left, frameShadowed (backgroundAt (centreOf (a.getX() - 1, a.getY())))), tolerance) << show (left);

        for (int x = a.getX(); x < a.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, a.getY());
            const auto expected = frameShadowed (backgroundAt (centreOf (x, a.getY())));
            EXPECT_LE (maxError (pixel, expected), tolerance) << show (pixel) << " expected " << show (expected);

            if (s.alphaByte == 4 && s.colour == Palette::white)
            {
                EXPECT_GT (pixel.getRed(), left.getRed());
                EXPECT_GT (pixel.getGreen(), left.getGreen());
                EXPECT_GT (pixel.getBlue(), left.getBlue());
                ++checked;
            }
        }
    }
    EXPECT_GE (checked, 5);

    // Everywhere else in those rows the row's one colour: no speck lands where the sequence has none.
    for (int y = 740; y < 840; ++y)
    {
        const auto bare = image.getPixelAt (8, y);
        for (int x = 8; x < 1405; ++x)
        {
            bool speck = false;
            for (const auto& s : specks())
                speck = speck || s.area.contains (x, y);
            if (! speck && image.getPixelAt (x, y) != bare)
            {
                ADD_FAILURE() << "stray ink at " << x << ", " << y;
                return;
            }
        }
    }
}

TEST (EditorBackdrop, DimmingFollowsTheSwitchesAndNeverReachesPanelsOneAndSeven)
{
    const auto& on = allOnImage();
    const auto& off = allOffImage();
    PixelTools::saveArtefact (off, "backdrop_all_off");

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE ("panel " + std::to_string (i + 1));
        const auto& r = panels[i].bounds;

        // The lower body: the plain gradient when on, under both overlays when off.
        const auto p = lowerBodyPixel (i);
        const auto body = panelBodyAt (i, true, centreOf (p.x, p.y));
        EXPECT_LE (maxError (on.getPixelAt (p.x, p.y), body), tolerance) << show (on.getPixelAt (p.x, p.y)) << " expected " << show (body);
        const auto expectedOff = panels[i].dimmable ? dimmedTwice (body) : body;
        EXPECT_LE (maxError (off.getPixelAt (p.x, p.y), expectedOff), tolerance)
            << show (off.getPixelAt (p.x, p.y)) << " expected " << show (expectedOff);

        // The top strip: glow, the inner rim's antialiased edge (its stroke covers at most half of
        // this row) and the strip itself; switched off also the first overlay beneath the weaker
        // strip and the second overlay above it.
        const int sx = r.getCentreX(), sy = r.getY() + 1;
        const auto strip = [&] (bool sectionOn, float rimCoverage)
        {
            auto c = panelBodyAt (i, sectionOn, centreOf (sx, sy));
            c = over (c, Palette::white, 24.0f / 255.0f * rimCoverage);
            if (! sectionOn)
                c = overByte (c, overlay, 56);
            c = overByte (c, glowColour (i), sectionOn ? 122 : 41);
            return sectionOn ? c : overByte (c, overlay, 41);
        };
        expectBetween (on.getPixelAt (sx, sy), strip (true, 0.0f), strip (true, 0.5f));
        expectBetween (off.getPixelAt (sx, sy), strip (! panels[i].dimmable, 0.0f), strip (! panels[i].dimmable, 0.5f));

        if (! panels[i].dimmable)
        {
            // Whatever the switches hold, these panels are untouched.
            const auto area = r.expanded (6);
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ASSERT_EQ (on.getPixelAt (x, y), off.getPixelAt (x, y)) << x << ", " << y;
            continue;
        }

        // One switch off changes its own panel, nearly all of it, and nothing outside it.
        const auto single = paintAt (1.0f, withPanelOff (i));
        const auto changed = changedArea (on, single);
        EXPECT_TRUE (r.contains (changed)) << changed.toString();
        EXPECT_GE (changed.getWidth(), r.getWidth() - 2) << changed.toString();
        EXPECT_GE (changed.getHeight(), r.getHeight() - 2) << changed.toString();
        EXPECT_EQ (single.getPixelAt (p.x, p.y), off.getPixelAt (p.x, p.y));
    }

    auto some = paintAt (1.0f, { false, true, false, true, true });
    PixelTools::saveArtefact (some, "backdrop_compress_and_space_off");
}

TEST (EditorBackdrop, ASwitchedOffTitleIsDrawnAtReducedAlphaUnderTheSecondOverlay)
{
    // Glyph coverage is the same in both pictures, so the coverage read from the opaque title
    // predicts the dimmed title's pixels: the text at alpha byte 143 over the once-dimmed panel,
    // then the second overlay.
    const auto& on = allOnImage();
    const auto& off = allOffImage();
    const auto text = rgb (Palette::text);

    for (int i = 1; i < 6; ++i)
    {
        SCOPED_TRACE ("panel " + std::to_string (i + 1));
        const auto& r = panels[i].bounds;
        const juce::Rectangle<int> titleArea (r.getX() + 14, r.getY() + 5, r.getWidth() - 56, 44);
        const Point screw ((float) r.getX() + 10.0f, (float) r.getY() + 10.0f);
        int inked = 0;
        float worst = 0.0f;

        for (int y = titleArea.getY(); y < titleArea.getBottom(); ++y)
            for (int x = titleArea.getX(); x < titleArea.getRight(); ++x)
            {
                const auto p = centreOf (x, y);
                if (p.getDistanceFrom (screw) < 8.0f)
                    continue;

                const auto under = panelBodyAt (i, true, p);
                const auto pixel = on.getPixelAt (x, y);
                const auto coverage = ((float) pixel.getBlue() - under.b) / (text.b - under.b);
                if (coverage < 0.5f)
                    continue;

                const auto dimmedUnder = overByte (panelBodyAt (i, false, p), overlay, 56);
                const auto expected = overByte (over (dimmedUnder, Palette::text, coverage * 143.0f / 255.0f), overlay, 41);
                worst = juce::jmax (worst, maxError (off.getPixelAt (x, y), expected));
                ++inked;
            }

        EXPECT_GE (inked, 30);
        EXPECT_LE (worst, 5.0f);
    }
}

TEST (EditorBackdrop, TextsSitInTheirRectanglesWithTheirAlignment)
{
    // Ink is where the picture departs from the model of what lies under the text.
    const auto& image = allOnImage();
    const auto headerBand = [] (Point p) { return headerAt (p); };
    const auto panelBody = [] (int i) { return [i] (Point p) { return panelBodyAt (i, true, p); }; };
    const auto footerGround = [] (Point p) { return frameShadowed (backgroundAt (p)); };
    using J = juce::Justification;

    struct Text
    {
        const char* text;
        juce::Rectangle<int> area;
        int justification;
        std::function<Rgb (Point)> ground;
    };

    const Text texts[] = {
        { "TARNWICK", { 87, 17, 250, 30 }, J::centredLeft, headerBand },
        { "BROADCAST VOICE PROCESSOR  /  v0.7.5 beta", { 88, 49, 300, 18 }, J::centredLeft, headerBand },
        { "FACTORY + USER PRESETS", { 540, 12, 330, 14 }, J::centred, headerBand },
        { "UI SCALE", { 965, 12, 102, 14 }, J::centred, headerBand },
        { "OVERSAMPLING", { 1136, 12, 152, 14 }, J::centred, headerBand },
        { "INPUT GAIN", { 31, 164, 154, 20 }, J::centred, panelBody (0) },
        { "SPREAD", { 856, 164, 144, 20 }, J::centred, panelBody (4) },
        { "OUTPUT", { 1262, 164, 124, 20 }, J::centred, panelBody (6) },
        { "LEVELING", { 220, 700, 78, 18 }, J::centredRight, panelBody (1) },
        { "DENSITY", { 318, 700, 78, 18 }, J::centredLeft, panelBody (1) },
        { "CHARACTER MATRIX", { 1032, 448, 204, 17 }, J::centred, panelBody (5) },
        { "QUELLBROOK  /  BROADCAST AUDIO TOOLS", { 18, 859, 441, 20 }, J::centred, footerGround },
    };

    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.text);
        // Wide enough for glyphs that overhang, but clear of the panel outlines nearby.
        const auto search = t.area.expanded (4, 1);
        int left = search.getRight(), right = search.getX() - 1, top = search.getBottom(), bottom = search.getY() - 1, count = 0;

        for (int y = search.getY(); y < search.getBottom(); ++y)
            for (int x = search.getX(); x < search.getRight(); ++x)
                if (! nearAScrew (centreOf (x, y)) && maxError (image.getPixelAt (x, y), t.ground (centreOf (x, y))) > 40.0f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                    ++count;
                }

        ASSERT_GE (count, 10);
        const auto ink = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
        EXPECT_TRUE (t.area.expanded (1).contains (ink)) << ink.toString();
        EXPECT_NEAR (ink.toFloat().getCentreY(), t.area.toFloat().getCentreY(), 3.0f) << ink.toString();

        if (t.justification == J::centred)
            EXPECT_NEAR (ink.toFloat().getCentreX(), t.area.toFloat().getCentreX(), tolerance) << ink.toString();
        else if (t.justification == J::centredLeft)
            EXPECT_LE (ink.getX() - t.area.getX(), 3) << ink.toString();
        else
            EXPECT_LE (t.area.getRight() - ink.getRight(), 3) << ink.toString();
    }
}

TEST (EditorBackdrop, LogoCropLandsInItsSquareOnlyWhenTheImageIsValid)
{
    // A stand-in logo: white exactly in the crop, with a transparent square hole in the crop's
    // middle third, and opaque red everywhere else. A misplaced or wrongly scaled crop shows red,
    // leaves part of the square empty or moves the hole.
    juce::Image logo (juce::Image::ARGB, 1536, 1024, true);
    {
        juce::Graphics g (logo);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::white);
        g.fillRect (390, 95, 756, 756);
    }
    logo.clear ({ 390 + 252, 95 + 252, 252, 252 });

    for (const float scale : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (scale);
        const auto without = paintAt (scale, {});
        const auto with = paintAt (scale, {}, logo);
        if (scale == 1.0f)
            PixelTools::saveArtefact (with, "backdrop_with_test_logo");

        const auto square = juce::Rectangle<float> (17, 13, 62, 62) * scale;
        const auto changed = changedArea (without, with);
        EXPECT_NEAR ((float) changed.getX(), square.getX(), 1.0f) << changed.toString();
        EXPECT_NEAR ((float) changed.getY(), square.getY(), 1.0f) << changed.toString();
        EXPECT_NEAR ((float) changed.getRight(), square.getRight(), 1.0f) << changed.toString();
        EXPECT_NEAR ((float) changed.getBottom(), square.getBottom(), 1.0f) << changed.toString();

        // The hole: a third of the square, in its middle.
        const auto hole = juce::Rectangle<float> (17.0f + 62.0f / 3.0f, 13.0f + 62.0f / 3.0f, 62.0f / 3.0f, 62.0f / 3.0f) * scale;
        const int row = (int) hole.getCentreY();
        int holeLeft = -1, holeRight = -1;
        for (int x = (int) square.getX(); x < (int) square.getRight(); ++x)
            if (with.getPixelAt (x, row) == without.getPixelAt (x, row))
            {
                holeLeft = holeLeft < 0 ? x : holeLeft;
                holeRight = x + 1;
            }
        EXPECT_NEAR ((float) holeLeft, hole.getX(), 1.5f);
        EXPECT_NEAR ((float) holeRight, hole.getRight(), 1.5f);

        // Elsewhere in the square (away from the corner screw drawn over it) the logo is plain white.
        for (int y = (int) std::ceil (square.getY()); y < (int) square.getBottom(); y += 3)
            for (int x = (int) std::ceil (square.getX()); x < (int) square.getRight(); x += 3)
            {
                const auto p = centreOf (x, y);
                if (p.getDistanceFrom (Point (13, 13) * scale) > 11.0f * scale && ! hole.expanded (1.5f).contains (p))
                {
                    ASSERT_TRUE (PixelTools::maxChannelDifference (with.getPixelAt (x, y), juce::Colours::white) <= 2)
                        << x << ", " << y << " " << show (with.getPixelAt (x, y));
                }
            }
    }

    // Without a valid image the square shows the header band.
    EXPECT_LE (maxError (allOnImage().getPixelAt (48, 44), headerAt (centreOf (48, 44))), tolerance);
}

TEST (EditorBackdrop, TheDesignIsTheSameAtOtherScales)
{
    const auto background = [] (Point p) { return backgroundAt (p); };
    const auto shadowedBackground = [] (Point p) { return frameShadowed (backgroundAt (p)); };

    // Design points inside areas at least two units wide of a single colour model.
    const Probe probes[] = {
        { "header band", 700, 60, [] (Point p) { return headerAt (p); } },
        { "right margin", 1409, 450, background },
        { "frame shadow below the frame", 700, 897, shadowedBackground },
        { "top glow under the frame shadow", 706, 97, shadowedBackground },
        { "panel 3 lower body", 500, 640, [] (Point p) { return panelBodyAt (2, true, p); } },
        { "panel 6 upper body with glow", 1134, 140, [] (Point p) { return panelBodyAt (5, true, p); } },
    };

    for (const float scale : { 0.75f, 0.85f, 1.25f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintAt (scale, {});
        EXPECT_EQ (image.getWidth(), juce::roundToInt (1412.0f * scale));
        if (scale == 1.25f)
            PixelTools::saveArtefact (image, "backdrop_all_on_125");

        for (const auto& probe : probes)
        {
            const int px = (int) std::floor (((float) probe.x + 0.5f) * scale);
            const int py = (int) std::floor (((float) probe.y + 0.5f) * scale);
            const auto designPoint = centreOf (px, py) / scale;
            const auto expected = probe.expected (designPoint);
            const auto actual = image.getPixelAt (px, py);
            EXPECT_LE (maxError (actual, expected), tolerance) << probe.what << ": got " << show (actual) << ", expected " << show (expected);
        }
    }
}

TEST (EditorBackdrop, RepeatedPaintsAreIdentical)
{
    const SectionSwitches some { true, false, true, false, true };
    const auto first = paintAt (1.0f, some);
    const auto second = paintAt (1.0f, some);
    EXPECT_TRUE (PixelTools::identical (first, second));
    EXPECT_TRUE (PixelTools::identical (paintAt (1.0f, {}), allOnImage()));
}

TEST (EditorBackdrop, ScrewHeadAndShadowSitAroundTheCentre)
{
    // A lone screw on a flat ground: the head's gradient runs from light at the upper left to dark
    // at the lower right, and the shadow reaches further down and right than up and left.
    const juce::Colour ground (0xff303030);
    const auto flatGround = [&ground]
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        g.fillAll (ground);
        return image;
    };

    for (const float d : { 7.0f, 13.0f, 40.0f })
    {
        SCOPED_TRACE (d);
        auto image = flatGround();
        const Point c (30, 30);
        {
            juce::Graphics g (image);
            EditorBackdrop::drawScrew (g, c, d);
        }

        if (d >= 13.0f)
        {
            // Points on the head's falling diagonal, clear of the slot and the rim.
            for (const float f : { -0.2f, 0.2f })
            {
                const int x = (int) std::floor (c.x + f * d), y = (int) std::floor (c.y + f * d);
                const auto expected = screwHeadAt (c, d, centreOf (x, y));
                EXPECT_LE (maxError (image.getPixelAt (x, y), expected), tolerance)
                    << x << ", " << y << ": " << show (image.getPixelAt (x, y)) << " expected " << show (expected);
            }
        }

        // The shadow is the head's circle moved by (0.8, 1.8) and grown by 1.2.
        const auto changed = changedArea (image, flatGround()).toFloat();
        const auto shadow = juce::Rectangle<float> (c.x - d / 2.0f - 0.4f, c.y - d / 2.0f + 0.6f, d + 2.4f, d + 2.4f);
        const auto head = juce::Rectangle<float> (c.x - d / 2.0f, c.y - d / 2.0f, d, d);
        const auto reach = shadow.getUnion (head);
        EXPECT_TRUE (reach.expanded (1.0f).contains (changed)) << changed.toString();
        EXPECT_GE (changed.getBottom(), std::floor (shadow.getBottom())) << changed.toString();
        EXPECT_GE (changed.getRight(), std::floor (shadow.getRight())) << changed.toString();
    }
}

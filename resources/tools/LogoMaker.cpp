// Build-time tool: draws the Quellbrook mark and writes it as a 1536 x 1024 8-bit RGBA PNG.
//
//     tarnwick_logo_maker OUTPUT.png
//
// The mark is a ring with a short tail (a "Q") around five rounded voice bars, light on a
// transparent canvas over a dark, nearly opaque disc. The editor turns the picture into a white
// silhouette weighted by brightness, so the light strokes stay and the dark disc falls away; the
// header shows the square (390, 95, 756, 756) of the canvas, which holds the whole mark.
// Every shape is a signed distance field with one pixel of anti-aliasing, so the output is the
// same on every machine.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int width = 1536, height = 1024;
constexpr float centreX = 768.0f, centreY = 473.0f;

struct Rgba
{
    float r, g, b, a; // straight (not premultiplied), 0 ... 1
};

Rgba fromHex (std::uint32_t argb, float alpha = 1.0f)
{
    return { float ((argb >> 16) & 0xff) / 255.0f, float ((argb >> 8) & 0xff) / 255.0f,
             float (argb & 0xff) / 255.0f, alpha };
}

// Source-over compositing in straight alpha.
void blend (Rgba& dst, Rgba src, float coverage)
{
    const auto sa = src.a * coverage;

    if (sa <= 0.0f)
        return;

    const auto outA = sa + dst.a * (1.0f - sa);
    const auto mix = [&] (float s, float d) { return (s * sa + d * dst.a * (1.0f - sa)) / outA; };
    dst = { mix (src.r, dst.r), mix (src.g, dst.g), mix (src.b, dst.b), outA };
}

// Coverage of a pixel whose centre lies at signed distance sd (pixels) from a shape's edge.
float coverageOf (float sd) { return std::clamp (0.5f - sd, 0.0f, 1.0f); }

float circleDistance (float x, float y, float cx, float cy, float radius)
{
    return std::hypot (x - cx, y - cy) - radius;
}

float capsuleDistance (float x, float y, float ax, float ay, float bx, float by, float radius)
{
    const auto px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const auto t = std::clamp ((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot (px - t * dx, py - t * dy) - radius;
}

Rgba shadePixel (float x, float y)
{
    Rgba p { 0.0f, 0.0f, 0.0f, 0.0f };

    // Backing disc: dark navy, faintly lighter toward the upper left.
    const auto backing = coverageOf (circleDistance (x, y, centreX, centreY, 338.0f));

    if (backing > 0.0f)
    {
        const auto t = std::clamp (((x - centreX) + (y - centreY)) / 900.0f + 0.5f, 0.0f, 1.0f);
        auto c = fromHex (0x16233a, 0.94f);
        const auto d = fromHex (0x080d18);
        c = { c.r + (d.r - c.r) * t, c.g + (d.g - c.g) * t, c.b + (d.b - c.b) * t, c.a };
        blend (p, c, backing);
    }

    // The ring and its tail.
    const auto ring = std::abs (std::hypot (x - centreX, y - centreY) - 292.0f) - 27.0f;
    const auto tail = capsuleDistance (x, y, 955.0f, 660.0f, 1062.0f, 767.0f, 27.0f);
    blend (p, fromHex (0xeef3fa), coverageOf (std::min (ring, tail)));

    // Five voice bars, brightest in the middle.
    static constexpr std::array<float, 5> halfHeights { 62.0f, 128.0f, 182.0f, 112.0f, 54.0f };

    for (std::size_t i = 0; i < halfHeights.size(); ++i)
    {
        const auto bx = centreX + (float (i) - 2.0f) * 80.0f;
        const auto h = halfHeights[i];
        const auto cov = coverageOf (capsuleDistance (x, y, bx, centreY - h, bx, centreY + h, 23.0f));

        if (cov > 0.0f)
        {
            const auto t = std::clamp ((y - (centreY - h)) / (2.0f * h), 0.0f, 1.0f);
            const auto top = fromHex (0xffffff), bottom = fromHex (0x8fdcff);
            blend (p, { top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                        top.b + (bottom.b - top.b) * t, 1.0f }, cov);
        }
    }

    return p;
}

std::uint8_t toByte (float v) { return std::uint8_t (std::lround (std::clamp (v, 0.0f, 1.0f) * 255.0f)); }

void appendU32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (std::uint8_t (v >> shift));
}

void appendChunk (std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    appendU32 (png, std::uint32_t (data.size()));
    const auto typeStart = png.size();
    png.insert (png.end(), type, type + 4);
    png.insert (png.end(), data.begin(), data.end());
    const auto crc = crc32 (crc32 (0, nullptr, 0), png.data() + typeStart, uInt (png.size() - typeStart));
    appendU32 (png, std::uint32_t (crc));
}

std::vector<std::uint8_t> encodePng (const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> raw;
    raw.reserve (std::size_t (height) * (1 + width * 4));

    for (int y = 0; y < height; ++y)
    {
        raw.push_back (0); // filter: none
        const auto row = rgba.begin() + std::ptrdiff_t (y) * width * 4;
        raw.insert (raw.end(), row, row + width * 4);
    }

    uLongf packedSize = compressBound (uLong (raw.size()));
    std::vector<std::uint8_t> packed (packedSize);

    if (compress2 (packed.data(), &packedSize, raw.data(), uLong (raw.size()), 9) != Z_OK)
        throw std::runtime_error ("compression failed");

    packed.resize (packedSize);

    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<std::uint8_t> header;
    appendU32 (header, width);
    appendU32 (header, height);
    header.insert (header.end(), { 8, 6, 0, 0, 0 }); // 8-bit, RGBA, deflate, no filter variants, no interlace
    appendChunk (png, "IHDR", header);
    appendChunk (png, "IDAT", packed);
    appendChunk (png, "IEND", {});
    return png;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }

    try
    {
        std::vector<std::uint8_t> rgba (std::size_t (width) * height * 4, 0);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto p = shadePixel (float (x) + 0.5f, float (y) + 0.5f);
                auto* out = &rgba[(std::size_t (y) * width + std::size_t (x)) * 4];
                out[0] = toByte (p.r);
                out[1] = toByte (p.g);
                out[2] = toByte (p.b);
                out[3] = toByte (p.a);
            }
        }

        const auto png = encodePng (rgba);
        const std::string target = argv[1], temporary = target + ".partial";
        {
            std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (png.data()), std::streamsize (png.size()));

            if (! out)
                throw std::runtime_error ("cannot write the output");
        }

        if (std::rename (temporary.c_str(), target.c_str()) != 0)
            throw std::runtime_error ("cannot move the output into place");
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }

    return 0;
}

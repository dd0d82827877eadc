#pragma once

// What the X server shows of a window, read back as plain 0xRRGGBB words, and the comparisons the
// real-window tests make between two such pictures. Plain words rather than framework images: a
// capture and a comparison then take milliseconds even in a sanitizer build, so the test's message
// loop, which also runs the plug-in's window, is not held up while the test looks at the screen.

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

struct ScreenPicture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // row by row

    bool isValid() const { return width > 0 && height > 0; }
    std::uint32_t at (int x, int y) const { return pixels[(size_t) y * (size_t) width + (size_t) x]; }

    juce::Image toImage() const
    {
        juce::Image image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (0xff000000u | at (x, y)));
        return image;
    }
};

// What the screen shows over the window: read from the root window, so it is the composed picture.
inline ScreenPicture captureFromScreen (Display* display, Window window, int width, int height)
{
    const auto root = DefaultRootWindow (display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child);

    auto* xImage = XGetImage (display, root, x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    ScreenPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.pixels[(size_t) row * (size_t) width + (size_t) column] =
                (std::uint32_t) XGetPixel (xImage, column, row) & 0xffffffu;
    XDestroyImage (xImage);
    return picture;
}

// Two pixels differ noticeably when their channels differ by more than 24 in all.
inline bool differsNoticeably (std::uint32_t p, std::uint32_t q)
{
    const auto channel = [] (std::uint32_t colour, int shift) { return (int) ((colour >> shift) & 0xffu); };
    return std::abs (channel (p, 16) - channel (q, 16)) + std::abs (channel (p, 8) - channel (q, 8))
               + std::abs (channel (p, 0) - channel (q, 0))
           > 24;
}

// The part of the area that lies inside both pictures.
inline juce::Rectangle<int> commonArea (const ScreenPicture& a, const ScreenPicture& b, juce::Rectangle<int> area)
{
    return area.getIntersection ({ juce::jmin (a.width, b.width), juce::jmin (a.height, b.height) });
}

// The share of pixels inside the area that differ noticeably between two captures.
inline double changedShare (const ScreenPicture& a, const ScreenPicture& b, juce::Rectangle<int> area)
{
    const auto inside = commonArea (a, b, area);
    if (inside.isEmpty())
        return 0.0;

    int changed = 0;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            changed += differsNoticeably (a.at (x, y), b.at (x, y)) ? 1 : 0;
    return (double) changed / (double) (inside.getWidth() * inside.getHeight());
}

// The bounding box of the pixels inside the area that differ noticeably between two captures.
inline juce::Rectangle<int> changedBounds (const ScreenPicture& a, const ScreenPicture& b, juce::Rectangle<int> area)
{
    const auto inside = commonArea (a, b, area);
    int left = inside.getRight(), top = inside.getBottom(), right = inside.getX(), bottom = inside.getY();
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            if (differsNoticeably (a.at (x, y), b.at (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

// The share of pixels that differ from the most common colour, and the number of colours seen.
inline std::pair<double, size_t> contentMeasure (const ScreenPicture& picture)
{
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < picture.height; y += 2)
        for (int x = 0; x < picture.width; x += 2)
            ++counts[picture.at (x, y)];

    int total = 0, most = 0;
    for (const auto& entry : counts)
    {
        total += entry.second;
        most = std::max (most, entry.second);
    }
    return { total > 0 ? 1.0 - (double) most / total : 0.0, counts.size() };
}

// Written as PNG into the tests' artefact folder; its path, for a log line.
inline juce::File saveArtefact (const ScreenPicture& picture, const juce::String& name)
{
    const juce::File folder (TARNWICK_TEST_ARTEFACT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (picture.toImage(), stream);
    return file;
}

// Xlib's macros collide with the framework's names; nothing that includes this uses them.
#undef Bool
#undef None
#undef Status
#undef Success

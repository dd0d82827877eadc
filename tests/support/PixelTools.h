#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small helpers for tests that look at what the editor draws: render into an opaque image, read
// pixels, measure where "ink" lies, and keep the pictures as artefacts of the test run.
namespace PixelTools
{
// A fixed, opaque backdrop so every pixel of a picture is a plain colour.
inline const juce::Colour backdrop { 0xff20242a };

// Paints with the origin moved by (margin, margin) on an opaque image, so drawing that spills
// past a component's bounds (glows, shadows) can be seen too.
inline juce::Image render (int width, int height, int margin, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    g.setOrigin (margin, margin);
    paint (g);
    return image;
}

// A component's own snapshot (clipped to its bounds, as on screen) laid on the backdrop.
inline juce::Image snapshot (juce::Component& component)
{
    const auto shot = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    juce::Image image (juce::Image::ARGB, shot.getWidth(), shot.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    g.drawImageAt (shot, 0, 0);
    return image;
}

inline float luma (juce::Colour c)
{
    return 0.2126f * (float) c.getRed() + 0.7152f * (float) c.getGreen() + 0.0722f * (float) c.getBlue();
}

inline int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

// The pixel that contains the point.
inline juce::Colour at (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

inline bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Where two pictures differ (text on a face against the same face without text): the weighted
// centre of the differing pixels, weighted by the size of the difference, and their count.
struct Ink
{
    juce::Point<float> centroid;
    int pixels = 0;
    float strongestLuma = 0.0f;
};

inline Ink inkBetween (const juce::Image& with, const juce::Image& without, int threshold = 24)
{
    Ink ink;
    double sx = 0, sy = 0, sw = 0;

    for (int y = 0; y < with.getHeight(); ++y)
    {
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto diff = maxChannelDifference (with.getPixelAt (x, y), without.getPixelAt (x, y));

            if (diff > threshold)
            {
                sx += (x + 0.5) * diff;
                sy += (y + 0.5) * diff;
                sw += diff;
                ++ink.pixels;
                ink.strongestLuma = juce::jmax (ink.strongestLuma, luma (with.getPixelAt (x, y)));
            }
        }
    }

    if (sw > 0)
        ink.centroid = { (float) (sx / sw), (float) (sy / sw) };

    return ink;
}

// Saves a picture into the test run's artefact folder (build/test-artefacts) as NAME.png.
inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TARNWICK_TEST_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

// A larger copy for a person to look at (nearest neighbour, so pixels stay visible).
inline juce::Image enlarged (const juce::Image& image, int factor)
{
    return image.rescaled (image.getWidth() * factor, image.getHeight() * factor,
                           juce::Graphics::lowResamplingQuality);
}
} // namespace PixelTools

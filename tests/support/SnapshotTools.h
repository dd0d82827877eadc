#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Headless rendering helpers for the editor's components: snapshots, PNG artefacts for people to
// look at, colour comparisons, expected gradient colours and a repaint counter.
namespace snapshot
{
// The component's own rendering at scale 1 (one design unit per pixel).
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Writes the image (and an enlarged copy that is easier to look at) into the test artefact folder.
inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TARNWICK_TEST_ARTEFACT_DIR);
    folder.createDirectory();

    const auto write = [&folder] (const juce::Image& img, const juce::String& fileName)
    {
        auto file = folder.getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (img, stream);
    };

    write (image, name + ".png");

    // The enlarged copy sits on the editor's dark panel colour, so faint text stays readable.
    juce::Image enlarged (juce::Image::ARGB, image.getWidth() * 4, image.getHeight() * 4, true);
    {
        juce::Graphics g (enlarged);
        g.fillAll (juce::Colour (0xff303438));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (image, enlarged.getBounds().toFloat());
    }
    write (enlarged, name + "@4x.png");
}

// A parent that fills itself with a known backdrop and holds one child at an offset, so glows and
// shadows that reach outside the child's bounds can be seen and compared against the backdrop.
class Stage : public juce::Component
{
public:
    Stage (juce::Component& child, int margin, juce::Colour backdropColour = juce::Colour (0xff404040))
        : backdrop (backdropColour)
    {
        setSize (child.getWidth() + 2 * margin, child.getHeight() + 2 * margin);
        child.setTopLeftPosition (margin, margin);
        addAndMakeVisible (child);
    }

    void paint (juce::Graphics& g) override { g.fillAll (backdrop); }

    const juce::Colour backdrop;
};

inline bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance
        && std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
        && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
        && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance;
}

inline juce::String describe (juce::Colour colour) { return "0x" + colour.toDisplayString (true); }

// The colour of a linear gradient from c1 at p1 to c2 at p2 at the centre of pixel (x, y).
inline juce::Colour linearGradientAt (juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2,
                                      int x, int y)
{
    const auto axis = p2 - p1;
    const auto toPixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - p1;
    const auto lengthSquared = axis.x * axis.x + axis.y * axis.y;
    const auto t = lengthSquared > 0.0f ? juce::jlimit (0.0f, 1.0f, (toPixel.x * axis.x + toPixel.y * axis.y) / lengthSquared)
                                        : 0.0f;
    return c1.interpolatedWith (c2, t);
}

// Sum of the absolute channel differences (alpha included).
inline int difference (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) + std::abs ((int) a.getRed() - (int) b.getRed())
         + std::abs ((int) a.getGreen() - (int) b.getGreen()) + std::abs ((int) a.getBlue() - (int) b.getBlue());
}

// The bounding box of the pixels where two images of the same size differ by more than the
// threshold (empty when they match): where one drawing put ink that the other did not.
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b, int threshold = 24)
{
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (difference (a.getPixelAt (x, y), b.getPixelAt (x, y)) > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                box = any ? box.getUnion (pixel) : pixel;
                any = true;
            }
    return box;
}

// Counts the repaint requests a component makes. The component must be visible (hidden
// components drop repaints before they reach here); install with attach, which hands ownership
// of the spy to the component.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attach (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0; // installing the spy repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int count = 0;
};
} // namespace snapshot

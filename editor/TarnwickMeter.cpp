#include "editor/TarnwickMeter.h"

#include "editor/Palette.h"
#include "editor/UiFonts.h"

#include <cmath>

namespace
{
const juce::Colour barBackground { 0xff030713 };
const juce::Colour clipLampOn { 0xffff4e57 };
const juce::Colour correlationNegative { 0xffff6a63 };
const juce::Colour correlationPositive { 0xff42d2c8 };

// Readings arrive from plain floats written by the audio thread; a NaN would stick in the
// ballistics for good, so it reads as the value meaning "nothing".
float readingOr (float value, float fallback) noexcept
{
    return std::isnan (value) ? fallback : value;
}
} // namespace

TarnwickMeter::TarnwickMeter (const juce::String& titleText, int meterMode, juce::Colour barColour)
    : title (titleText), mode (meterMode), colour (barColour)
{
}

TarnwickMeter::~TarnwickMeter() = default;

void TarnwickMeter::advanceChannel (ChannelState channel, float newDb) noexcept
{
    // The bar jumps up at once and falls at a fixed rate, but never below the current reading:
    // a steady level must hold the bar still instead of making it flicker by one fall step.
    if (newDb > channel.displayedDb)
        channel.displayedDb = newDb;
    else
        channel.displayedDb = juce::jmax (floorDb, newDb, channel.displayedDb - levelFallPerTickDb);

    // The marker holds the last higher peak for the hold time, drops once, then follows again.
    if (newDb >= channel.peakDb || channel.holdTicks <= 0)
    {
        channel.peakDb = newDb;
        channel.holdTicks = peakHoldTicks;
    }
    else if (--channel.holdTicks == 0)
    {
        channel.peakDb = juce::jmax (floorDb, channel.peakDb - peakDropDb);
    }

    // Once lit, a clip lamp stays lit for the life of the meter.
    if (newDb >= clipThresholdDb)
        channel.clip = true;
}

void TarnwickMeter::setLevels (float leftDb, float rightDb)
{
    advanceChannel ({ levelLeftDb, peakLeftDb, peakHoldLeft, clipLeft }, readingOr (leftDb, floorDb));
    advanceChannel ({ levelRightDb, peakRightDb, peakHoldRight, clipRight }, readingOr (rightDb, floorDb));
    repaint();
}

void TarnwickMeter::setGainReduction (float reductionDbIn, float correlationIn)
{
    const auto newReduction = readingOr (reductionDbIn, 0.0f);

    if (newReduction > reductionDb)
        reductionDb = newReduction;
    else
        reductionDb = juce::jmax (0.0f, newReduction, reductionDb - reductionFallPerTickDb);

    const auto target = juce::jlimit (-1.0f, 1.0f, readingOr (correlationIn, correlation));
    correlation += (target - correlation) * correlationSmoothing;

    repaint();
}

juce::String TarnwickMeter::getReadoutText() const
{
    if (mode == reduction)
        return juce::String ((double) reductionDb, 1) + " dB";

    return juce::String ((double) juce::jmax (levelLeftDb, levelRightDb), 1) + " dBFS";
}

void TarnwickMeter::paint (juce::Graphics& g)
{
    const bool isReduction = mode == reduction;
    const float barTop = isReduction ? 36.0f : 31.0f;
    const float barHeight = isReduction ? 15.0f : 10.0f;

    paintCachedFrame (g, barTop, barHeight);

    if (isReduction)
        paintReductionPart (g, barTop, barHeight);
    else
        paintLevelPart (g, barTop, barHeight);
}

void TarnwickMeter::paintWithoutFrameCache (juce::Graphics& g) const
{
    const bool isReduction = mode == reduction;
    const float barTop = isReduction ? 36.0f : 31.0f;
    const float barHeight = isReduction ? 15.0f : 10.0f;

    paintFrame (g, barTop, barHeight);

    if (isReduction)
        paintReductionPart (g, barTop, barHeight);
    else
        paintLevelPart (g, barTop, barHeight);
}

// The meters repaint on every refresh tick. Copying the frame from an image costs a fraction of
// drawing its gradients again; the copy lands exactly on whole screen pixels because the image is
// rendered at the screen's pixel scale and with the fraction of a pixel at which the meter's origin
// lies, so the result matches drawing the frame directly.
void TarnwickMeter::paintCachedFrame (juce::Graphics& g, float barTop, float barHeight)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (pixelScale > 0.0f) || getWidth() <= 0 || getHeight() <= 0)
    {
        paintFrame (g, barTop, barHeight);
        return;
    }

    // Where the meter's origin falls on the screen's pixels: its place in the top-level component
    // (whose own origin is a whole pixel), times the scale between that component and the screen,
    // which is the context's pixel scale without the scaling of the components in between. Only
    // the fraction of a pixel matters.
    const auto* top = getTopLevelComponent();
    juce::Point<float> origin;
    if (top != this)
    {
        const auto unit = top->getLocalArea (this, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
        const auto componentScale = unit.getWidth();
        origin = unit.getPosition() * (componentScale > 0.0f ? pixelScale / componentScale : pixelScale);
    }
    const juce::Point<float> fraction (origin.x - std::floor (origin.x), origin.y - std::floor (origin.y));

    if (! frameCache.isValid() || frameCacheScale != pixelScale || frameCacheOffset != fraction
        || frameCacheBounds != getLocalBounds())
    {
        const auto width = (int) std::ceil ((float) getWidth() * pixelScale + 1.0f);
        const auto height = (int) std::ceil ((float) getHeight() * pixelScale + 1.0f);
        frameCache = juce::Image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics cacheGraphics (frameCache);
            cacheGraphics.addTransform (juce::AffineTransform::scale (pixelScale).translated (fraction));
            cacheGraphics.reduceClipRegion (getLocalBounds());
            paintFrame (cacheGraphics, barTop, barHeight);
        }
        frameCacheScale = pixelScale;
        frameCacheOffset = fraction;
        frameCacheBounds = getLocalBounds();
    }

    // The copy is meant to land on whole pixels; rounding errors of the transforms must not turn it
    // into a resampled (and slightly blurred) drawing, so the framework may only round the offset.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (frameCache, juce::AffineTransform::translation (-fraction.x, -fraction.y).scaled (1.0f / pixelScale));
}

void TarnwickMeter::paintFrame (juce::Graphics& g, float barTop, float barHeight) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (Palette::atAlphaByte (Palette::black, 97));
    g.fillRoundedRectangle (0.0f, 3.0f, w, h, 8.0f);

    g.setGradientFill (juce::ColourGradient (Palette::panel.brighter (0.035f), 0.0f, 0.0f,
                                             juce::Colour (0xff171a1d), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);

    g.setGradientFill (juce::ColourGradient (Palette::atAlphaByte (Palette::blue, 14), w * 0.5f, 25.0f,
                                             juce::Colours::transparentBlack, w * 0.5f, h, true));
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f), 6.0f);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 7.0f, 1.0f);

    g.setColour (Palette::atAlphaByte (Palette::white, 11));
    g.drawLine (9.0f, 2.0f, w - 9.0f, 2.0f, 1.0f);

    g.setColour (Palette::mutedText);
    g.setFont (makeUiFont (9.8f, true).withExtraKerningFactor (0.065f));
    g.drawText (title, juce::Rectangle<int> (13, 7, getWidth() - 115, 18), juce::Justification::centredLeft, true);

    const float barWidth = w - 26.0f;
    g.setColour (barBackground);
    g.fillRoundedRectangle (13.0f, barTop, barWidth, barHeight, 4.0f);
    g.setColour (Palette::atAlphaByte (Palette::blue, 51));
    g.drawRoundedRectangle (13.5f, barTop + 0.5f, juce::jmax (barWidth - 1.0f, 0.0f),
                            juce::jmax (barHeight - 1.0f, 0.0f), 4.0f, 1.0f);

    g.setColour (Palette::atAlphaByte (Palette::white, 9));
    for (int k = 1; k <= 9; ++k)
        g.drawVerticalLine (juce::roundToInt (13.0f + (float) k * barWidth / 10.0f), barTop + 3.0f,
                            barTop + barHeight - 3.0f);
}

void TarnwickMeter::paintLevelPart (juce::Graphics& g, float barTop, float barHeight) const
{
    const float barWidth = (float) getWidth() - 26.0f;
    const auto barColour = colour.interpolatedWith (Palette::lightBlue, 0.2f);
    const auto fraction = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db - levelScaleBottomDb) / -levelScaleBottomDb); };

    drawChannelBar (g, { 13.0f, barTop, barWidth, barHeight }, fraction (levelLeftDb), peakLeftDb, clipLeft, "L", barColour);
    drawChannelBar (g, { 13.0f, barTop + 17.0f, barWidth, barHeight }, fraction (levelRightDb), peakRightDb, clipRight, "R",
                    barColour);

    g.setColour (Palette::text);
    g.setFont (makeUiFont (10.0f, false));
    g.drawText (getReadoutText(),
                juce::Rectangle<int> (getWidth() - 96, 7, 83, 18), juce::Justification::centredRight, true);

    g.setColour (Palette::atAlphaByte (Palette::mutedText, 173));
    g.setFont (makeUiFont (8.0f, false));
    g.drawText ("-60", juce::Rectangle<int> (13, 64, 30, 11), juce::Justification::centredLeft, true);
    g.drawText ("0", juce::Rectangle<int> (getWidth() - 39, 64, 26, 11), juce::Justification::centredRight, true);
}

void TarnwickMeter::drawChannelBar (juce::Graphics& g, juce::Rectangle<float> bar, float fillFraction, float markerDb,
                                    bool clipLit, const juce::String& letter, juce::Colour barColour)
{
    g.setColour (barBackground);
    g.fillRoundedRectangle (bar, 3.0f);

    g.setGradientFill (juce::ColourGradient (barColour.darker (0.34f), bar.getX(), bar.getY(),
                                             barColour, bar.getRight(), bar.getY(), false));
    g.fillRoundedRectangle (bar.getX(), bar.getY(), juce::jmax (bar.getWidth() * fillFraction, 0.0f), bar.getHeight(), 3.0f);

    // The marker is always drawn, at the left end when the held peak is at or below the scale.
    const auto markerPosition = juce::jlimit (0.0f, 1.0f, (markerDb - levelScaleBottomDb) / -levelScaleBottomDb);
    g.setColour (barColour.brighter (0.38f));
    g.fillRect (bar.getX() + bar.getWidth() * markerPosition - 0.7f, bar.getY(), 1.4f, bar.getHeight());

    g.setColour (Palette::mutedText);
    g.setFont (makeUiFont (7.6f, true));
    g.drawText (letter, juce::Rectangle<int> (2, juce::roundToInt (bar.getY()) - 1, 10, 10), juce::Justification::centred, true);

    g.setColour (clipLit ? clipLampOn : Palette::outline.darker (0.2f));
    g.fillEllipse (bar.getRight() - 7.0f, bar.getY() + 1.5f, 6.0f, 6.0f);
}

void TarnwickMeter::paintReductionPart (juce::Graphics& g, float barTop, float barHeight) const
{
    const auto w = (float) getWidth();
    const float barWidth = w - 26.0f;
    const auto fraction = juce::jlimit (0.0f, 1.0f, reductionDb / reductionFullScaleDb);
    const auto barColour = colour.interpolatedWith (Palette::lightBlue, 0.22f);
    const auto filledWidth = juce::jmax (fraction * barWidth, 0.0f);

    if (fraction > 0.002f)
    {
        g.setColour (Palette::atAlphaByte (barColour, 41));
        g.fillRoundedRectangle (11.0f, barTop - 3.0f, juce::jmax (filledWidth + 4.0f, 0.0f),
                                juce::jmax (barHeight + 6.0f, 0.0f), 6.0f);
    }

    g.setGradientFill (juce::ColourGradient (barColour.darker (0.3f), 13.0f, barTop,
                                             barColour, 13.0f + barWidth, barTop, false));
    g.fillRoundedRectangle (13.0f, barTop, filledWidth, barHeight, 4.0f);

    if (fraction > 0.02f)
    {
        g.setColour (Palette::atAlphaByte (Palette::white, 51));
        g.drawLine (16.0f, barTop + 2.0f, 13.0f + fraction * barWidth - 3.0f, barTop + 2.0f, 1.0f);
    }

    g.setColour (Palette::text);
    g.setFont (makeUiFont (11.0f, false));
    g.drawText (getReadoutText(), juce::Rectangle<int> (getWidth() - 92, 7, 79, 18),
                juce::Justification::centredRight, true);

    // Correlation strip: +1 (mono) at the left end, -1 at the right end.
    const float trackWidth = w - 160.0f;
    g.setColour (barBackground);
    g.fillRoundedRectangle (80.0f, 58.0f, trackWidth, 5.0f, 2.0f);

    g.setColour (Palette::outline);
    g.fillRect ((float) juce::roundToInt (trackWidth * 0.5f + 80.0f), 56.0f, 1.0f, 9.0f);

    const auto k = juce::jlimit (-1.0f, 1.0f, correlation);
    const auto dotX = 80.0f + (1.0f - k) * trackWidth / 2.0f;
    g.setColour (correlation < 0.0f ? correlationNegative : correlationPositive);
    g.fillEllipse (dotX - 3.0f, 57.0f, 6.0f, 6.0f);

    g.setColour (Palette::mutedText);
    g.setFont (makeUiFont (7.2f, true));
    g.drawText ("MONO", juce::Rectangle<int> (34, 54, 40, 13), juce::Justification::centredRight, true);
    g.drawText ("STEREO", juce::Rectangle<int> (getWidth() - 75, 54, 42, 13), juce::Justification::centredLeft, true);
}

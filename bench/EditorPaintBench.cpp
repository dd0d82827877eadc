// What the editor window costs to draw with the framework's software renderer, as on Linux:
// one full paint of the window, and the paint work of one 33 ms refresh tick while the meters move
// (the regions such a tick invalidates, painted through the editor as the window would).
// The tick figure also reports the share of one core that 30 such ticks a second take.

#include <benchmark/benchmark.h>

#include "BinaryData.h"
#include "editor/EditorBackdrop.h"
#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"
#include "editor/TarnwickGlueMeter.h"
#include "editor/TarnwickMeter.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double tickSeconds = 0.033;

// The child indices of the window's meters (input, reduction, output).
constexpr int inputMeterIndex = 63, reductionMeterIndex = 64, outputMeterIndex = 65;

struct OpenEditor
{
    explicit OpenEditor (float scale)
    {
        editor.applyUiScale (scale, false);
        editor.setVisible (true);
    }

    TarnwickMeter& meter (int index) { return *dynamic_cast<TarnwickMeter*> (editor.getChildComponent (index)); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    QuellbrookTarnwickAudioProcessor processor;
    QuellbrookTarnwickAudioProcessorEditor editor { processor };
};

// args: scale in percent
void BM_EditorFullPaint (benchmark::State& state)
{
    OpenEditor open ((float) state.range (0) / 100.0f);
    juce::Image target (juce::Image::ARGB, open.editor.getWidth(), open.editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        open.editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
    state.counters["ms_per_paint"] = benchmark::Counter ((double) state.iterations() * 1.0e-3,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The backdrop drawn directly, as on a switch or scale change (the window keeps it as an image
// otherwise). args: scale in percent
void BM_EditorBackdropDrawing (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::Image target (juce::Image::RGB, juce::roundToInt (1412 * scale), juce::roundToInt (900 * scale), false);
    auto logo = juce::ImageCache::getFromMemory (BinaryData::quellbrook_symbol_png, BinaryData::quellbrook_symbol_pngSize)
                    .createCopy();
    QuellbrookTarnwickAudioProcessorEditor::convertToSilhouette (logo);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        EditorBackdrop::paintBackdrop (g, logo, {});
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
    state.counters["ms_per_paint"] = benchmark::Counter ((double) state.iterations() * 1.0e-3,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// args: scale in percent
void BM_EditorMeterTick (benchmark::State& state)
{
    OpenEditor open ((float) state.range (0) / 100.0f);
    auto& editor = open.editor;
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, true);
    }

    // The meters repaint on every tick; their areas in window pixels are what the tick invalidates.
    juce::RectangleList<int> tickArea;
    for (int index : { inputMeterIndex, reductionMeterIndex, outputMeterIndex })
        tickArea.add (editor.getChildComponent (index)->getBoundsInParent());

    int tick = 0;
    for (auto _ : state)
    {
        // Speech-like moving levels, so the meters' bars, markers and readouts all change.
        const auto phase = (float) tick++ * 0.37f;
        const auto level = -30.0f + 20.0f * std::sin (phase);
        open.meter (inputMeterIndex).setLevels (level, level - 3.0f);
        open.meter (reductionMeterIndex).setGainReduction (6.0f + 5.0f * std::sin (phase * 0.7f), 0.8f);
        open.meter (outputMeterIndex).setLevels (level + 8.0f, level + 6.0f);

        juce::Graphics g (target);
        g.reduceClipRegion (tickArea);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (30, 780));
    }

    const auto iterations = (double) state.iterations();
    state.counters["ms_per_tick"] = benchmark::Counter (iterations * 1.0e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of paint per second of open window, in percent of one core.
    state.counters["core_percent"] = benchmark::Counter (iterations * tickSeconds / 100.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_EditorFullPaint)->Arg (100)->Arg (125)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_EditorBackdropDrawing)->Arg (100)->Arg (125)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_EditorMeterTick)->Arg (100)->Arg (125)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

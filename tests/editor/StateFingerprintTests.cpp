/*
 * Tests that makeStateFingerprint writes each of the processor's parameters as its normalized
 * value with seven decimals, joined by semicolons, followed by an "os=" field holding the
 * oversampling quality passed in. Helper fields splits a fingerprint on ";" so tests can compare
 * it field by field. The tests cover the text layout, which field each parameter owns, exact text
 * for 0, 1 and one half, and that makeProgramFingerprint predicts the fingerprint a program leaves
 * once it is applied.
 */
#include <gtest/gtest.h>

#include "editor/StateFingerprint.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"

namespace
{
juce::StringArray fields (const juce::String& fingerprint)
{
    return juce::StringArray::fromTokens (fingerprint, ";", {});
}
} // namespace

TEST (StateFingerprint, SevenDecimalsPerParameterThenTheQuality)
{
    QuellbrookTarnwickAudioProcessor processor;
    const auto text = makeStateFingerprint (processor, processor.getOversamplingQuality());

    ASSERT_EQ (processor.getParameters().size(), 29);
    // 29 fields of 9 characters, 29 semicolons and the 4 characters of "os=0" give 261 + 29 + 4 =
    // 294.
    EXPECT_EQ (text.length(), 294);
    EXPECT_TRUE (text.endsWith (";os=0")) << text;
    EXPECT_FALSE (text.containsChar (' '));

    const auto parts = fields (text);
    ASSERT_EQ (parts.size(), 30);
    for (int i = 0; i < 29; ++i)
    {
        SCOPED_TRACE (i);
        const auto& part = parts[i];
        // Nine characters with the point at index 1 means one digit, a point and seven decimals,
        // such as "0.5000000"; the 0.5e-7 tolerance is half the last decimal place, so each field
        // is the value rounded.
        EXPECT_EQ (part.length(), 9) << part;
        EXPECT_EQ (part.indexOfChar ('.'), 1) << part;
        EXPECT_NEAR (part.getDoubleValue(), processor.getParameters()[i]->getValue(), 0.5e-7);
    }
    EXPECT_EQ (parts[29], "os=0");

    EXPECT_TRUE (makeStateFingerprint (processor, 1).endsWith (";os=1"));
}

TEST (StateFingerprint, EachParameterChangesOnlyItsOwnField)
{
    QuellbrookTarnwickAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto before = fields (makeStateFingerprint (processor, 0));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (parameters[i]->getName (64));
        auto* parameter = parameters[i];
        const auto old = parameter->getValue();
        // Moving to the far end of the range changes the value by at least one half, which is
        // enough to change its seven-decimal text whatever the default is.
        parameter->setValueNotifyingHost (old < 0.5f ? 1.0f : 0.0f);

        const auto after = fields (makeStateFingerprint (processor, 0));
        // Field k must change exactly when k is the parameter touched; the "os=" field at index 29
        // must never change.
        for (int k = 0; k < before.size(); ++k)
            EXPECT_EQ (after[k] != before[k], k == i) << k;

        parameter->setValueNotifyingHost (old);
        // Restoring the old value must give back the exact original text.
        EXPECT_EQ (fields (makeStateFingerprint (processor, 0)), before);
    }
}

TEST (StateFingerprint, OnAndOffSwitchesAndAHalfAreWrittenInFull)
{
    QuellbrookTarnwickAudioProcessor processor;
    auto* bypass = processor.getBypassParameter();
    const auto bypassIndex = processor.getParameters().indexOf (bypass);
    // The bypass parameter is the last of the 29, so its field comes just before "os=".
    ASSERT_EQ (bypassIndex, 28);

    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (fields (makeStateFingerprint (processor, 0))[bypassIndex], "1.0000000");
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_EQ (fields (makeStateFingerprint (processor, 0))[bypassIndex], "0.0000000");

    auto* inputGain = processor.apvts.getParameter (ParameterIds::inputGain);
    inputGain->setValueNotifyingHost (0.5f);
    EXPECT_EQ (fields (makeStateFingerprint (processor, 0))[0], "0.5000000");
}

TEST (StateFingerprint, AProgramsFingerprintIsTheOneItLeavesOnceApplied)
{
    QuellbrookTarnwickAudioProcessor processor;

    for (int quality : { 0, 1 })
        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            SCOPED_TRACE (juce::String (program) + " / " + juce::String (quality));
            // Start away from the program, so a fingerprint that ignored it would fail.
            processor.setCurrentProgram ((program + 3) % processor.getNumPrograms());
            // Predicts from the parameter state and a program index, without applying the program.
            const auto predicted = makeProgramFingerprint (processor.apvts, program, quality);
            EXPECT_NE (predicted, makeStateFingerprint (processor, quality));

            processor.setCurrentProgram (program);
            EXPECT_EQ (predicted, makeStateFingerprint (processor, quality));
        }
}

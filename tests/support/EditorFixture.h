/*
 * Gives each test a processor and, once open() is called, an editor built on it, while the home
 * member keeps HOME in a temporary folder. A test can write the editor's settings file before
 * opening it, then reach the editor's children by index and parameters by id. Members are
 * destroyed in reverse order: editor, then processor, then the temporary home.
 */
#pragma once

#include <gtest/gtest.h>

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <memory>

// A processor and its editor, opened inside a temporary home folder so that the editor's settings
// file never touches the real one.
class EditorFixture : public ::testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return home.folder().getChildFile (".config/Quellbrook/TARNWICK/TARNWICK.settings");
    }

    void writeSettings (const juce::String& content) const
    {
        settingsFile().getParentDirectory().createDirectory();
        // ASSERT_TRUE only returns from this helper on failure, so the calling test carries on.
        ASSERT_TRUE (settingsFile().replaceWithText (content));
    }

    static juce::String settingsWithScale (const juce::String& value)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"uiScalePercent\" val=\""
             + value + "\"/>\n</PROPERTIES>\n";
    }

    QuellbrookTarnwickAudioProcessorEditor& open()
    {
        // A second call replaces the previous editor, destroying it.
        editor = std::make_unique<QuellbrookTarnwickAudioProcessorEditor> (processor);
        return *editor;
    }

    template <typename Type>
    Type& child (int index) const
    {
        // Throws instead of asserting, because a failed ASSERT could not return a reference; an
        // out-of-range index gives null and throws too.
        auto* component = dynamic_cast<Type*> (editor->getChildComponent (index));
        if (component == nullptr)
            throw std::runtime_error ("child " + std::to_string (index) + " has another type");
        return *component;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    TemporaryHome home;
    QuellbrookTarnwickAudioProcessor processor;
    std::unique_ptr<QuellbrookTarnwickAudioProcessorEditor> editor;
};

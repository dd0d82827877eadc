/*
 * Tests for the editor's UI-scale setting, kept by a JUCE PropertiesFile in XML beside the preset
 * folder. EditorFixture opens editors and gives the settings file path and a writer for it.
 * storedScale parses the file itself, so the checks see what is on disk and not a cached value.
 * Scale ids are percentages: a window is 1412 × 900 at 100% and is scaled from there. While the
 * snapshot environment variable is set to a non-empty value, a pick still resizes the window but
 * nothing is written.
 */
#include "support/EditorFixture.h"

#include <cstdlib>

namespace
{
class EditorSettings : public EditorFixture
{
protected:
    // The scale box is the editor's child at index 27.
    juce::ComboBox& scaleBox() { return child<juce::ComboBox> (27); }

    // Picks a scale in the box as a user does: the box notifies its change handler.
    void pick (int percent) { scaleBox().setSelectedId (percent, juce::sendNotificationSync); }

    // The two marker strings tell "no file or not XML" apart from "no uiScalePercent entry", so a
    // failed check says which one it was.
    juce::String storedScale()
    {
        auto xml = juce::parseXML (settingsFile());
        if (xml == nullptr)
            return "<no file>";
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "uiScalePercent")
                return value->getStringAttribute ("val");
        return "<no key>";
    }
};

// Sets the snapshot variable for one scope.
struct SnapshotVariable
{
    // The third argument 1 replaces any value already set, and the destructor unsets the variable,
    // so it cannot leak into later tests.
    explicit SnapshotVariable (const char* value) { setenv ("QUELLBROOK_TARNWICK_UI_SNAPSHOT", value, 1); }
    ~SnapshotVariable() { unsetenv ("QUELLBROOK_TARNWICK_UI_SNAPSHOT"); }
};

struct StoredCase
{
    const char* content; // nullptr: no file at all
    int width, height, selectedId;
};
} // namespace

TEST_F (EditorSettings, TheFileLivesBesideThePresetsInTheApplicationDataFolder)
{
    EXPECT_EQ (QuellbrookTarnwickAudioProcessorEditor::getSettingsFile(), settingsFile());
    EXPECT_EQ (QuellbrookTarnwickAudioProcessorEditor::getSettingsFile().getParentDirectory(),
               QuellbrookTarnwickAudioProcessor::getUserPresetFolder().getParentDirectory());

    const auto options = QuellbrookTarnwickAudioProcessorEditor::makeSettingsOptions();
    EXPECT_EQ (options.applicationName, "TARNWICK");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "Quellbrook/TARNWICK");
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.processLock, nullptr);

    // Never the framework's default place on Linux, a visible folder in the home folder.
    open();
    pick (85);
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_FALSE (home.folder().getChildFile ("Quellbrook").exists());
}

TEST_F (EditorSettings, StoredScaleOpensTheWindowAtItsSizeWithoutRewritingTheFile)
{
    // Widths and heights are 1412 × 900 times the percentage, rounded: 85 gives 1200.2 → 1200 and
    // 765. The stored value "90", which is not offered in the box, and "-85", "text" or an empty
    // value all fall back to 100. "125abc" counts as 125.
    const StoredCase cases[] {
        { "75", 1059, 675, 75 },   { "85", 1200, 765, 85 },    { "100", 1412, 900, 100 },
        { "125", 1765, 1125, 125 }, { "90", 1412, 900, 100 },   { "text", 1412, 900, 100 },
        { "", 1412, 900, 100 },     { "125abc", 1765, 1125, 125 }, { "-85", 1412, 900, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        writeSettings (settingsWithScale (c.content));
        // An old, fixed modification time shows up any rewrite, even one that writes the same
        // bytes.
        const auto time = juce::Time (2001, 0, 1, 12, 0);
        ASSERT_TRUE (settingsFile().setLastModificationTime (time));
        juce::MemoryBlock bytesBefore;
        settingsFile().loadFileAsData (bytesBefore);

        auto& window = open();
        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (scaleBox().getSelectedId(), c.selectedId);
        editor.reset();

        juce::MemoryBlock bytesAfter;
        settingsFile().loadFileAsData (bytesAfter);
        EXPECT_EQ (bytesAfter, bytesBefore);
        EXPECT_EQ (settingsFile().getLastModificationTime(), time);
    }
}

TEST_F (EditorSettings, AMissingOrBrokenFileOpensAtFullSizeAndIsNotCreated)
{
    open();
    EXPECT_EQ (editor->getWidth(), 1412);
    EXPECT_EQ (scaleBox().getSelectedId(), 100);
    editor.reset();
    EXPECT_FALSE (settingsFile().exists());
    // Opening and closing without a file creates neither the file nor its folder.
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());

    writeSettings ("not xml at all");
    open();
    EXPECT_EQ (editor->getWidth(), 1412);
    editor.reset();
    // An unreadable file is left exactly as it was and is not replaced with defaults.
    EXPECT_EQ (settingsFile().loadFileAsString(), "not xml at all");
}

TEST_F (EditorSettings, APickIsWrittenAtOnceAndResizesTheWindow)
{
    writeSettings (settingsWithScale ("125"));
    auto& window = open();
    ASSERT_EQ (window.getWidth(), 1765);

    pick (85);
    EXPECT_EQ (storedScale(), "85"); // without waiting for the delayed save
    EXPECT_EQ (window.getWidth(), 1200);
    EXPECT_EQ (window.getHeight(), 765);
    EXPECT_FLOAT_EQ (window.getUiScale(), 0.85f);

    pick (75);
    EXPECT_EQ (storedScale(), "75");
    pick (125);
    EXPECT_EQ (storedScale(), "125");
    pick (100);
    EXPECT_EQ (storedScale(), "100");
    EXPECT_EQ (window.getWidth(), 1412);
    editor.reset();
    // Destroying the editor does not change the value written by the last pick.
    EXPECT_EQ (storedScale(), "100");
}

TEST_F (EditorSettings, TheNextWindowOpensAtTheLastPick)
{
    open();
    pick (75);
    editor.reset();
    auto& window = open();
    EXPECT_EQ (window.getWidth(), 1059);
    EXPECT_EQ (scaleBox().getSelectedId(), 75);
}

TEST_F (EditorSettings, TheSnapshotVariableAppliesAPickWithoutSavingIt)
{
    writeSettings (settingsWithScale ("125"));
    const auto before = settingsFile().loadFileAsString();
    {
        SnapshotVariable variable ("1");
        auto& window = open();
        pick (85);
        EXPECT_EQ (window.getWidth(), 1200);
        EXPECT_EQ (window.getHeight(), 765);
        pick (75);
        EXPECT_EQ (window.getWidth(), 1059);
        editor.reset();
    }
    // Both picks resized the window, yet the file still holds the earlier 125.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    // The variable is read at every pick: set to nothing, it no longer holds the file back.
    {
        SnapshotVariable empty ("");
        open();
        pick (85);
        EXPECT_EQ (storedScale(), "85");
    }
}

TEST_F (EditorSettings, TheSnapshotVariableLeavesAMissingFileMissing)
{
    // Any non-empty value works, not only "1".
    SnapshotVariable variable ("yes");
    open();
    pick (125);
    EXPECT_EQ (editor->getWidth(), 1765);
    editor.reset();
    EXPECT_FALSE (settingsFile().exists());
}

#include <gtest/gtest.h>

#include "engine/UserPresetStore.h"
#include "support/StateBlockBytes.h"
#include "support/TemporaryHome.h"

using namespace stateblocks;
namespace id = ParameterIds;

// Preset names that the framework's path handling could take for something else ("~" for a home
// folder, "." and ".." for steps): every file must be written, found and deleted in the preset
// folder and nowhere else.
namespace
{
class UserPresetFileNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QuellbrookTarnwickAudioProcessor::getUserPresetFolder();
        ASSERT_TRUE (folder.isAChildOf (home.folder())) << folder.getFullPathName();

        // A relative path would land in the working folder: make that one we can watch.
        ASSERT_TRUE (elsewhere.createDirectory());
        ASSERT_TRUE (elsewhere.setAsCurrentWorkingDirectory());
    }

    void TearDown() override { previousWorkingFolder.setAsCurrentWorkingDirectory(); }

    // Joined by hand: getChildFile would resolve a name beginning with "~" elsewhere.
    static juce::File fileIn (const juce::File& dir, const juce::String& fileName)
    {
        return juce::File (dir.getFullPathName() + "/" + fileName + UserPresetStore::fileExtension);
    }

    juce::File presetFile (const juce::String& fileName) const { return fileIn (folder, fileName); }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Every file below the temporary home that is not directly in the preset folder.
    juce::StringArray filesOutsideFolder() const
    {
        juce::StringArray paths;
        for (const auto& f : home.folder().findChildFiles (juce::File::findFiles, true, "*"))
            if (f.getParentDirectory() != folder)
                paths.add (f.getFullPathName());
        return paths;
    }

    void writeFile (const juce::File& file, const juce::MemoryBlock& contents) const
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (contents.getData(), contents.getSize())) << file.getFullPathName();
    }

    juce::MemoryBlock stateWithGate (float gate)
    {
        QuellbrookTarnwickAudioProcessor other;
        setPlain (other, id::gate, gate);
        return saved (other);
    }

    TemporaryHome home;
    juce::File folder;
    juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    juce::File elsewhere = home.folder().getChildFile ("elsewhere");
    QuellbrookTarnwickAudioProcessor processor;
};

} // namespace

TEST_F (UserPresetFileNames, NamesBeginningWithTildeOrDotsLiveOnlyInThePresetFolder)
{
    struct Case
    {
        juce::String typed;
        juce::String fileName;
    };
    const Case cases[] = {
        { "~", "~" },
        { "~Warm", "~Warm" },
        { "~/Warm", "~Warm" }, // the slash is cleaned away, the tilde stays
        { " ~~ ", "~~" },
        { ".hidden", ".hidden" },
        { ".", "." },
        { "..", ".." },
        { "...", "..." },
        { "..x", "..x" },
        { ".~", ".~" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ASSERT_EQ (QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (c.typed), c.fileName);

        // A file of the same name where a misread path would point: it must never be taken for
        // the preset, read, replaced or deleted.
        const auto decoy = fileIn (elsewhere, c.fileName);
        writeFile (decoy, stateWithGate (33.0f));
        juce::MemoryBlock decoyContents;
        ASSERT_TRUE (decoy.loadFileAsData (decoyContents));

        EXPECT_FALSE (processor.userPresetExists (c.typed));
        EXPECT_FALSE (processor.loadUserPreset (c.fileName));
        EXPECT_FALSE (processor.deleteUserPreset (c.fileName));

        setPlain (processor, id::gate, 10.0f);
        ASSERT_TRUE (processor.saveUserPreset (c.typed));
        EXPECT_EQ (filesInFolder(), juce::StringArray (c.fileName + UserPresetStore::fileExtension));
        EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray (c.fileName));
        EXPECT_TRUE (processor.userPresetExists (c.typed));
        EXPECT_TRUE (processor.userPresetExists (c.fileName));

        // Saving over it replaces the one file in the folder.
        setPlain (processor, id::gate, 20.0f);
        ASSERT_TRUE (processor.saveUserPreset (c.typed));
        EXPECT_EQ (filesInFolder(), juce::StringArray (c.fileName + UserPresetStore::fileExtension));

        setPlain (processor, id::gate, 0.0f);
        ASSERT_TRUE (processor.loadUserPreset (c.fileName));
        EXPECT_NEAR (plain (processor, id::gate), 20.0f, 1.0e-4f);

        EXPECT_TRUE (processor.deleteUserPreset (c.fileName));
        EXPECT_TRUE (filesInFolder().isEmpty());
        EXPECT_FALSE (processor.userPresetExists (c.typed));

        juce::MemoryBlock decoyAfter;
        EXPECT_TRUE (decoy.loadFileAsData (decoyAfter));
        EXPECT_EQ (decoyAfter, decoyContents);
        EXPECT_EQ (filesOutsideFolder(), juce::StringArray (decoy.getFullPathName()));
        ASSERT_TRUE (decoy.deleteFile());
    }
}

TEST_F (UserPresetFileNames, HandPlacedFilesBeginningWithTildeOrDotListLoadAndDelete)
{
    const juce::StringArray fileNames ({ "~Copied", ".x", "..", "~" });

    for (int i = 0; i < fileNames.size(); ++i)
    {
        writeFile (presetFile (fileNames[i]), stateWithGate (11.0f + (float) i));
        writeFile (fileIn (elsewhere, fileNames[i]), stateWithGate (33.0f));
    }

    auto expectedNames = fileNames;
    expectedNames.sortNatural();
    EXPECT_EQ (processor.getUserPresetNames(), expectedNames);

    for (int i = 0; i < fileNames.size(); ++i)
    {
        SCOPED_TRACE (fileNames[i]);
        ASSERT_TRUE (processor.loadUserPreset (fileNames[i]));
        EXPECT_NEAR (plain (processor, id::gate), 11.0f + (float) i, 1.0e-4f);
        EXPECT_TRUE (processor.deleteUserPreset (fileNames[i]));
        EXPECT_FALSE (presetFile (fileNames[i]).exists());
        EXPECT_TRUE (fileIn (elsewhere, fileNames[i]).existsAsFile());
    }

    EXPECT_TRUE (filesInFolder().isEmpty());
    EXPECT_EQ (filesOutsideFolder().size(), fileNames.size());
}

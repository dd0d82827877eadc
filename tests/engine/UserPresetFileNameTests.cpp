#include <gtest/gtest.h>

#include "engine/UserPresetStore.h"
#include "support/StateBlockBytes.h"
#include "support/TemporaryHome.h"

using namespace stateblocks;
namespace id = ParameterIds;

// Preset names that the framework's path handling could take for something else ("~" for a home
// folder, "." and ".." for steps), and names whose bytes would not fit a file name: every file
// must be written, found and deleted in the preset folder and nowhere else.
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

juce::String repeated (const char* utf8, int times)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
}

const char* const emoji = "\xF0\x9F\x98\x80"; // U+1F600, four bytes
const char* const clef = "\xF0\x9D\x84\x9E"; // U+1D11E, four bytes
const char* const cjk = "\xE8\xAA\x9E"; // U+8A9E, three bytes
const char* const accented = "\xC3\xA9"; // U+00E9, two bytes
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

TEST_F (UserPresetFileNames, LongNamesInAnyScriptAreCutToWholeCharactersThatFitAFileName)
{
    const juce::String ascii64 = juce::String::repeatedString ("a", 64);

    struct Case
    {
        const char* what;
        juce::String typed;
        juce::String fileName;
    };
    const Case cases[] = {
        // Names that fit keep exactly the name they always had.
        { "64 ASCII letters", ascii64, ascii64 },
        { "80 ASCII letters", juce::String::repeatedString ("b", 80), juce::String::repeatedString ("b", 64) },
        { "64 CJK characters", repeated (cjk, 64), repeated (cjk, 64) },
        { "mixed, exactly the byte budget", repeated (accented, 10) + repeated (cjk, 10) + repeated (emoji, 44),
          repeated (accented, 10) + repeated (cjk, 10) + repeated (emoji, 44) },
        { "two letters and 56 emoji (the budget)", "aa" + repeated (emoji, 56), "aa" + repeated (emoji, 56) },

        // Too many bytes: cut to the whole characters that fit, the same every time.
        { "64 emoji", repeated (emoji, 64), repeated (emoji, 56) },
        { "80 emoji", repeated (emoji, 80), repeated (emoji, 56) },
        { "64 musical symbols", repeated (clef, 64), repeated (clef, 56) },
        { "two letters and 62 emoji", "aa" + repeated (emoji, 62), "aa" + repeated (emoji, 56) },
        { "three letters and 61 emoji", "aaa" + repeated (emoji, 61), "aaa" + repeated (emoji, 55) },
        { "mixed, one byte over", repeated (accented, 9) + repeated (cjk, 11) + repeated (emoji, 44),
          repeated (accented, 9) + repeated (cjk, 11) + repeated (emoji, 43) },
        { "the cut ends on a blank, which goes", repeated (emoji, 56) + " " + repeated (emoji, 7), repeated (emoji, 56) },
        { "blanks the cleaning uncovers do not count", "?  aa" + repeated (emoji, 62), "aa" + repeated (emoji, 56) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fileName = QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (c.typed);
        ASSERT_EQ (fileName, c.fileName);
        EXPECT_LE (fileName.getNumBytesAsUTF8(), (size_t) UserPresetStore::maxNameBytes);

        // The listed name is a fixed point: it leads back to the same file.
        EXPECT_EQ (QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (fileName), fileName);

        setPlain (processor, id::gate, 10.0f);
        ASSERT_TRUE (processor.saveUserPreset (c.typed));
        setPlain (processor, id::gate, 20.0f);
        ASSERT_TRUE (processor.saveUserPreset (c.typed)); // the same name twice: the same file
        ASSERT_TRUE (processor.userPresetExists (c.typed));
        EXPECT_EQ (filesInFolder(), juce::StringArray (fileName + UserPresetStore::fileExtension));
        EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray (fileName));

        setPlain (processor, id::gate, 0.0f);
        ASSERT_TRUE (processor.loadUserPreset (fileName));
        EXPECT_NEAR (plain (processor, id::gate), 20.0f, 1.0e-4f);

        EXPECT_TRUE (processor.deleteUserPreset (fileName));
        EXPECT_TRUE (filesInFolder().isEmpty());
    }

    EXPECT_TRUE (filesOutsideFolder().isEmpty());
}

TEST_F (UserPresetFileNames, ANameOfExactlyTheByteBudgetSavesEveryTime)
{
    // The hidden temporary file of a save is the longest name the folder sees, and its random part
    // is not always as long: a budget that fits only some saves fails here.
    const auto name = juce::String::repeatedString ("a", UserPresetStore::maxNameBytes % 4)
                      + repeated (emoji, UserPresetStore::maxNameBytes / 4 + 8);
    const auto fileName = QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (name);
    ASSERT_EQ (fileName.getNumBytesAsUTF8(), (size_t) UserPresetStore::maxNameBytes);

    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (processor.saveUserPreset (name)) << i;

    EXPECT_EQ (filesInFolder(), juce::StringArray (fileName + UserPresetStore::fileExtension));
}

/*
 * Tests for saving, listing, loading and deleting user presets, each run against a preset folder
 * below a temporary home. The fixture finds that folder once, and its helpers write or list files
 * there directly, so every test can compare what the processor reports with what is actually on
 * disk. Saves take a typed name and turn it into a legal file name; loads and deletes take a
 * listed name. Failed calls must return false and leave both the files and the processor state
 * unchanged.
 */
#include <gtest/gtest.h>

#include "engine/UserPresetStore.h"
#include "support/StateBlockBytes.h"
#include "support/TemporaryHome.h"

using namespace stateblocks;
namespace id = ParameterIds;

namespace
{
// Members are constructed in declaration order, so the temporary home exists before the processor
// is built and is destroyed after it.
class UserPresets : public ::testing::Test
{
protected:
    // The folder is taken once per test; if it is not below the temporary home, the assertion
    // stops the test before anything is written.
    void SetUp() override
    {
        folder = QuellbrookTarnwickAudioProcessor::getUserPresetFolder();
        // Never touch a real preset folder: everything must live below the temporary home.
        ASSERT_TRUE (folder.isAChildOf (home.folder())) << folder.getFullPathName();
    }

    // The extension is spelled out here rather than taken from the store, so the tests also check
    // the exact file name on disk.
    juce::File presetFile (const juce::String& fileName) const { return folder.getChildFile (fileName + ".tarnwickpreset"); }

    // Creates the folder first, because a fresh home has none until the first save. The call
    // replaces any existing file completely.
    void writeFile (const juce::String& fileName, const juce::MemoryBlock& contents) const
    {
        folder.createDirectory();
        ASSERT_TRUE (presetFile (fileName).replaceWithData (contents.getData(), contents.getSize()));
    }

    // Lists directories as well as files, without recursing and sorted case-sensitively, so a
    // stray temporary file or folder makes an exact comparison fail.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    TemporaryHome home;
    juce::File folder;
    QuellbrookTarnwickAudioProcessor processor;
};
} // namespace

// The folder is only a path at first: nothing creates it before a save.
TEST_F (UserPresets, FolderIsBelowTheApplicationDataFolder)
{
    EXPECT_EQ (folder, home.folder().getChildFile (".config/Quellbrook/TARNWICK/Presets"));
    EXPECT_FALSE (folder.exists());
}

TEST_F (UserPresets, FirstSaveCreatesTheFolderAndWritesExactlyTheStateBlock)
{
    EXPECT_TRUE (processor.getUserPresetNames().isEmpty());

    processor.setCurrentProgram (2);
    processor.setOversamplingQuality (1);
    // The surrounding blanks are trimmed, so the file is "My Voice.tarnwickpreset".
    ASSERT_TRUE (processor.saveUserPreset ("  My Voice  "));

    EXPECT_EQ (filesInFolder(), juce::StringArray ("My Voice.tarnwickpreset"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("My Voice"));

    juce::MemoryBlock contents;
    ASSERT_TRUE (presetFile ("My Voice").loadFileAsData (contents));
    // The file holds the same bytes that saved() returns for this processor, including the program
    // and quality set above.
    EXPECT_EQ (contents, saved (processor));
}

TEST_F (UserPresets, FileNamesAreLegalCutAndTrimmed)
{
    const juce::String eighty = juce::String::repeatedString ("a", 80);
    const juce::String sixtyThreeThenBlank = juce::String::repeatedString ("b", 63) + " tail";

    struct Case
    {
        juce::String name;
        juce::String fileName;
    };
    // Worked cases: ":" and "?" are dropped, giving "ABC". 80 letters are cut to 64. 63 "b"s plus
    // " tail" are cut to 63 "b"s and a blank, and the blank is trimmed. "? Dry" loses the "?" and
    // then its leading blank. An inner dot is kept.
    const Case cases[] = {
        { "A:B?C", "ABC" },
        { eighty, eighty.substring (0, 64) },
        { sixtyThreeThenBlank, juce::String::repeatedString ("b", 63) }, // the cut leaves a blank, which goes
        { "? Dry", "Dry" },
        { "Take.One", "Take.One" },
    };

    // Files are not deleted between cases, so they build up; the list is therefore checked with
    // contains rather than equality.
    for (const auto& c : cases)
    {
        EXPECT_EQ (QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (c.name), c.fileName) << c.name;
        ASSERT_TRUE (processor.saveUserPreset (c.name)) << c.name;
        EXPECT_TRUE (presetFile (c.fileName).existsAsFile()) << c.name;
        EXPECT_TRUE (processor.getUserPresetNames().contains (c.fileName)) << c.name;

        // The listed name addresses the same file again.
        EXPECT_EQ (QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (c.fileName), c.fileName);
        EXPECT_TRUE (processor.loadUserPreset (c.fileName)) << c.name;
    }
}

// Each of these names is empty after cleaning, so none of the four calls may reach any file.
TEST_F (UserPresets, NamesWithNothingLeftAreRefused)
{
    for (const auto* name : { "", "    ", "???", " :*/ " })
    {
        EXPECT_FALSE (processor.saveUserPreset (name)) << name;
        EXPECT_FALSE (processor.userPresetExists (name)) << name;
        EXPECT_FALSE (processor.loadUserPreset (name)) << name;
        EXPECT_FALSE (processor.deleteUserPreset (name)) << name;
    }
    // Refused calls must not create the folder as a side effect.
    EXPECT_FALSE (folder.exists());
}

TEST_F (UserPresets, SavingAnExistingNameReplacesItWholeWithNoTemporaryLeft)
{
    setPlain (processor, id::gate, 10.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Show"));
    EXPECT_TRUE (processor.userPresetExists ("Show"));
    EXPECT_TRUE (processor.userPresetExists ("  Show "));
    EXPECT_FALSE (processor.userPresetExists ("Other"));

    setPlain (processor, id::gate, 20.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Show"));
    // Exactly one file remains after replacing, so no temporary file from the second save is left
    // behind.
    EXPECT_EQ (filesInFolder(), juce::StringArray ("Show.tarnwickpreset"));

    juce::MemoryBlock contents;
    ASSERT_TRUE (presetFile ("Show").loadFileAsData (contents));
    EXPECT_EQ (contents, saved (processor));
}

// Natural order ignores case and compares runs of digits by value: "Voice 2" comes before "Voice
// 10", and "beta" before "Beta 1".
TEST_F (UserPresets, ListIsInNaturalOrder)
{
    for (const auto* name : { "Voice 10", "beta", "Voice 2", "alpha", "Beta 1", "Take.One" })
        ASSERT_TRUE (processor.saveUserPreset (name));

    const juce::StringArray expected ({ "alpha", "beta", "Beta 1", "Take.One", "Voice 2", "Voice 10" });
    EXPECT_EQ (processor.getUserPresetNames(), expected);

    // Other files and folders in the preset folder are not presets.
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    // A directory carrying the preset extension is still not listed as a preset.
    folder.getChildFile ("Folder.tarnwickpreset").createDirectory();
    EXPECT_EQ (processor.getUserPresetNames(), expected);
}

TEST_F (UserPresets, LoadRestoresValuesProgramAndQuality)
{
    processor.setCurrentProgram (5);
    setPlain (processor, id::spread, 61.0f);
    processor.setOversamplingQuality (1);
    // The values are captured before saving, so the check below compares against the state that
    // was actually saved.
    const auto expected = allPlainValues (processor);
    ASSERT_TRUE (processor.saveUserPreset ("Keeper"));

    QuellbrookTarnwickAudioProcessor other;
    EXPECT_TRUE (other.loadUserPreset ("Keeper"));
    EXPECT_EQ (allPlainValues (other), expected);
    EXPECT_EQ (other.getCurrentProgram(), 5);
    EXPECT_EQ (other.getOversamplingQuality(), 1);
}

// Each of these files fails to load for a different reason: it is empty, it is a directory, it
// holds another root element, it is not XML, or it is too large.
TEST_F (UserPresets, FailedLoadsReportFalseAndChangeNothing)
{
    folder.createDirectory();
    presetFile ("Empty").create();
    folder.getChildFile ("Folder.tarnwickpreset").createDirectory();
    writeFile ("Foreign", fromElement ("<SomeOtherPluginState gain=\"1\"/>"));
    writeFile ("Garbage", juce::MemoryBlock ("not a state block at all", 24));

    juce::MemoryBlock huge;
    // One zero-filled byte over the limit, so the size check alone must refuse it.
    huge.setSize ((size_t) UserPresetStore::maxFileBytes + 1, true);
    writeFile ("Huge", huge);

    processor.setCurrentProgram (3);
    processor.setOversamplingQuality (1);
    const auto values = allPlainValues (processor);

    // "../Presets/Foreign" would reach the Foreign file through the folder's parent if it were
    // taken as a path, yet it must fail like the others.
    for (const auto* name : { "Missing", "Empty", "Folder", "Foreign", "Garbage", "Huge", "../Presets/Foreign" })
    {
        EXPECT_FALSE (processor.loadUserPreset (name)) << name;
        // Values, program and quality are checked after every failure, not just the last one.
        EXPECT_EQ (allPlainValues (processor), values) << name;
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        EXPECT_EQ (processor.getOversamplingQuality(), 1);
    }
}

TEST_F (UserPresets, DeleteRemovesOnlyTheNamedFile)
{
    ASSERT_TRUE (processor.saveUserPreset ("One"));
    ASSERT_TRUE (processor.saveUserPreset ("Two"));

    EXPECT_FALSE (processor.deleteUserPreset ("Three"));
    // A step up and back into the same folder must not delete "One".
    EXPECT_FALSE (processor.deleteUserPreset ("../Presets/One"));
    EXPECT_TRUE (processor.deleteUserPreset ("One"));
    // The second delete fails because the file is already gone.
    EXPECT_FALSE (processor.deleteUserPreset ("One"));
    EXPECT_EQ (processor.getUserPresetNames(), juce::StringArray ("Two"));

    folder.getChildFile ("Dir.tarnwickpreset").createDirectory();
    // A directory with the preset extension is neither deleted nor reported as deleted.
    EXPECT_FALSE (processor.deleteUserPreset ("Dir"));
    EXPECT_TRUE (folder.getChildFile ("Dir.tarnwickpreset").isDirectory());
}

TEST_F (UserPresets, AListedNameAlwaysAddressesTheFileItCameFrom)
{
    // Files named by hand, not by the plug-in: their names are not what a save would produce.
    QuellbrookTarnwickAudioProcessor a, b;
    setPlain (a, id::gate, 11.0f);
    setPlain (b, id::gate, 22.0f);
    // "#hash" and "hash" hold different gate values, so each load shows which file it actually
    // read.
    writeFile ("#hash", saved (a));
    writeFile ("hash", saved (b));
    writeFile (" padded ", saved (a));

    const auto names = processor.getUserPresetNames();
    EXPECT_TRUE (names.contains ("#hash"));
    EXPECT_TRUE (names.contains ("hash"));
    EXPECT_TRUE (names.contains (" padded "));

    ASSERT_TRUE (processor.loadUserPreset ("#hash"));
    EXPECT_NEAR (plain (processor, id::gate), 11.0f, 1.0e-4f);
    ASSERT_TRUE (processor.loadUserPreset ("hash"));
    EXPECT_NEAR (plain (processor, id::gate), 22.0f, 1.0e-4f);
    ASSERT_TRUE (processor.loadUserPreset (" padded "));
    EXPECT_NEAR (plain (processor, id::gate), 11.0f, 1.0e-4f);

    // Deleting the hand-named file leaves the one its name would legalise to.
    EXPECT_TRUE (processor.deleteUserPreset ("#hash"));
    // Deleting "#hash" must not fall through to "hash", the name it would be cleaned to.
    EXPECT_TRUE (presetFile ("hash").existsAsFile());
    EXPECT_FALSE (processor.loadUserPreset ("#hash"));
    EXPECT_FALSE (processor.deleteUserPreset ("#hash"));
    EXPECT_TRUE (presetFile ("hash").existsAsFile());

    // A name that is not what any file is called touches no file either.
    EXPECT_FALSE (processor.deleteUserPreset (" hash "));
    // " hash " is not the name of any file in the folder, so this delete fails and "hash"
    // survives.
    EXPECT_TRUE (presetFile ("hash").existsAsFile());
}

TEST_F (UserPresets, SaveFailsWhenTheFolderCannotBeMade)
{
    // A file where the preset folder belongs.
    folder.getParentDirectory().createDirectory();
    // With a plain file at the folder's path, the directory cannot be created.
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    EXPECT_FALSE (processor.saveUserPreset ("Voice"));
    EXPECT_TRUE (processor.getUserPresetNames().isEmpty());
    // The failed save leaves the blocking file's text untouched.
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
}

TEST_F (UserPresets, AFileHoldingTheLargestAcceptedBlockLoads)
{
    // A valid block padded with text between its elements (which a restore drops) until its
    // text is exactly the 1 MiB the state reader accepts: the file is 9 bytes larger than the
    // text and must still be read. (Padding kept in the state would be refused: its save would
    // not fit the limit again.)
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuellbrookTarnwickState stateVersion=\"704\" "
                              "factoryPresetIndex=\"5\"><PARAM id=\"gate\" value=\"21.0\"/>";
    const juce::String tail = "</QuellbrookTarnwickState>";
    // The padding is 1 << 20 = 1048576 minus the bytes of head and tail, so the XML text is
    // exactly the accepted maximum.
    const int padding = (1 << 20) - head.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8();
    const auto block = fromXmlText (head + juce::String::repeatedString ("x", padding) + tail);
    ASSERT_EQ ((juce::int64) block.getSize(), (juce::int64) (1 << 20) + 9);
    writeFile ("Largest", block);

    EXPECT_TRUE (processor.loadUserPreset ("Largest"));
    EXPECT_NEAR (plain (processor, id::gate), 21.0f, 1.0e-4f);
    // The block's factoryPresetIndex of 5 becomes the current program.
    EXPECT_EQ (processor.getCurrentProgram(), 5);
}

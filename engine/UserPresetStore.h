#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The user's preset files: one file per preset in a folder, each holding exactly one processor
// state block. Only file work lives here; what a block means is the processor's business.
//
// A file is named after its preset: the name made legal as a file name, cut to 64 characters,
// cut further at a character boundary where its UTF-8 bytes would not fit a file name, and then
// trimmed. That name is a fixed point of the rule, so the name listed for a file the plug-in
// wrote always leads back to that same file. Loading and deleting address the file named exactly
// after the given name and never fall back to a file of another name.
//
// Every file is addressed as the folder's path plus the exact file name: the framework's
// child-path parsing would take a name beginning with "~" as a path from a home folder.
class UserPresetStore
{
public:
    static constexpr const char* fileExtension = ".tarnwickpreset";
    static constexpr int maxNameLength = 64;

    // File systems allow 255 bytes per file name (Linux, macOS; Windows counts 255 UTF-16 units,
    // never more than the UTF-8 bytes). The longest name a save creates is its hidden temporary
    // file: ".", the file name without extension, "_temp", up to 8 hex digits, the extension.
    // (Only a leftover temporary of the very same random name would make it longer; that save
    // then fails and nothing is lost.) This leaves 226 bytes for the name.
    static constexpr int maxFileNameBytes = 255;
    static constexpr int temporaryFileExtraBytes = 1 + 5 + 8;
    static constexpr int maxNameBytes = maxFileNameBytes - temporaryFileExtraBytes
                                        - static_cast<int> (std::char_traits<char>::length (fileExtension));

    // A preset file larger than this is not a state block of ours and is not read: the largest
    // block the processor accepts is 1 MiB of text with its 9 framing bytes.
    static constexpr juce::int64 maxFileBytes = (1 << 20) + 9;

    explicit UserPresetStore (juce::File presetFolder);

    // The per-user folder below the application-data folder: Quellbrook/TARNWICK/Presets.
    static juce::File defaultFolder();

    // The file name (without extension) a preset of this name is saved under; empty when
    // nothing usable is left of the name.
    static juce::String makeFileName (const juce::String& presetName);

    const juce::File& getFolder() const noexcept { return folder; }

    // Names of the preset files, in natural order (numbers by value, letters ignoring case).
    juce::StringArray names() const;

    // Whether saving under this name would replace an existing preset file.
    bool wouldReplace (const juce::String& presetName) const;

    // Writes the block under the name through a hidden temporary file that is moved over the
    // target, so an existing preset is replaced whole or not at all. False when nothing was saved.
    bool write (const juce::String& presetName, const juce::MemoryBlock& block) const;

    // Reads the named preset file whole. False for a missing, empty, oversized or unreadable file.
    bool read (const juce::String& presetName, juce::MemoryBlock& block) const;

    // Deletes the named preset file. False when there is none or it could not be deleted.
    bool remove (const juce::String& presetName) const;

private:
    juce::File fileNamed (const juce::String& fileName) const;
    juce::File fileForSaving (const juce::String& presetName) const;
    juce::File existingFileNamed (const juce::String& presetName) const;

    juce::File folder;
};

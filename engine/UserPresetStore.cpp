#include "engine/UserPresetStore.h"

UserPresetStore::UserPresetStore (juce::File presetFolder) : folder (std::move (presetFolder)) {}

juce::File UserPresetStore::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quellbrook")
        .getChildFile ("TARNWICK")
        .getChildFile ("Presets");
}

static_assert (UserPresetStore::maxNameBytes == 226);

namespace
{
// The longest start of the text whose UTF-8 form fits the byte count. The cut falls between code
// points, so no UTF-8 sequence is ever split.
juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes)
{
    if (static_cast<int> (text.getNumBytesAsUTF8()) <= maxBytes)
        return text;

    int bytes = 0, characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
    {
        bytes += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance()));
        if (bytes > maxBytes)
            break;
    }

    return text.substring (0, characters);
}
} // namespace

juce::String UserPresetStore::makeFileName (const juce::String& presetName)
{
    // Trimming last matters: a cut or a removed character can leave blanks at either end, and a
    // listed name with blanks at its ends would not name its own file. The byte cut shortens only
    // names that a save could not reliably write before (many four-byte characters: emoji).
    const auto legal = juce::File::createLegalFileName (presetName.trim()).substring (0, maxNameLength).trim();
    return cutToUtf8Bytes (legal, maxNameBytes).trim();
}

juce::StringArray UserPresetStore::names() const
{
    juce::StringArray result;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        // A file called only by the extension has no name that could address it again.
        const auto name = file.getFileNameWithoutExtension();
        if (name.isNotEmpty() && file.getFileName() != fileExtension)
            result.add (name);
    }

    result.sortNatural();
    return result;
}

juce::File UserPresetStore::fileNamed (const juce::String& fileName) const
{
    // Only a plain name inside the folder: no separators, so no way out of the folder. The path is
    // joined by hand, as getChildFile would read a leading "~" as a home folder and a leading "."
    // or ".." as a step; the parent and name are checked so that nothing else is ever addressed.
    if (fileName.isEmpty() || fileName.containsAnyOf (juce::String ("/") + juce::File::getSeparatorString()))
        return {};

    const auto file = juce::File::createFileWithoutCheckingPath (
        juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

juce::File UserPresetStore::fileForSaving (const juce::String& presetName) const
{
    const auto fileName = makeFileName (presetName);
    if (fileName.isEmpty())
        return {};

    return fileNamed (fileName + fileExtension);
}

juce::File UserPresetStore::existingFileNamed (const juce::String& presetName) const
{
    if (presetName.isEmpty())
        return {};

    const auto file = fileNamed (presetName + fileExtension);
    return file.existsAsFile() ? file : juce::File();
}

bool UserPresetStore::wouldReplace (const juce::String& presetName) const
{
    const auto file = fileForSaving (presetName);
    return file != juce::File() && file.existsAsFile();
}

bool UserPresetStore::write (const juce::String& presetName, const juce::MemoryBlock& block) const
{
    const auto target = fileForSaving (presetName);
    if (target == juce::File() || block.isEmpty())
        return false;

    if (! folder.createDirectory())
        return false;

    // The steps of File::replaceWithData, with the written size checked before the move: a
    // buffered write that fails (a full disk) is not reported by the stream, and moving a short
    // file over a good preset would lose it.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    if (temporary.getFile().getParentDirectory() != folder)
        return false;

    if (! temporary.getFile().appendData (block.getData(), block.getSize()))
        return false;

    if (temporary.getFile().getSize() != static_cast<juce::int64> (block.getSize()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool UserPresetStore::read (const juce::String& presetName, juce::MemoryBlock& block) const
{
    const auto file = existingFileNamed (presetName);
    if (file == juce::File())
        return false;

    const auto size = file.getSize();
    if (size <= 0 || size > maxFileBytes)
        return false;

    juce::MemoryBlock contents;
    if (! file.loadFileAsData (contents) || contents.isEmpty())
        return false;

    block.swapWith (contents);
    return true;
}

bool UserPresetStore::remove (const juce::String& presetName) const
{
    const auto file = existingFileNamed (presetName);
    return file != juce::File() && file.deleteFile();
}

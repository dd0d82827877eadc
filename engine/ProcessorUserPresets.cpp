#include "engine/QuellbrookTarnwickAudioProcessor.h"

#include "engine/StateBlock.h"
#include "engine/UserPresetStore.h"

// Every block the processor would accept must be loadable from a file.
static_assert (UserPresetStore::maxFileBytes == StateBlock::maxXmlTextBytes + 9);

// User presets are files holding exactly a state block. The folder is looked up on every call,
// so the list always reflects what is on disk, also when other instances saved meanwhile.

juce::File QuellbrookTarnwickAudioProcessor::getUserPresetFolder()
{
    return UserPresetStore::defaultFolder();
}

juce::String QuellbrookTarnwickAudioProcessor::makeUserPresetFileName (const juce::String& name)
{
    return UserPresetStore::makeFileName (name);
}

juce::StringArray QuellbrookTarnwickAudioProcessor::getUserPresetNames() const
{
    return UserPresetStore (getUserPresetFolder()).names();
}

bool QuellbrookTarnwickAudioProcessor::userPresetExists (const juce::String& name) const
{
    return UserPresetStore (getUserPresetFolder()).wouldReplace (name);
}

bool QuellbrookTarnwickAudioProcessor::saveUserPreset (const juce::String& name)
{
    const UserPresetStore store (getUserPresetFolder());
    if (makeUserPresetFileName (name).isEmpty())
        return false;

    juce::MemoryBlock block;
    getStateInformation (block);
    return store.write (name, block);
}

bool QuellbrookTarnwickAudioProcessor::loadUserPreset (const juce::String& name)
{
    juce::MemoryBlock block;
    if (! UserPresetStore (getUserPresetFolder()).read (name, block))
        return false;

    return applyStateBlock (block.getData(), static_cast<int> (block.getSize()));
}

bool QuellbrookTarnwickAudioProcessor::deleteUserPreset (const juce::String& name)
{
    return UserPresetStore (getUserPresetFolder()).remove (name);
}

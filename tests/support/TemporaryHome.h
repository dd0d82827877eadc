#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

// Points HOME (and XDG_CONFIG_HOME, for good measure) at a fresh temporary folder for the
// lifetime of the object, so that everything below the user's application-data folder lands
// there and never in the real one. On Linux JUCE 7 derives userApplicationDataDirectory from
// HOME ("~/.config"); it does not read XDG_CONFIG_HOME from the environment.
class TemporaryHome
{
public:
    TemporaryHome()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tarnwick-test-home-" + juce::String ((int) getpid()), {}, false))
    {
        // CTest runs tests as parallel processes: without the process id in the name, two of them
        // could both find the same name free and share (and delete) one home folder.
        home.createDirectory();
        saved ("HOME", previousHome);
        saved ("XDG_CONFIG_HOME", previousConfig);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfig);
        home.deleteRecursively();
    }

    const juce::File& folder() const noexcept { return home; }

private:
    static void saved (const char* name, std::optional<std::string>& into)
    {
        if (const char* value = std::getenv (name))
            into = value;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    juce::File home;
    std::optional<std::string> previousHome, previousConfig;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

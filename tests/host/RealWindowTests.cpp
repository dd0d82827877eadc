// Opens TARNWICK's window in a real desktop window on an X display, through JUCE's VST3 hosting,
// and looks at what the X server shows. Runs where DISPLAY is set (CI runs it on a virtual display
// with a window manager, see run-with-display.sh); elsewhere it is skipped, unless
// TARNWICK_REQUIRE_DISPLAY is set, in which case a missing display is a failure.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

// Xlib's macros collide with the framework's names; nothing below uses them.
#undef Bool
#undef None
#undef Status
#undef Success

namespace
{
std::vector<std::string>& xErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

int recordXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    xErrors().push_back (std::string (text) + " (request " + std::to_string ((int) event->request_code) + "."
                         + std::to_string ((int) event->minor_code) + ", resource " + std::to_string (event->resourceid) + ")");
    return 0;
}

// Our own connection to the display, to look at the windows as the server holds them.
struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) {}
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

bool windowManagerRunning (Display* display)
{
    const auto atom = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (atom == 0L)
        return false;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto result = XGetWindowProperty (display, DefaultRootWindow (display), atom, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data);
    const bool present = result == 0 && data != nullptr && count == 1;
    if (data != nullptr)
        XFree (data);
    return present;
}

// Every viewable window below the given one, with its size.
void collectViewableDescendants (Display* display, Window window, std::vector<std::pair<Window, XWindowAttributes>>& into)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
        {
            into.emplace_back (children[i], attributes);
            collectViewableDescendants (display, children[i], into);
        }
    }
    if (children != nullptr)
        XFree (children);
}

// The bounding box of the pixels inside the area that differ noticeably between two captures.
juce::Rectangle<int> changedBounds (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue()) > 24)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        }
    return bounds;
}

// Runs the message loop until the condition holds, for at most the given time; whether it held.
bool waitUntil (const std::function<bool()>& condition, int maximumMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maximumMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    return true;
}

// The plug-in's own X window, embedded in the host window's peer: the viewable 1412 x 900 window
// below it (0 when there is none), and where its top-left corner is on the screen.
struct PluginWindowOnScreen
{
    Window window = 0;
    int originX = 0, originY = 0;
};

PluginWindowOnScreen findPluginWindow (Display* display, juce::ComponentPeer& peer)
{
    XSync (display, False);
    std::vector<std::pair<Window, XWindowAttributes>> windows;
    collectViewableDescendants (display, (Window) (juce::pointer_sized_uint) peer.getNativeHandle(), windows);
    const auto found = std::find_if (windows.begin(), windows.end(), [] (const auto& w)
                                     { return w.second.width == 1412 && w.second.height == 900; });
    PluginWindowOnScreen result;
    if (found == windows.end())
        return result;

    result.window = found->first;
    Window child = 0;
    XTranslateCoordinates (display, result.window, DefaultRootWindow (display), 0, 0, &result.originX, &result.originY, &child);
    return result;
}

// What the screen shows over the window: read from the root window, so it is the composed picture.
juce::Image captureFromScreen (Display* display, Window window, int width, int height)
{
    const auto root = DefaultRootWindow (display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child);

    auto* xImage = XGetImage (display, root, x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (xImage, column, row);
            image.setPixelAt (column, row,
                              juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                            (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (xImage);
    return image;
}

// The share of pixels that differ from the most common colour, and the number of colours seen.
std::pair<double, size_t> contentMeasure (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            ++counts[image.getPixelAt (x, y).getARGB()];

    int total = 0, most = 0;
    for (const auto& entry : counts)
    {
        total += entry.second;
        most = std::max (most, entry.second);
    }
    return { total > 0 ? 1.0 - (double) most / total : 0.0, counts.size() };
}

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TARNWICK_TEST_ARTEFACT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

// A temporary home folder, so the window opens at its default scale and writes nothing real.
struct ScopedHome
{
    ScopedHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tarnwick-window-home", {}, false))
    {
        folder.createDirectory();
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous.empty())
            unsetenv ("HOME");
        else
            setenv ("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::File folder;
    std::string previous;
};

class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("TARNWICK", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};
} // namespace

// These tests need the X display and its window manager. Without a display they skip, unless the
// run asks for one (the copy that runs on the virtual display), where a missing one is a failure.
class RealWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            if (juce::SystemStats::getEnvironmentVariable ("TARNWICK_REQUIRE_DISPLAY", {}).isNotEmpty())
                FAIL() << "no X display although one is required";
            GTEST_SKIP() << "no X display";
        }

        connection = std::make_unique<XConnection>();
        ASSERT_NE (connection->display, nullptr) << "cannot connect to the X display";

        // The window manager starts beside us; give it a few seconds to take the screen.
        for (int i = 0; i < 100 && ! windowManagerRunning (connection->display); ++i)
            juce::Thread::sleep (50);
        EXPECT_TRUE (windowManagerRunning (connection->display)) << "no window manager on the display";
    }

    // The built bundle, loaded through JUCE's VST3 hosting and prepared at 48 kHz.
    std::unique_ptr<juce::AudioPluginInstance> loadPreparedPlugin()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, TARNWICK_VST3_BUNDLE);
        EXPECT_EQ (types.size(), 1);
        if (types.size() != 1)
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 512);
        return instance;
    }

    // The instance's editor in a host window on the screen, and the plug-in's own window in it
    // (window 0 when it is not there).
    struct OpenedWindow
    {
        std::unique_ptr<HostWindow> host;
        PluginWindowOnScreen plugin;
    };

    OpenedWindow openWindow (juce::AudioPluginInstance& instance)
    {
        OpenedWindow opened;
        auto* editor = instance.createEditorIfNeeded();
        EXPECT_NE (editor, nullptr);
        if (editor == nullptr)
            return opened;

        opened.host = std::make_unique<HostWindow> (editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

        auto* peer = opened.host->getPeer();
        EXPECT_NE (peer, nullptr);
        if (peer != nullptr)
            opened.plugin = findPluginWindow (connection->display, *peer);
        EXPECT_NE (opened.plugin.window, 0u) << "no viewable 1412 x 900 window inside the host window";
        return opened;
    }

    // Closing the view deletes the editor, as a host does; the instance goes after it.
    static void closeWindowAndInstance (OpenedWindow& opened, std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        opened.host.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    std::unique_ptr<XConnection> connection;
    juce::VST3PluginFormat format;
};

TEST_F (RealWindow, OpensTheEditorOnTheDesktopDrawsItAndClosesAgainWithoutXErrors)
{
    auto& x = *connection;

    ScopedHome home;
    auto instance = loadPreparedPlugin();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));
        auto* editor = instance->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        auto window = std::make_unique<HostWindow> (editor);

        // Once both copies of the framework (ours and the plug-in's) have set up their X handling,
        // every X error of the process reaches us; the check below makes sure nothing took the
        // handler back while the window was up.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        XSetErrorHandler (recordXError);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (800);

        EXPECT_EQ (editor->getWidth(), 1412);
        EXPECT_EQ (editor->getHeight(), 900);

        // The plug-in's own X window, embedded in the host's, is 1412 x 900 pixels at 100 %.
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto pluginWindow = findPluginWindow (x.display, *peer).window;
        ASSERT_NE (pluginWindow, 0u) << "no viewable 1412 x 900 window inside the host window";

        const auto screenshot = captureFromScreen (x.display, pluginWindow, 1412, 900);
        ASSERT_TRUE (screenshot.isValid());
        ASSERT_EQ (screenshot.getWidth(), 1412);
        ASSERT_EQ (screenshot.getHeight(), 900);
        saveArtefact (screenshot, "real_window_100_open" + juce::String (round + 1));

        const auto [shareOffBackground, colours] = contentMeasure (screenshot);
        EXPECT_GT (shareOffBackground, 0.05) << "the window looks blank";
        EXPECT_GT (colours, 200u) << "the window looks blank";

        window.reset(); // closing the view deletes the editor, as a host does
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        XSync (x.display, False);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
        EXPECT_EQ (XSetErrorHandler (recordXError), &recordXError) << "the X error handler was replaced";
    }

    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    for (const auto& e : xErrors())
        ADD_FAILURE() << "X error: " << e;
}

namespace
{
// Real input through the X server's test extension, the way a user's mouse and keyboard reach
// the window (xdotool). The plug-in sees the events while the message loop runs.
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    auto command = arguments;
    command.insert (0, "xdotool");
    if (! process.start (command))
        return false;

    for (int i = 0; i < 200 && process.isRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return ! process.isRunning() && process.getExitCode() == 0;
}

// Moves the pointer to a point of the screen and clicks the left button there.
bool clickAt (juce::Point<int> screenPoint)
{
    return xdotool ({ "mousemove", "--sync", juce::String (screenPoint.x), juce::String (screenPoint.y), "click", "1" });
}

// The share of pixels inside the area that differ noticeably between two captures.
double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue()) > 24)
                ++changed;
        }
    return (double) changed / (double) (area.getWidth() * area.getHeight());
}

juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
} // namespace

TEST_F (RealWindow, MouseClicksOpenAndCancelTheSavePanelAndSwitchBetweenAAndB)
{
    auto& x = *connection;

    ScopedHome home;
    const auto presetFolder = home.folder.getChildFile (".config/Quellbrook/TARNWICK/Presets");

    auto instance = loadPreparedPlugin();
    ASSERT_NE (instance, nullptr);

    auto window = openWindow (*instance);
    const auto pluginWindow = window.plugin.window;
    const int originX = window.plugin.originX, originY = window.plugin.originY;
    ASSERT_NE (pluginWindow, 0u);
    const auto onScreen = [originX, originY] (int designX, int designY) { return juce::Point<int> (originX + designX, originY + designY); };
    const auto capture = [&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        XSync (x.display, False);
        return captureFromScreen (x.display, pluginWindow, 1412, 900);
    };

    // Design units are pixels at 100 %: the panel and the header buttons sit where the layout says.
    const juce::Rectangle<int> savePanel { 486, 315, 440, 184 };
    const juce::Rectangle<int> buttonA { 421, 31, 34, 38 }, buttonB { 461, 31, 34, 38 };
    const auto centre = [] (juce::Rectangle<int> r) { return r.getCentre(); };

    const auto before = capture();
    saveArtefact (before, "real_window_clicks_before");

    // SAVE AS opens the panel over the middle of the window ...
    ASSERT_TRUE (clickAt (onScreen (845 + 31, 31 + 19))) << "xdotool failed";
    const auto withPanel = capture();
    saveArtefact (withPanel, "real_window_clicks_save_panel");
    EXPECT_GT (changedShare (before, withPanel, savePanel), 0.5) << "no panel appeared";
    EXPECT_LT (changedShare (before, withPanel, { 0, 120, 480, 780 }), 0.01) << "more than the panel changed";

    // ... and its CANCEL button closes it again without saving anything.
    ASSERT_TRUE (clickAt (onScreen (savePanel.getX() + 250 + 38, savePanel.getY() + 128 + 17)));
    const auto afterCancel = capture();
    saveArtefact (afterCancel, "real_window_clicks_after_cancel");
    EXPECT_LT (changedShare (before, afterCancel, savePanel), 0.01) << "the panel did not close";
    EXPECT_FALSE (presetFolder.exists() && presetFolder.getNumberOfChildFiles (juce::File::findFiles) > 0);

    // A -> B: the first press of B takes the current state along and lights B instead of A.
    auto* room = hostParameter (*instance, "Room");
    ASSERT_NE (room, nullptr);
    room->setValueNotifyingHost (0.25f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    ASSERT_TRUE (clickAt (onScreen (centre (buttonB).x, centre (buttonB).y)));
    const auto onB = capture();
    saveArtefact (onB, "real_window_clicks_on_b");
    EXPECT_GT (changedShare (afterCancel, onB, buttonA.reduced (6)), 0.3) << "A did not go dark";
    EXPECT_GT (changedShare (afterCancel, onB, buttonB.reduced (6)), 0.3) << "B did not light up";
    EXPECT_NEAR (room->getValue(), 0.25f, 1.0e-4f);

    // A change made on B, then A brings back the state of the first press, as the host sees it.
    room->setValueNotifyingHost (0.75f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_TRUE (clickAt (onScreen (centre (buttonA).x, centre (buttonA).y)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_NEAR (room->getValue(), 0.25f, 1.0e-4f);

    ASSERT_TRUE (clickAt (onScreen (centre (buttonB).x, centre (buttonB).y)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_NEAR (room->getValue(), 0.75f, 1.0e-4f);

    closeWindowAndInstance (window, instance);
}

namespace
{
// Presses keys as the user's keyboard would: they go to the window that has the X input focus.
bool pressKeys (const juce::StringArray& keys)
{
    auto arguments = juce::StringArray { "key", "--delay", "60" };
    arguments.addArray (keys);
    return xdotool (arguments);
}

std::vector<float> hostValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Every host parameter holds the expected value, named in the failure when it does not.
void expectHostValues (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
{
    const auto now = hostValues (instance);
    ASSERT_EQ (now.size(), expected.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_NEAR (now[i], expected[i], 1.0e-6f) << instance.getParameters()[(int) i]->getName (100);
}

juce::MemoryBlock fileContents (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

// Keys pressed after clicks on the preset box, the scale box, a knob and the save panel's buttons
// are meant for the host: none of them may apply a program, move a parameter, change the scale or
// touch a file.
TEST_F (RealWindow, KeysPressedAfterClicksChangeNothing)
{
    auto& x = *connection;

    ScopedHome home;
    const auto configFolder = home.folder.getChildFile (".config/Quellbrook/TARNWICK");
    const auto presetFolder = configFolder.getChildFile ("Presets");
    const auto settingsFile = configFolder.getChildFile ("TARNWICK.settings");

    auto instance = loadPreparedPlugin();
    ASSERT_NE (instance, nullptr);

    // A user preset "Existing" holding other values than the ones the window will show.
    auto* room = hostParameter (*instance, "Room");
    ASSERT_NE (room, nullptr);
    room->setValueNotifyingHost (0.1f);
    juce::MemoryBlock stored;
    instance->getStateInformation (stored);
    ASSERT_TRUE (presetFolder.createDirectory());
    const auto existing = presetFolder.getChildFile ("Existing.tarnwickpreset");
    ASSERT_TRUE (existing.replaceWithData (stored.getData(), stored.getSize()));
    room->setValueNotifyingHost (0.6f);

    auto window = openWindow (*instance);
    const auto pluginWindow = window.plugin.window;
    const int originX = window.plugin.originX, originY = window.plugin.originY;
    ASSERT_NE (pluginWindow, 0u);
    const auto clickDesign = [originX, originY] (juce::Point<int> designPoint)
    { return clickAt ({ originX + designPoint.x, originY + designPoint.y }); };
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); };

    // Each step starts from what the previous one left, so each step's keys are judged alone.
    struct Snapshot
    {
        int program;
        std::vector<float> values;
    };
    const auto take = [&instance] { return Snapshot { instance->getCurrentProgram(), hostValues (*instance) }; };
    const auto expectNothingChanged = [&] (const Snapshot& before, const char* after)
    {
        SCOPED_TRACE (after);
        EXPECT_EQ (instance->getCurrentProgram(), before.program) << "a program was applied";
        expectHostValues (*instance, before.values);
        EXPECT_EQ (fileContents (existing), stored) << "the preset was overwritten";
        EXPECT_EQ (presetFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_FALSE (settingsFile.exists()) << "the settings file was written";
        XWindowAttributes attributes {};
        XGetWindowAttributes (x.display, pluginWindow, &attributes);
        EXPECT_EQ (attributes.width, 1412) << "the interface scale changed";
    };

    // Runs the clicks and keys of one step and checks that they left everything as it was.
    const auto step = [&] (const char* label, const std::function<void()>& actions)
    {
        const auto before = take();
        actions();
        settle();
        expectNothingChanged (before, label);
    };

    // Design units are pixels at 100 %. The preset box: a click opens its menu, Escape closes it,
    // and the arrows that follow belong to the host.
    step ("keys after a click on the preset box", [&]
    {
        ASSERT_TRUE (clickDesign ({ 553 + 119, 31 + 19 })) << "xdotool failed";
        settle();
        ASSERT_TRUE (pressKeys ({ "Escape" }));
        settle();
        ASSERT_TRUE (pressKeys ({ "Down", "Down", "Right" }));
    });

    step ("keys after a click on the scale box", [&]
    {
        ASSERT_TRUE (clickDesign ({ 974 + 42, 31 + 19 }));
        settle();
        ASSERT_TRUE (pressKeys ({ "Escape" }));
        settle();
        ASSERT_TRUE (pressKeys ({ "Down", "Down", "Right" }));
    });

    // A click on the room knob's face without a drag.
    step ("keys after a click on a knob", [&]
    {
        ASSERT_TRUE (clickDesign ({ 649 + 83, 185 + 90 }));
        settle();
        ASSERT_TRUE (pressKeys ({ "Up", "Up", "Right", "Prior" }));
    });

    // A knob's value box takes a typed value when clicked; once Return has set it, the keys
    // belong to the host again.
    auto* inputGain = hostParameter (*instance, "Input Gain");
    ASSERT_NE (inputGain, nullptr);
    ASSERT_TRUE (clickDesign ({ 25 + 83, 185 + 215 - 12 }));
    settle();
    ASSERT_TRUE (xdotool ({ "type", "--delay", "40", "3" }));
    ASSERT_TRUE (pressKeys ({ "Return" }));
    settle();
    EXPECT_NEAR (inputGain->getValue(), inputGain->getValueForText ("3"), 1.0e-6f) << "the typed value was not taken";
    step ("keys after typing a value", [&] { ASSERT_TRUE (pressKeys ({ "Up", "Up", "Right", "Return" })); });

    // SAVE AS: the name field takes the typing. SAVE on the existing name asks before replacing
    // it; a Return then must not answer the question, nor after CANCEL reach any button.
    const juce::Point<int> savePanel { 486, 315 };
    step ("SAVE on an existing name", [&]
    {
        ASSERT_TRUE (clickDesign ({ 845 + 31, 31 + 19 }));
        settle();
        ASSERT_TRUE (xdotool ({ "type", "--delay", "40", "Existing" }));
        settle();
        ASSERT_TRUE (clickDesign (savePanel + juce::Point<int> (334 + 42, 128 + 17)));
    });

    step ("Return at the overwrite question", [&] { ASSERT_TRUE (pressKeys ({ "Return", "space", "Return" })); });

    step ("keys after CANCEL", [&]
    {
        ASSERT_TRUE (clickDesign (savePanel + juce::Point<int> (250 + 38, 128 + 17)));
        settle();
        ASSERT_TRUE (pressKeys ({ "Return", "space", "Down" }));
    });

    closeWindowAndInstance (window, instance);
}

// A user preset whose file does not load stays chosen; chosen again from the box's menu once the
// file is good again, it loads. The host sees only the values, so those are what is checked.
TEST_F (RealWindow, ChoosingAPresetThatDidNotLoadAgainLoadsItOnceItsFileIsGood)
{
    ScopedHome home;
    const auto presetFolder = home.folder.getChildFile (".config/Quellbrook/TARNWICK/Presets");

    auto instance = loadPreparedPlugin();
    ASSERT_NE (instance, nullptr);

    // The state the file will hold once it is good, as the plug-in writes a user preset: "Room" at
    // another value than the window's.
    auto* room = hostParameter (*instance, "Room");
    ASSERT_NE (room, nullptr);
    room->setValueNotifyingHost (0.1f);
    const auto good = hostedstate::pluginStateBlock (*instance);
    ASSERT_FALSE (good.isEmpty());
    const auto storedValues = hostValues (*instance);
    room->setValueNotifyingHost (0.6f);

    // The only user preset, so it is the menu's last entry; broken from the start.
    ASSERT_TRUE (presetFolder.createDirectory());
    const auto broken = presetFolder.getChildFile ("Broken.tarnwickpreset");
    const char garbage[] = { '\x01', '\xff', 'n', 'o', 't', '\0', 'a', ' ', 'p', 'r', 'e', 's', 'e', 't' };
    const auto breakFile = [&] { ASSERT_TRUE (broken.replaceWithData (garbage, sizeof (garbage))); };
    breakFile();

    auto window = openWindow (*instance);
    const auto found = window.plugin;
    ASSERT_NE (found.window, 0u);
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (400); };

    // A click on the preset box opens its menu, drawn inside the plug-in's window below the box;
    // a click on the menu's last entry, the only user preset, chooses it. Each step waits until
    // the menu shows or has gone, however slowly it opens (under a sanitizer). The pointer rests on
    // two different spots off the controls in turn: a synced move to where it already is never ends.
    const juce::Rectangle<int> underTheBox { 400, 72, 600, 800 };
    const auto capture = [&]
    {
        XSync (connection->display, False);
        return captureFromScreen (connection->display, found.window, 1412, 900);
    };
    int choice = 0;
    const auto chooseBroken = [&]
    {
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (found.originX + 20),
                                juce::String (found.originY + 12) }));
        settle();
        const auto closed = capture();
        ASSERT_TRUE (clickAt ({ found.originX + 553 + 119, found.originY + 31 + 19 })) << "xdotool failed";
        juce::Rectangle<int> menu;
        ASSERT_TRUE (waitUntil ([&]
        {
            menu = changedBounds (closed, capture(), underTheBox);
            return menu.getHeight() > 40;
        })) << "the menu did not open";
        settle();
        const auto opened = capture();
        saveArtefact (opened, "real_window_preset_menu_" + juce::String (++choice));
        menu = changedBounds (closed, opened, underTheBox);
        // The menu follows the pointer and its button on a timer of its own: it lights the entry
        // under the pointer, and takes it when it has seen the button down and then up again. So
        // the pointer and the button each stay a while; should the menu still not have seen the
        // click (its timer runs late under a sanitizer), the user clicks the lit entry again.
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (found.originX + menu.getCentreX()),
                                juce::String (found.originY + menu.getBottom() - 8) }));
        settle();
        const auto menuShows = [&] { return changedShare (closed, capture(), menu) > 0.9 * changedShare (closed, opened, menu); };
        for (int attempt = 0; attempt < 3 && menuShows(); ++attempt)
        {
            ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
            ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
            waitUntil ([&] { return ! menuShows(); }, 4000);
        }
        // Off the window's controls again, so that no hover light counts as the menu.
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (found.originX + 10),
                                juce::String (found.originY + 10) }));
        ASSERT_TRUE (waitUntil ([&] { return changedShare (closed, capture(), menu) < 0.01; })) << "the menu did not close";
        settle();
    };
    const auto expectValues = [&] (const std::vector<float>& expected, const char* after)
    {
        SCOPED_TRACE (after);
        expectHostValues (*instance, expected);
    };

    ASSERT_EQ (instance->getCurrentProgram(), 0);
    const auto shownValues = hostValues (*instance);
    chooseBroken();
    expectValues (shownValues, "the first choice of the broken file");
    chooseBroken();
    expectValues (shownValues, "the broken file chosen again");

    ASSERT_TRUE (broken.replaceWithData (good.getData(), good.getSize()));
    chooseBroken();
    waitUntil ([&] { return std::abs (room->getValue() - storedValues[(size_t) room->getParameterIndex()]) < 1.0e-6f; });
    expectValues (storedValues, "the entry chosen again once the file is good");
    saveArtefact (capture(), "real_window_preset_loaded_again");

    // Loaded and shown plainly now: choosing it once more does not read the file again.
    breakFile();
    room->setValueNotifyingHost (0.6f);
    settle();
    const auto changedValues = hostValues (*instance);
    chooseBroken();
    expectValues (changedValues, "the loaded entry chosen again");

    closeWindowAndInstance (window, instance);
}

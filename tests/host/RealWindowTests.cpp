// Opens TARNWICK's window in a real desktop window on an X display, through JUCE's VST3 hosting,
// and looks at what the X server shows. Runs where DISPLAY is set (CI runs it on a virtual display
// with a window manager, see run-with-display.sh); elsewhere it is skipped, unless
// TARNWICK_REQUIRE_DISPLAY is set, in which case a missing display is a failure.
//
// The window is slow to react on a busy machine and many times slower in a sanitizer build, so the
// tests wait for what the screen or the host shows before each next step, rather than for a fixed
// time. Every wait is logged (WaitLog.h); a wait that does not hold leaves a picture of the window
// among the test artefacts.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedState.h"
#include "ScreenPicture.h"
#include "WaitLog.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <functional>
#include <vector>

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

// The plug-in's own X window, embedded in the host window's peer: the viewable 1412 x 900 window
// below it (0 when there is none).
struct PluginWindowOnScreen
{
    Window window = 0;
};

PluginWindowOnScreen findPluginWindow (Display* display, juce::ComponentPeer& peer)
{
    XSync (display, False);
    std::vector<std::pair<Window, XWindowAttributes>> windows;
    collectViewableDescendants (display, (Window) (juce::pointer_sized_uint) peer.getNativeHandle(), windows);
    const auto found = std::find_if (windows.begin(), windows.end(), [] (const auto& w)
                                     { return w.second.width == 1412 && w.second.height == 900; });
    PluginWindowOnScreen result;
    if (found != windows.end())
        result.window = found->first;
    return result;
}

// Where the window's top-left corner is on the screen now. The window manager may still move the
// host window after it first shows, so this is asked afresh for every click.
juce::Point<int> originOnScreen (Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y };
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

// Real input through the X server's test extension, the way a user's mouse and keyboard reach
// the window (xdotool). The plug-in sees the events while the message loop runs.
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    auto command = arguments;
    command.insert (0, "xdotool");
    if (! process.start (command))
        return false;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitlog::defaultTimeoutMilliseconds;
    while (process.isRunning() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    if (process.isRunning())
    {
        waitlog::note ("xdotool " + arguments.joinIntoString (" ") + ": still running, stopped");
        process.kill();
        return false;
    }
    return process.getExitCode() == 0;
}

// Presses keys as the user's keyboard would: they go to the window that has the X input focus.
bool pressKeys (const juce::StringArray& keys)
{
    auto arguments = juce::StringArray { "key", "--delay", "60" };
    arguments.addArray (keys);
    return xdotool (arguments);
}

juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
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

        testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        waitlog::note ("== " + testName);

        connection = std::make_unique<XConnection>();
        ASSERT_NE (connection->display, nullptr) << "cannot connect to the X display";

        // The window manager starts beside us; give it a few seconds to take the screen.
        EXPECT_TRUE (waitFor ("the window manager to run", [this] { return windowManagerRunning (connection->display); }))
            << "no window manager on the display";
    }

    // Waits until the condition holds (see WaitLog.h). When it does not, a picture of the plug-in's
    // window as it was then is kept among the test artefacts, and the log names it.
    bool waitFor (const juce::String& what, const std::function<bool()>& condition,
                  int timeoutMilliseconds = waitlog::defaultTimeoutMilliseconds)
    {
        if (waitlog::waitFor (what, condition, timeoutMilliseconds))
            return true;
        waitlog::note ("  input then: " + describeInput());
        if (shown.window != 0)
            waitlog::note ("  the window then: "
                           + saveArtefact (capture(), "real_window_timeout_" + testName + "_" + juce::String (++timeouts))
                                 .getFullPathName());
        return false;
    }

    // Where the X server sends the pointer's and the keyboard's input now: the windows under the
    // pointer from the root down, whether a client holds the pointer or keyboard grabbed, and the
    // window with the input focus. The plug-in's window is marked.
    juce::String describeInput()
    {
        auto* display = connection->display;
        const auto name = [&] (Window w)
        {
            juce::String text = juce::String::toHexString ((juce::int64) w);
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, w, &attributes) != 0)
                text << " " << attributes.width << "x" << attributes.height
                     << (attributes.c_class == InputOnly ? " input-only" : "");
            if (w == shown.window)
                text << " (the plug-in's window)";
            return text;
        };

        juce::String text ("pointer over");
        Window window = DefaultRootWindow (display);
        for (int depth = 0; depth < 16 && window != 0; ++depth)
        {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;
            if (XQueryPointer (display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) == 0)
                break;
            if (depth == 0)
                text << " (" << rootX << "," << rootY << ", buttons " << (int) (mask >> 8) << ")";
            if (child == 0)
                break;
            text << " > " << name (child);
            window = child;
        }

        const auto pointerGrab = XGrabPointer (display, DefaultRootWindow (display), False, 0, GrabModeAsync,
                                               GrabModeAsync, 0L, 0L, CurrentTime);
        if (pointerGrab == GrabSuccess)
            XUngrabPointer (display, CurrentTime);
        const auto keyboardGrab = XGrabKeyboard (display, DefaultRootWindow (display), False, GrabModeAsync,
                                                 GrabModeAsync, CurrentTime);
        if (keyboardGrab == GrabSuccess)
            XUngrabKeyboard (display, CurrentTime);
        text << "; pointer " << (pointerGrab == AlreadyGrabbed ? "GRABBED by another client" : "not grabbed")
             << ", keyboard " << (keyboardGrab == AlreadyGrabbed ? "GRABBED by another client" : "not grabbed");

        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        text << "; focus " << name (focus);
        XSync (display, False);
        return text;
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

    // The instance's editor in a host window on the screen, once the plug-in's own window shows in
    // it with its picture drawn (`shown` is where it is; window 0 when it did not show).
    std::unique_ptr<HostWindow> openWindow (juce::AudioPluginInstance& instance)
    {
        auto* editor = instance.createEditorIfNeeded();
        EXPECT_NE (editor, nullptr);
        if (editor == nullptr)
            return {};

        auto host = std::make_unique<HostWindow> (editor);
        waitForPluginWindow (*host);
        waitFor ("the window to be drawn", [this] { return looksDrawn (capture()); });
        focusPluginWindow();
        return host;
    }

    // Whether the X input focus is on the plug-in's window or a window inside it, where the keys
    // of the tests must go.
    bool pluginHasFocus()
    {
        auto* display = connection->display;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        for (int depth = 0; depth < 16 && focus != 0 && focus != PointerRoot; ++depth)
        {
            if (focus == shown.window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == root)
                return false;
            focus = parent;
        }
        return false;
    }

    // A user's first click into the window gives it the input focus. The host window takes the
    // focus when it first shows, and the plug-in's window takes it over from there a little later;
    // a pop-up menu opened in between sees its window lose the focus and closes at once. So the
    // test clicks once on a spot with no control (the footer), as a user would, and waits until the
    // focus has stayed in the plug-in's window for half a second.
    void focusPluginWindow()
    {
        bool clicked = false;
        EXPECT_TRUE (waitFor ("the input focus to stay in the plug-in's window", waitlog::heldFor (500, [&]
        {
            if (pluginHasFocus())
                return true;
            if (! clicked)
                clicked = clickAt ({ 1300, 880 });
            return false;
        }))) << "the plug-in's window did not get the input focus";
    }

    void waitForPluginWindow (HostWindow& host)
    {
        shown = {};
        EXPECT_TRUE (waitFor ("the plug-in's 1412 x 900 window to show", [&]
        {
            if (auto* peer = host.getPeer())
                shown = findPluginWindow (connection->display, *peer);
            return shown.window != 0;
        })) << "no viewable 1412 x 900 window inside the host window";
        if (shown.window == 0)
            return;

        // On a busy machine the window manager may place the host window a good while after it
        // shows; a click computed before that would land beside its target. The window counts as
        // placed once it has stayed where it is for half a second.
        auto origin = originOnScreen (connection->display, shown.window);
        waitFor ("the window to stay in its place", waitlog::heldFor (500, [&]
        {
            const auto now = originOnScreen (connection->display, shown.window);
            if (now == origin)
                return true;
            waitlog::note ("  the window moved from " + origin.toString() + " to " + now.toString());
            origin = now;
            return false;
        }));
    }

    static bool looksDrawn (const ScreenPicture& picture)
    {
        const auto [shareOffBackground, colours] = contentMeasure (picture);
        return shareOffBackground > 0.05 && colours > 200u;
    }

    // Closing the view deletes the editor, as a host does; the instance goes after it.
    void closeWindowAndInstance (std::unique_ptr<HostWindow>& host, std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        host.reset();
        shown = {};
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // What the screen shows of the plug-in's window now.
    ScreenPicture capture()
    {
        XSync (connection->display, False);
        return captureFromScreen (connection->display, shown.window, 1412, 900);
    }

    // Design units are pixels at 100 %, relative to the plug-in's window.
    juce::Point<int> onScreen (juce::Point<int> design) const
    {
        return originOnScreen (connection->display, shown.window) + design;
    }

    // Moves the pointer to a point of the window. A synced move to where the pointer already is
    // would never end, so a move to the same point is skipped.
    bool movePointer (juce::Point<int> design)
    {
        if (pointer == design)
            return true;
        const auto to = onScreen (design);
        if (! xdotool ({ "mousemove", "--sync", juce::String (to.x), juce::String (to.y) }))
            return false;
        pointer = design;
        return true;
    }

    // The pointer off the window's controls, so that no hover light counts as a change.
    bool restPointer() { return movePointer (pointer == juce::Point<int> (10, 10) ? juce::Point<int> (20, 12) : juce::Point<int> (10, 10)); }

    // Moves the pointer to a point of the window and clicks the left button there.
    bool clickAt (juce::Point<int> design) { return movePointer (design) && xdotool ({ "click", "1" }); }

    // A box's menu, drawn inside the plug-in's window below the box: the window before the click
    // that opened it, the window with the menu drawn in full, and the area the menu covers (empty
    // when it did not open).
    struct OpenedMenu
    {
        ScreenPicture closed, opened;
        juce::Rectangle<int> bounds;
    };

    // Clicks the box at the design point and waits until its menu shows inside the area below it.
    OpenedMenu openMenu (const juce::String& what, juce::Point<int> box, juce::Rectangle<int> below)
    {
        OpenedMenu menu;
        if (! restPointer())
            return menu;
        waitlog::pause (200);
        menu.closed = capture();
        if (! clickAt (box))
            return menu;
        if (! waitFor (what + " to open", [&] { return changedBounds (menu.closed, capture(), below).getHeight() > 40; }))
            return menu;

        // Drawn in full once two captures in a row agree.
        auto previous = capture();
        waitFor (what + " to be drawn in full", [&]
        {
            auto now = capture();
            const bool same = changedShare (previous, now, below) == 0.0;
            previous = std::move (now);
            return same;
        });
        menu.opened = previous;
        menu.bounds = changedBounds (menu.closed, menu.opened, below);
        return menu;
    }

    // The menu has gone when its area shows the window as before, or, where the choice changed what
    // the window shows under the menu, when nearly all of the area has left the menu's picture.
    bool menuHasGone (const OpenedMenu& menu)
    {
        const auto now = capture();
        return changedShare (menu.closed, now, menu.bounds) < 0.01
               || changedShare (menu.opened, now, menu.bounds) > 0.8 * changedShare (menu.closed, menu.opened, menu.bounds);
    }

    // A lit entry is filled across the menu's width: at its left margin it differs from the menu's
    // own background, seen in the same margin beside the menu's first heading.
    static bool entryLit (const ScreenPicture& picture, const OpenedMenu& menu, juce::Point<int> entry)
    {
        const auto background = picture.at (menu.bounds.getX() + 6, menu.bounds.getY() + 12);
        const juce::Rectangle<int> margin { menu.bounds.getX() + 3, entry.y - 3, 8, 7 };
        int differing = 0;
        for (int y = margin.getY(); y < margin.getBottom(); ++y)
            for (int x = margin.getX(); x < margin.getRight(); ++x)
                differing += differsNoticeably (picture.at (x, y), background) ? 1 : 0;
        return differing > margin.getWidth() * margin.getHeight() * 8 / 10;
    }

    // Chooses the menu's entry at the design point as a user does: the pointer rests on the entry
    // until the menu lights it, the button goes down and, a moment later, up; the menu closes.
    // JUCE's menu watches the pointer and the button on a timer of its own as well as through the
    // events, so the pointer and the button each stay a while.
    bool chooseEntry (const juce::String& what, const OpenedMenu& menu, juce::Point<int> entry)
    {
        if (! movePointer (entry))
            return false;
        if (! waitFor (what + ": the entry under the pointer to light up", [&] { return entryLit (capture(), menu, entry); }))
            return false;
        if (! xdotool ({ "mousedown", "1" }))
            return false;
        waitlog::pause (150);
        if (! xdotool ({ "mouseup", "1" }))
            return false;
        return waitFor (what + ": the menu to close", [&] { return menuHasGone (menu); });
    }

    std::unique_ptr<XConnection> connection;
    juce::VST3PluginFormat format;
    PluginWindowOnScreen shown;
    juce::Point<int> pointer { -1, -1 };
    juce::String testName;
    int timeouts = 0;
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
        waitlog::pause (200);
        XSetErrorHandler (recordXError);

        // The plug-in's own X window, embedded in the host's, is 1412 x 900 pixels at 100 %.
        waitForPluginWindow (*window);
        ASSERT_NE (shown.window, 0u) << "no viewable 1412 x 900 window inside the host window";
        EXPECT_EQ (editor->getWidth(), 1412);
        EXPECT_EQ (editor->getHeight(), 900);

        waitFor ("the window to be drawn", [this] { return looksDrawn (capture()); });
        const auto screenshot = capture();
        ASSERT_TRUE (screenshot.isValid());
        ASSERT_EQ (screenshot.width, 1412);
        ASSERT_EQ (screenshot.height, 900);
        saveArtefact (screenshot, "real_window_100_open" + juce::String (round + 1));

        const auto [shareOffBackground, colours] = contentMeasure (screenshot);
        EXPECT_GT (shareOffBackground, 0.05) << "the window looks blank";
        EXPECT_GT (colours, 200u) << "the window looks blank";

        window.reset(); // closing the view deletes the editor, as a host does
        shown = {};
        waitFor ("the editor to be deleted", [&] { return instance->getActiveEditor() == nullptr; });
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

TEST_F (RealWindow, MouseClicksOpenAndCancelTheSavePanelAndSwitchBetweenAAndB)
{
    ScopedHome home;
    const auto presetFolder = home.folder.getChildFile (".config/Quellbrook/TARNWICK/Presets");

    auto instance = loadPreparedPlugin();
    ASSERT_NE (instance, nullptr);

    auto window = openWindow (*instance);
    ASSERT_NE (shown.window, 0u);

    // The panel and the header buttons sit where the layout says.
    const juce::Rectangle<int> savePanel { 486, 315, 440, 184 };
    const juce::Rectangle<int> buttonA { 421, 31, 34, 38 }, buttonB { 461, 31, 34, 38 };

    ASSERT_TRUE (restPointer()) << "xdotool failed";
    waitlog::pause (300);
    const auto before = capture();
    saveArtefact (before, "real_window_clicks_before");

    // SAVE AS opens the panel over the middle of the window ...
    ASSERT_TRUE (clickAt ({ 845 + 31, 31 + 19 })) << "xdotool failed";
    waitFor ("the save panel to show", [&] { return changedShare (before, capture(), savePanel) > 0.5; });
    waitlog::pause (300);
    const auto withPanel = capture();
    saveArtefact (withPanel, "real_window_clicks_save_panel");
    EXPECT_GT (changedShare (before, withPanel, savePanel), 0.5) << "no panel appeared";
    EXPECT_LT (changedShare (before, withPanel, { 0, 120, 480, 780 }), 0.01) << "more than the panel changed";

    // ... and its CANCEL button closes it again without saving anything.
    ASSERT_TRUE (clickAt (savePanel.getPosition() + juce::Point<int> (250 + 38, 128 + 17)));
    waitFor ("the save panel to close", [&] { return changedShare (before, capture(), savePanel) < 0.01; });
    const auto afterCancel = capture();
    saveArtefact (afterCancel, "real_window_clicks_after_cancel");
    EXPECT_LT (changedShare (before, afterCancel, savePanel), 0.01) << "the panel did not close";
    EXPECT_FALSE (presetFolder.exists() && presetFolder.getNumberOfChildFiles (juce::File::findFiles) > 0);

    // A -> B: the first press of B takes the current state along and lights B instead of A.
    auto* room = hostParameter (*instance, "Room");
    ASSERT_NE (room, nullptr);
    room->setValueNotifyingHost (0.25f);
    waitlog::pause (200);

    const auto switched = [&] (const ScreenPicture& now)
    {
        return changedShare (afterCancel, now, buttonA.reduced (6)) > 0.3
               && changedShare (afterCancel, now, buttonB.reduced (6)) > 0.3;
    };
    ASSERT_TRUE (clickAt (buttonB.getCentre()));
    waitFor ("A to go dark and B to light up", [&] { return switched (capture()); });
    const auto onB = capture();
    saveArtefact (onB, "real_window_clicks_on_b");
    EXPECT_GT (changedShare (afterCancel, onB, buttonA.reduced (6)), 0.3) << "A did not go dark";
    EXPECT_GT (changedShare (afterCancel, onB, buttonB.reduced (6)), 0.3) << "B did not light up";
    EXPECT_NEAR (room->getValue(), 0.25f, 1.0e-4f);

    // A change made on B, then A brings back the state of the first press, as the host sees it.
    const auto roomReaches = [&] (float value)
    { return waitFor ("Room to be " + juce::String (value), [&] { return std::abs (room->getValue() - value) < 1.0e-4f; }); };
    room->setValueNotifyingHost (0.75f);
    waitlog::pause (200);
    ASSERT_TRUE (clickAt (buttonA.getCentre()));
    roomReaches (0.25f);
    EXPECT_NEAR (room->getValue(), 0.25f, 1.0e-4f);

    ASSERT_TRUE (clickAt (buttonB.getCentre()));
    roomReaches (0.75f);
    EXPECT_NEAR (room->getValue(), 0.75f, 1.0e-4f);

    closeWindowAndInstance (window, instance);
}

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
    const auto pluginWindow = shown.window;
    ASSERT_NE (pluginWindow, 0u);
    const auto settle = [] { waitlog::pause (400); };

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

    // Runs the clicks and keys of one step and checks that they left everything as it was. A step
    // whose clicks went wrong ends the test there, so the log and pictures show that step.
    const auto step = [&] (const char* label, const std::function<void()>& actions)
    {
        const auto before = take();
        actions();
        settle();
        expectNothingChanged (before, label);
    };

    // A box: a click opens its menu, Escape closes it, and the arrows that follow belong to the
    // host. Each waits until the menu shows, and until it has gone.
    const auto keysAfterAClickOnABox = [&] (const char* box, juce::Point<int> at, juce::Rectangle<int> below)
    {
        const auto menu = openMenu (juce::String (box) + "'s menu", at, below);
        ASSERT_FALSE (menu.bounds.isEmpty()) << "the menu did not open";
        ASSERT_TRUE (pressKeys ({ "Escape" }));
        ASSERT_TRUE (waitFor (juce::String (box) + "'s menu to close after Escape", [&] { return menuHasGone (menu); }))
            << "the menu did not close";
        ASSERT_TRUE (pressKeys ({ "Down", "Down", "Right" }));
    };

    ASSERT_NO_FATAL_FAILURE (step ("keys after a click on the preset box",
          [&] { keysAfterAClickOnABox ("the preset box", { 553 + 119, 31 + 19 }, { 400, 72, 600, 620 }); }));

    ASSERT_NO_FATAL_FAILURE (step ("keys after a click on the scale box",
          [&] { keysAfterAClickOnABox ("the scale box", { 974 + 42, 31 + 19 }, { 600, 72, 812, 620 }); }));

    // A click on the room knob's face without a drag.
    ASSERT_NO_FATAL_FAILURE (step ("keys after a click on a knob", [&]
    {
        ASSERT_TRUE (clickAt ({ 649 + 83, 185 + 90 }));
        settle();
        ASSERT_TRUE (pressKeys ({ "Up", "Up", "Right", "Prior" }));
    }));

    // A knob's value box takes a typed value when clicked; once Return has set it, the keys
    // belong to the host again.
    auto* inputGain = hostParameter (*instance, "Input Gain");
    ASSERT_NE (inputGain, nullptr);
    ASSERT_TRUE (clickAt ({ 25 + 83, 185 + 215 - 12 }));
    settle();
    ASSERT_TRUE (xdotool ({ "type", "--delay", "40", "3" }));
    ASSERT_TRUE (pressKeys ({ "Return" }));
    const auto typedValue = inputGain->getValueForText ("3");
    waitFor ("the typed input gain to reach the host",
             [&] { return std::abs (inputGain->getValue() - typedValue) <= 1.0e-6f; });
    EXPECT_NEAR (inputGain->getValue(), typedValue, 1.0e-6f) << "the typed value was not taken";
    ASSERT_NO_FATAL_FAILURE (step ("keys after typing a value", [&] { ASSERT_TRUE (pressKeys ({ "Up", "Up", "Right", "Return" })); }));

    // SAVE AS: the name field takes the typing. SAVE on the existing name asks before replacing
    // it; a Return then must not answer the question, nor after CANCEL reach any button.
    const juce::Rectangle<int> savePanel { 486, 315, 440, 184 };
    const juce::Rectangle<int> panelHint { savePanel.getX() + 22, savePanel.getY() + 45, 396, 22 };
    ScreenPicture withoutPanel;
    ASSERT_NO_FATAL_FAILURE (step ("SAVE on an existing name", [&]
    {
        ASSERT_TRUE (restPointer());
        settle();
        withoutPanel = capture();
        ASSERT_TRUE (clickAt ({ 845 + 31, 31 + 19 }));
        ASSERT_TRUE (waitFor ("the save panel to show", [&] { return changedShare (withoutPanel, capture(), savePanel) > 0.5; }))
            << "no panel appeared";
        ASSERT_TRUE (xdotool ({ "type", "--delay", "40", "Existing" }));
        settle();
        const auto typed = capture();
        ASSERT_TRUE (clickAt (savePanel.getPosition() + juce::Point<int> (334 + 42, 128 + 17)));
        ASSERT_TRUE (waitFor ("the overwrite question to show", [&] { return changedShare (typed, capture(), panelHint) > 0.01; }))
            << "SAVE on an existing name asked nothing";
    }));

    ASSERT_NO_FATAL_FAILURE (step ("Return at the overwrite question", [&] { ASSERT_TRUE (pressKeys ({ "Return", "space", "Return" })); }));

    ASSERT_NO_FATAL_FAILURE (step ("keys after CANCEL", [&]
    {
        ASSERT_TRUE (clickAt (savePanel.getPosition() + juce::Point<int> (250 + 38, 128 + 17)));
        ASSERT_TRUE (waitFor ("the save panel to close", [&] { return changedShare (withoutPanel, capture(), savePanel) < 0.01; }))
            << "the panel did not close";
        ASSERT_TRUE (pressKeys ({ "Return", "space", "Down" }));
    }));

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
    ASSERT_NE (shown.window, 0u);

    // A click on the preset box opens its menu below the box; a click on the menu's last entry, the
    // only user preset, chooses it.
    int choice = 0;
    const auto chooseBroken = [&]
    {
        const juce::String what = "choice " + juce::String (++choice) + " of the preset";
        const auto menu = openMenu (what + ": the preset menu", { 553 + 119, 31 + 19 }, { 400, 72, 600, 620 });
        ASSERT_FALSE (menu.bounds.isEmpty()) << "the menu did not open";
        saveArtefact (menu.opened, "real_window_preset_menu_" + juce::String (choice));
        ASSERT_TRUE (chooseEntry (what, menu, { menu.bounds.getCentreX(), menu.bounds.getBottom() - 8 }))
            << "the menu did not take the choice and close";
        ASSERT_TRUE (restPointer());
        waitlog::pause (400);
    };
    const auto expectValues = [&] (const std::vector<float>& expected, const char* after)
    {
        SCOPED_TRACE (after);
        expectHostValues (*instance, expected);
    };

    // A choice that went wrong ends the test there, so the log and pictures show that step.
    ASSERT_EQ (instance->getCurrentProgram(), 0);
    const auto shownValues = hostValues (*instance);
    ASSERT_NO_FATAL_FAILURE (chooseBroken());
    expectValues (shownValues, "the first choice of the broken file");
    ASSERT_NO_FATAL_FAILURE (chooseBroken());
    expectValues (shownValues, "the broken file chosen again");

    ASSERT_TRUE (broken.replaceWithData (good.getData(), good.getSize()));
    ASSERT_NO_FATAL_FAILURE (chooseBroken());
    waitFor ("the stored Room value to reach the host", [&]
             { return std::abs (room->getValue() - storedValues[(size_t) room->getParameterIndex()]) < 1.0e-6f; });
    expectValues (storedValues, "the entry chosen again once the file is good");
    saveArtefact (capture(), "real_window_preset_loaded_again");

    // Loaded and shown plainly now: choosing it once more does not read the file again.
    breakFile();
    room->setValueNotifyingHost (0.6f);
    waitlog::pause (400);
    const auto changedValues = hostValues (*instance);
    ASSERT_NO_FATAL_FAILURE (chooseBroken());
    expectValues (changedValues, "the loaded entry chosen again");

    closeWindowAndInstance (window, instance);
}

// tests/app/program_fixture.h: the lumarti8 executable started as a user
// starts it, in private home, configuration, runtime and resource folders,
// and driven through the X server with XTest.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "tests/support/runtime_files.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace program_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Lumarti8";
constexpr int kMenuBarHeight = 20;

inline double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls `done` every `poll_ms` milliseconds for up to `seconds`.
template <typename F> bool wait_until(F done, double seconds, int poll_ms = 20)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return true;
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes_at(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The Window menu's place on the bar (from 0) and its Hide Palettes item.
constexpr size_t kWindowMenuTitle = 9;
constexpr int kHidePalettesItem = 5;

// One private set of folders, and the copies of the program started in it.
class ProgramTest : public testing::Test {
  protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            GTEST_SKIP() << "no X display";
        for (const char* sub : {"run", "config", "tmp", "resources", "sane"})
            fs::create_directory(home_.path() + "/" + sub);
        chmod((home_.path() + "/run").c_str(), 0700);
        // A scanner configuration with no backend, for the programs of tests
        // that set up no scanner of their own: the machine's drivers are not
        // the test's to probe (nor are the blocks they leave at exit).
        std::ofstream(home_.path() + "/sane/dll.conf").flush();
        // The runtime folder's files, so that what the program writes stays here.
        for (const fs::path& file : shipped_runtime_files(LUMARTI_RUNTIME_DIR)) {
            fs::copy_file(file, resources() + "/" + file.filename().string());
            shipped_.insert(file.filename().string());
        }
        copy_shipped_brushes(LUMARTI_RUNTIME_DIR, resources());
    }

    void TearDown() override
    {
        for (const pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (pinger_)
            XCloseDisplay(pinger_);
        if (display_)
            XCloseDisplay(display_);
    }

    // Waits until the program owning `frame` has taken every input posted so
    // far and waits for more: it is pinged as a window manager pings, and
    // answers once its event loop is idle. The ping goes on a connection of
    // its own, after the server has handled everything sent on display_.
    // False when no answer came within `seconds`.
    bool wait_idle(Window frame, double seconds = 30)
    {
        XSync(display_, False);
        if (!pinger_) {
            pinger_ = XOpenDisplay(DisplayString(display_));
            if (!pinger_)
                return false;
            XSelectInput(pinger_, DefaultRootWindow(pinger_), SubstructureNotifyMask);
        }
        const long serial = ++pings_;
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = frame;
        ping.xclient.message_type = XInternAtom(pinger_, "WM_PROTOCOLS", False);
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = long(XInternAtom(pinger_, "_NET_WM_PING", False));
        ping.xclient.data.l[1] = serial;
        ping.xclient.data.l[2] = long(frame);
        XSendEvent(pinger_, frame, False, NoEventMask, &ping);
        XFlush(pinger_);
        const bool answered = wait_until(
            [&] {
                while (XPending(pinger_) > 0) {
                    XEvent event;
                    XNextEvent(pinger_, &event);
                    if (event.type == ClientMessage && event.xclient.data.l[1] == serial &&
                        Window(event.xclient.data.l[2]) == frame)
                        return true;
                }
                return false;
            },
            seconds, 2);
        if (!answered)
            std::fprintf(stderr, "the program was not idle within %g seconds\n", seconds);
        return answered;
    }

    std::string resources() const { return home_.path() + "/resources"; }

    // 'NEWP' 0 in the preferences file beside the resources (made when
    // missing): the New dialog's starting size, 72 pixels per inch, and the
    // paper colour 0x00RRGGBB.
    void write_new_document_prefs(int width, int height, uint32_t paper)
    {
        const std::string name = "Lumarti8 Prefs.rsr";
        const std::string path = resources() + "/" + name;
        int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        if (file < 0) {
            const std::string folder = resources();
            uint8_t counted[256] = {uint8_t(folder.size())};
            std::memcpy(counted + 1, folder.data(), folder.size());
            ASSERT_EQ(OktHSetVol(counted, 0, 0), 0) << folder;
            OktFileSpec spec;
            ASSERT_EQ(OktHGetVol(nullptr, &spec.volume, &spec.parID), 0);
            spec.name[0] = uint8_t(name.size());
            std::memcpy(spec.name + 1, name.data(), name.size());
            OktFSpCreateResFile(&spec, 0, 0, 0);
            ASSERT_EQ(OktResError(), 0) << path;
            file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        }
        ASSERT_GT(file, 0) << path;
        OktUseResFile(file);
        if (OktHandle old = OktGet1Resource(OktFourCC("NEWP"), 0)) {
            OktRemoveResource(old);
            OktDisposeHandle(old);
        }
        OktHandle record = OktNewHandle(22);
        ASSERT_NE(record, nullptr);
        auto* p = reinterpret_cast<uint8_t*>(*record);
        const auto put32 = [](uint8_t* at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                at[i] = uint8_t(value >> (24 - 8 * i));
        };
        put32(p, uint32_t(width) << 16);
        put32(p + 4, uint32_t(height) << 16);
        put32(p + 8, 0x00010001);
        put32(p + 12, 72u << 16);
        p[16] = 0;
        p[17] = 1; // per inch
        put32(p + 18, paper);
        OktAddResource(record, OktFourCC("NEWP"), 0, nullptr);
        ASSERT_EQ(OktResError(), 0);
        OktCloseResFile(file);
    }

    // The environment the program starts with: the test's own, with the
    // private folders, the X11 backend and no scanner in place of its settings.
    std::vector<std::string> child_environment() const
    {
        std::map<std::string, std::string> overrides = {
            {"HOME", home_.path()},
            {"XDG_RUNTIME_DIR", home_.path() + "/run"},
            {"XDG_CONFIG_HOME", home_.path() + "/config"},
            {"TMPDIR", home_.path() + "/tmp"},
            {"LUMARTI_RESOURCE_DIR", resources()},
            {"LUMARTI_BACKEND", "x11"},
        };
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!overrides.count(entry.substr(0, entry.find('='))))
                environment.push_back(entry);
        }
        for (const auto& [name, value] : overrides)
            environment.push_back(name + "=" + value);
        if (std::getenv("SANE_CONFIG_DIR") == nullptr) // the test's own scanner first (SaneTestDevice)
            environment.push_back("SANE_CONFIG_DIR=" + home_.path() + "/sane");
        return environment;
    }

    // Starts the program with `arguments` in `folder`, its standard error
    // going to `log`.
    pid_t start(const std::vector<std::string>& arguments, const std::string& folder, const std::string& log)
    {
        return start_with(child_environment(), arguments, folder, log);
    }
    // The same with an environment of the test's choosing.
    pid_t start_with(std::vector<std::string> environment, const std::vector<std::string>& arguments,
                     const std::string& folder, const std::string& log)
    {
        std::vector<char*> envp, argv = {const_cast<char*>(LUMARTI_PROGRAM)};
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = arguments;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = -1;
        const int error = posix_spawn(&pid, LUMARTI_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << LUMARTI_PROGRAM;
        if (error == 0)
            running_.insert(pid);
        return pid;
    }

    // The exit status, or -1 when the program did not end in time.
    int wait_exit(pid_t pid, double seconds)
    {
        int status = 0;
        if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds))
            return -1;
        running_.erase(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The program's mapped top-level windows.
    std::vector<Window> frames()
    {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(display_, children[i], &name) && name && std::string(name) == kTitle &&
                XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found.push_back(children[i]);
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }

    // The horizontal extents of the titles drawn in the menu bar.
    std::vector<std::pair<int, int>> menu_titles(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        XImage* bar =
            XGetImage(display_, frame, 0, 0, unsigned(attributes.width), kMenuBarHeight, AllPlanes, ZPixmap);
        std::vector<std::pair<int, int>> titles;
        if (!bar)
            return titles;
        const unsigned long background = XGetPixel(bar, attributes.width - 2, kMenuBarHeight / 2);
        int start = -1, last_ink = -100;
        for (int x = 0; x < attributes.width; ++x) {
            bool ink = false;
            for (int y = 3; y < kMenuBarHeight - 3 && !ink; ++y)
                ink = XGetPixel(bar, x, y) != background;
            if (!ink)
                continue;
            if (x - last_ink > 8) {
                if (start >= 0)
                    titles.emplace_back(start, last_ink);
                start = x;
            }
            last_ink = x;
        }
        if (start >= 0)
            titles.emplace_back(start, last_ink);
        XDestroyImage(bar);
        return titles;
    }

    // The pixels of a rectangle of the frame.
    std::vector<unsigned long> pixels(Window frame, int x, int y, int width, int height)
    {
        std::vector<unsigned long> out;
        XImage* image =
            XGetImage(display_, frame, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int v = 0; v < height; ++v)
            for (int h = 0; h < width; ++h)
                out.push_back(XGetPixel(image, h, v));
        XDestroyImage(image);
        return out;
    }

    void move_to(Window frame, int x, int y)
    {
        int root_x = 0, root_y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, frame, DefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
        XSync(display_, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // A key without modifiers, to the frame (or the modal window over it).
    void key(Window frame, KeySym symbol)
    {
        XSetInputFocus(display_, frame, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }
    void command_key(Window frame, KeySym key)
    {
        XSetInputFocus(display_, frame, RevertToParent, CurrentTime);
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        XSync(display_, False);
    }

    // Item `item` of the menu of a card's title strip whose arrow is at
    // (x, y) of `frame`: pressed on the arrow, the menu pops up with its
    // first item under the pointer, items 19 pixels high below `separators`
    // lines of 8 (the item counted without them); let go on the item. The
    // menu opens right of the arrow, or moved left as far as it must to end
    // at the screen's edge: just right of the arrow lies inside it either way.
    void strip_menu(Window frame, int x, int y, int item, int separators = 0)
    {
        constexpr int kItemHeight = 19, kSeparatorHeight = 8;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        const int inside = x + std::clamp((attributes.width - 1 - x) / 2, 2, 20);
        const std::vector<unsigned long> closed = frame_pixels(frame);
        move_to(frame, x, y);
        button(true);
        // The menu is up once the frame has changed; it follows the pointer
        // once the first item is lit under it, and the chosen one once that
        // has moved (the frame changes again).
        wait_until([&] { return frame_pixels(frame) != closed; }, 10);
        move_to(frame, inside, y + 3);
        std::vector<unsigned long> shown = settled_pixels(frame);
        const int target = y + 2 + (item - 1) * kItemHeight + separators * kSeparatorHeight;
        move_to(frame, inside, target);
        if (target - (y + 3) >= kItemHeight / 2)
            wait_until([&] { return frame_pixels(frame) != shown; }, 10);
        settled_pixels(frame);
        button(false);
    }

    // A person's pause between two clicks that must not make a double
    // click: longer than the double-click time (half a second). The program
    // tells clicks apart by the display's time stamps, so however late it
    // takes them, clicks this far apart stay apart.
    static void pause_between_clicks() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }

    // The text typed as the keys that make it, each without modifiers.
    void type_text(Window frame, const std::string& text)
    {
        for (const char c : text)
            key(frame, c == '.' ? KeySym(XK_period) : KeySym(static_cast<unsigned char>(c)));
    }
    void click(Window frame, int x, int y, int times = 1)
    {
        move_to(frame, x, y);
        for (int i = 0; i < times; ++i) {
            button(true);
            button(false);
        }
    }

    // The whole frame's pixels.
    std::vector<unsigned long> frame_pixels(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        return pixels(frame, 0, 0, attributes.width, attributes.height);
    }
    // The frame's pixels once the program is idle and they stay the same
    // from one idle moment to the next.
    std::vector<unsigned long> settled_pixels(Window frame)
    {
        wait_idle(frame);
        std::vector<unsigned long> last = frame_pixels(frame);
        for (int tries = 0; tries < 50; ++tries) {
            wait_idle(frame);
            std::vector<unsigned long> now = frame_pixels(frame);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // Waits until the frame shows something other than `before` and has
    // settled; false when it never changed.
    bool wait_for_change(Window frame, const std::vector<unsigned long>& before, double seconds)
    {
        return wait_until([&] { return frame_pixels(frame) != before; }, seconds) &&
               settled_pixels(frame) != before;
    }

    // The first black run down `frame`'s column under the menu bar taller
    // than a line of a menu's frame: a highlighted menu item's left end.
    bool menu_highlight_in_column(Window frame, int column, int* top, int* height)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        const std::vector<unsigned long> strip =
            pixels(frame, column, kMenuBarHeight, 1, attributes.height - kMenuBarHeight);
        for (size_t y = 0; y < strip.size();) {
            size_t end = y;
            while (end < strip.size() && (strip[end] & 0xFFFFFF) == 0)
                ++end;
            if (end - y > 2) {
                *top = kMenuBarHeight + int(y);
                *height = int(end - y);
                return true;
            }
            y = end + 1;
        }
        return false;
    }

    // Chooses item `item` (counted from 1) of the menu under the bar's title
    // `title` (counted from 0), as the user does: the button pressed on the
    // title and held down to the item, released once the item is
    // highlighted. `separators` are the menu's separator items; the others
    // are one text line high. The first item's highlight gives that height
    // and where the items start. False when the menu or the item never
    // showed.
    bool choose_menu_item(Window frame, size_t title, int item, const std::set<int>& separators)
    {
        constexpr int kSeparatorHeight = 8;
        const std::vector<std::pair<int, int>> titles = menu_titles(frame);
        if (title >= titles.size())
            return false;
        // Left of the names, where only a highlight paints.
        const int column = titles[title].first + 2;
        const auto highlight = [&](int* top, int* height) {
            return menu_highlight_in_column(frame, column, top, height);
        };
        // A menu chosen just before may still show, its item lit, until the
        // program is idle again: that highlight must not be taken for this
        // menu's first item, which lies under the pointer.
        wait_idle(frame);
        move_to(frame, (titles[title].first + titles[title].second) / 2, kMenuBarHeight / 2);
        button(true);
        const int first_row = kMenuBarHeight + 4;
        move_to(frame, column, first_row);
        int first_top = 0, line = 0;
        const auto first_lit = [&] {
            return highlight(&first_top, &line) && line >= 10 && first_top <= first_row &&
                   first_row < first_top + line;
        };
        if (!wait_until(first_lit, 10)) {
            button(false);
            return false;
        }
        int y = first_top;
        for (int i = 1; i < item; ++i)
            y += separators.count(i) ? kSeparatorHeight : line;
        move_to(frame, column, y + line / 2);
        // The item lights once the menu has followed the pointer there. An
        // item that cannot be chosen never does: the menu has followed the
        // pointer once the first item's highlight is gone, and when no other
        // has come three seconds after that (a loaded machine may be slow to
        // draw it), none will.
        int top = 0, height = 0;
        bool lit = false;
        Clock::time_point dark_since{};
        bool dark = false;
        wait_until(
            [&] {
                if (highlight(&top, &height)) {
                    dark = false;
                    lit = top == y;
                    return lit;
                }
                if (!dark) {
                    dark = true;
                    dark_since = Clock::now();
                }
                return milliseconds_since(dark_since) > 3000;
            },
            10);
        const bool shown = lit;
        if (!shown)
            move_to(frame, titles.back().second + 200, kMenuBarHeight / 2);
        button(false);
        return shown;
    }

    // Window > Hide Palettes, as the user does, and waits until the frame
    // has changed: tests of the document view see the picture unobstructed.
    bool hide_palettes(Window frame)
    {
        const std::vector<unsigned long> before = frame_pixels(frame);
        return choose_menu_item(frame, kWindowMenuTitle, kHidePalettesItem, {}) &&
               wait_for_change(frame, before, 10);
    }

    // Waits for the one frame of the program with its menu bar drawn.
    Window wait_for_ready_frame(double seconds)
    {
        Window frame = 0;
        wait_until(
            [&] {
                const std::vector<Window> found = frames();
                frame = found.size() == 1 ? found[0] : 0;
                return frame && menu_titles(frame).size() >= 2;
            },
            seconds);
        return frame;
    }

    // Files the run left beside the resources or in the configuration folder
    // that hold the settings the quit writes back: general preferences
    // ('PTRP' 2, 674 bytes, version 9 or more), the saved folders ('SVSF' 0,
    // 1796 bytes, tag "MMMM") and the undo levels ('UNPR' 0, one byte).
    std::vector<std::string> preference_files()
    {
        std::vector<std::string> found;
        for (const std::string& folder : {resources(), home_.path() + "/config/lumarti8"}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                if (!entry.is_regular_file() || shipped_.count(entry.path().filename().string()))
                    continue;
                const int16_t file = OktOpenResFile(entry.path().c_str(), kOktResReadOnly);
                if (file < 0)
                    continue;
                OktHandle prefs = OktGet1Resource(OktFourCC("PTRP"), 2);
                // The saved folders and the undo levels are written by the quit alone.
                OktHandle folders = OktGet1Resource(OktFourCC("SVSF"), 0);
                OktHandle undo = OktGet1Resource(OktFourCC("UNPR"), 0);
                if (prefs && *prefs && OktGetHandleSize(prefs) == 674 && uint8_t((*prefs)[0]) >= 9 &&
                    folders && *folders && OktGetHandleSize(folders) == 1796 &&
                    std::memcmp(*folders, "MMMM", 4) == 0 && undo && *undo && OktGetHandleSize(undo) == 1)
                    found.push_back(entry.path().string());
                OktCloseResFile(file);
            }
        }
        return found;
    }

    TempFolder home_;
    Display* display_ = nullptr;
    Display* pinger_ = nullptr; // wait_idle's own connection
    long pings_ = 0;
    std::set<std::string> shipped_;
    std::set<pid_t> running_;
};

} // namespace program_test

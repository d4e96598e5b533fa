// The top-level window's services: title, bell, cursor, size changes, the
// window manager's close request, focus, and exposures shown again from the
// framebuffer.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/okt_cursors.h"
#include "platform/okt_time.h"
#include "tests/x11/x11_fixture.h"

namespace {

class X11Window : public X11Fixture {
  protected:
    // A text property of the window: its type's name and its bytes.
    std::pair<std::string, std::string> property(const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::pair<std::string, std::string> out;
        if (XGetWindowProperty(observer_, window_, XInternAtom(observer_, name, False), 0, 1024, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && type != None) {
            char* type_name = XGetAtomName(observer_, type);
            out = {type_name, std::string(reinterpret_cast<char*>(data), count)};
            XFree(type_name);
        }
        XFree(data);
        return out;
    }

    void send_to_window(Atom type, long l0)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        XSendEvent(observer_, window_, False, NoEventMask, &event);
        XSync(observer_, False);
    }
};

TEST_F(X11Window, TitleIsUtf8InNetWmNameAndLatin1InWmNameWhenItCanBe)
{
    x11_->set_title("Caf\xC3\xA9 1"); // "Café 1"
    EXPECT_TRUE(X11Eventually([&] { return property("_NET_WM_NAME").second == "Caf\xC3\xA9 1"; }));
    EXPECT_EQ(property("_NET_WM_NAME").first, "UTF8_STRING");
    EXPECT_EQ(property("WM_NAME"), std::make_pair(std::string("STRING"), std::string("Caf\xE9 1")));

    // An en dash has no Latin-1 form: WM_NAME carries the UTF-8 as such.
    const std::string dash = "Bild \xE2\x80\x93 2";
    x11_->set_title(dash);
    EXPECT_TRUE(X11Eventually([&] { return property("WM_NAME").second == dash; }));
    EXPECT_EQ(property("WM_NAME").first, "UTF8_STRING");
    EXPECT_EQ(property("_NET_WM_NAME").second, dash);
}

TEST_F(X11Window, BellRingsOnTheServer)
{
    int opcode = 0, event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(observer_, &opcode, &event_base, &error_base, &major, &minor));
    ASSERT_TRUE(XkbSelectEvents(observer_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask));
    XSync(observer_, False);
    x11_->bell();
    EXPECT_TRUE(X11Eventually([&] {
        while (XPending(observer_)) {
            XEvent event;
            XNextEvent(observer_, &event);
            if (event.type == event_base && reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify)
                return true;
        }
        return false;
    }));
}

TEST_F(X11Window, CursorImageMaskAndHotSpotBecomeTheXCursor)
{
    int event_base = 0, error_base = 0;
    ASSERT_TRUE(XFixesQueryExtension(observer_, &event_base, &error_base));
    int root_x = 0, root_y = 0;
    to_root(400, 300, &root_x, &root_y);
    XTestFakeMotionEvent(observer_, DefaultScreen(observer_), root_x, root_y, CurrentTime);
    XSync(observer_, False);

    OktCursor cursor;
    cursor.data[0] = 0xF000; // four black pixels at the left ...
    cursor.mask[0] = 0xFF00; // ... then four white, then nothing
    cursor.data[1] = 0x8000; // outside the mask: inverting, shown black
    cursor.hotSpot = OktPoint{3, 5};
    x11_->set_cursor(&cursor, 2);
    // ARGB words: black, white, transparent.
    const auto pixel = [](XFixesCursorImage* image, int x, int y) {
        return uint32_t(image->pixels[y * 16 + x]);
    };
    bool shown = X11Eventually([&] {
        XFixesCursorImage* image = XFixesGetCursorImage(observer_);
        const bool ok = image && image->width == 16 && image->height == 16 && image->xhot == 5 &&
                        image->yhot == 3 && pixel(image, 0, 0) == 0xFF000000u &&
                        pixel(image, 3, 0) == 0xFF000000u && pixel(image, 4, 0) == 0xFFFFFFFFu &&
                        pixel(image, 7, 0) == 0xFFFFFFFFu && (pixel(image, 8, 0) >> 24) == 0 &&
                        pixel(image, 0, 1) == 0xFF000000u && (pixel(image, 1, 1) >> 24) == 0;
        XFree(image);
        return ok;
    });
    EXPECT_TRUE(shown);

    // No cursor: nothing of it shows.
    x11_->set_cursor(nullptr, 0);
    shown = X11Eventually([&] {
        XFixesCursorImage* image = XFixesGetCursorImage(observer_);
        bool clear = image != nullptr;
        for (int i = 0; clear && i < image->width * image->height; ++i)
            clear = (image->pixels[i] >> 24) == 0;
        XFree(image);
        return clear;
    });
    EXPECT_TRUE(shown);
}

TEST_F(X11Window, SizeChangeArrivesAsResizeAndPresentsFollowIt)
{
    XResizeWindow(observer_, window_, 800, 600);
    XSync(observer_, False);
    const std::vector<OktRawInput> got = collect_kind(OktRawInput::Kind::Resize);
    const OktRawInput* resize = find(got, OktRawInput::Kind::Resize);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->size.v, 600);
    EXPECT_EQ(resize->size.h, 800);
    EXPECT_EQ(x11_->screen_size().v, 600);
    EXPECT_EQ(x11_->screen_size().h, 800);

    // What the layer does on a Resize: a framebuffer of the new size, drawn
    // and presented whole.
    OktScreenReset();
    ASSERT_EQ(OktScreenRowWords(), 800);
    uint32_t* screen = OktScreenPixels();
    for (size_t i = 0; i < size_t(800 * 600); ++i)
        screen[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    OktScreenPresent();
    EXPECT_TRUE(screen_matches_server(OktScreenBounds()));
}

TEST_F(X11Window, WindowManagerCloseArrivesAsCloseRequest)
{
    send_to_window(XInternAtom(observer_, "WM_PROTOCOLS", False),
                   long(XInternAtom(observer_, "WM_DELETE_WINDOW", False)));
    EXPECT_NE(find(collect_kind(OktRawInput::Kind::CloseRequest), OktRawInput::Kind::CloseRequest), nullptr);
}

// A window manager's ping is answered once the backend has handed over
// everything that came before it and waits for more: the answer says the
// program is idle.
TEST_F(X11Window, APingIsAnsweredOnceTheInputBeforeItIsTakenAndTheBackendWaits)
{
    focus_window_for_xtest();
    XSelectInput(observer_, DefaultRootWindow(observer_), SubstructureNotifyMask);
    const Atom protocols = XInternAtom(observer_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(observer_, "_NET_WM_PING", False);
    const auto answered = [&](long serial) {
        XSync(observer_, False);
        XEvent event;
        while (XCheckTypedEvent(observer_, ClientMessage, &event))
            if (event.xclient.message_type == protocols && Atom(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == serial && event.xclient.window == DefaultRootWindow(observer_))
                return true;
        return false;
    };
    XTestFakeKeyEvent(observer_, XKeysymToKeycode(observer_, XK_a), True, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = 41;
    event.xclient.data.l[2] = long(window_);
    XSendEvent(observer_, window_, False, NoEventMask, &event);
    XSync(observer_, False);
    // The key comes first; a look that does not wait answers nothing.
    std::vector<OktRawInput> got;
    ASSERT_TRUE(X11Eventually([&] {
        x11_->wait_input(0, got);
        return find(got, OktRawInput::Kind::Key) != nullptr;
    }));
    EXPECT_FALSE(answered(41));
    // Waiting with nothing more to hand over, it answers to the root window.
    EXPECT_TRUE(X11Eventually([&] {
        x11_->wait_input(10, got);
        return answered(41);
    }));
    XTestFakeKeyEvent(observer_, XKeysymToKeycode(observer_, XK_a), False, CurrentTime);
    XSync(observer_, False);
}

// Input carries the time the server stamped it with: two presses the server
// took 600 ms apart stay that far apart however late both are taken, and
// neither is later than now.
TEST_F(X11Window, InputIsStampedWithTheServersTimeNotTheTimeItWasTaken)
{
    focus_window_for_xtest();
    XTestFakeButtonEvent(observer_, 1, True, CurrentTime);
    XTestFakeButtonEvent(observer_, 1, False, CurrentTime);
    // The server holds the second press back 600 ms before it stamps it.
    XTestFakeButtonEvent(observer_, 1, True, 600);
    XTestFakeButtonEvent(observer_, 1, False, CurrentTime);
    XSync(observer_, False);
    std::vector<OktRawInput> presses;
    const auto count_presses = [&](const std::vector<OktRawInput>& got) {
        presses.clear();
        for (const OktRawInput& input : got)
            if (input.kind == OktRawInput::Kind::Button && input.down)
                presses.push_back(input);
        return presses.size() == 2;
    };
    std::vector<OktRawInput> got;
    ASSERT_TRUE(X11Eventually(
        [&] {
            x11_->wait_input(0, got);
            return count_presses(got);
        },
        10000));
    const uint32_t now = OktTickCount();
    ASSERT_NE(presses[0].when, 0u);
    EXPECT_GE(presses[1].when - presses[0].when, 34u) << "600 ms are 36 ticks";
    EXPECT_LE(int32_t(presses[1].when - now), 0) << "stamped after it was taken";
}

TEST_F(X11Window, FocusInAndOutArriveAsActivate)
{
    XSetInputFocus(observer_, window_, RevertToParent, CurrentTime);
    XSync(observer_, False);
    std::vector<OktRawInput> got = collect_kind(OktRawInput::Kind::Activate);
    const OktRawInput* activate = find(got, OktRawInput::Kind::Activate);
    ASSERT_NE(activate, nullptr);
    EXPECT_TRUE(activate->down);

    XSetInputFocus(observer_, DefaultRootWindow(observer_), RevertToParent, CurrentTime);
    XSync(observer_, False);
    got = collect_kind(OktRawInput::Kind::Activate);
    activate = find(got, OktRawInput::Kind::Activate);
    ASSERT_NE(activate, nullptr);
    EXPECT_FALSE(activate->down);
}

TEST_F(X11Window, ExposedAreaIsShownAgainFromTheFramebuffer)
{
    uint32_t* screen = OktScreenPixels();
    const int32_t row = OktScreenRowWords();
    const OktRect area{0, 0, 300, 400};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            screen[size_t(y) * size_t(row) + size_t(x)] = uint32_t(0x100 * x + y) & 0xFFFFFF;
    OktScreenPresent();
    ASSERT_TRUE(screen_matches_server(area));

    // Another program paints over the window, then the server reports the
    // area exposed (as when a covering window goes away).
    GC gc = XCreateGC(observer_, window_, 0, nullptr);
    XSetForeground(observer_, gc, 0x00FF00);
    XFillRectangle(observer_, window_, gc, 50, 40, 200, 150);
    XFreeGC(observer_, gc);
    XSync(observer_, False);
    ASSERT_FALSE(screen_matches_server(area));
    XClearArea(observer_, window_, 50, 40, 200, 150, True);
    XSync(observer_, False);
    EXPECT_TRUE(X11Eventually([&] {
        std::vector<OktRawInput> ignored;
        x11_->wait_input(10, ignored);
        return screen_matches_server(area);
    }));
}

} // namespace

TEST_F(X11Window, WakeFromAnotherThreadEndsAWaitEarly)
{
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        x11_->wake();
    });
    std::vector<OktRawInput> got;
    const auto start = std::chrono::steady_clock::now();
    x11_->wait_input(10000, got);
    const auto waited = std::chrono::steady_clock::now() - start;
    waker.join();
    EXPECT_LT(waited, std::chrono::seconds(5));
}

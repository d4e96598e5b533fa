/*
 * Shows the framebuffer in an X window and turns X events into raw input. Opening connects,
 * creates the window and then builds the presenter, clipboard, drop target and tablet on it, all
 * kept in one State that the backend owns. The wait loop drains pending events into the
 * dispatcher, which updates State and appends inputs; the loop then repaints exposed areas,
 * answers pings and sleeps until something arrives or time runs out. Event times are converted
 * from the server's clock to this program's ticks. A broken connection yields a single Lost input,
 * after which cursor, bell and title requests are ignored.
 */
#include "platform/backend/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/backend/x11_clipboard.h"
#include "platform/backend/x11_connection.h"
#include "platform/backend/x11_dnd.h"
#include "platform/backend/x11_keys.h"
#include "platform/backend/x11_present.h"
#include "platform/backend/x11_tablet.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_screen.h"
#include "platform/okt_time.h"

namespace {

// The screen size when the X screen has room for it.
constexpr int kX11DefaultWidth = 1280;
constexpr int kX11DefaultHeight = 1024;

// The server sends the window just the event types selected here, so a new case in dispatch may
// need its bit added. Client messages, selection events and MappingNotify have no bit and arrive
// regardless.
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                               PropertyChangeMask;

// X events carry int coordinates, and sums such as y + height can pass 16 bits; a plain cast would
// wrap them to the opposite side.
int16_t clamp16(int value)
{
    return int16_t(std::clamp(value, int(SHRT_MIN), int(SHRT_MAX)));
}

// A cursor's 16 rows as an X bitmap: two bytes a row, the leftmost pixel in
// each byte's lowest bit.
std::array<char, 32> cursor_bitmap(const uint16_t* rows, const uint16_t* also)
{
    std::array<char, 32> bits{};
    for (int row = 0; row < 16; ++row) {
        const uint16_t word = uint16_t(rows[row] | (also ? also[row] : 0));
        // Byte 0 is the word's high half, the left eight pixels. Each byte is then mirrored: a row
        // of 0x8001 splits into 0x80 and 0x01 and is stored as 0x01, 0x80.
        for (int byte = 0; byte < 2; ++byte) {
            const uint8_t msb_first = uint8_t(word >> (8 - 8 * byte));
            uint8_t lsb_first = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (msb_first & (0x80 >> bit))
                    lsb_first = uint8_t(lsb_first | (1 << bit));
            bits[size_t(row * 2 + byte)] = char(lsb_first);
        }
    }
    return bits;
}

// The title as WM_NAME can carry it: Latin-1 (STRING) when every character
// has a Latin-1 form, else nothing.
std::optional<std::string> latin1_of(const std::string& utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = uint8_t(utf8[i]);
        if (byte < 0x80) {
            latin1.push_back(char(byte));
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
                   (uint8_t(utf8[i + 1]) & 0xC0) == 0x80) {
            // The lead byte gives the top two bits, the next byte the low six: C3 A9 becomes 0xC0
            // | 0x29 = 0xE9.
            latin1.push_back(char(((byte & 0x03) << 6) | (uint8_t(utf8[i + 1]) & 0x3F)));
            ++i;
        } else {
            // Longer sequences, stray continuation bytes and a pair cut off at the end all land
            // here, so a title is converted whole or not at all.
            return std::nullopt;
        }
    }
    return latin1;
}

} // namespace

struct OktX11Backend::State {
    // Declared first so that it is destroyed last: the members below are built on this connection.
    std::unique_ptr<OktX11Connection> x;
    Window window = None;
    Colormap colormap = None;
    std::optional<OktX11Presenter> presenter;
    std::optional<OktX11Clipboard> clipboard;
    std::optional<OktX11DropTarget> drops;
    std::unique_ptr<OktX11Tablet> tablet; // null: the display has no pen
    OktPoint size{};
    bool focused = false;
    // Set once the Lost input has been queued, so that it is queued a single time.
    bool lost_reported = false;
    Cursor cursor = None;
    std::optional<OktCursor> cursor_image; // empty: hidden or never set
    // Tells a cursor that was hidden on request from one never set; cursor_image is empty in both
    // cases.
    bool cursor_set = false;
    // Pings of the window manager not answered yet: each is answered once
    // everything that came before it has been taken and the program waits
    // for more, so that the answer says the program is idle, not only alive.
    std::vector<XClientMessageEvent> pings;
    // The least seen of (this clock - the server's time stamp), in
    // milliseconds: the server's time of an input plus it is when the input
    // reached this program at the earliest.
    std::optional<int64_t> server_offset;

    ~State()
    {
        // The presenter goes before the window it draws to. `x` is null when the display could not
        // be opened, and on a broken connection no requests are sent to free the server's
        // resources.
        presenter.reset();
        if (x && !x->lost()) {
            if (cursor != None)
                XFreeCursor(x->display(), cursor);
            XDestroyWindow(x->display(), window);
            XFreeColormap(x->display(), colormap);
        }
    }

    void dispatch(XEvent& event, std::vector<OktRawInput>& out, OktRect& exposed);
    void on_focus(bool in, std::vector<OktRawInput>& out);
    void answer_pings();
    uint32_t ticks_of(Time server_time);
};

namespace {

int64_t monotonic_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

uint32_t OktX11Backend::State::ticks_of(Time server_time)
{
    // Server stamps are 32-bit milliseconds. The difference holds the unknown gap between the two
    // clocks plus the event's delay, and the smallest one seen is taken as the gap with no delay.
    const int64_t offset = monotonic_ms() - int64_t(uint32_t(server_time));
    // A first stamp, one from a server whose clock started again or wrapped
    // round (an hour off), starts the estimate afresh.
    constexpr int64_t kHour = 3600 * 1000;
    if (!server_offset || offset < *server_offset || offset - *server_offset > kHour)
        server_offset = offset;
    // Not negative, because the stored offset was just lowered if need be. With a least offset of
    // 1000 and one of 1500 now, the event is 500 ms old, so 500 * 60 / 1000 = 30 ticks are taken
    // off the present count.
    const int64_t age_ms = offset - *server_offset;
    const uint32_t ticks = OktTickCount() - uint32_t(age_ms * 60 / 1000);
    // Zero is kept out of the results; 1 stands in for it.
    return ticks != 0 ? ticks : 1;
}

void OktX11Backend::State::answer_pings()
{
    Display* d = x->display();
    for (XClientMessageEvent& ping : pings) {
        // The window manager's ping protocol expects the same message back, sent to the root
        // window with its window field changed to the root. The rest, including the time stamp,
        // must stay as received for the ping to be matched.
        ping.window = x->root();
        XEvent reply{};
        reply.xclient = ping;
        XSendEvent(d, x->root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    }
    pings.clear();
    // The wait that follows would otherwise leave the replies in Xlib's buffer.
    XFlush(d);
}

void OktX11Backend::State::on_focus(bool in, std::vector<OktRawInput>& out)
{
    // Several focus events can report the same state; only a real change becomes an Activate
    // input.
    if (in == focused)
        return;
    focused = in;
    OktRawInput input;
    input.kind = OktRawInput::Kind::Activate;
    input.down = in;
    out.push_back(std::move(input));
}

// Handles one event, appending at most one input itself; the drop target may append its own.
// Exposures are not input: they grow `exposed`, which the caller repaints after the whole batch.
void OktX11Backend::State::dispatch(XEvent& event, std::vector<OktRawInput>& out, OktRect& exposed)
{
    // The tablet sees each event first, and one it claims goes no further, so it is not also
    // reported as ordinary pointer input.
    if (tablet && tablet->handle(event))
        return;
    OktRawInput input;
    switch (event.type) {
    case MotionNotify:
        input.kind = OktRawInput::Kind::PointerMove;
        // Points are vertical first, so y comes before x; rectangles likewise run top, left,
        // bottom, right.
        input.where = OktPoint{clamp16(event.xmotion.y), clamp16(event.xmotion.x)};
        input.modifiers = OktX11Modifiers(event.xmotion.state);
        input.when = ticks_of(event.xmotion.time);
        out.push_back(std::move(input));
        return;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        input.where = OktPoint{clamp16(b.y), clamp16(b.x)};
        input.modifiers = OktX11Modifiers(b.state);
        input.when = ticks_of(b.time);
        if (b.button == Button4 || b.button == Button5) {
            if (event.type == ButtonRelease)
                return; // a wheel step is the press alone
            input.kind = OktRawInput::Kind::Wheel;
            input.wheel = b.button == Button4 ? 1 : -1;
        } else if (b.button >= Button1 && b.button <= Button3) {
            input.kind = OktRawInput::Kind::Button;
            input.button = uint8_t(b.button);
            input.down = event.type == ButtonPress;
        } else {
            return; // sideways scrolling and extra buttons mean nothing here
        }
        out.push_back(std::move(input));
        return;
    }
    case KeyPress:
    case KeyRelease:
        // A key event that does not translate gives no input.
        if (OktX11TranslateKey(event.xkey, &input)) {
            input.when = ticks_of(event.xkey.time);
            out.push_back(std::move(input));
        }
        return;
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        const OktRect r{clamp16(e.y), clamp16(e.x), clamp16(e.y + e.height), clamp16(e.x + e.width)};
        if (OktEmptyRect(&exposed))
            exposed = r;
        else
            OktUnionRect(&exposed, &r, &exposed);
        return;
    }
    case ConfigureNotify: {
        const XConfigureEvent& c = event.xconfigure;
        // The lower bound keeps the size from becoming empty, the upper one keeps it within 16
        // bits.
        const OktPoint now{int16_t(std::clamp(c.height, 1, int(SHRT_MAX))),
                           int16_t(std::clamp(c.width, 1, int(SHRT_MAX)))};
        // A ConfigureNotify also comes when the window merely moves or is restacked; with the size
        // unchanged it is dropped.
        if (c.window != window || (now.v == size.v && now.h == size.h))
            return;
        size = now;
        // The presenter is resized before the Resize input is handed out, so a present made in
        // answer to it already meets the new size.
        presenter->resize(size);
        input.kind = OktRawInput::Kind::Resize;
        input.size = size;
        out.push_back(std::move(input));
        return;
    }
    case FocusIn:
    case FocusOut:
        // Focus that only follows the pointer, or moves inside the window,
        // is no change of the active window.
        if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior &&
            event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab)
            on_focus(event.type == FocusIn, out);
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    case ClientMessage:
        if (event.xclient.message_type == x->atoms().wm_protocols && event.xclient.format == 32 &&
            Atom(event.xclient.data.l[0]) == x->atoms().wm_delete_window) {
            input.kind = OktRawInput::Kind::CloseRequest;
            out.push_back(std::move(input));
            return;
        }
        if (event.xclient.message_type == x->atoms().wm_protocols && event.xclient.format == 32 &&
            Atom(event.xclient.data.l[0]) == x->atoms().net_wm_ping) {
            // Only stored here; wait_input answers it just before it sleeps.
            pings.push_back(event.xclient);
            return;
        }
        // Client messages other than close requests and pings go to the drop target alone; the
        // clipboard does not see them.
        drops->handle(event, out);
        return;
    default:
        break;
    }
    // The drop target comes before the clipboard, so an event it claims cannot be taken for
    // clipboard traffic as well.
    if (drops->handle(event, out))
        return;
    // Most clipboard traffic concerns the transfer itself; an input is queued just when the
    // handler reports a change.
    bool changed = false;
    clipboard->handle(event, &changed);
    if (changed) {
        input.kind = OktRawInput::Kind::ClipboardChanged;
        out.push_back(std::move(input));
    }
}

// Defined in this file, like the destructor, because the header only declares State and unique_ptr
// needs the full type to delete it.
OktX11Backend::OktX11Backend(std::unique_ptr<State> state) : s_(std::move(state)) {}

OktX11Backend::~OktX11Backend() = default;

OktPoint OktX11Backend::screen_size() const
{
    return s_->size;
}

void OktX11Backend::present(const uint32_t* pixels, int32_t row_words, const OktRect& dirty)
{
    s_->presenter->present(pixels, row_words, dirty);
}

// Returns when input has been added, the time is up, the wait is woken or the connection breaks.
// `out` is appended to, not cleared.
void OktX11Backend::wait_input(int32_t timeout_ms, std::vector<OktRawInput>& out)
{
    State& s = *s_;
    if (s.lost_reported)
        return;
    Display* d = s.x->display();
    using clock = std::chrono::steady_clock;
    // A fixed deadline keeps events that yield no input, such as exposures, from extending the
    // wait. A negative timeout counts as zero: what is pending is still taken, without sleeping.
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    // Entries the caller already had in `out` must not end the wait.
    const size_t before = out.size();
    for (;;) {
        OktRect exposed{};
        // The connection can break during any Xlib call, so it is tested again before each one in
        // this loop.
        while (!s.x->lost() && XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            s.dispatch(event, out, exposed);
        }
        if (s.x->lost())
            break;
        // The framebuffer is the backing store: what the server lost is
        // shown again from it, when this backend shows the screen.
        if (!OktEmptyRect(&exposed) && &OktCurrentBackend() == this) {
            OktScreenInvalidate(exposed);
            OktScreenPresent();
        }
        // Whole milliseconds, rounded down: with less than one left the wait ends rather than
        // spinning on zero-length sleeps.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (out.size() > before || left <= 0)
            break;
        // Reached just when this call has no input to hand over and time remains. A call with a
        // zero timeout therefore leaves the pings stored for a later one.
        if (!s.pings.empty())
            s.answer_pings();
        if (s.x->wait_readable(int32_t(left)))
            break; // woken
    }
    // Comes after the loop so that inputs taken before the break are delivered ahead of Lost.
    // Later calls return at once and add nothing.
    if (s.x->lost()) {
        OktRawInput lost;
        lost.kind = OktRawInput::Kind::Lost;
        out.push_back(std::move(lost));
        s.lost_reported = true;
    }
}

void OktX11Backend::wake()
{
    s_->x->wake();
}

void OktX11Backend::set_cursor(const OktCursor* cursor, int16_t)
{
    State& s = *s_;
    if (s.x->lost())
        return;
    // Equal means the same image bytes, or hidden both times. The first call always goes through,
    // even one that hides the cursor, since cursor_set is still false.
    const bool same = s.cursor_set && (cursor ? s.cursor_image && std::memcmp(&*s.cursor_image, cursor,
                                                                              sizeof(OktCursor)) == 0
                                              : !s.cursor_image);
    if (same)
        return;
    Display* d = s.x->display();
    static const uint16_t kNone[16] = {};
    // A pixel of the image outside the mask inverts the screen on the
    // original; X cursors cannot invert, so it shows black.
    const std::array<char, 32> source = cursor_bitmap(cursor ? cursor->data : kNone, nullptr);
    // Adding the image to the mask makes pixels outside the mask opaque. A set image bit shows
    // black, a bit set only in the mask white, and neither leaves the pixel transparent; hiding
    // uses 16 empty rows for both.
    const std::array<char, 32> mask =
        cursor_bitmap(cursor ? cursor->mask : kNone, cursor ? cursor->data : nullptr);
    const Pixmap source_map = XCreateBitmapFromData(d, s.window, source.data(), 16, 16);
    const Pixmap mask_map = XCreateBitmapFromData(d, s.window, mask.data(), 16, 16);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    // The server rejects a hot spot outside the 16 x 16 bitmap, so it is held to 0..15.
    const unsigned hot_x = cursor ? unsigned(std::clamp<int16_t>(cursor->hotSpot.h, 0, 15)) : 0;
    const unsigned hot_y = cursor ? unsigned(std::clamp<int16_t>(cursor->hotSpot.v, 0, 15)) : 0;
    const Cursor made = XCreatePixmapCursor(d, source_map, mask_map, &black, &white, hot_x, hot_y);
    // The cursor no longer needs the bitmaps once it is created, so they can be freed at once.
    XFreePixmap(d, source_map);
    XFreePixmap(d, mask_map);
    // The new cursor is put on the window before the old one is freed.
    XDefineCursor(d, s.window, made);
    if (s.cursor != None)
        XFreeCursor(d, s.cursor);
    s.cursor = made;
    s.cursor_set = true;
    s.cursor_image = cursor ? std::optional<OktCursor>(*cursor) : std::nullopt;
    // No reply is awaited, so without a flush the change could sit in Xlib's buffer until a later
    // call.
    XFlush(d);
}

void OktX11Backend::bell()
{
    if (s_->x->lost())
        return;
    XBell(s_->x->display(), 0);
    XFlush(s_->x->display());
}

void OktX11Backend::set_title(const std::string& title)
{
    State& s = *s_;
    if (s.x->lost())
        return;
    Display* d = s.x->display();
    const OktX11Atoms& atoms = s.x->atoms();
    const auto* utf8 = reinterpret_cast<const unsigned char*>(title.data());
    // Xlib takes the element count as an int.
    const int length = int(std::min<size_t>(title.size(), INT_MAX));
    // The title in UTF-8, the form that managers following the EWMH convention read first.
    XChangeProperty(d, s.window, atoms.net_wm_name, atoms.utf8_string, 8, PropModeReplace, utf8, length);
    // WM_NAME for managers that read no other: Latin-1 when it can be, else
    // UTF-8 under its own type, which such managers know too.
    if (const std::optional<std::string> latin1 = latin1_of(title))
        XChangeProperty(d, s.window, atoms.wm_name, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1->data()), int(latin1->size()));
    else
        XChangeProperty(d, s.window, atoms.wm_name, atoms.utf8_string, 8, PropModeReplace, utf8, length);
    XFlush(d);
}

bool OktX11Backend::clipboard_read(OktClipKind kind, std::vector<uint8_t>& data)
{
    return s_->clipboard->read(kind, data);
}

void OktX11Backend::clipboard_write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items)
{
    s_->clipboard->write(items);
}

// Stays valid as long as this backend does; the window is destroyed with State.
unsigned long OktX11Backend::window_id() const
{
    return s_->window;
}

bool OktX11Backend::shm_active() const
{
    return s_->presenter->shm_active();
}

bool OktX11Backend::lost() const
{
    return s_->x->lost();
}

// Each early return drops State, whose destructor closes down what has been opened so far. The
// window has to exist before the presenter, clipboard, drop target and tablet, which are handed
// its id.
std::unique_ptr<OktX11Backend> OktOpenX11Backend(const char* display, bool use_shm)
{
    auto s = std::make_unique<OktX11Backend::State>();
    s->x = OktX11Connection::open(display);
    if (!s->x)
        return nullptr;
    Display* d = s->x->display();
    const int screen = s->x->screen();
    // The framebuffer's words are this visual's pixels.
    XVisualInfo visual{};
    // Depth alone is not enough: the masks must match 0x00RRGGBB exactly, since pixels are passed
    // on without conversion.
    if (!XMatchVisualInfo(d, screen, 24, TrueColor, &visual) || visual.red_mask != 0xFF0000 ||
        visual.green_mask != 0x00FF00 || visual.blue_mask != 0x0000FF) {
        std::fprintf(stderr, "lumarti8: the X display has no 24-bit TrueColor visual\n");
        return nullptr;
    }
    s->size = OktPoint{int16_t(std::min(kX11DefaultHeight, DisplayHeight(d, screen))),
                       int16_t(std::min(kX11DefaultWidth, DisplayWidth(d, screen)))};
    // A window whose visual differs from its parent's needs a colormap made for that visual; the
    // border pixel below is set for the same reason. Creating the window would otherwise fail with
    // BadMatch.
    s->colormap = XCreateColormap(d, s->x->root(), visual.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = s->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None; // exposed areas keep their pixels until presented
    attributes.event_mask = kWindowEvents;
    s->window = XCreateWindow(d, s->x->root(), 0, 0, unsigned(s->size.h), unsigned(s->size.v), 0,
                              visual.depth, InputOutput, visual.visual,
                              CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    // Announcing the close message makes the window manager ask instead of cutting the connection;
    // announcing the ping lets it check that the program responds.
    Atom protocols[] = {s->x->atoms().wm_delete_window, s->x->atoms().net_wm_ping};
    XSetWMProtocols(d, s->window, protocols, int(std::size(protocols)));
    // A held key repeats as presses alone, not release-press pairs.
    XkbSetDetectableAutoRepeat(d, True, nullptr);
    XMapWindow(d, s->window);
    s->presenter.emplace(*s->x, s->window, visual, use_shm);
    s->clipboard.emplace(*s->x, s->window);
    s->drops.emplace(*s->x, s->window);
    s->tablet = OktX11Tablet::open(*s->x, s->window, s->size);
    // Waits until the server has handled every request so far, so that a connection that broke
    // during setup shows in the test below.
    XSync(d, False);
    if (s->x->lost())
        return nullptr;
    // The server's clock against this one, so that the first input taken
    // late is known to be late.
    if (const Time now = s->x->server_time(s->window); now != CurrentTime)
        s->server_offset = monotonic_ms() - int64_t(uint32_t(now));
    return std::make_unique<OktX11Backend>(std::move(s));
}

// Leaves use_shm at its default of true, so shared memory is used where it works.
std::unique_ptr<OktBackend> OktMakeX11Backend(const char* display)
{
    return OktOpenX11Backend(display);
}

#include "platform/backend/x11_connection.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

namespace {

// The innermost error trap of this thread (each thread talks to its own
// connections, and Xlib calls the handler on the thread whose call read the
// error).
thread_local OktX11ErrorTrap* g_innermost_trap = nullptr;

// Xlib calls this when a connection breaks. Returning lets Xlib go on to the
// connection's exit handler, which records the loss instead of ending the
// process; every later call on that connection returns at once.
int ignore_io_error(Display*)
{
    return 0;
}

} // namespace

// Reports an error to the trap watching its connection; errors nobody traps
// are dropped (the default handler would end the process).
int OktX11ErrorHandler(Display* display, XErrorEvent*)
{
    for (OktX11ErrorTrap* trap = g_innermost_trap; trap; trap = trap->outer_)
        if (trap->x_.display() == display) {
            trap->failed_ = true;
            break;
        }
    return 0;
}

std::unique_ptr<OktX11Connection> OktX11Connection::open(const char* name)
{
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        XSetErrorHandler(OktX11ErrorHandler);
        XSetIOErrorHandler(ignore_io_error);
    });
    Display* display = XOpenDisplay(name);
    if (!display)
        return nullptr;
    return std::unique_ptr<OktX11Connection>(new OktX11Connection(display));
}

OktX11Connection::OktX11Connection(Display* display)
    : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, screen_))
{
    XSetIOErrorExitHandler(display_, on_lost, this);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const char* names[] = {
        "WM_PROTOCOLS",      "WM_DELETE_WINDOW", "WM_NAME",       "_NET_WM_NAME", "UTF8_STRING",
        "CLIPBOARD",         "TARGETS",          "TIMESTAMP",     "INCR",         "image/bmp",
        "LUMARTI_CLIPBOARD", "LUMARTI_TIME",     "XdndAware",     "XdndEnter",    "XdndPosition",
        "XdndStatus",        "XdndLeave",        "XdndDrop",      "XdndFinished", "XdndSelection",
        "XdndTypeList",      "XdndActionCopy",   "text/uri-list", "LUMARTI_DROP", "_NET_WM_PING",
    };
    Atom* slots[] = {
        &atoms_.wm_protocols,   &atoms_.wm_delete_window, &atoms_.wm_name,       &atoms_.net_wm_name,
        &atoms_.utf8_string,    &atoms_.clipboard,        &atoms_.targets,       &atoms_.timestamp,
        &atoms_.incr,           &atoms_.image_bmp,        &atoms_.clip_data,     &atoms_.time_probe,
        &atoms_.xdnd_aware,     &atoms_.xdnd_enter,       &atoms_.xdnd_position, &atoms_.xdnd_status,
        &atoms_.xdnd_leave,     &atoms_.xdnd_drop,        &atoms_.xdnd_finished, &atoms_.xdnd_selection,
        &atoms_.xdnd_type_list, &atoms_.xdnd_action_copy, &atoms_.text_uri_list, &atoms_.drop_data,
        &atoms_.net_wm_ping,
    };
    static_assert(std::size(names) == std::size(slots));
    Atom values[std::size(names)] = {};
    XInternAtoms(display_, const_cast<char**>(names), int(std::size(names)), False, values);
    for (size_t i = 0; i < std::size(slots); ++i)
        *slots[i] = values[i];
}

OktX11Connection::~OktX11Connection()
{
    // Closing is safe on a lost connection too: Xlib sends nothing more on it
    // and only frees its memory.
    XCloseDisplay(display_);
    if (wake_fd_ >= 0)
        close(wake_fd_);
}

void OktX11Connection::on_lost(Display*, void* self)
{
    static_cast<OktX11Connection*>(self)->lost_ = true;
}

bool OktX11Connection::wait_readable(int32_t timeout_ms) const
{
    if (lost_)
        return false;
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, wake_fd_ >= 0 ? 2 : 1, timeout_ms) <= 0 || !(fds[1].revents & POLLIN))
        return false;
    uint64_t count = 0;
    return read(wake_fd_, &count, sizeof count) == ssize_t(sizeof count);
}

void OktX11Connection::wake() const
{
    const uint64_t one = 1;
    // A failed write means the counter is full: a wake is pending already.
    if (wake_fd_ >= 0) [[maybe_unused]]
        const ssize_t written = write(wake_fd_, &one, sizeof one);
}

bool OktX11Connection::wait_for(Bool (*match)(Display*, XEvent*, XPointer), XPointer arg, int32_t timeout_ms,
                                XEvent* out)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Looks through the queue, then reads what has arrived.
        if (!lost_ && XCheckIfEvent(display_, out, match, arg))
            return true;
        if (lost_)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            return false;
        wait_readable(int32_t(left));
    }
}

namespace {

struct PropertyProbe {
    Window window;
    Atom property;
};

Bool is_probe_change(Display*, XEvent* event, XPointer arg)
{
    const auto* probe = reinterpret_cast<const PropertyProbe*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == probe->window &&
           event->xproperty.atom == probe->property;
}

} // namespace

Time OktX11Connection::server_time(Window window)
{
    if (lost_)
        return CurrentTime;
    // Appending nothing changes nothing but still stamps a PropertyNotify.
    XChangeProperty(display_, window, atoms_.time_probe, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    PropertyProbe probe{window, atoms_.time_probe};
    XEvent event;
    if (!wait_for(is_probe_change, reinterpret_cast<XPointer>(&probe), 1000, &event))
        return CurrentTime;
    return event.xproperty.time;
}

size_t OktX11Connection::max_property_bytes() const
{
    long words = XExtendedMaxRequestSize(display_);
    if (words == 0)
        words = XMaxRequestSize(display_);
    // Less the ChangeProperty request's own header (and then some).
    return size_t(words) * 4 - 100;
}

OktX11ErrorTrap::OktX11ErrorTrap(OktX11Connection& x) : x_(x), outer_(g_innermost_trap)
{
    // Errors of requests made before the trap are not its own.
    if (!x_.lost())
        XSync(x_.display(), False);
    failed_ = false;
    g_innermost_trap = this;
}

OktX11ErrorTrap::~OktX11ErrorTrap()
{
    if (!x_.lost())
        XSync(x_.display(), False);
    g_innermost_trap = outer_;
}

bool OktX11ErrorTrap::failed()
{
    if (!x_.lost())
        XSync(x_.display(), False);
    return failed_ || x_.lost();
}

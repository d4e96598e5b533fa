/*
 * Serves and fetches the CLIPBOARD selection for one window. write() copies the items into owned_
 * and claims the selection; after that handle() passes other programs' requests to answer(), which
 * replies from that copy. read() uses the same copy while it is filled and otherwise makes one
 * request to the current owner. A filled owned_ stands for ownership: it is emptied when a claim
 * fails or a SelectionClear arrives, so handle() must see the window's events before read() can
 * turn to a new owner.
 */
#include "platform/backend/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <climits>

namespace {

struct SelectionAnswer {
    Window requestor;
    Atom selection;
};

Bool is_selection_answer(Display*, XEvent* event, XPointer arg)
{
    const auto* wanted = reinterpret_cast<const SelectionAnswer*>(arg);
    return event->type == SelectionNotify && event->xselection.requestor == wanted->requestor &&
           event->xselection.selection == wanted->selection;
}

} // namespace

// The owner notices are selected on the root window. A base of -1 marks a server without XFixes
// and makes handle() rely on SelectionClear instead.
OktX11Clipboard::OktX11Clipboard(OktX11Connection& x, Window window) : x_(x), window_(window)
{
    int error_base = 0;
    if (XFixesQueryExtension(x_.display(), &xfixes_event_base_, &error_base))
        XFixesSelectSelectionInput(x_.display(), x_.root(), x_.atoms().clipboard,
                                   XFixesSetSelectionOwnerNotifyMask);
    else
        xfixes_event_base_ = -1;
}

Atom OktX11Clipboard::target_of(OktClipKind kind) const
{
    return kind == OktClipKind::Text ? x_.atoms().utf8_string : x_.atoms().image_bmp;
}

bool OktX11Clipboard::read(OktClipKind kind, std::vector<uint8_t>& data)
{
    if (x_.lost())
        return false;
    // Our own data is returned directly: a request to ourselves would sit unanswered in the queue
    // while wait_for() looks only for the SelectionNotify.
    if (!owned_.empty()) {
        const auto it = owned_.find(kind);
        if (it == owned_.end())
            return false;
        data = it->second;
        return true;
    }
    Display* d = x_.display();
    const OktX11Atoms& atoms = x_.atoms();
    if (XGetSelectionOwner(d, atoms.clipboard) == None)
        return false;
    XDeleteProperty(d, window_, atoms.clip_data);
    XConvertSelection(d, atoms.clipboard, target_of(kind), atoms.clip_data, window_, x_.server_time(window_));
    SelectionAnswer wanted{window_, atoms.clipboard};
    XEvent answer;
    if (!x_.wait_for(is_selection_answer, reinterpret_cast<XPointer>(&wanted), kOktX11ClipboardWaitMs,
                     &answer) ||
        answer.xselection.property == None)
        return false;

    // The size first, so that nothing unbounded is fetched.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    // A length of 0 fetches no data but still reports type and format, and puts the full size in
    // bytes into after.
    if (XGetWindowProperty(d, window_, atoms.clip_data, 0, 0, False, AnyPropertyType, &type, &format, &items,
                           &after, &bytes) != Success)
        return false;
    XFree(bytes);
    // INCR announces data in pieces: refused, and the property is left in
    // place so the owner never starts sending.
    if (type != target_of(kind) || format != 8 || after > kOktX11ClipboardMaxBytes) {
        if (type != atoms.incr)
            XDeleteProperty(d, window_, atoms.clip_data);
        return false;
    }
    bytes = nullptr;
    // The length is counted in 4-byte units, so it is rounded up: 5 bytes give (5 + 3) / 4 = 2
    // units, enough for all 5.
    const long words = long((after + 3) / 4);
    if (XGetWindowProperty(d, window_, atoms.clip_data, 0, words, True, AnyPropertyType, &type, &format,
                           &items, &after, &bytes) != Success)
        return false;
    // Checked again because the property can change between the two calls. Xlib allocates a spare
    // byte even for an empty property, so empty data has non-null bytes and counts as a successful
    // read.
    const bool whole = bytes && after == 0 && type == target_of(kind) && format == 8;
    if (whole)
        data.assign(bytes, bytes + items);
    XFree(bytes);
    return whole;
}

// A kind listed twice keeps its last data. An empty list gives the clipboard up, but only if this
// window holds it, so another program's ownership is left alone.
void OktX11Clipboard::write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items)
{
    if (x_.lost())
        return;
    Display* d = x_.display();
    owned_.clear();
    for (const auto& [kind, data] : items)
        owned_[kind] = data;
    if (owned_.empty()) {
        if (XGetSelectionOwner(d, x_.atoms().clipboard) == window_)
            XSetSelectionOwner(d, x_.atoms().clipboard, None, x_.server_time(window_));
        XSync(d, False); // given up before another program can ask

        return;
    }
    owned_since_ = x_.server_time(window_);
    XSetSelectionOwner(d, x_.atoms().clipboard, window_, owned_since_);
    if (XGetSelectionOwner(d, x_.atoms().clipboard) != window_)
        owned_.clear(); // another program took it at the same moment
}

// The notice starts as a refusal (property None) and turns into a success only where a property is
// written, so the requestor gets a reply in either case.
void OktX11Clipboard::answer(const XSelectionRequestEvent& request)
{
    Display* d = x_.display();
    const OktX11Atoms& atoms = x_.atoms();
    XSelectionEvent notice{};
    notice.type = SelectionNotify;
    notice.display = d;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    notice.time = request.time;
    notice.property = None;
    // Old clients name no property: the target's name serves.
    const Atom property = request.property == None ? request.target : request.property;
    // A request dated before our ownership is meant for an earlier owner and is refused;
    // CurrentTime carries no date and passes.
    const bool ours = request.owner == window_ && request.selection == atoms.clipboard && !owned_.empty() &&
                      (request.time == CurrentTime || request.time >= owned_since_);
    if (ours) {
        if (request.target == atoms.targets) {
            std::vector<Atom> targets{atoms.targets, atoms.timestamp};
            for (const auto& item : owned_)
                targets.push_back(target_of(item.first));
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
            notice.property = property;
        } else if (request.target == atoms.timestamp) {
            // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the
            // time is copied into a long first.
            const long stamp = long(owned_since_);
            XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&stamp), 1);
            notice.property = property;
        } else {
            // Data that one request cannot carry, or whose size does not fit the int count, is
            // skipped, which leaves the refusal standing.
            for (const auto& [kind, data] : owned_)
                if (target_of(kind) == request.target && data.size() <= x_.max_property_bytes() &&
                    data.size() <= size_t(INT_MAX)) {
                    XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                                    data.data(), int(data.size()));
                    notice.property = property;
                }
        }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notice));
    XFlush(d);
}

bool OktX11Clipboard::handle(const XEvent& event, bool* changed)
{
    const OktX11Atoms& atoms = x_.atoms();
    if (event.type == SelectionRequest) {
        answer(event.xselectionrequest);
        return true;
    }
    if (event.type == SelectionClear) {
        if (event.xselectionclear.selection != atoms.clipboard)
            return true;
        owned_.clear();
        // With XFixes the owner notice reports the same loss, so the change is left to that
        // branch.
        if (xfixes_event_base_ < 0)
            *changed = true;
        return true;
    }
    if (xfixes_event_base_ >= 0 && event.type == xfixes_event_base_ + XFixesSelectionNotify) {
        const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notice.selection == atoms.clipboard && notice.owner != window_)
            *changed = true;
        return true;
    }
    return false;
}

/*
 * Acts as the receiving side of XDND for one window and turns a finished file drop into an
 * OktRawInput. handle() sorts the events: an enter records the source and whether it offers
 * text/uri-list, a position is stored and answered with a status, and a drop asks for the list,
 * which arrives later as a SelectionNotify and is read in on_list(). source_ ties these steps
 * together: position and drop messages from another window are ignored. finish() tells the source
 * the result of a drop and resets the state for the next drag.
 */
#include "platform/backend/x11_dnd.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

// The protocol version the window announces.
constexpr long kXdndVersion = 5;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; false on a malformed one, an encoded NUL or a raw
// control character (a URI carries none, so one means a damaged list).
bool percent_decode(std::string_view text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: raw bytes from 0x80 up would otherwise be
        // negative and be refused as control characters.
        if (uint8_t(text[i]) < 0x20 || text[i] == 0x7F)
            return false;
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // Both digits must exist: in "%4" i + 2 is 2, equal to the size, and the text is refused,
        // while "%41" passes and gives 4 * 16 + 1 = 65, an 'A'.
        if (i + 2 >= text.size())
            return false;
        const int high = hex_digit(text[i + 1]);
        const int low = hex_digit(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out->push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

std::string this_host()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

std::vector<std::string> OktX11FilePathsOfUriList(std::string_view list, std::string_view host)
{
    std::vector<std::string> paths;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        constexpr std::string_view kScheme = "file:";
        if (line.size() < kScheme.size() || line[0] == '#' ||
            !std::equal(kScheme.begin(), kScheme.end(), line.begin(),
                        [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b + 32) : b); }))
            continue;
        std::string_view rest = line.substr(kScheme.size());
        if (rest.starts_with("//")) { // file://host/path
            rest.remove_prefix(2);
            const size_t slash = rest.find('/');
            if (slash == std::string_view::npos)
                continue;
            const std::string_view authority = rest.substr(0, slash);
            if (!authority.empty() && authority != "localhost" && authority != host)
                continue;
            rest.remove_prefix(slash);
        }
        // Decoding comes last, so an escaped slash cannot be taken for the end of the host.
        std::string path;
        if (rest.empty() || rest[0] != '/' || !percent_decode(rest, &path))
            continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

OktX11DropTarget::OktX11DropTarget(OktX11Connection& x, Window window)
    : x_(x), window_(window), host_(this_host())
{
    const long version = kXdndVersion;
    XChangeProperty(x_.display(), window_, x_.atoms().xdnd_aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

void OktX11DropTarget::send(Window to, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    XClientMessageEvent& message = event.xclient;
    message.type = ClientMessage;
    message.display = x_.display();
    message.window = to;
    message.message_type = type;
    message.format = 32;
    message.data.l[0] = long(window_);
    message.data.l[1] = l1;
    message.data.l[2] = l2;
    message.data.l[3] = l3;
    message.data.l[4] = l4;
    XSendEvent(x_.display(), to, False, NoEventMask, &event);
    XFlush(x_.display());
}

// Ends the exchange with the source and clears its state; with no source left, only the state is
// cleared.
void OktX11DropTarget::finish(bool accepted)
{
    if (source_ != None)
        send(source_, x_.atoms().xdnd_finished, accepted ? 1 : 0,
             accepted ? long(x_.atoms().xdnd_action_copy) : 0, 0, 0);
    source_ = None;
    offers_list_ = false;
    awaiting_list_ = false;
}

void OktX11DropTarget::on_enter(const XClientMessageEvent& message)
{
    source_ = Window(message.data.l[0]);
    awaiting_list_ = false;
    offers_list_ = false;
    // The top byte holds the version and bit 0 the long-list flag: 0x05000001 means version 5 with
    // more than three types.
    const long version = (message.data.l[1] >> 24) & 0xFF;
    if (version < 3) { // too old to finish a drop the way we answer
        // With no source recorded, on_position() and on_drop() ignore the rest of this drag.
        source_ = None;
        return;
    }
    const Atom wanted = x_.atoms().text_uri_list;
    if (message.data.l[1] & 1) { // more than three types: the list is on the source
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The source window belongs to another program and may already be gone; the resulting
        // error is caught here, and offers_list_ stays false.
        OktX11ErrorTrap trap(x_);
        if (XGetWindowProperty(x_.display(), source_, x_.atoms().xdnd_type_list, 0, 1024, False, XA_ATOM,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const Atom* types = reinterpret_cast<const Atom*>(data);
            offers_list_ = std::find(types, types + count, wanted) != types + count;
        }
        XFree(data);
        return;
    }
    for (int i = 2; i < 5; ++i)
        offers_list_ = offers_list_ || Atom(message.data.l[i]) == wanted;
}

// The status value 3 accepts the drop and asks for further positions; 2 asks for them without
// accepting.
void OktX11DropTarget::on_position(const XClientMessageEvent& message)
{
    if (source_ == None || Window(message.data.l[0]) != source_)
        return;
    // x is in the upper 16 bits and y in the lower: 0x01900064 gives x 400 and y 100.
    const int root_x = int(message.data.l[2] >> 16) & 0xFFFF;
    const int root_y = int(message.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(x_.display(), x_.root(), window_, root_x, root_y, &x, &y, &child);
    // The point is filled with y first. Clamping keeps a far-off value from wrapping in 16 bits.
    // on_list() later reports this point as the place of the drop.
    where_ = OktPoint{int16_t(std::clamp(y, int(SHRT_MIN), int(SHRT_MAX))),
                      int16_t(std::clamp(x, int(SHRT_MIN), int(SHRT_MAX)))};
    // Accepted as a copy anywhere in the window; positions keep coming.
    send(source_, x_.atoms().xdnd_status, offers_list_ ? 3 : 2, 0, 0,
         offers_list_ ? long(x_.atoms().xdnd_action_copy) : 0);
}

void OktX11DropTarget::on_drop(const XClientMessageEvent& message)
{
    if (source_ == None || Window(message.data.l[0]) != source_)
        return;
    if (!offers_list_) {
        finish(false);
        return;
    }
    // Set so that on_list() takes the coming answer; one that was not asked for is ignored there.
    awaiting_list_ = true;
    XConvertSelection(x_.display(), x_.atoms().xdnd_selection, x_.atoms().text_uri_list, x_.atoms().drop_data,
                      window_, Time(message.data.l[2]));
    XFlush(x_.display());
}

void OktX11DropTarget::on_list(const XSelectionEvent& answer, std::vector<OktRawInput>& out)
{
    if (!awaiting_list_)
        return;
    std::vector<std::string> paths;
    // The limit of 1 << 20 counts 4-byte units, so 4 MiB. If more remains, after is not 0, no
    // paths are taken and the drop is declined.
    if (answer.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A list of paths is small; a longer answer is cut, not trusted.
        if (XGetWindowProperty(x_.display(), window_, x_.atoms().drop_data, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 8 && after == 0)
            paths =
                OktX11FilePathsOfUriList(std::string_view(reinterpret_cast<const char*>(data), count), host_);
        XFree(data);
    }
    const bool accepted = !paths.empty();
    if (accepted) {
        OktRawInput drop;
        drop.kind = OktRawInput::Kind::Drop;
        drop.where = where_;
        drop.paths = std::move(paths);
        out.push_back(std::move(drop));
    }
    finish(accepted);
}

bool OktX11DropTarget::handle(const XEvent& event, std::vector<OktRawInput>& out)
{
    const OktX11Atoms& atoms = x_.atoms();
    if (event.type == SelectionNotify && event.xselection.selection == atoms.xdnd_selection) {
        on_list(event.xselection, out);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32)
        return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == atoms.xdnd_enter)
        on_enter(message);
    else if (message.message_type == atoms.xdnd_position)
        on_position(message);
    else if (message.message_type == atoms.xdnd_drop)
        on_drop(message);
    else if (message.message_type == atoms.xdnd_leave) {
        // A leave from an older source must not end the present drag.
        if (Window(message.data.l[0]) == source_)
            source_ = None;
    } else
        return false;
    return true;
}

// tests/support/dialog_resource_checks.h: the compiled dialogs and alerts as
// the test reads them itself (big-endian, the stored layouts), the faults a
// person would see in their layout and on the screen, and each one opened
// through the dialog manager on whichever backend is current.
//
// What an item must show is worked out from the resource bytes and from the
// layer's text measurement alone, never from what the dialog manager keeps:
// a text's ink spans the width its string measures, an edit field's frame
// lies 3 pixels outside its rectangle, a titled dialog shows its title in
// the bar above its content. User items are the program's to draw and are
// left to the tests of the program's dialogs.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/okt_alerts.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"
#include "tests/support/scene_windows.h"
#include "toolkit/be_io.h"

namespace dialog_checks {

// Item kinds and flags as the 'DITL' stores them.
enum : uint8_t {
    kUser = 0,
    kButton = 4,
    kCheckBox = 5,
    kRadio = 6,
    kControl = 7,
    kStaticText = 8,
    kEditText = 16,
    kIcon = 32,
    kPicture = 64,
    kDisabled = 128,
};
// A check box's or radio button's box and the gap before its title.
constexpr int16_t kBoxRoom = 13 + 4;
// The alert icon's place (okt_alerts.h).
constexpr OktRect kAlertIcon{10, 20, 42, 52};
// The frame round a titled dialog's content: the title bar's rows above it.
constexpr int16_t kTitleBarHeight = 18;
// The texts ^0 to ^3 stand for while the dialogs are pictured.
constexpr char kParamSample[] = "Sample";

// How a dialog draws its texts: the font and size of its port (font 0 at
// 12 points unless the program sets another) and the text ^0 to ^3 stand
// for. Titles are always drawn in font 0 at 12 points.
struct Look {
    int16_t font = 0;
    int16_t size = 12;
    std::string param = kParamSample;
};

struct Item {
    OktRect rect{};
    uint8_t type = 0;
    std::string text; // the system set
    int16_t resID = 0;

    uint8_t kind() const { return uint8_t(type & ~kDisabled); }
    bool disabled() const { return (type & kDisabled) != 0; }
    // What the item covers: an edit field's frame lies 3 pixels outside it.
    OktRect area() const
    {
        OktRect r = rect;
        if (kind() == kEditText)
            r = OktRect{int16_t(r.top - 3), int16_t(r.left - 3), int16_t(r.bottom + 3), int16_t(r.right + 3)};
        return r;
    }
};

struct Dialog {
    bool alert = false;
    int16_t id = 0;
    OktRect bounds{};
    int16_t procID = 0;
    std::string title;
    std::vector<Item> items;

    std::string name() const { return (alert ? "ALRT " : "DLOG ") + std::to_string(id); }
    int16_t width() const { return int16_t(bounds.right - bounds.left); }
    int16_t height() const { return int16_t(bounds.bottom - bounds.top); }
};

// The stored rectangle: top, left, bottom, right (a braced list reads them
// in that order).
inline OktRect read_rect(BeReader& in)
{
    return OktRect{in.i16(), in.i16(), in.i16(), in.i16()};
}
inline std::string read_text(BeReader& in, size_t length)
{
    std::string text(length, '\0');
    in.bytes({reinterpret_cast<uint8_t*>(text.data()), length});
    return text;
}

// 'DITL': the count less one, then per item a 4-byte placeholder, the
// rectangle, the type, the data length and the data, padded to even.
inline bool read_items(const uint8_t* data, size_t size, std::vector<Item>& out)
{
    BeReader in(std::span<const uint8_t>(data, size));
    const int count = in.i16() + 1;
    for (int i = 0; i < count && in.ok(); ++i) {
        Item item;
        in.pad(4);
        item.rect = read_rect(in);
        item.type = in.u8();
        const uint8_t length = in.u8();
        if (item.kind() == kControl || item.kind() == kIcon || item.kind() == kPicture)
            item.resID = in.i16();
        else
            item.text = read_text(in, length);
        in.pad(in.position() % 2);
        out.push_back(item);
    }
    return in.ok();
}

inline std::string resource_bytes(OktHandle h)
{
    if (h && !*h)
        OktLoadResource(h);
    return h && *h ? std::string(*h, size_t(OktGetHandleSize(h))) : std::string();
}

// The 'DLOG' or 'ALRT' resource `h` (its id read from it) with its item
// list, found the way `get` finds resources; a record that does not read is
// a test failure.
inline Dialog read_dialog(bool alert, OktHandle h, OktHandle (*get)(OktResType, int16_t))
{
    Dialog d;
    d.alert = alert;
    OktResType unused = 0;
    uint8_t name[256];
    OktGetResInfo(h, &d.id, &unused, name);
    const std::string bytes = resource_bytes(h);
    BeReader in(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    d.bounds = read_rect(in);
    int16_t itemsID = 0;
    if (alert) {
        itemsID = in.i16();
    } else {
        d.procID = in.i16();
        in.pad(4); // visible, close box
        in.pad(4); // reference value
        itemsID = in.i16();
        d.title = read_text(in, in.u8());
    }
    const std::string items = resource_bytes(get(OktFourCC("DITL"), itemsID));
    EXPECT_TRUE(in.ok() && read_items(reinterpret_cast<const uint8_t*>(items.data()), items.size(), d.items))
        << d.name();
    return d;
}

// Dialog or alert `id` through the resource chain as it stands.
inline Dialog read_dialog(bool alert, int16_t id)
{
    const OktHandle h = OktGetResource(alert ? OktFourCC("ALRT") : OktFourCC("DLOG"), id);
    EXPECT_NE(h, nullptr) << (alert ? "ALRT " : "DLOG ") << id;
    return read_dialog(alert, h, OktGetResource);
}

// Every 'DLOG' and 'ALRT' of the resource file at `path`, which must not be
// open yet.
inline std::vector<Dialog> read_dialogs(const std::string& path)
{
    std::vector<Dialog> found;
    const int16_t file = OktOpenResFile(path.c_str(), kOktResReadOnly);
    EXPECT_GT(file, 0) << path;
    if (file <= 0)
        return found;
    for (const bool alert : {false, true}) {
        const OktResType type = alert ? OktFourCC("ALRT") : OktFourCC("DLOG");
        for (int16_t index = 1; index <= OktCount1Resources(type); ++index)
            found.push_back(read_dialog(alert, OktGet1IndResource(type, index), OktGet1Resource));
    }
    OktCloseResFile(file);
    return found;
}

// The dialogs and alerts of the program's compiled resource files (the
// localized library and the layer's own), read; while the object lives the
// files stay open in the resource chain for the dialog manager, and ^0 to
// ^3 stand for the sample text.
class ResourceDialogs {
  public:
    ResourceDialogs()
    {
        for (const char* name : kFiles) {
            const std::vector<Dialog> read = read_dialogs(std::string(LUMARTI_RUNTIME_DIR) + "/" + name);
            all_.insert(all_.end(), read.begin(), read.end());
        }
        for (const char* name : kFiles) {
            files_.push_back(
                OktOpenResFile((std::string(LUMARTI_RUNTIME_DIR) + "/" + name).c_str(), kOktResReadOnly));
            EXPECT_GT(files_.back(), 0) << name;
        }
        std::vector<uint8_t> sample(1, uint8_t(sizeof kParamSample - 1));
        sample.insert(sample.end(), kParamSample, kParamSample + sample[0]);
        OktParamText(sample.data(), sample.data(), sample.data(), sample.data());
    }
    ~ResourceDialogs()
    {
        OktParamText(nullptr, nullptr, nullptr, nullptr);
        for (const int16_t file : files_)
            if (file > 0)
                OktCloseResFile(file);
    }
    ResourceDialogs(const ResourceDialogs&) = delete;
    ResourceDialogs& operator=(const ResourceDialogs&) = delete;

    const std::vector<Dialog>& all() const { return all_; }
    // Both kinds are there, or a check over them would see nothing.
    bool has_both_kinds() const
    {
        return std::any_of(all_.begin(), all_.end(), [](const Dialog& d) { return d.alert; }) &&
               std::any_of(all_.begin(), all_.end(), [](const Dialog& d) { return !d.alert; });
    }
    const Dialog& find(bool alert, int16_t id) const
    {
        for (const Dialog& d : all_)
            if (d.alert == alert && d.id == id)
                return d;
        ADD_FAILURE() << "no " << (alert ? "ALRT " : "DLOG ") << id << " in the resources";
        return all_.front();
    }

  private:
    static constexpr const char* kFiles[] = {"LumartiIntl.rsr", "OKTPORT.RSR"};
    std::vector<Dialog> all_;
    std::vector<int16_t> files_;
};

// ---- what the texts need -------------------------------------------------

// The text as shown: ^0 to ^3 are the look's text.
inline std::string shown_text(const std::string& text, const Look& look = {})
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += look.param;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Measures in the screen port, in the look's font, and leaves the current
// port as it was.
class Measuring {
  public:
    explicit Measuring(const Look& look = {})
    {
        OktGetPort(&saved_);
        OktPort* screen = nullptr;
        OktGetWMgrPort(&screen);
        OktSetPort(screen);
        OktTextFont(look.font);
        OktTextSize(look.size);
        OktTextFace(0);
    }
    ~Measuring() { OktSetPort(saved_); }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

inline int16_t text_width(const std::string& text, const Look& look = {})
{
    const Measuring measuring(look);
    std::vector<uint8_t> counted(1, uint8_t(std::min<size_t>(text.size(), 255)));
    counted.insert(counted.end(), text.begin(), text.begin() + counted[0]);
    return OktStringWidth(counted.data());
}
inline int16_t line_height(const Look& look = {})
{
    const Measuring measuring(look);
    OktFontInfo f;
    OktGetFontInfo(&f);
    return int16_t(f.ascent + f.descent + f.leading);
}

// The lines a text wraps into at spaces within `width`; empty when a word
// alone is wider.
inline std::vector<std::string> wrapped(const std::string& text, int16_t width, const Look& look = {})
{
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        if (text_width(word, look) > width)
            return {};
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (text_width(joined, look) <= width)
            lines.back() = joined;
        else
            lines.push_back(word);
        start = end + 1;
    }
    for (std::string& l : lines)
        l.erase(l.find_last_not_of(' ') + 1);
    return lines;
}

inline bool meet(const OktRect& a, const OktRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline bool inside(const OktRect& a, const OktRect& outer)
{
    return a.left >= outer.left && a.right <= outer.right && a.top >= outer.top && a.bottom <= outer.bottom;
}
inline std::string describe(const Dialog& d, size_t index)
{
    return d.name() + " item " + std::to_string(index + 1);
}

// Faults a person would see in the layout: an item outside the dialog, two
// items over each other (a disabled user item, a frame round others, may
// hold items), a text too wide or too low for its item.
inline std::vector<std::string> layout_faults(const Dialog& d)
{
    std::vector<std::string> faults;
    const OktRect content{0, 0, d.height(), d.width()};
    const int16_t line = line_height();
    const auto frame = [](const Item& item) { return item.kind() == kUser && item.disabled(); };
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        const std::string text = shown_text(item.text);
        const int16_t width = int16_t(item.rect.right - item.rect.left);
        const int16_t height = int16_t(item.rect.bottom - item.rect.top);
        if (!inside(item.area(), content))
            faults.push_back(describe(d, i) + " lies outside the dialog");
        if (d.alert && meet(item.area(), kAlertIcon))
            faults.push_back(describe(d, i) + " lies over the alert's icon");
        for (size_t j = i + 1; j < d.items.size(); ++j)
            if (!frame(item) && !frame(d.items[j]) && meet(item.area(), d.items[j].area()))
                faults.push_back(describe(d, i) + " and item " + std::to_string(j + 1) + " overlap");
        switch (item.kind()) {
        case kStaticText: {
            const std::vector<std::string> lines = wrapped(text, width);
            if (lines.empty() || int(lines.size()) * line > height)
                faults.push_back(describe(d, i) + ": \"" + text + "\" does not fit");
            break;
        }
        case kEditText:
            if (height < line)
                faults.push_back(describe(d, i) + ": a line of text is higher than the field");
            break;
        case kButton:
            if (text_width(text) + 8 > width || height < line)
                faults.push_back(describe(d, i) + ": \"" + text + "\" does not fit");
            break;
        case kCheckBox:
        case kRadio:
            if (kBoxRoom + text_width(text) > width || height < line)
                faults.push_back(describe(d, i) + ": \"" + text + "\" does not fit");
            break;
        default:
            break;
        }
    }
    return faults;
}

// ---- what the screen shows -----------------------------------------------

// A screen's pixels by global position, 0x00RRGGBB, or kOffScreen for a
// point the screen does not hold.
using Pixels = std::function<uint32_t(int h, int v)>;

// Off the screen: neither ink nor marked to every check below (it reads as
// white), told apart from white by its top byte.
inline constexpr uint32_t kOffScreen = 0xFFFFFFFFu;

// Text ink: black, or the grey of a dimmed item's text (0x909090) at most.
enum class Ink : uint8_t { kBlack, kBlackOrDimmed };
inline bool ink(uint32_t p, Ink kind = Ink::kBlackOrDimmed)
{
    const uint32_t limit = kind == Ink::kBlack ? 0x60 : 0x90;
    return ((p >> 16) & 0xFF) <= limit && ((p >> 8) & 0xFF) <= limit && (p & 0xFF) <= limit;
}
inline bool marked(uint32_t p)
{
    return (p & 0xFFFFFF) != 0xFFFFFF;
}

// The columns of `r` (global) that hold ink: first and last, or {0, -1}.
inline std::pair<int, int> ink_columns(const Pixels& at, const OktRect& r, Ink kind = Ink::kBlackOrDimmed)
{
    int first = 0, last = -1;
    for (int h = r.left; h < r.right; ++h)
        for (int v = r.top; v < r.bottom; ++v)
            if (ink(at(h, v), kind)) {
                if (last < first)
                    first = h;
                last = h;
                break;
            }
    return {first, last};
}

// Whether a text of `width` shows in `r`: its ink spans the measured width,
// less what the first and last glyphs' bearings leave white.
inline bool text_shows(const Pixels& at, const OktRect& r, int16_t width, Ink kind = Ink::kBlackOrDimmed)
{
    const auto [first, last] = ink_columns(at, r, kind);
    return last - first + 1 >= width - 4;
}

// `screen` read through, setting *off_screen once a point off it is read.
inline Pixels watching(const Pixels& screen, bool* off_screen)
{
    return [screen, off_screen](int h, int v) {
        const uint32_t p = screen(h, v);
        if (p == kOffScreen)
            *off_screen = true;
        return p;
    };
}

inline std::string off_screen_fault(const Dialog& d)
{
    return d.name() + ": part of it lies off the screen, where it cannot be seen";
}

inline OktRect offset(OktRect r, OktPoint by)
{
    return OktRect{int16_t(r.top + by.v), int16_t(r.left + by.h), int16_t(r.bottom + by.v),
                   int16_t(r.right + by.h)};
}

// Whether most pixels of the line from (h, v) of `length` along `dh`, `dv`
// are marked.
inline bool line_marked(const Pixels& at, int h, int v, int dh, int dv, int length)
{
    int count = 0;
    for (int i = 0; i < length; ++i)
        count += marked(at(h + i * dh, v + i * dv)) ? 1 : 0;
    return count * 10 >= length * 9;
}

inline bool any_marked(const Pixels& at, const OktRect& r)
{
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if (marked(at(h, v)))
                return true;
    return false;
}

inline bool frame_shows(const Pixels& at, const OktRect& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    return line_marked(at, r.left, r.top, 1, 0, w) && line_marked(at, r.left, r.bottom - 1, 1, 0, w) &&
           line_marked(at, r.left, r.top, 0, 1, h) && line_marked(at, r.right - 1, r.top, 0, 1, h);
}

// Faults of the dialog as drawn with its content's top-left at `origin`
// (global): a titled dialog shows its title centred in the bar above the
// content; each text, button, check box and radio button its text; each
// edit field its frame and its text; each icon, picture and control item
// something. Wrapped texts show ink on each of their lines. User items are
// not looked at.
inline std::vector<std::string> picture_faults(const Dialog& d, const Pixels& screen, OktPoint origin,
                                               const Look& look = {})
{
    std::vector<std::string> faults;
    bool off_screen = false;
    const Pixels at = watching(screen, &off_screen);
    if (!d.title.empty()) {
        const OktRect bar{int16_t(origin.v - 1 - kTitleBarHeight), origin.h, int16_t(origin.v - 1),
                          int16_t(origin.h + d.width())};
        const int16_t width = text_width(d.title);
        const auto [first, last] = ink_columns(at, bar);
        const int centre = origin.h + d.width() / 2;
        if (last - first + 1 < width - 4 || std::abs((first + last) / 2 - centre) > 3)
            faults.push_back(d.name() + ": the title \"" + d.title + "\" does not show in its bar");
    }
    const int16_t line = line_height(look);
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        const OktRect r = offset(item.rect, origin);
        const std::string text = shown_text(item.text, look);
        bool shows = true;
        switch (item.kind()) {
        case kStaticText: {
            const std::vector<std::string> lines = wrapped(text, int16_t(r.right - r.left), look);
            for (size_t n = 0; n < lines.size(); ++n) {
                const OktRect band{int16_t(r.top + n * line), r.left, int16_t(r.top + (n + 1) * line),
                                   r.right};
                shows = shows && text_shows(at, band, text_width(lines[n], look));
            }
            break;
        }
        case kButton: {
            OktRect face = r;
            OktInsetRect(&face, 2, 2);
            shows = text_shows(at, face, text_width(text, look));
            break;
        }
        case kCheckBox:
        case kRadio: {
            const OktRect title{r.top, int16_t(r.left + kBoxRoom), r.bottom, r.right};
            shows = text_shows(at, title, text_width(text, look));
            break;
        }
        case kEditText:
            shows = frame_shows(at, offset(item.area(), origin)) &&
                    (text.empty() ||
                     text_shows(at, r, std::min(text_width(text, look), int16_t(r.right - r.left))));
            break;
        case kIcon:
        case kPicture:
        case kControl:
            shows = any_marked(at, r);
            break;
        default:
            break;
        }
        if (!shows)
            faults.push_back(describe(d, i) + " does not show" + (text.empty() ? "" : " \"" + text + "\""));
    }
    if (off_screen)
        faults.push_back(off_screen_fault(d));
    return faults;
}

// Faults of the user items in sight of a dialog a program runs: each shows
// something of the program's drawing.
inline std::vector<std::string> user_item_faults(const Dialog& d, const Pixels& screen, OktPoint origin)
{
    std::vector<std::string> faults;
    bool off_screen = false;
    const Pixels at = watching(screen, &off_screen);
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        if (item.kind() == kUser && item.rect.left < 8192 && !any_marked(at, offset(item.rect, origin)))
            faults.push_back(describe(d, i) + ", drawn by the program, shows nothing");
    }
    if (off_screen)
        faults.push_back(off_screen_fault(d));
    return faults;
}

// ---- opening them --------------------------------------------------------

// The layer's screen, read as Pixels.
// A point off the screen reads kOffScreen.
inline Pixels screen_pixels()
{
    const uint32_t* p = OktScreenPixels();
    const int32_t row = OktScreenRowWords();
    const OktPoint size = OktScreenSize();
    const int width = std::min<int>(size.h, row);
    return [p, row, width, height = int(size.v)](int h, int v) {
        if (p == nullptr || h < 0 || v < 0 || h >= width || v >= height)
            return kOffScreen;
        return p[size_t(v) * size_t(row) + size_t(h)] & 0xFFFFFF;
    };
}

// Answers the events that are there until none is left: the drawing of
// windows that were shown, the keys and clicks that were posted. `presses`
// mouse-downs and key-downs must have come first (bounded: false when they
// never did).
inline bool settle(size_t presses = 0)
{
    size_t taken = 0;
    for (int round = 0; round < 400; ++round) {
        OktEventRecord e;
        // Waiting is only for input still on its way: drawing is never late.
        const uint32_t sleep = taken >= presses ? 0 : 1;
        if (!OktWaitNextEvent(kOktEveryEvent, &e, sleep, nullptr) || e.what == kOktNullEvent) {
            if (taken >= presses) {
                OktScreenPresent();
                return true;
            }
            continue;
        }
        if (e.what == kOktMouseDown || e.what == kOktKeyDown)
            ++taken;
        OktDialogRecord* which = nullptr;
        int16_t item = 0;
        if (OktIsDialogEvent(&e))
            OktDialogSelect(&e, &which, &item);
    }
    return false;
}

// Dialog `d` made by the dialog manager from its resources (which must be
// in the chain) with its content's top-left at `origin`, shown and drawn;
// null when it cannot be made.
inline OktDialogRecord* open_dialog(const Dialog& d, OktPoint origin)
{
    OktDialogRecord* dialog = OktGetNewDialog(d.id, nullptr, kOktDialogInFront);
    if (!dialog)
        return nullptr;
    OktMoveWindow(dialog, origin.h, origin.v, true);
    OktShowWindow(dialog);
    return settle() ? dialog : nullptr;
}

// Alert `d` run by the layer; `look` sees it once its update has drawn it,
// with its content's top-left, and the alert then ends as if item 1 was
// pressed.
inline void run_alert(const Dialog& d, const std::function<void(OktPoint origin)>& look)
{
    static const std::function<void(OktPoint)>* g_look = nullptr;
    g_look = &look;
    const OktModalFilterProc filter = [](OktDialogRecord* dialog, OktEventRecord* e, int16_t* item) {
        if (e->what != kOktUpdateEvt || OktWindowFromHWND(e->message) != dialog)
            return false;
        OktDialogRecord* which = nullptr;
        int16_t hit = 0;
        OktDialogSelect(e, &which, &hit);
        OktScreenPresent();
        (*g_look)(OktPoint{dialog->contentRect.top, dialog->contentRect.left});
        *item = 1;
        return true;
    };
    OktHeadlessResetAlertStage();
    OktAlert(d.id, filter);
    g_look = nullptr;
}

// Types `text` (digits) into each enabled edit field in sight, its whole
// text selected first, through `user`; faults when the field does not hold
// and show what was typed.
inline std::vector<std::string> typing_faults(const Dialog& d, OktDialogRecord* dialog, OktPoint origin,
                                              scene::SceneUser& user, const std::string& text)
{
    static constexpr uint8_t kDigitKeys[] = {kOktKey0, kOktKey1, kOktKey2, kOktKey3, kOktKey4,
                                             kOktKey5, kOktKey6, kOktKey7, kOktKey8, kOktKey9};
    std::vector<std::string> faults;
    bool off_screen = false;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        if (item.kind() != kEditText || item.disabled() || item.rect.left >= 8192)
            continue;
        OktSelectDialogItemText(dialog, int16_t(i + 1), 0, 32767);
        for (const char c : text) {
            const uint8_t key = kDigitKeys[c - '0'];
            if (!user.key(key, uint8_t(c), true) || !user.key(key, uint8_t(c), false))
                faults.push_back(describe(d, i) + ": the keys were refused");
        }
        if (!settle(text.size()))
            faults.push_back(describe(d, i) + ": the keys never came");
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog, int16_t(i + 1), nullptr, &handle, nullptr);
        uint8_t held[256];
        OktGetDialogItemText(handle, held);
        if (std::string(reinterpret_cast<const char*>(held + 1), held[0]) != text)
            faults.push_back(describe(d, i) + " does not hold the typed \"" + text + "\"");
        if (!text_shows(watching(screen_pixels(), &off_screen), offset(item.rect, origin), text_width(text)))
            faults.push_back(describe(d, i) + " does not show the typed \"" + text + "\"");
    }
    if (off_screen)
        faults.push_back(off_screen_fault(d));
    return faults;
}

} // namespace dialog_checks

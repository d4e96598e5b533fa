// tests/app/menu_fixture.h: the program's menus as its resource file gives
// them, and the menus as the user works them on the screen: a menu dropped
// from the bar or opened from its parent item, measured from its pixels, an
// item chosen with the mouse, and what the screen shows afterwards.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "tests/app/program_fixture.h"

namespace menu_walk {

using namespace program_test;

// ---- The menus of the localized resource file

struct SourceItem {
    std::string label;   // the text shown: the part before the first '|'
    std::string command; // the part after it, the command a pick runs
    bool separator = false;
    int16_t submenu = 0; // the menu the item opens, 0 for a command
};

struct SourceMenu {
    int16_t id = 0;
    std::string title;
    std::vector<SourceItem> items;
};

// A text of the system set as UTF-8 for messages (the ellipsis is the only
// character beyond ASCII the menus use).
inline std::string readable(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += uint8_t(c) == 0x85 ? std::string("\xE2\x80\xA6") : std::string(1, c);
    return out;
}

// Reads 'MENU' `id` of the current resource file. Layout (big-endian): id,
// width, height, definition and filler (2 bytes each), the enable flags (4),
// the title as a counted string, then each item as a counted name followed
// by its icon, command character, mark and style bytes, up to an empty name.
// A command character of 0x1B marks an item whose mark is its submenu's id.
inline std::optional<SourceMenu> read_menu_resource(int16_t id)
{
    OktHandle handle = OktGet1Resource(OktFourCC("MENU"), id);
    if (handle == nullptr || *handle == nullptr)
        return std::nullopt;
    const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(*handle),
                                     reinterpret_cast<const uint8_t*>(*handle) + OktGetHandleSize(handle));
    OktReleaseResource(handle);
    const size_t size = bytes.size();
    size_t at = 14;
    if (at >= size || at + 1 + bytes[at] > size)
        return std::nullopt;
    SourceMenu menu;
    menu.id = id;
    menu.title.assign(reinterpret_cast<const char*>(bytes.data() + at + 1), bytes[at]);
    at += 1 + bytes[at];
    while (at < size && bytes[at] != 0) {
        const size_t length = bytes[at];
        if (at + 1 + length + 4 > size)
            return std::nullopt;
        const std::string name(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
        const uint8_t command = bytes[at + 1 + length + 1];
        const uint8_t mark = bytes[at + 1 + length + 2];
        SourceItem item;
        item.separator = name.starts_with("-");
        const size_t bar = name.find('|');
        item.label = name.substr(0, bar);
        item.command = bar == std::string::npos ? std::string() : name.substr(bar + 1);
        item.submenu = command == 0x1B ? int16_t(mark) : 0;
        menu.items.push_back(item);
        at += 1 + length + 4;
    }
    return menu;
}

// ---- A menu on the screen

// An open menu as its pixels show it (frame coordinates): the white content
// inside the one-pixel frame, and the top of each item.
struct MenuBox {
    int left = 0, top = 0, right = 0, bottom = 0; // content, half-open
    int line = 0;                                 // height of a text item
    std::vector<int> item_tops;                   // item i (from 1) at item_tops[i - 1]
    bool valid() const { return right > left && bottom > top && line > 0; }
    int item_middle(size_t item) const { return item_tops[item - 1] + line / 2; }
};

constexpr int kSeparatorHeight = 8;

inline bool is_black(uint32_t pixel)
{
    return (pixel & 0xFFFFFF) == 0;
}

// Polls `done` every 2 ms for up to `seconds`: the walk waits on cheap
// looks, many times an item.
template <typename F> bool poll_until(F done, double seconds)
{
    return wait_until(done, seconds, 2);
}

// Whole-frame looks through shared memory: the server copies the frame
// into memory the test reads, instead of sending it down the connection,
// so that a look at every step of a long walk stays cheap.
class FrameGrabber {
  public:
    ~FrameGrabber() { drop(); }

    // The frame's pixels from row `top` down, as 0x00RRGGBB; empty when the
    // server offers no shared memory or the frame cannot be read.
    std::vector<uint32_t> grab(Display* display, Window frame, int top)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, frame, &attributes) || !XShmQueryExtension(display))
            return {};
        if (image_ == nullptr || image_->width != attributes.width || image_->height != attributes.height) {
            drop();
            make(display, attributes);
        }
        if (image_ == nullptr || !XShmGetImage(display, frame, image_, 0, 0, AllPlanes))
            return {};
        const int width = image_->width, height = image_->height - top;
        if (height <= 0)
            return {};
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (int v = 0; v < height; ++v) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                image_->data + size_t(v + top) * size_t(image_->bytes_per_line));
            for (int h = 0; h < width; ++h)
                out[size_t(v) * size_t(width) + size_t(h)] = row[h] & 0xFFFFFF;
        }
        return out;
    }

  private:
    void make(Display* display, const XWindowAttributes& attributes)
    {
        XImage* image =
            XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &info_,
                            unsigned(attributes.width), unsigned(attributes.height));
        if (image == nullptr)
            return;
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);
            return;
        }
        info_.shmid =
            shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
        info_.shmaddr = image->data = info_.shmid < 0 ? reinterpret_cast<char*>(-1)
                                                      : static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        if (info_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &info_)) {
            if (info_.shmid >= 0)
                shmctl(info_.shmid, IPC_RMID, nullptr);
            image->data = nullptr;
            XDestroyImage(image);
            return;
        }
        XSync(display, False);
        shmctl(info_.shmid, IPC_RMID, nullptr); // gone with the last detach
        display_ = display;
        image_ = image;
    }
    void drop()
    {
        if (image_ == nullptr)
            return;
        XShmDetach(display_, &info_);
        XSync(display_, False);
        shmdt(info_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
};

class MenuScreenTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The frame can change size under a look at it (full-screen mode):
        // the look then comes back empty instead of ending the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        grabber_.reset();
        ProgramTest::TearDown();
    }

    // The frame's pixels from row `top` down: through shared memory where the
    // server allows it, else as any other area.
    std::vector<uint32_t> frame_from(Window frame, int top)
    {
        std::vector<uint32_t> pixels =
            grabber_ ? grabber_->grab(display_, frame, top) : std::vector<uint32_t>{};
        if (!pixels.empty())
            return pixels;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        return area(frame, 0, top, attributes.width, attributes.height - top);
    }

    // The pixels of a rectangle of the frame, row by row, as 0x00RRGGBB;
    // empty when the rectangle cannot be read. The image's rows are copied
    // whole: a look at the whole frame stays a few milliseconds.
    std::vector<uint32_t> area(Window frame, int x, int y, int width, int height)
    {
        std::vector<uint32_t> out;
        if (width <= 0 || height <= 0)
            return out;
        XImage* image =
            XGetImage(display_, frame, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return out;
        out.resize(size_t(width) * size_t(height));
        if (image->bits_per_pixel == 32) {
            for (int v = 0; v < height; ++v)
                std::memcpy(&out[size_t(v) * size_t(width)],
                            image->data + size_t(v) * size_t(image->bytes_per_line), size_t(width) * 4);
            for (uint32_t& p : out)
                p &= 0xFFFFFF;
        } else {
            for (int v = 0; v < height; ++v)
                for (int h = 0; h < width; ++h)
                    out[size_t(v) * size_t(width) + size_t(h)] = uint32_t(XGetPixel(image, h, v)) & 0xFFFFFF;
        }
        XDestroyImage(image);
        return out;
    }

    // The pixel at one point of the frame (0 when it cannot be read).
    uint32_t pixel(Window frame, int x, int y)
    {
        const std::vector<uint32_t> one = area(frame, x, y, 1, 1);
        return one.empty() ? 0 : one[0];
    }

    // The menu whose content holds the white point (x, y): its frame is the
    // first black pixel up, left, right and down of it along columns and
    // rows that no text reaches (text keeps clear of the frame by more than
    // a pixel). The items are laid out from the top by `menu`'s text items
    // and separators; the line height is what the content's height leaves.
    std::optional<MenuBox> measure_menu(Window frame, int x, int y, const SourceMenu& menu)
    {
        std::optional<MenuBox> box = measure_box(frame, x, y, menu);
        if (box && line_ == 0)
            line_ = box->line;
        return box;
    }

  private:
    std::optional<MenuBox> measure_box(Window frame, int x, int y, const SourceMenu& menu)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        const std::vector<uint32_t> row = area(frame, 0, y, attributes.width, 1);
        if (row.size() != size_t(attributes.width) || x < 0 || x >= attributes.width)
            return std::nullopt;
        int left = x, right = x;
        while (left > 0 && !is_black(row[size_t(left - 1)]))
            --left;
        while (right < attributes.width && !is_black(row[size_t(right)]))
            ++right;
        const std::vector<uint32_t> column = area(frame, left, 0, 1, attributes.height);
        if (column.size() != size_t(attributes.height) || y < 0 || y >= attributes.height)
            return std::nullopt;
        int top = y, bottom = y;
        while (top > kMenuBarHeight && !is_black(column[size_t(top - 1)]))
            --top;
        while (bottom < attributes.height && !is_black(column[size_t(bottom)]))
            ++bottom;
        MenuBox box{left, top, right, bottom, 0, {}};
        int separators = 0, texts = 0;
        for (const SourceItem& item : menu.items)
            (item.separator ? separators : texts) += 1;
        if (texts == 0)
            return std::nullopt;
        // A menu the program appended items to (the open documents) is
        // taller than its resource: its lines are those of the menus before.
        const int room = bottom - top - separators * kSeparatorHeight;
        if (room > 0 && room % texts == 0 && (line_ == 0 || room / texts == line_))
            box.line = room / texts;
        else if (line_ > 0 && room > texts * line_)
            box.line = line_;
        else
            return std::nullopt;
        int at = top;
        for (const SourceItem& item : menu.items) {
            box.item_tops.push_back(at);
            at += item.separator ? kSeparatorHeight : box.line;
        }
        return box;
    }

  protected:
    // Whether item `item` of an open menu is drawn enabled: its text has
    // black in it (a disabled item's text is grey, never darker than half).
    bool item_enabled(Window frame, const MenuBox& box, size_t item)
    {
        const int top = box.item_tops[item - 1] + 2;
        const std::vector<uint32_t> band =
            area(frame, box.left + 4, top, box.right - box.left - 8, box.line - 4);
        return std::any_of(band.begin(), band.end(), [](uint32_t p) {
            return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
        });
    }
    // Whether the item is highlighted: its row is black at the content's left.
    bool item_highlighted(Window frame, const MenuBox& box, size_t item)
    {
        return is_black(pixel(frame, box.left + 1, box.item_middle(item)));
    }
    // Whether the bar's title `title` is highlighted (drawn inverted).
    bool title_highlighted(Window frame, const std::pair<int, int>& title)
    {
        return is_black(pixel(frame, title.first - 3, kMenuBarHeight / 2));
    }
    // Whether the submenu of the item whose top is `item_top` in `parent` is
    // open: a submenu shares the parent's right frame and covers its shadow,
    // which is black while it is closed.
    bool submenu_open(Window frame, const MenuBox& parent, int item_top)
    {
        return (pixel(frame, parent.right + 1, item_top + 1) & 0xFFFFFF) == 0xFFFFFF;
    }

  private:
    int line_ = 0; // the line height of the menus measured so far
    std::unique_ptr<FrameGrabber> grabber_ = std::make_unique<FrameGrabber>();
};

} // namespace menu_walk

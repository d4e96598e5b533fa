// The Edit menu's clipboard commands as a painter meets them: a picture of a
// green and a blue block on orange opened in the program, the green block
// selected with the magic wand. Cut leaves the paper colour where it was;
// Paste in Place puts it back there; Paste puts a copy in the middle of the
// view (kept as a golden picture of the canvas); with everything selected,
// Clear makes that layer transparent again; Paste into New Image opens a
// picture of the block. And
// the system clipboard: a picture another program put there before the
// program started is what Paste puts down, and a copy of that layer made in
// the program is on the clipboard, as a bitmap other programs read, once
// another window takes the focus. Every check reads the screen (or the clipboard) against
// the picture written here.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/bmp_bytes.h"

namespace program_test {
namespace clipboard_app_test {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040, kGreen = 0x30B040, kBlue = 0x3050C0, kMagenta = 0xC020C0;
constexpr int kWandTool = 6;

struct Block {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
constexpr Block kGreenBlock{30, 30, 110, 90};
constexpr Block kBlueBlock{180, 110, 260, 170};
// Pasted into the middle of the view: the picture's centre (150, 100).
constexpr Block kCentredGreen{150 - 40, 100 - 30, 150 + 40, 100 + 30};
// Of a 40 x 30 picture from another program.
constexpr Block kCentredMagenta{150 - 20, 100 - 15, 150 + 20, 100 + 15};

bool in(const Block& b, int x, int y)
{
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

uint32_t picture(int x, int y)
{
    return in(kGreenBlock, x, y) ? kGreen : in(kBlueBlock, x, y) ? kBlue : kOrange;
}

// Another program owning CLIPBOARD with an image/bmp, answering on its own thread.
class BitmapOwner {
  public:
    explicit BitmapOwner(std::vector<uint8_t> bmp) : bmp_(std::move(bmp))
    {
        d_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d_, XInternAtom(d_, "CLIPBOARD", False), window_, CurrentTime);
        XSync(d_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~BitmapOwner()
    {
        stop_ = true;
        thread_.join();
        XDestroyWindow(d_, window_);
        XCloseDisplay(d_);
    }
    BitmapOwner(const BitmapOwner&) = delete;
    BitmapOwner& operator=(const BitmapOwner&) = delete;

  private:
    void run()
    {
        const Atom bmp = XInternAtom(d_, "image/bmp", False);
        while (!stop_) {
            while (XPending(d_)) {
                XEvent event;
                XNextEvent(d_, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& r = event.xselectionrequest;
                XSelectionEvent notice{};
                notice.type = SelectionNotify;
                notice.requestor = r.requestor;
                notice.selection = r.selection;
                notice.target = r.target;
                notice.time = r.time;
                if (r.target == bmp) {
                    XChangeProperty(d_, r.requestor, r.property, bmp, 8, PropModeReplace, bmp_.data(),
                                    int(bmp_.size()));
                    notice.property = r.property;
                }
                XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notice));
                XFlush(d_);
            }
            pollfd fd{ConnectionNumber(d_), POLLIN, 0};
            poll(&fd, 1, 10);
        }
    }

    std::vector<uint8_t> bmp_;
    Display* d_ = nullptr;
    Window window_ = None;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ClipboardApp : public FillFlipProgram {
  protected:
    // Edit: 5 Cut, 6 Copy, 7 Paste, 8 Paste in Place, 9 Paste into New
    // Image, 10 Clear; separators 4 and 11.
    static constexpr size_t kEditTitle = 2;
    static constexpr int kCut = 5, kCopy = 6, kPaste = 7, kPasteInPlace = 8, kPasteNew = 9, kClear = 10;
    bool edit_item(int item) { return choose_menu_item(frame_, kEditTitle, item, {4, 11}); }

    bool open_picture()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }
    void pointer_away() { move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0)); }
    // A click of the wand at picture point (x, y).
    void select_at(int x, int y)
    {
        click(frame_, canvas_.left + x, canvas_.top + y);
        wait_idle(frame_);
    }
    // Every pixel of the block, three pixels in from its edges (where
    // marching ants or a layer's outline may run), shows `colour`: a layer
    // composited over the canvas at full opacity may come out one level off
    // in a channel.
    bool block_shows(const Block& b, uint32_t colour)
    {
        const Shot s = shot(canvas_);
        for (int y = b.top + 3; y < b.bottom - 3; ++y)
            for (int x = b.left + 3; x < b.right - 3; ++x)
                if (!near(s.at(canvas_.left + x, canvas_.top + y), colour))
                    return false;
        return true;
    }
    // The block shows one colour, not `was` (the paper, once cleared), into *now.
    bool wait_cleared(const Block& b, uint32_t was, uint32_t* now)
    {
        pointer_away();
        return wait_until(
            [&] {
                *now = shot(canvas_).at(canvas_.left + (b.left + b.right) / 2,
                                        canvas_.top + (b.top + b.bottom) / 2);
                return !near(*now, was) && block_shows(b, *now);
            },
            10);
    }
    static bool near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    }
    // A picture of at least width x height in `colour` (a new window may
    // show it a little zoomed) somewhere in the frame, the white surround of
    // a window above and below it: the old window's blocks lie on orange.
    bool new_picture_shown(int width, int height, uint32_t colour)
    {
        const Shot s = shot(whole_frame());
        const auto is = [&](int x, int y, uint32_t c) {
            return s.area.contains(x, y) && near(s.at(x, y), c);
        };
        for (int y = s.area.top; y < s.area.bottom; ++y)
            for (int x = s.area.left; x < s.area.right; ++x) {
                if (!is(x, y, colour) || is(x - 1, y, colour) || is(x, y - 1, colour))
                    continue;
                int w = 0, h = 0;
                while (is(x + w, y, colour))
                    ++w;
                while (is(x + 2, y + h, colour))
                    ++h;
                if (w >= width && h >= height && is(x + 2, y - 1, kSurround) && is(x + 2, y + h, kSurround))
                    return true;
            }
        return false;
    }
    bool wait_block(const Block& b, uint32_t colour)
    {
        pointer_away();
        return wait_until([&] { return block_shows(b, colour); }, 10);
    }
    // The program has another window take the focus: it goes to the background.
    Window take_focus()
    {
        const Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 20, 20, 0, 0, 0);
        XSelectInput(display_, w, StructureNotifyMask);
        XMapWindow(display_, w);
        XEvent e;
        do
            XWindowEvent(display_, w, StructureNotifyMask, &e);
        while (e.type != MapNotify);
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
        return w;
    }
    // The clipboard's image/bmp as another program reads it; empty when refused.
    std::vector<uint8_t> read_clipboard_bmp(Window requestor)
    {
        const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Atom bmp = XInternAtom(display_, "image/bmp", False);
        const Atom property = XInternAtom(display_, "READ_BACK", False);
        XConvertSelection(display_, clipboard, bmp, property, requestor, CurrentTime);
        XSync(display_, False);
        XEvent answer{};
        if (!wait_until([&] { return XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &answer); },
                        10) ||
            answer.xselection.property == None)
            return {};
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, requestor, property, 0, 16 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        std::vector<uint8_t> out;
        if (type == bmp && format == 8)
            out.assign(data, data + count);
        XFree(data);
        return out;
    }

    ScreenRect canvas_;
};

uint32_t le(const std::vector<uint8_t>& f, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | f[at + size_t(i)];
    return v;
}

TEST_F(ClipboardApp, CutClearPasteInPlacePasteAndPasteIntoNewImage)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    ASSERT_TRUE(choose_tool_in_palette(kWandTool)) << "the wand could not be chosen";
    ASSERT_TRUE(wait_block(kGreenBlock, kGreen)) << "the picture did not show as written";
    select_at(70, 60);

    // Cut: the block's place shows one colour that is not green (the paper).
    ASSERT_TRUE(edit_item(kCut));
    uint32_t paper = 0;
    EXPECT_TRUE(wait_cleared(kGreenBlock, kGreen, &paper)) << "Cut left the block";
    EXPECT_TRUE(block_shows(kBlueBlock, kBlue));

    // Clear on the blue block's selection: the paper there too, and the
    // clipboard still holds the green block.
    select_at(220, 140);
    ASSERT_TRUE(edit_item(kClear));
    EXPECT_TRUE(wait_block(kBlueBlock, paper)) << "Clear left the blue block";

    // Paste in Place: the green block is back where it was cut from.
    ASSERT_TRUE(edit_item(kPasteInPlace));
    EXPECT_TRUE(wait_block(kGreenBlock, kGreen)) << "Paste in Place did not put the block back";

    // Paste: another copy in the middle of the view.
    ASSERT_TRUE(edit_item(kPaste));
    EXPECT_TRUE(wait_block(kCentredGreen, kGreen)) << "Paste did not centre the copy";
    EXPECT_TRUE(block_shows(kGreenBlock, kGreen));
    {
        pointer_away();
        const Shot s = still(canvas_);
        std::vector<unsigned long> seen(s.pixels.begin(), s.pixels.end());
        palette_app::expect_golden(seen, palette_app::Box{0, 0, kPictureWidth, kPictureHeight},
                                   "clipboard_pasted_layer.ppm");
    }

    // Paste into New Image: a new window shows the block's 80 x 60 pixels
    // with its window's white surround above and below them.
    ASSERT_TRUE(edit_item(kPasteNew));
    EXPECT_TRUE(
        wait_until([&] { return new_picture_shown(kGreenBlock.width(), kGreenBlock.height(), kGreen); }, 10))
        << "no new picture of the block";
}

TEST_F(ClipboardApp, AnotherProgramsPictureIsPastedAndACopyIsExportedOnLeaving)
{
    Window requestor = None;
    {
        const BitmapOwner owner(
            test_support::make_bmp(40, 30, 24, false, std::vector<uint32_t>(40 * 30, kMagenta)));
        ASSERT_TRUE(open_picture()) << read_text(log_);
        ASSERT_TRUE(wait_block(kGreenBlock, kGreen)) << "the picture did not show as written";
        // Something to undo first: the menus are found by their first item's highlight.
        ASSERT_TRUE(choose_tool_in_palette(kWandTool)) << "the wand could not be chosen";
        select_at(220, 140);
        ASSERT_TRUE(edit_item(kClear));
        uint32_t paper = 0;
        ASSERT_TRUE(wait_cleared(kBlueBlock, kBlue, &paper)) << "Clear left the blue block";
        ASSERT_TRUE(edit_item(kPaste));
        EXPECT_TRUE(wait_block(kCentredMagenta, kMagenta)) << "the other program's picture was not pasted";
    }
    // Copy of the pasted layer, current without a selection, while the
    // program's frame has the focus (there is no window manager to give it).
    XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
    XSync(display_, False);
    ASSERT_TRUE(edit_item(kCopy));
    wait_idle(frame_);
    requestor = take_focus();
    std::vector<uint8_t> bmp;
    EXPECT_TRUE(wait_until(
        [&] {
            bmp = read_clipboard_bmp(requestor);
            return bmp.size() >= 54 && le(bmp, 18, 4) == 40;
        },
        10))
        << "the copy was not on the clipboard";
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(le(bmp, 18, 4), 40u);
    EXPECT_EQ(le(bmp, 22, 4), 30u);
    EXPECT_EQ(le(bmp, 28, 2), 24u);
    const size_t pixels = le(bmp, 10, 4);
    ASSERT_GE(bmp.size(), pixels + 3 * 40 * 30);
    for (const size_t at : {pixels, pixels + 3 * 21, pixels + 120 * 29 + 3 * 39})
        EXPECT_TRUE(near(uint32_t(bmp[at + 2]) << 16 | uint32_t(bmp[at + 1]) << 8 | bmp[at], kMagenta)) << at;
    XDestroyWindow(display_, requestor);
}

} // namespace
} // namespace clipboard_app_test
} // namespace program_test

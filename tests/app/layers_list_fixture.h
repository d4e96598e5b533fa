// tests/app/layers_list_fixture.h: the Layers card as a person sees it: its
// list found on the screen as the black-framed white block its source gives
// (177 pixels wide with the frame, from {4, 4, 194, 181}), its rows as tall as the layer thumbnails
// plus 6 (32 + 6 at the starting size), the boxes of a row where the list's
// layout puts them, and a new document of one paper colour beside it.
#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "tests/app/program_fixture.h"

namespace layers_list_app {

using program_test::wait_until;

// The palette may give the area more height than its source; the rows
// need no more than this.
constexpr int kListWidth = 177, kLeastListHeight = 150;
constexpr int kThumbSize = 32, kRowHeight = kThumbSize + 6;
// Within a row: the eye box is its leftmost 19 pixels, the thumbnail 3
// below its top and 22 from its left, the lock box the 14 x 14 square 2
// inside its lower-right corner.
constexpr int kEyeWidth = 19, kThumbLeft = 22, kThumbTop = 3, kLockSide = 14, kLockInset = 2;
constexpr unsigned long kHighlight = 0x0A246A; // the system's selection colour

struct Rect {
    int left, top, width, height;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

inline bool dark(unsigned long pixel)
{
    return (pixel & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60;
}

// The list in a screen band `width` x `height` whose left edge is at x0:
// its black frame around a white block (before any document there are no
// rows), right of the screen's middle.
inline std::optional<Rect> locate_layers_list(const std::vector<unsigned long>& all, int x0, int width,
                                              int height)
{
    const auto white = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
    };
    const auto black = [&](int x, int y) {
        return (all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0;
    };
    for (int y = 1; y + kLeastListHeight < height; ++y)
        for (int x = 1; x + kListWidth < width; ++x) {
            if (!white(x, y) || !black(x - 1, y - 1) || !black(x - 1, y) || !black(x, y - 1))
                continue;
            bool block = true;
            for (int v = 0; v < kLeastListHeight && block; v += 5)
                for (int h = 0; h < kListWidth - 2 && block; h += 5)
                    block = white(x + h, y + v);
            if (block && black(x + kListWidth - 2, y + 10))
                return Rect{x0 + x - 1, y - 1, kListWidth, kLeastListHeight};
        }
    return std::nullopt;
}

// Row `row` of the list at `list` (the first starts one pixel lower).
inline Rect layers_row_rect(const Rect& list, int row)
{
    const int top = list.top + row * kRowHeight + (row == 0 ? 1 : 0);
    return Rect{list.left, top, list.width, list.top + (row + 1) * kRowHeight - top};
}

class LayersListProgram : public program_test::ProgramTest {
  protected:
    // Starts the program, finds the list, then opens a new document of
    // `paper` and finds its canvas.
    bool start_with_document(uint32_t paper)
    {
        paper_ = paper;
        write_new_document_prefs(240, 180, paper);
        start({}, home_.path(), home_.path() + "/program.log");
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !wait_until([&] { return (list_ = find_list()).has_value(); }, 10))
            return false;
        const std::vector<unsigned long> before = frame_pixels(frame_);
        command_key(frame_, XK_n);
        if (!wait_for_change(frame_, before, 10))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return (canvas_ = find_paper()).has_value(); }, 10);
    }

    std::optional<Rect> find_list()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int x0 = attributes.width / 2;
        return locate_layers_list(pixels(frame_, x0, 0, attributes.width - x0, attributes.height), x0,
                                  attributes.width - x0, attributes.height);
    }
    // The canvas: the bounding box of the paper colour left of the list, or
    // left of `paper_bound_` when a palette nearer the canvas shows the
    // paper's colour too.
    std::optional<Rect> find_paper()
    {
        const int width = paper_bound_ > 0 ? std::min(paper_bound_, list_->left) : list_->left;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const std::vector<unsigned long> all = pixels(frame_, 0, 0, width, attributes.height);
        int left = width, top = attributes.height, right = 0, bottom = 0;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < width; ++x)
                if ((all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == paper_) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        if (right - left < 100 || bottom - top < 100)
            return std::nullopt;
        return Rect{left, top, right - left, bottom - top};
    }

    // Row `row` of the list (the first starts one pixel lower).
    Rect row_rect(int row) const { return layers_row_rect(*list_, row); }
    Rect thumbnail(int row) const
    {
        const Rect r = row_rect(row);
        const int top = list_->top + row * kRowHeight + kThumbTop;
        return Rect{r.left + kThumbLeft, top, kThumbSize, kThumbSize};
    }
    Rect lock_box(int row) const
    {
        const Rect r = row_rect(row);
        return Rect{r.right() - kLockInset - kLockSide, r.bottom() - kLockInset - kLockSide, kLockSide,
                    kLockSide};
    }
    unsigned long pixel(int x, int y) { return pixels(frame_, x, y, 1, 1)[0] & 0xFFFFFF; }
    size_t count(const Rect& r, bool (*test)(unsigned long))
    {
        size_t n = 0;
        for (unsigned long v : pixels(frame_, r.left, r.top, r.width, r.height))
            n += test(v & 0xFFFFFF);
        return n;
    }
    unsigned long canvas_centre()
    {
        return pixel(canvas_->left + canvas_->width / 2, canvas_->top + canvas_->height / 2);
    }

    Window frame_ = 0;
    uint32_t paper_ = 0;
    std::optional<Rect> list_, canvas_;
    int paper_bound_ = 0; // 0: the list's left edge
};

} // namespace layers_list_app

// tests/app/canvas_fixture.h: a new document of one colour opened in the
// program under the X server, and what a person sees of it: where its
// window's content lies on the screen, which pixels show the canvas, and
// what the view transform says they should be.
//
// The document is made without any fill: its size and paper colour are the
// New dialog's starting values, which come from the preferences' 'NEWP' 0
// (22 bytes, big-endian: width and height in pixels as 16.16, two words of
// 1, the resolution per inch as 16.16, the resolution unit, the paper
// colour 0x00RRGGBB at offset 18), written into the preferences file before
// the program starts; File > New and Return then open it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_files.h"
#include "tests/app/brush_outline_pointer.h"
#include "tests/app/program_fixture.h"
#include "tests/support/view_prediction.h"

namespace program_test {

using screen_test::ScreenRect;
using screen_test::stored_zoom;
using screen_test::ViewPrediction;
using screen_test::zoom_for_typed_percent;

// Around the picture the view shows the document window's background,
// which is white, as its margins are.
constexpr uint32_t kSurround = 0xFFFFFF;

// The document window's chrome (window pixels from its content's edges):
// the scroll bars are 15 pixels thick along the right and bottom edges; the
// horizontal bar starts 238 pixels right of the content's left edge, the
// vertical one 59 pixels below its top; the zoom field ends one pixel
// before the horizontal bar.
constexpr int kBar = 15;
constexpr int kHorizontalBarLeft = 238;
constexpr int kVerticalBarTop = 59;
constexpr int kZoomFieldRight = 237;
// A scroll arrow moves the view 8 pixels (one scroll unit is one pixel for
// every picture below 32767 pixels a side).
constexpr int kArrowStep = 8;
constexpr int kMinimumContent = 100 - kBar;

// The pixels of a rectangle of the frame, colour bits only.
struct Shot {
    ScreenRect area;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const
    {
        return pixels[size_t(y - area.top) * size_t(area.width()) + size_t(x - area.left)];
    }
    friend bool operator==(const Shot&, const Shot&) = default;
};

// A screen pixel's grey level: the mean of its three channels.
inline int level(uint32_t p)
{
    return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
}

// A grey picture of a canvas, a level a pixel, as a golden picture keeps it.
struct GreyPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> levels;
    int at(int x, int y) const { return levels[size_t(y) * size_t(width) + size_t(x)]; }
    // The mean of the 15 x 15 square round (x, y), cut to `cell`.
    double mean(int x, int y, const ScreenRect& cell) const
    {
        int sum = 0, n = 0;
        for (int v = std::max(cell.top, y - 7); v < std::min(cell.bottom, y + 8); ++v)
            for (int h = std::max(cell.left, x - 7); h < std::min(cell.right, x + 8); ++h, ++n)
                sum += at(h, v);
        return double(sum) / n;
    }
    ScreenRect whole() const { return {0, 0, width, height}; }
};

// The binary grey map at `path`; empty (0 x 0) when it is missing, is not
// 8-bit binary PGM, or is short of or longer than its stated size.
inline GreyPicture read_pgm(const std::string& path)
{
    const std::string bytes = read_text(path);
    GreyPicture p;
    int consumed = 0;
    if (std::sscanf(bytes.c_str(), "P5\n%d %d\n255\n%n", &p.width, &p.height, &consumed) != 2 ||
        consumed == 0 || bytes.size() != size_t(consumed) + size_t(p.width) * size_t(p.height))
        return {};
    p.levels.assign(bytes.begin() + consumed, bytes.end());
    return p;
}

inline void write_pgm(const std::string& path, const GreyPicture& p)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fprintf(out, "P5\n%d %d\n255\n", p.width, p.height);
    std::fwrite(p.levels.data(), 1, p.levels.size(), out);
    std::fclose(out);
}

class CanvasProgram : public ProgramTest {
  protected:
    // Starts the program with a new document of width x height in `paper`
    // open in its window, and finds the window's content on the screen.
    bool open_document(int width, int height, uint32_t paper)
    {
        paper_ = paper;
        write_new_document_prefs(width, height, paper);
        log_ = home_.path() + "/program.log";
        pid_ = start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !hide_palettes(frame_))
            return false;
        empty_frame_ = shot(whole_frame());
        command_key(frame_, XK_n);
        // The dialog is up once the frame has changed; Return takes its values.
        if (!wait_until([&] { return shot(whole_frame()) != empty_frame_; }, 10))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return find_content(); }, 10);
    }

    // Starts the program on picture file `name`, written from `bytes` into
    // a pictures folder of the home, and hides the palettes; the window's
    // content is found by `paper`, and the canvas in it into `canvas`.
    bool open_picture_file(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t paper,
                           int width, int height, ScreenRect* canvas)
    {
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        write_bytes_at(pictures + "/" + name, bytes);
        log_ = home_.path() + "/program.log";
        paper_ = paper;
        pid_ = start({name}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0 && hide_palettes(frame_) &&
               wait_until([&] { return find_canvas_by_paper(width, height, canvas); }, 10);
    }
    // The canvas into `canvas`: the bounds of the paper pixels inside the
    // window's content. False unless they are width x height.
    bool find_canvas_by_paper(int width, int height, ScreenRect* canvas)
    {
        if (!find_content())
            return false;
        const Shot s = shot(content_);
        ScreenRect r{content_.right, content_.bottom, content_.left, content_.top};
        for (int y = content_.top; y < content_.bottom; ++y)
            for (int x = content_.left; x < content_.right; ++x)
                if (s.at(x, y) == paper_) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        *canvas = r;
        return r.width() == width && r.height() == height;
    }

    ScreenRect whole_frame()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        return ScreenRect{0, 0, attributes.width, attributes.height};
    }

    Shot shot(const ScreenRect& r)
    {
        Shot s;
        s.area = r;
        XImage* image = XGetImage(display_, frame_, r.left, r.top, unsigned(r.width()), unsigned(r.height()),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return s;
        s.pixels.reserve(size_t(r.width()) * size_t(r.height()));
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                s.pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return s;
    }
    // The document window with its chrome: the content, the title bar above
    // it and the bars below and right of it.
    ScreenRect window_area() const
    {
        return ScreenRect{content_.left - 1, std::max(content_.top - 20, 0), content_.right + kBar + 1,
                          content_.bottom + kBar + 1};
    }
    // The window's pixels once the idle program shows them unchanged, with
    // the pointer moved off a brush outline it left on the canvas, or may
    // yet leave there after a drag (onto the document window's title bar).
    Shot settled()
    {
        const bool after_drag = std::exchange(dragged_, false) && pointer_within(content_);
        move_pointer_off_brush_outline(display_, after_drag, [this] {
            move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
        });
        return still();
    }
    // The window's pixels once the idle program shows them unchanged.
    Shot still() { return still(window_area()); }
    // The pixels of `area` once two looks at the idle program agree, or the
    // last of 60 looks.
    Shot still(const ScreenRect& area)
    {
        wait_idle(frame_);
        Shot last = shot(area);
        for (int tries = 0; tries < 60; ++tries) {
            wait_idle(frame_);
            Shot now = shot(area);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }

    // True when the pointer is over `area` of the frame.
    bool pointer_within(const ScreenRect& area) const
    {
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        return XQueryPointer(display_, frame_, &root, &child, &root_x, &root_y, &x, &y, &buttons) &&
               area.contains(x, y);
    }

    // The content rectangle: around the paper's pixels, the largest run of
    // paper and surround pixels through its middle, up to the window's frame,
    // title bar and chrome. False while no document window shows (a window
    // is never smaller than 100 x 100 pixels; the New dialog's paper swatch
    // and the Layers palette's canvas thumbnail are much smaller).
    bool find_content()
    {
        const Shot frame = shot(whole_frame());
        ScreenRect paper{frame.area.right, frame.area.bottom, 0, 0};
        // Runs of the paper colour shorter than this are thumbnails of the
        // canvas (in the Layers palette), not the canvas.
        constexpr int kLeastRun = 40;
        for (int y = kMenuBarHeight; y < frame.area.bottom; ++y)
            for (int x = 0; x < frame.area.right;) {
                int end = x;
                while (end < frame.area.right && frame.at(end, y) == paper_)
                    ++end;
                if (end - x >= kLeastRun) {
                    paper.left = std::min(paper.left, x);
                    paper.top = std::min(paper.top, y);
                    paper.right = std::max(paper.right, end);
                    paper.bottom = std::max(paper.bottom, y + 1);
                }
                x = std::max(end, x + 1);
            }
        if (paper.right <= paper.left)
            return false;
        const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
        const auto open = [&](int x, int y) {
            return frame.area.contains(x, y) && (frame.at(x, y) == paper_ || frame.at(x, y) == kSurround);
        };
        content_ = ScreenRect{cx, cy, cx + 1, cy + 1};
        while (open(content_.left - 1, cy))
            --content_.left;
        while (open(content_.right, cy))
            ++content_.right;
        while (open(cx, content_.top - 1))
            --content_.top;
        while (open(cx, content_.bottom))
            ++content_.bottom;
        return content_.width() >= kMinimumContent && content_.height() >= kMinimumContent;
    }

    // ---- The hands

    void hold_key(KeySym symbol, bool down)
    {
        XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // A press at `from`, moves in `steps` even steps to `to`, a release there.
    void drag(int from_x, int from_y, int to_x, int to_y, int steps = 8)
    {
        move_to(frame_, from_x, from_y);
        button(true);
        for (int i = 1; i <= steps; ++i) {
            move_to(frame_, from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        button(false);
        dragged_ = true;
    }
    // A dense zig-zag stroke over `box` (screen): across it and back every
    // four rows, top to bottom.
    void scribble(const ScreenRect& box)
    {
        move_to(frame_, box.left, box.top);
        button(true);
        for (int y = box.top; y < box.bottom; y += 4) {
            move_to(frame_, box.right, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            move_to(frame_, box.left, y + 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        button(false);
    }
    // Turns the view as a person does, the space bar and option held: a
    // press right of the content's centre dragged up about it, atan(56 / 97)
    // = 29.999 degrees. The turn in degrees.
    double turn_view_30_degrees()
    {
        const int cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
        hold_key(XK_space, true);
        hold_key(XK_Alt_L, true);
        drag(cx + 97, cy, cx + 97, cy - 56);
        hold_key(XK_Alt_L, false);
        hold_key(XK_space, false);
        return std::atan2(56.0, 97.0) * 180.0 / M_PI;
    }
    // The View menu (the sixth title): 1 Zoom In, 2 Zoom Out, 3 Zoom to Fit,
    // 4 Actual Pixels, ..., a separator at 8, 11 Redraw.
    bool choose_view_item(int item) { return choose_menu_item(frame_, 5, item, {8}); }
    static constexpr int kZoomIn = 1, kZoomOut = 2, kActualPixels = 4, kRedraw = 11;
    // The File menu (the second title): 1 New, ..., 9 Save As, ..., 24 the
    // first of the recent documents once there is one.
    static constexpr int kFileSaveAs = 9, kFileFirstRecent = 24;
    inline static const std::set<int> kFileSeparators{6, 11, 16, 19, 23};

    // File > Save As with `name` typed into its dialog (which starts in the
    // home folder) and Return pressed; false, reported, when no dialog came.
    bool save_as_named(const std::string& name)
    {
        const std::vector<unsigned long> before = frame_pixels(frame_);
        if (!choose_menu_item(frame_, 1, kFileSaveAs, kFileSeparators) ||
            !wait_for_change(frame_, before, 20)) {
            ADD_FAILURE() << "no Save As dialog";
            return false;
        }
        wait_idle(frame_);
        type_text(frame_, name);
        key(frame_, XK_Return);
        return true;
    }

    // File > Save As `name` in the home folder, Quit, and the program
    // started again on the file, its document window where the first one
    // stood. The file's path; empty, with the failed step reported, when one
    // fails.
    std::string save_as_quit_and_reopen(const std::string& name)
    {
        const ScreenRect opened_content = content_;
        if (!save_as_named(name))
            return {};
        const fs::path saved = fs::path(home_.path()) / name;
        if (!wait_until([&] { return fs::exists(saved); }, 20)) {
            ADD_FAILURE() << "not saved\n" << read_text(log_);
            return {};
        }
        command_key(frame_, XK_q);
        if (wait_exit(pid_, 30) != 0) {
            ADD_FAILURE() << "the program did not quit\n" << read_text(log_);
            return {};
        }
        pid_ = start({saved.string()}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0) {
            ADD_FAILURE() << "no frame on the reopened file\n" << read_text(log_);
            return {};
        }
        content_ = opened_content;
        return saved.string();
    }

    // The zoom field: a click opens it with its text selected; the typed
    // text and Return take the zoom.
    ScreenRect zoom_field() const
    {
        // As wide as "1600%" in the chrome's font, at least 50.
        return ScreenRect{content_.left + kZoomFieldRight - 50, content_.bottom + 2,
                          content_.left + kZoomFieldRight, content_.bottom + kBar - 1};
    }
    void type_zoom(const std::string& percent)
    {
        const ScreenRect field = zoom_field();
        click(frame_, field.right - 8, (field.top + field.bottom) / 2);
        type_text(frame_, percent);
        key(frame_, XK_Return);
    }

    // ---- What shows

    bool view_shows(const Shot& s, const ViewPrediction& view, ScreenRect* shown, std::string* problem) const
    {
        return screen_test::view_shows([&s](int x, int y) { return s.at(x, y); }, content_, view, paper_,
                                       kSurround, shown, problem);
    }

    // Waits for the settled window to show the prediction; a failure says
    // what showed instead. Answers the canvas rectangle shown.
    ScreenRect expect_view(const ViewPrediction& view, const std::string& what)
    {
        std::string problem;
        ScreenRect shown;
        const bool ok = wait_until([&] { return view_shows(settled(), view, &shown, &problem); }, 10);
        EXPECT_TRUE(ok) << what << ": " << problem;
        return shown;
    }

    // Pixels of the rectangle that are dark (text, frames).
    static int dark_pixels(const Shot& s, const ScreenRect& r)
    {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = s.at(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96)
                    ++count;
            }
        return count;
    }
    static Shot part(const Shot& s, const ScreenRect& r)
    {
        Shot out;
        out.area = r;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.pixels.push_back(s.at(x, y));
        return out;
    }

    // A highlighted menu item's left end down `column` of the frame.
    bool highlight_in_column(int column, int* top, int* height)
    {
        return menu_highlight_in_column(frame_, column, top, height);
    }
    // Quits; the document has nothing to save.
    void quit()
    {
        command_key(frame_, XK_q);
        EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
    }
    // Quits, answering the question about the changed document with its
    // "Don't Save" key.
    void quit_without_saving()
    {
        command_key(frame_, XK_q);
        int status = wait_exit(pid_, 2);
        for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
            key(frame_, XK_n);
            status = wait_exit(pid_, 1);
        }
        EXPECT_EQ(status, 0) << read_text(log_);
    }

    uint32_t paper_ = 0;
    Shot empty_frame_; // the frame before the document was opened
    std::string log_;
    pid_t pid_ = -1;
    Window frame_ = 0;
    ScreenRect content_;
    bool dragged_ = false; // a drag ended since the last settled shot
};

} // namespace program_test

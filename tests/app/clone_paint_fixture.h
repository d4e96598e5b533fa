// tests/app/clone_paint_fixture.h: the program started on a photograph
// whose every pixel is known, two cloning variants laid into the shipped
// Pens category beside it, and where the photograph's pixels show on the
// screen, found by their pattern.
//
// clone_photo.rif (golden folder) is the program's own save of a 240 x 160
// canvas whose pixel (x, y) is red x, green y and blue (3 x + 5 y) mod 256;
// its view was looked at before it was kept.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"

namespace clone_paint_app {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::wait_until;
using program_test::fs::path;

constexpr int kPhotoWidth = 240, kPhotoHeight = 160;
constexpr char kPhotoFile[] = "clone_photo.rif";
constexpr char kCategory[] = "Pens";
// Method 11 at radius 8, one with clone type 1 (source point and offset),
// one with type 2 (rotation and scale from two pairs of points).
constexpr char kOffsetVariant[] = "Clone Offset";
constexpr char kRotateVariant[] = "Clone Rotate";

// The photograph's pixel (x, y), 0xRRGGBB.
constexpr uint32_t photo_pixel(int x, int y)
{
    return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((3 * x + 5 * y) & 0xFF);
}

inline int channel(uint32_t rgb, int shift)
{
    return int((rgb >> shift) & 0xFF);
}

// Writes a variant made from the shipped Flat Marker: method 11
// ("CloneOpacity"), round, radius 8, the given clone type.
inline void lay_clone_variant(const std::string& resources, const std::string& name, const std::string& type)
{
    brush_library_app::lay_variant_from(
        resources, kCategory, "Flat Marker", name,
        {{"pen-type", "CloneOpacity"}, {"radius", "8.0"}, {"thinness", "1.0"}, {"clone-type", type}});
}

class ClonePaintProgram : public brush_library_app::BrushPicking<program_test::CanvasProgram> {
  protected:
    // Starts the program on the photograph beside the two variants; false
    // when its picture never showed.
    bool open_photo()
    {
        lay_clone_variant(resources(), kOffsetVariant, "NormalClone1");
        lay_clone_variant(resources(), kRotateVariant, "RotateScaleClone2");
        const std::string pictures = home_.path() + "/pictures";
        program_test::fs::create_directory(pictures);
        program_test::fs::copy_file(std::string(LUMARTI_GOLDEN_DIR) + "/" + kPhotoFile,
                                    pictures + "/" + kPhotoFile);
        log_ = home_.path() + "/program.log";
        pid_ = start({kPhotoFile}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0 && wait_until([&] { return find_photo(shot(whole_frame())); }, 20);
    }

    // Finds the picture's top-left on the screen by three pixels of its
    // pattern: the first place showing them sets photo_ (one pixel a
    // picture pixel: the view is at 100%).
    bool find_photo(const program_test::Shot& s)
    {
        for (int y = s.area.top; y + 2 < s.area.bottom; ++y)
            for (int x = s.area.left; x + 2 < s.area.right; ++x)
                if (s.at(x, y) == photo_pixel(0, 0) && s.at(x + 1, y) == photo_pixel(1, 0) &&
                    s.at(x, y + 1) == photo_pixel(0, 1) && s.at(x + 2, y + 2) == photo_pixel(2, 2)) {
                    photo_ = ScreenRect{x, y, x + kPhotoWidth, y + kPhotoHeight};
                    content_ = photo_;
                    return true;
                }
        return false;
    }

    // The screen point of picture pixel (x, y).
    int screen_x(int x) const { return photo_.left + x; }
    int screen_y(int y) const { return photo_.top + y; }

    // The picture's pixels once they have stopped changing, the pointer
    // moved off the picture (its brush outline would show in them).
    program_test::Shot picture_shot()
    {
        move_to(frame_, photo_.right + 60, photo_.bottom + 60);
        program_test::Shot last = shot(photo_);
        for (int tries = 0; tries < 60; ++tries) {
            wait_idle(frame_);
            program_test::Shot now = shot(photo_);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    uint32_t picture_at(const program_test::Shot& s, int x, int y) const
    {
        return s.at(screen_x(x), screen_y(y));
    }

    // A click at picture pixel (x, y) with `keys` held, as a person holds
    // them: down before the press and up a moment after the release (the
    // program reads the keys when it takes the click).
    void click_with(int x, int y, std::initializer_list<KeySym> keys)
    {
        for (const KeySym k : keys)
            hold_key(k, true);
        wait_idle(frame_);
        click(frame_, screen_x(x), screen_y(y));
        wait_idle(frame_);
        for (const KeySym k : keys)
            hold_key(k, false);
        wait_idle(frame_);
    }
    // A drag between picture pixels with `keys` held.
    void drag_with(int from_x, int from_y, int to_x, int to_y, std::initializer_list<KeySym> keys)
    {
        for (const KeySym k : keys)
            hold_key(k, true);
        drag(screen_x(from_x), screen_y(from_y), screen_x(to_x), screen_y(to_y), 24);
        for (const KeySym k : keys)
            hold_key(k, false);
    }

    // A clone point dragged between picture pixels with `keys` held: the
    // point follows the pointer while the program idles, so the pointer
    // rests at the end before the button comes up, as a person's does.
    void drag_point_with(int from_x, int from_y, int to_x, int to_y, std::initializer_list<KeySym> keys)
    {
        for (const KeySym k : keys)
            hold_key(k, true);
        move_to(frame_, screen_x(from_x), screen_y(from_y));
        button(true);
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            move_to(frame_, screen_x(from_x + (to_x - from_x) * i / kSteps),
                    screen_y(from_y + (to_y - from_y) * i / kSteps));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        button(false);
        wait_idle(frame_);
        for (const KeySym k : keys)
            hold_key(k, false);
        wait_idle(frame_);
    }

    ScreenRect photo_;
    const brush_library_app::HeadlessScreen headless_;
};

} // namespace clone_paint_app

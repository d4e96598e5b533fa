// tests/support/view_prediction.h: where a document's view puts the picture
// on the screen, worked out from the document's size, the zoom, the turn and
// the scroll alone: what the screen tests of the program hold the pixels
// they see against.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace screen_test {

struct ScreenRect { // half-open, frame window pixels
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}

// The zoom the view keeps for a requested 16.16 scale: always one the zoom
// slider shows (slider = trunc(log10(scale) x 65536 + 0.5), scale =
// trunc(10 ^ (slider / 65536) x 65536 + 0.5)).
inline double stored_zoom(int64_t scale)
{
    const double slider = std::trunc(std::log10(double(scale) / 65536.0) * 65536.0 + 0.5);
    return std::trunc(std::pow(10.0, slider / 65536.0) * 65536.0 + 0.5) / 65536.0;
}

// The zoom the view takes for a percentage typed into the zoom field: the
// slider is set to round(65536 x log10(percent / 100)), and the zoom
// 10 ^ (slider / 65536) is handed on rounded to 16.16.
inline double zoom_for_typed_percent(double percent)
{
    const double typed = std::round(65536.0 * std::log10(percent * 0.01));
    return stored_zoom(std::llround(std::pow(10.0, typed / 65536.0) * 65536.0));
}

// What the view should show: a picture of width x height, scaled by zoom
// and turned by `degrees` (counter-clockwise on the screen, as the picture
// follows the hand) about its centre, which lies at the content's centre
// moved by (shift_x, shift_y).
struct ViewPrediction {
    int width = 0, height = 0;
    double zoom = 1.0;
    double degrees = 0.0;
    int shift_x = 0, shift_y = 0;

    // The picture position (in picture pixels from its centre) of the
    // middle of window pixel (x, y).
    void picture_at(const ScreenRect& content, int x, int y, double* u, double* v) const
    {
        const double cx = content.left + content.width() / 2 + shift_x;
        const double cy = content.top + content.height() / 2 + shift_y;
        const double dx = (x + 0.5 - cx) / zoom, dy = (y + 0.5 - cy) / zoom;
        const double a = degrees * M_PI / 180.0;
        // The inverse of the turn: window (dx, dy) back to the picture.
        *u = std::cos(a) * dx - std::sin(a) * dy;
        *v = std::sin(a) * dx + std::cos(a) * dy;
    }
    // How far inside the picture (positive) or outside it (negative) the
    // middle of window pixel (x, y) lies, in window pixels.
    double depth(const ScreenRect& content, int x, int y) const
    {
        double u = 0.0, v = 0.0;
        picture_at(content, x, y, &u, &v);
        const double inside = std::min(width / 2.0 - std::abs(u), height / 2.0 - std::abs(v));
        return inside * zoom;
    }
    // Unturned, the window rectangle the picture covers, clipped to the content.
    ScreenRect canvas(const ScreenRect& content) const
    {
        const double cx = content.left + content.width() / 2 + shift_x;
        const double cy = content.top + content.height() / 2 + shift_y;
        const auto edge = [](double at) { return int(std::lround(at)); };
        return ScreenRect{std::clamp(edge(cx - width * zoom / 2), content.left, content.right),
                          std::clamp(edge(cy - height * zoom / 2), content.top, content.bottom),
                          std::clamp(edge(cx + width * zoom / 2), content.left, content.right),
                          std::clamp(edge(cy + height * zoom / 2), content.top, content.bottom)};
    }
};

// Whether the content shows the prediction, pixel(x, y) giving the colour
// of a pixel (0x00RRGGBB): every pixel of an unturned view exactly (the
// canvas's edges may lie one pixel off the predicted ones, but each is
// straight and the paper one rectangle on the surround); a turned view's
// pixels but for its one-pixel edge. `shown` receives the canvas rectangle
// of an unturned view; `problem` what is wrong.
template <class Pixel>
bool view_shows(Pixel pixel, const ScreenRect& content, const ViewPrediction& view, uint32_t paper,
                uint32_t surround, ScreenRect* shown, std::string* problem)
{
    std::ostringstream out;
    int wrong = 0;
    const auto expect = [&](int x, int y, uint32_t want) {
        const uint32_t got = pixel(x, y);
        if (got != want && ++wrong <= 5)
            out << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", not " << want << std::dec
                << "; ";
    };
    *shown = {};
    if (view.degrees != 0.0) {
        for (int y = content.top; y < content.bottom; ++y)
            for (int x = content.left; x < content.right; ++x) {
                const double depth = view.depth(content, x, y);
                if (std::abs(depth) > 1.0)
                    expect(x, y, depth > 0 ? paper : surround);
            }
    } else {
        ScreenRect canvas{content.right, content.bottom, content.left, content.top};
        for (int y = content.top; y < content.bottom; ++y)
            for (int x = content.left; x < content.right; ++x)
                if (pixel(x, y) == paper)
                    canvas = ScreenRect{std::min(canvas.left, x), std::min(canvas.top, y),
                                        std::max(canvas.right, x + 1), std::max(canvas.bottom, y + 1)};
        for (int y = content.top; y < content.bottom; ++y)
            for (int x = content.left; x < content.right; ++x)
                expect(x, y, canvas.contains(x, y) ? paper : surround);
        const ScreenRect predicted = view.canvas(content);
        if (std::abs(canvas.left - predicted.left) > 1 || std::abs(canvas.top - predicted.top) > 1 ||
            std::abs(canvas.right - predicted.right) > 1 || std::abs(canvas.bottom - predicted.bottom) > 1) {
            ++wrong;
            out << "the canvas shows at " << canvas << ", predicted " << predicted << "; ";
        }
        *shown = canvas;
    }
    if (wrong > 0) {
        out << wrong << " wrong in content " << content;
        *problem = out.str();
    }
    return wrong == 0;
}

} // namespace screen_test

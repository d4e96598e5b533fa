// Shapes and selections through a person's hands, each check worked out
// from the drag and the view alone. The Rectangle and Oval tools drag a
// rectangle and an oval at 25, 100 and 300 % and in a view turned by 30
// degrees: the default fill colour (black) covers every canvas pixel that
// lies inside the dragged box or its ellipse by more than a pixel plus the
// snap of the pointer to a picture pixel, the paper every one as far
// outside, and View > Redraw draws the window as it stood. A rectangular and
// an oval selection and Select > All show their marching ants along the
// predicted edge and nowhere else, and a black Fill lands inside them. An
// oval shape made a selection from the Channels card's menu is widened,
// contracted and bordered by 10 pixels (each Fill lands where the offset
// outline predicts; Undo gives the last one back), the widened oval is held
// against a golden picture, and a saved document opens with its selection.
// The Lasso and Quick Curve draw loops by hand: the Lasso's selection takes
// the Fill inside the loop (with Alt, out of a whole selection: outside
// it), and the
// quick curve is a disc of the default fill colour that Undo, Redo and a
// recorded script's replay take away and bring back.
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kPaper = 0xC08040, kBlack = 0x000000;

// A picture point (picture pixels from the canvas's top-left corner).
struct Point {
    double x, y;
};

// Colours a person cannot tell apart: an edge's coverage a trifle short of
// full (0x020101 for black) still shows the colour.
bool near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// How far a picture point lies inside a region (negative outside), in
// picture pixels; never more than the true distance to its edge.
using Depth = std::function<double(double, double)>;

Depth box(Point a, Point b)
{
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    return [=](double x, double y) {
        const double inside = std::min({x - left, right - x, y - top, bottom - y});
        if (inside >= 0)
            return inside;
        const double dx = std::max({left - x, 0.0, x - right}), dy = std::max({top - y, 0.0, y - bottom});
        return -std::hypot(dx, dy);
    };
}

// The ellipse inscribed in the box a-b grown by `offset` (shrunk when
// negative): the outline every point of which is `offset` from the
// ellipse's. The distance to the ellipse is measured against 1440 points of
// it, near enough for pixels.
Depth ellipse(Point a, Point b, double offset = 0.0)
{
    const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    const double rx = std::abs(b.x - a.x) / 2, ry = std::abs(b.y - a.y) / 2;
    auto outline = std::make_shared<std::vector<Point>>();
    for (int k = 0; k < 1440; ++k)
        outline->push_back({rx * std::cos(k * M_PI / 720), ry * std::sin(k * M_PI / 720)});
    return [=](double x, double y) {
        const double u = x - cx, v = y - cy;
        const double f = std::hypot(u / rx, v / ry);
        // Far from the outline (beyond any margin) the depth only needs its
        // sign and size.
        if (std::abs(f - 1.0) * std::min(rx, ry) > std::abs(offset) + 20.0)
            return (f < 1.0 ? 1.0 : -1.0) * (std::abs(f - 1.0) * std::min(rx, ry)) + offset;
        double nearest = 1e18;
        for (const Point& p : *outline)
            nearest = std::min(nearest, (u - p.x) * (u - p.x) + (v - p.y) * (v - p.y));
        return (f < 1.0 ? 1.0 : -1.0) * std::sqrt(nearest) + offset;
    };
}

struct ViewCase {
    const char* name;
    double percent;
    bool turned;
};
const ViewCase kViews[] = {
    {"Quarter", 25, false},
    {"Actual", 100, false},
    {"Triple", 300, false},
    {"Turned", 100, true},
};

class ShapeSelectionProgram : public FillFlipProgram {
  protected:
    static constexpr size_t kSelectTitle = 4;
    inline static const std::set<int> kSelectSeparators{6, 11, 16};
    static constexpr int kSelectAll = 1, kSelectNone = 2, kModify = 8, kMarqueeItem = 19;
    static constexpr int kWiden = 1, kContract = 2, kBorder = 4;
    // How far from a selection's outline its ants may run, in window pixels.
    static constexpr double kAntsWidth = 2.0;

    // The view as typed (and turned), confirmed on the screen.
    void take_view(double percent, bool turned)
    {
        type_zoom(std::to_string(int(percent)));
        view_ = ViewPrediction{kWidth, kHeight, zoom_for_typed_percent(percent)};
        if (turned)
            view_.degrees = turn_view_30_degrees();
        expect_view(view_, "the view");
    }

    // The window pixel that shows picture point p.
    std::pair<int, int> window_at(Point p) const
    {
        const double a = view_.degrees * M_PI / 180.0;
        const double u = p.x - kWidth / 2.0, v = p.y - kHeight / 2.0;
        const double dx = std::cos(a) * u + std::sin(a) * v, dy = -std::sin(a) * u + std::cos(a) * v;
        const double cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
        return {int(std::lround(cx + view_.zoom * dx - 0.5)), int(std::lround(cy + view_.zoom * dy - 0.5))};
    }
    // The picture point in the middle of window pixel (x, y).
    Point picture_at(int x, int y) const
    {
        double u = 0, v = 0;
        view_.picture_at(content_, x, y, &u, &v);
        return {u + kWidth / 2.0, v + kHeight / 2.0};
    }
    // A person's drag from picture point a to b; the corners of the box of
    // whole picture pixels it spans, the pixels under the pointer's pixels
    // included.
    std::pair<Point, Point> drag_between(Point a, Point b)
    {
        const auto [ax, ay] = window_at(a);
        const auto [bx, by] = window_at(b);
        drag(ax, ay, bx, by, 12);
        const Point p = picture_at(ax, ay), q = picture_at(bx, by);
        return {{std::floor(std::min(p.x, q.x)), std::floor(std::min(p.y, q.y))},
                {std::floor(std::max(p.x, q.x)) + 1, std::floor(std::max(p.y, q.y)) + 1}};
    }
    // How far from a predicted edge, in window pixels, a pixel is certain:
    // one pixel (its corners may reach across the edge); one more where the
    // pointer's pixel spans several picture pixels or crosses them; and
    // above 100 % a picture pixel and a half more, as the view may place the
    // picture a window pixel off the predicted centre (the canvas's edges
    // may lie one off), which moves the picture pixel under the pointer.
    double margin() const
    {
        return 1.0 + (view_.zoom < 1.0 || view_.degrees != 0.0 ? 1.0 : 0.0) +
               (view_.zoom > 1.0 ? 1.5 * view_.zoom : 0.0);
    }

    // Every canvas pixel of `s` deeper than the margin in `region` is
    // `inside`, every one as far out of it `outside` (those within 2 pixels
    // of the canvas's edge aside); the first few wrong into `problem`.
    bool shows(const Shot& s, const Depth& region, uint32_t inside, uint32_t outside, std::string* problem,
               double extra_margin = 0.0) const
    {
        const double m = margin() + extra_margin;
        int wrong = 0, counted_inside = 0;
        std::ostringstream out;
        for (int y = s.area.top; y < s.area.bottom; ++y)
            for (int x = s.area.left; x < s.area.right; ++x) {
                if (!content_.contains(x, y) || view_.depth(content_, x, y) < 2.0)
                    continue;
                const Point p = picture_at(x, y);
                const double d = region(p.x, p.y) * view_.zoom;
                if (std::abs(d) <= m)
                    continue;
                const uint32_t want = d > 0 ? inside : outside;
                counted_inside += d > 0;
                if (!near(s.at(x, y), want) && ++wrong <= 4)
                    out << "pixel (" << x << ", " << y << ") = picture (" << p.x << ", " << p.y << ") is "
                        << std::hex << s.at(x, y) << ", not " << want << std::dec << "; ";
            }
        if (counted_inside < 20)
            out << "only " << counted_inside << " pixels inside; ";
        *problem = out.str() + std::to_string(wrong) + " wrong";
        return wrong == 0 && counted_inside >= 20;
    }
    // Waits for the content to show `region` in `inside` on `outside`.
    void expect_shows(const Depth& region, uint32_t inside, uint32_t outside, const std::string& what)
    {
        std::string problem;
        // Marching ants never let the window settle: with a selection the
        // content is looked at as it stands, the pointer off it.
        const auto look = [&] {
            if (!selected_)
                return settled();
            move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
            return shot(content_);
        };
        // The ants run over the edge of what a selection shows.
        const double beside = selected_ ? kAntsWidth : 0.0;
        const bool ok =
            wait_until([&] { return shows(look(), region, inside, outside, &problem, beside); }, 10);
        EXPECT_TRUE(ok) << what << ": " << problem;
    }
    // The marching ants: inverted pixels (neither paper nor black) among
    // the pixels of the predicted outline of `region`, on at least a
    // quarter of them, and the paper everywhere else. The ants move, so the
    // window is looked at as it stands.
    void expect_ants(const Depth& region, const std::string& what)
    {
        std::string problem;
        const auto ants_on_edge = [&] {
            const Shot s = shot(content_);
            int on_edge = 0, ants = 0;
            for (int y = s.area.top; y < s.area.bottom; ++y)
                for (int x = s.area.left; x < s.area.right; ++x) {
                    const Point p = picture_at(x, y);
                    if (view_.depth(content_, x, y) < 0.5 || std::abs(region(p.x, p.y) * view_.zoom) > 0.5)
                        continue;
                    ++on_edge;
                    ants += s.at(x, y) != kPaper;
                }
            problem = std::to_string(ants) + " of " + std::to_string(on_edge) + " edge pixels show ants";
            return on_edge > 40 && ants * 4 >= on_edge;
        };
        EXPECT_TRUE(wait_until(ants_on_edge, 10)) << what << ": " << problem;
        // Away from the outline (further than the ants' width) the paper stays.
        expect_paper_off(region, what + ", away from the outline");
    }
    // The paper everywhere but on the selection's outline `region`.
    void expect_paper_off(const Depth& region, const std::string& what)
    {
        expect_shows(region, kPaper, kPaper, what);
    }
    // Effects > Fill by its key, with the dialog's starting choice (the
    // current colour, black, at full opacity): true once the dialog went.
    bool fill_black()
    {
        const Shot before = settled();
        command_key(frame_, XK_f);
        if (!wait_until([&] { return !(still() == before); }, 10))
            return false;
        const Shot dialog = still();
        key(frame_, XK_Return);
        return wait_until([&] { return !(still() == dialog); }, 10);
    }
    void undo() { command_key(frame_, XK_z); }
    // The settled pixels of `b` against golden picture `name` (written
    // afresh with LUMARTI_UPDATE_GOLDEN=1): the anti-aliased edge's levels
    // may round a level or two apart from one run to the next, no more.
    void expect_golden_fill(const palette_app::Box& b, const std::string& name)
    {
        const auto seen = [&] {
            const Shot s = part(settled(), ScreenRect{b.left, b.top, b.right(), b.bottom()});
            return std::vector<unsigned long>(s.pixels.begin(), s.pixels.end());
        };
        if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr)
            palette_app::expect_golden(seen(), b, name);
        const std::vector<unsigned long> want = palette_app::golden_pixels(b, name);
        ASSERT_FALSE(want.empty()) << name;
        size_t apart = 0;
        const auto near_golden = [&] {
            const std::vector<unsigned long> now = seen();
            apart = 0;
            for (size_t i = 0; i < now.size(); ++i)
                for (int shift : {0, 8, 16})
                    if (std::abs(int((now[i] >> shift) & 0xFF) - int((want[i] >> shift) & 0xFF)) > 2) {
                        ++apart;
                        break;
                    }
            return apart == 0;
        };
        EXPECT_TRUE(wait_until(near_golden, 10)) << name << ": " << apart << " pixels apart";
    }
    bool select_item(int item) { return choose_menu_item(frame_, kSelectTitle, item, kSelectSeparators); }
    // Select > Modify > `item` with `pixels` typed into its dialog (124),
    // whose width field starts selected.
    bool modify_selection(int item, int pixels)
    {
        const Shot before = settled_content();
        if (!submenu_item(kSelectTitle, kSelectSeparators, kModify, item) ||
            !wait_until([&] { return !(settled_content() == before); }, 10))
            return false;
        wait_idle(frame_);
        type_text(frame_, std::to_string(pixels));
        key(frame_, XK_Return);
        wait_idle(frame_);
        return true;
    }
    // The frame but the document's content (where the ants march).
    Shot settled_content()
    {
        wait_idle(frame_);
        return shot(ScreenRect{0, kMenuBarHeight, whole_frame().right, content_.top});
    }
    // Channels card: its list is the next black frame line across the
    // list's width below the Layers list; the card's menu marker right of
    // it in the strip above.
    std::optional<layers_list_app::Rect> find_channels(const layers_list_app::Rect& layers)
    {
        constexpr int width = layers_list_app::kListWidth;
        for (int y = layers.top + 190; y < layers.top + 400; ++y) {
            const std::vector<unsigned long> line = pixels(frame_, layers.left, y, width + 20, 1);
            bool frame_line = true;
            for (int x = 0; x < width - 20 && frame_line; ++x)
                frame_line = (line[size_t(x)] & 0xFFFFFF) == 0;
            if (frame_line && (line[size_t(width + 10)] & 0xFFFFFF) != 0)
                return layers_list_app::Rect{layers.left, y, width, 190};
        }
        return std::nullopt;
    }
    // Item `item` of the Channels card's menu, below `separators`
    // separators (8 pixels each; items are 19 high): pressed on the marker,
    // let go on the item. The menu may open above the marker where the
    // screen ends below it: its top is the black frame line found going up
    // its right margin while the pointer is left of the menu.
    void channels_menu(const layers_list_app::Rect& channels, int item, int separators)
    {
        constexpr int kItem = 19;
        const int x = channels.right() + 12, y = channels.top - 12;
        move_to(frame_, x, y);
        button(true);
        wait_idle(frame_);
        move_to(frame_, x - 200, y + 3);
        wait_idle(frame_);
        int first = y + 3;
        for (int v = y + 3; v > kMenuBarHeight; --v)
            if ((pixels(frame_, x + 20, v, 1, 1)[0] & 0xFFFFFF) == 0) {
                first = v + 1 + kItem / 2;
                break;
            }
        move_to(frame_, x - 60, first + (item - 1) * kItem + separators * 8);
        wait_idle(frame_);
        button(false);
    }
    void expect_repaint_equals_redraw(const std::string& what)
    {
        const Shot repainted = settled();
        ASSERT_TRUE(choose_view_item(kRedraw)) << what;
        EXPECT_TRUE(wait_until([&] { return settled() == repainted; }, 3))
            << what << ": Redraw drew the window otherwise than it stood";
    }

    ViewPrediction view_{kWidth, kHeight, 1.0};
    bool selected_ = false; // a selection shows its ants
};

class ShapeToolViews : public ShapeSelectionProgram, public testing::WithParamInterface<ViewCase> {};

TEST_P(ShapeToolViews, RectangleAndOvalFillWhatTheDragPredicts)
{
    const ViewCase& view = GetParam();
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    take_view(view.percent, view.turned);

    // The Rectangle tool by its letter; the rectangle of the drag's box.
    key(frame_, XK_i);
    wait_idle(frame_);
    const auto [r0, r1] = drag_between({440, 210}, {520, 280});
    const Depth rectangle = box(r0, r1);
    expect_shows(rectangle, kBlack, kPaper, "the rectangle");

    // The Oval tool: the ellipse of its drag's box, beside the rectangle.
    key(frame_, XK_j);
    wait_idle(frame_);
    const auto [o0, o1] = drag_between({440, 310}, {520, 380});
    const Depth oval = ellipse(o0, o1);
    expect_shows([&](double x, double y) { return std::max(rectangle(x, y), oval(x, y)); }, kBlack, kPaper,
                 "the oval beside the rectangle");
    expect_repaint_equals_redraw("the two shapes");
    quit_without_saving();
}

// The rectangular and the oval selection tools and Select > All: the ants
// run along what each selects, and a black Fill lands inside it (Undo takes
// it away again).
TEST_F(ShapeSelectionProgram, SelectionDragsAndSelectAllTakeTheFill)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    take_view(100, false);
    const Depth whole = box({0, 0}, {kWidth, kHeight});
    selected_ = true;

    // Each selection tool by its letter; the oval's selection takes the
    // rectangle's place (the paper away from its outline shows it).
    struct SelectionDrag {
        KeySym tool;
        Point from, to;
        bool oval;
        std::string name;
    };
    const SelectionDrag drags[] = {{XK_r, {150, 150}, {350, 300}, false, "the rectangular selection"},
                                   {XK_o, {450, 150}, {700, 450}, true, "the oval selection"}};
    for (const SelectionDrag& d : drags) {
        key(frame_, d.tool);
        wait_idle(frame_);
        const auto [a, b] = drag_between(d.from, d.to);
        const Depth selected = d.oval ? ellipse(a, b) : box(a, b);
        expect_ants(selected, d.name);
        ASSERT_TRUE(fill_black()) << d.name;
        expect_shows(selected, kBlack, kPaper, d.name + " filled");
        undo();
        expect_paper_off(selected, d.name + ", the fill undone");
    }

    ASSERT_TRUE(select_item(kSelectAll));
    expect_ants(whole, "Select All");
    ASSERT_TRUE(fill_black());
    expect_shows(whole, kBlack, kBlack, "the fill of all");
    quit_without_saving();
}

// An oval shape made the selection from the Channels card's menu; Widen,
// Contract and Border by 10 pixels each move the Fill's edge by the offset;
// Undo gives back the selection before the border. The widened oval's fill
// is held against its golden picture; a saved document opens with the
// selection it had.
TEST_F(ShapeSelectionProgram, AnOvalShapesSelectionWidensContractsBordersAndIsSaved)
{
    const std::optional<layers_list_app::Rect> layers = open_document_beside_list(kWidth, kHeight, kPaper);
    ASSERT_TRUE(layers.has_value()) << read_text(log_);
    const std::optional<layers_list_app::Rect> channels = find_channels(*layers);
    ASSERT_TRUE(channels.has_value()) << "no Channels card";
    take_view(100, false);
    key(frame_, XK_j);
    wait_idle(frame_);
    const auto [o0, o1] = drag_between({340, 250}, {460, 340});
    const Depth oval = ellipse(o0, o1);
    expect_shows(oval, kBlack, kPaper, "the oval shape");

    // Make Selection: the shape goes, its outline selects.
    channels_menu(*channels, 11, 1);
    selected_ = true;
    expect_paper_off(oval, "the shape made the selection");
    const auto fill_lands = [&](const Depth& region, const std::string& what) {
        ASSERT_TRUE(fill_black()) << what;
        expect_shows(region, kBlack, kPaper, what);
        undo();
        expect_paper_off(region, what + ", undone");
    };
    fill_lands(oval, "the oval's selection");

    ASSERT_TRUE(modify_selection(kWiden, 10));
    ASSERT_TRUE(fill_black());
    const Depth widened = ellipse(o0, o1, 10);
    expect_shows(widened, kBlack, kPaper, "widened by 10");
    // Its edge against the golden picture, the marquee hidden meanwhile.
    ASSERT_TRUE(select_item(kMarqueeItem));
    selected_ = false;
    const auto [left, top] = window_at({310, 220});
    const auto [right, bottom] = window_at({490, 370});
    const palette_app::Box around{left, top, right - left, bottom - top};
    expect_golden_fill(around, "widened_oval_fill.ppm");
    ASSERT_TRUE(select_item(kMarqueeItem));
    selected_ = true;
    undo();
    expect_paper_off(widened, "the widened fill undone");

    ASSERT_TRUE(modify_selection(kContract, 10));
    fill_lands(oval, "contracted by 10 again");
    ASSERT_TRUE(modify_selection(kBorder, 10));
    fill_lands([&](double x, double y) { return std::min(-oval(x, y), widened(x, y)); }, "a border of 10");
    undo();
    expect_ants(oval, "the border undone");
    fill_lands(oval, "the border undone");

    const std::string saved = save_as_quit_and_reopen("oval.rif");
    ASSERT_FALSE(saved.empty());
    // The window opens at 100 % again, the whole picture in it, with the
    // selection's ants: the fill alone shows where the view put it.
    // The content is found with the marquee hidden (its ants would bound it).
    ASSERT_TRUE(select_item(kMarqueeItem));
    ASSERT_TRUE(wait_until([&] { return find_content() && content_.width() > 600; }, 20)) << read_text(log_);
    ASSERT_TRUE(select_item(kMarqueeItem));
    fill_lands(oval, "the selection opened again");
    quit_without_saving();
}

// Drawn by hand: with the Lasso a loop selects what it encloses (a black
// Fill lands inside it); a click drops the selection; after Select All a
// loop with Alt held takes its inside out of the selection (the Fill lands
// outside it). With Quick Curve a loop
// drawn while a script records becomes a shape filled with the default
// colour (black) over the disc the loop encloses; Undo takes it away, Redo
// brings it back, and the recorded script played after an Undo draws it
// again.
class FreehandProgram : public ShapeSelectionProgram {
  protected:
    // A person's loop of radius r about picture point c, every 10 degrees,
    // ending where it began.
    void draw_loop(Point c, double r)
    {
        const auto [x0, y0] = window_at({c.x + r, c.y});
        move_to(frame_, x0, y0);
        button(true);
        for (int degrees = 10; degrees <= 360; degrees += 10) {
            const double a = degrees * M_PI / 180.0;
            const auto [x, y] = window_at({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            move_to(frame_, x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        button(false);
        wait_idle(frame_);
    }
    static Depth disc(Point c, double r)
    {
        return [=](double x, double y) { return r - std::hypot(x - c.x, y - c.y); };
    }
    // The content shows `inside` deeper than 3 pixels into `region` and
    // `outside` as far out of it: the fitted outline keeps within that of
    // the hand's loop.
    void expect_loop_shows(const Depth& region, uint32_t inside, uint32_t outside, const std::string& what)
    {
        std::string problem;
        const auto look = [&] {
            move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
            return selected_ ? shot(content_) : settled();
        };
        const double beside = 3.0 + (selected_ ? kAntsWidth : 0.0);
        EXPECT_TRUE(wait_until([&] { return shows(look(), region, inside, outside, &problem, beside); }, 10))
            << what << ": " << problem;
    }
};

TEST_F(FreehandProgram, LassoSelectsInsideOrOutsideAndQuickCurveDrawsTheLoop)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    take_view(100, false);
    const Point left{220, 300};
    const double r = 90;
    const Depth inside_left = disc(left, r);
    const Depth outside_left = [&](double x, double y) { return -inside_left(x, y); };

    // The Lasso by its letter: the loop selects its inside, the Fill lands there.
    key(frame_, XK_l);
    wait_idle(frame_);
    draw_loop(left, r);
    selected_ = true;
    ASSERT_TRUE(fill_black()) << "the lasso's Fill";
    expect_loop_shows(inside_left, kBlack, kPaper, "the lasso's Fill");
    undo();
    expect_loop_shows(inside_left, kPaper, kPaper, "the Fill undone");
    // A click drops the selection; after Select All a loop with Alt held
    // takes its inside out of the selection, leaving what lies outside it.
    click(frame_, window_at({400, 550}).first, window_at({400, 550}).second);
    wait_idle(frame_);
    ASSERT_TRUE(select_item(kSelectAll));
    wait_idle(frame_);
    hold_key(XK_Alt_L, true);
    draw_loop(left, r);
    hold_key(XK_Alt_L, false);
    ASSERT_TRUE(fill_black()) << "the inverted lasso's Fill";
    expect_loop_shows(outside_left, kBlack, kPaper, "the inverted lasso's Fill");
    undo();
    expect_loop_shows(outside_left, kPaper, kPaper, "the inverted Fill undone");
    // Select > None (a click inside the selection would move it).
    ASSERT_TRUE(select_item(kSelectNone));
    wait_idle(frame_);
    selected_ = false;

    // Quick Curve by its letter, recorded: the loop becomes a black disc
    // (drawn clear of the columns where the menus are looked for).
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    wait_idle(frame_);
    key(frame_, XK_q);
    wait_idle(frame_);
    const Depth curve = disc(left, r);
    draw_loop(left, r);
    expect_loop_shows(curve, kBlack, kPaper, "the quick curve");
    ASSERT_TRUE(stop_recording_as("loop")) << "Stop Recording";
    undo();
    expect_loop_shows(curve, kPaper, kPaper, "the quick curve undone");
    command_key(frame_, XK_y);
    expect_loop_shows(curve, kBlack, kPaper, "the quick curve redone");
    undo();
    expect_loop_shows(curve, kPaper, kPaper, "undone again");
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script…";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    expect_loop_shows(curve, kBlack, kPaper, "the played script");
    quit_without_saving();
}

INSTANTIATE_TEST_SUITE_P(Views, ShapeToolViews, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<ViewCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
} // namespace program_test

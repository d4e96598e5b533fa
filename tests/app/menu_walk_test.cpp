// Every menu item answers: the program is started as a user starts it, and
// every item of the menu bar and of the submenus its items open is chosen
// with the mouse, once with no document open and once with a new document
// open. The items come from the compiled 'MENU' resources of the localized
// library; whether an item is enabled, and what choosing it did, come from
// the screen alone. An enabled item must change something the user sees:
// open a window (a dialog, an alert such as "… is not available in this
// version.", a document), change the picture, or change the menus (a check
// mark, a text, an enabled state). Each window is answered with Escape, and
// with Return when Escape leaves it up (a note whose only button is OK).
//
// Handled deliberately:
// - Quit is chosen last in each pass, and the program must then end (a
//   question about unsaved changes is answered "Don't Save"); with a
//   document, Close is chosen just before it and the document window must go.
// - The view commands that put the view back (fit, actual pixels, reset
//   zoom, centre, reset rotation) are each given a view to put back first:
//   zoomed out, turned with the rotate tool and moved with the grabber, on
//   a paper of a colour that shows against the window's white.
// - Screen Mode Toggle is chosen a second time at once, to leave full screen.
// - Redraw draws what is there already; the test first paints over the
//   paper from its own connection, which the redraw must take away.
// - Record Stroke keeps the next stroke, which is what it answers with: a
//   stroke is painted (the question whether to build the start brush is
//   answered Build), and the Strokes menu must then offer what a kept stroke
//   allows.
// - The stacking moves of Layers > Arrange have one empty layer to move
//   (New Layer's): it has nothing to pass, stays where it is (the step can
//   still be undone) and nothing the user sees changes, so they may answer
//   with nothing.
// - The flips mirror the plain paper onto itself, so they may answer with
//   nothing; so may the perspective grid's settings where no perspective
//   grid shows (see kPerspectiveSettings). Showing the perspective grid
//   makes its tool current: the brush is taken back with v before Record
//   Stroke.
// - New Watercolor Layer makes a layer over the whole picture, and Lift
//   Canvas to Watercolor Layer moves the paper into one; their undo steps
//   (the new layer; the canvas, the layer's pigment and the new layer) are
//   taken back with Ctrl+Z at once (and the layer current before New
//   Watercolor Layer selected again), so that the items after them find the
//   picture and its layers as they were.
// - The Help menu's items hand an address to the desktop's opener, which
//   the test stands in for (tests/app/fake_opener.h): each must start it
//   once with one argument.
// - The private settings hold no recent documents, so the File menu has no
//   Open Recent items; the items the program appends while it runs (the open
//   documents of the Window and Clone Source menus) are not in the resources
//   and are not walked, nor are menus the resources leave empty (plug-ins).
#include <map>

#include "tests/app/fake_opener.h"
#include "tests/app/menu_fixture.h"

namespace menu_walk {
namespace {

// The menus of the bar, left to right, as start-up inserts them.
constexpr int16_t kBarMenus[] = {1, 186, 187, 174, 180, 175, 15, 167, 184, 185, 188};
constexpr int16_t kFileMenu = 186;
constexpr int16_t kViewMenu = 175;
constexpr int16_t kLayersMenu = 15;
constexpr int16_t kHelpMenu = 188;

// The commands the walk treats on purpose (see the top of the file).
const std::string kQuit = "Quit";
const std::string kClose = "Close";
const std::string kZoomOut = "Zoom Out";
// The document's paper: apart from the white around the picture, so that a
// turned or moved view shows.
constexpr uint32_t kPaper = 0x3366CC;
const std::string kScreenMode = "Toggle Screen Mode";
const std::string kRecordStroke = "Record Stroke";
const std::string kRedraw = "Clear Current Canvas";
const std::string kSelectAllLayers = "Select All Floaters";
// The water-colour commands taken back at once, with their undo steps.
const std::map<std::string, int> kTakenBack = {{"Wet Paint", 1}, {"Lift Canvas To Water Color Layer", 3}};
const std::set<std::string> kStackingMoves = {"Move Floater To Front", "Move Floater Forwards One Layer",
                                              "Move Floater Back One Layer", "Move Floater To Back"};
// A flip mirrors the plain paper onto itself: nothing the user sees changes.
const std::set<std::string> kFlips = {"Flip Horizontal", "Flip Vertical"};
// The perspective grid's settings show only on the perspective grid: with no
// document there is none, and Reset Grid Position comes before Show
// Perspective Grid, while the plain grid (whose lines always start at the
// picture's corner) is shown.
const std::set<std::string> kPerspectiveSettings = {"Reset Grid Position", "Toggle Show Vertical Grid",
                                                    "Toggle Show Horizontal Grid", "Reset Perspective Grid"};
const std::string kResetGridPosition = "Reset Grid Position";
// Items that light others of their menu: the perspective grid's line
// switches act on it while it shows.
const std::set<std::string> kLightsOthers = {"Toggle Perspective Grid"};

const std::set<std::string> kViewResets = {"Zoom To Fit Screen", "Zoom Actual Pixels", "Reset Zoom",
                                           "Center Image", "Reset Rotate"};

// A menu on the way of the walk: the bar title it hangs from and the items
// that open the submenus down to it.
struct MenuPath {
    size_t title = 0;
    std::vector<size_t> parents;
    int16_t id = 0;
    std::string name; // "File > Preferences"
};

enum class Outcome { kDisabled, kWindow, kPicture, kMenus, kOpened, kSilent, kUnreachable };

const char* outcome_name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::kDisabled:
        return "disabled";
    case Outcome::kWindow:
        return "window";
    case Outcome::kPicture:
        return "picture";
    case Outcome::kMenus:
        return "menus";
    case Outcome::kOpened:
        return "opened";
    case Outcome::kSilent:
        return "SILENT";
    case Outcome::kUnreachable:
        return "UNREACHABLE";
    }
    return "";
}

class MenuWalk : public MenuScreenTest {
  protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        if (IsSkipped())
            return;
        const int16_t file = OktOpenResFile((resources() + "/LumartiIntl.rsr").c_str(), kOktResReadOnly);
        ASSERT_GE(file, 0);
        std::vector<int16_t> pending(std::begin(kBarMenus), std::end(kBarMenus));
        while (!pending.empty()) {
            const int16_t id = pending.back();
            pending.pop_back();
            if (menus_.count(id))
                continue;
            std::optional<SourceMenu> menu = read_menu_resource(id);
            ASSERT_TRUE(menu.has_value()) << "MENU " << id;
            for (const SourceItem& item : menu->items)
                if (item.submenu != 0)
                    pending.push_back(item.submenu);
            menus_[id] = *menu;
        }
        OktCloseResFile(file);
    }

    // Starts the program and waits for its bar.
    void start_program()
    {
        log_ = home_.path() + "/walk.log";
        pid_ = start_with(opener_.on_path(child_environment()), {}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        ASSERT_NE(frame_, 0u) << read_text(log_);
        titles_ = menu_titles(frame_);
        ASSERT_EQ(titles_.size(), std::size(kBarMenus)) << "the bar's titles";
        state_ = settled();
    }

    // The bar's menus and the submenus their items open, depth first.
    std::vector<MenuPath> all_menus()
    {
        std::vector<MenuPath> paths;
        for (size_t t = 0; t < std::size(kBarMenus); ++t)
            collect(MenuPath{t, {}, kBarMenus[t], readable(menus_.at(kBarMenus[t]).title)}, &paths);
        return paths;
    }
    void collect(const MenuPath& path, std::vector<MenuPath>* out)
    {
        out->push_back(path);
        const SourceMenu& menu = menus_.at(path.id);
        for (size_t i = 1; i <= menu.items.size(); ++i) {
            const SourceItem& item = menu.items[i - 1];
            if (item.submenu == 0 || !menus_.count(item.submenu) || menus_.at(item.submenu).items.empty())
                continue;
            MenuPath sub = path;
            sub.parents.push_back(i);
            sub.id = item.submenu;
            sub.name += " > " + readable(item.label);
            collect(sub, out);
        }
    }
    MenuPath menu_path(int16_t id)
    {
        for (const MenuPath& path : all_menus())
            if (path.id == id)
                return path;
        ADD_FAILURE() << "no menu " << id;
        return MenuPath{};
    }
    size_t item_of(int16_t id, const std::string& command)
    {
        const SourceMenu& menu = menus_.at(id);
        for (size_t i = 1; i <= menu.items.size(); ++i)
            if (menu.items[i - 1].command == command)
                return i;
        ADD_FAILURE() << "no " << command << " in menu " << id;
        return 0;
    }

    // ---- The screen

    std::vector<uint32_t> below_bar() { return frame_from(frame_, kMenuBarHeight); }
    std::vector<uint32_t> bar()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        return area(frame_, 0, 0, attributes.width, kMenuBarHeight);
    }
    // The frame below the bar once it stopped changing. The pointer is moved
    // to the empty end of the bar first, off any brush outline it left on
    // the canvas, and the frame must then stay still for a few polls (the
    // program erases the outline when the pointer leaves the canvas).
    std::vector<uint32_t> settled()
    {
        move_to(frame_, titles_.back().second + 200, kMenuBarHeight / 2);
        std::vector<uint32_t> last = below_bar();
        int still = 0;
        for (int tries = 0; tries < 500; ++tries) {
            wait_idle(frame_);
            std::vector<uint32_t> now = below_bar();
            still = now == last ? still + 1 : 0;
            if (still >= 3)
                return now;
            last = std::move(now);
        }
        return last;
    }
    std::vector<uint32_t> box_pixels(const MenuBox& box)
    {
        return area(frame_, box.left, box.top, box.right - box.left, box.bottom - box.top);
    }

    // ---- Working the menus

    // Presses on the menu's bar title and holds the button while the pointer
    // opens the submenus on the way. The menu's box, or nothing (with the
    // button released) when a menu did not show.
    std::optional<MenuBox> open_menu(const MenuPath& path)
    {
        const std::pair<int, int>& title = titles_[path.title];
        move_to(frame_, (title.first + title.second) / 2, kMenuBarHeight / 2);
        button(true);
        // A menu is open once its frame measures as its items lay it out
        // (the paper behind it may be as white as a menu).
        const SourceMenu* menu = &menus_.at(kBarMenus[path.title]);
        std::optional<MenuBox> box;
        poll_until(
            [&] {
                box = title_highlighted(frame_, title)
                          ? measure_menu(frame_, title.first, kMenuBarHeight + 1, *menu)
                          : std::nullopt;
                return box.has_value();
            },
            5);
        for (size_t parent : path.parents) {
            if (!box)
                break;
            const int top = box->item_tops[parent - 1];
            move_to(frame_, box->left + 6, box->item_middle(parent));
            const MenuBox outer = *box;
            menu = &menus_.at(menu->items[parent - 1].submenu);
            poll_until(
                [&] {
                    box = submenu_open(frame_, outer, top)
                              ? measure_menu(frame_, outer.right + 1, top + 1, *menu)
                              : std::nullopt;
                    return box.has_value();
                },
                5);
        }
        if (!box)
            release_outside();
        return box;
    }
    // Lets the button go over the empty end of the bar, choosing nothing,
    // and waits until the menus have given back what they covered.
    void release_outside()
    {
        move_to(frame_, titles_.back().second + 200, kMenuBarHeight / 2);
        button(false);
        poll_until([&] { return below_bar() == state_; }, 5);
    }
    // Whether the command's title is still highlighted `seconds` on: the
    // command keeps a window up.
    bool still_running(const std::pair<int, int>& title, double seconds)
    {
        return !poll_until([&] { return !title_highlighted(frame_, title); }, seconds);
    }
    // Moves into the open menu along the row it opened at, then to the item,
    // and lets the button go once the item is highlighted; false, with no
    // choice, when it never is.
    bool release_on(const MenuBox& box, size_t item)
    {
        move_to(frame_, box.left + 6, box.top + 1);
        move_to(frame_, box.left + 6, box.item_middle(item));
        if (!poll_until([&] { return item_highlighted(frame_, box, item); }, 5)) {
            release_outside();
            return false;
        }
        button(false);
        return true;
    }

    // The enabled items of a menu, as it shows them now.
    std::vector<size_t> enabled_items(const MenuPath& path)
    {
        std::vector<size_t> enabled;
        std::optional<MenuBox> box = open_menu(path);
        EXPECT_TRUE(box.has_value()) << path.name << " does not open";
        if (!box)
            return enabled;
        const SourceMenu& menu = menus_.at(path.id);
        for (size_t i = 1; i <= menu.items.size(); ++i)
            if (!menu.items[i - 1].separator && menu.items[i - 1].submenu == 0 &&
                item_enabled(frame_, *box, i))
                enabled.push_back(i);
        release_outside();
        return enabled;
    }

    // After a choice: waits until the command is over (its title no longer
    // highlighted), answering what it keeps up meanwhile, Escape first and
    // then Return. True when a window was answered.
    bool wait_for_command(const MenuPath& path, bool* over)
    {
        const std::pair<int, int>& title = titles_[path.title];
        const auto done = [&] { return !title_highlighted(frame_, title); };
        // The title is cheap to look at; the frame is looked at now and then
        // while the command runs. A change with the title still highlighted
        // a moment later is a window the command waits on.
        bool window = false;
        int looks = 0;
        *over = poll_until(
            [&] {
                if (done())
                    return true;
                window = ++looks % 16 == 0 && below_bar() != state_ && still_running(title, 0.025);
                return window;
            },
            10);
        if (!window)
            return false;
        // Escape is given a moment: a note with only OK keeps still, and Return answers it.
        for (int round = 0; round < 4 && !done(); ++round) {
            key(frame_, XK_Escape);
            if (poll_until(done, 0.025))
                break;
            key(frame_, XK_Return);
            poll_until(done, 2);
        }
        *over = done();
        return true;
    }

    // Chooses item `item` of the menu and tells what it did; the frame as
    // the choice left it becomes the state the next one is compared with.
    Outcome choose(const MenuPath& path, size_t item)
    {
        const std::vector<uint32_t> bar_before = bar();
        std::optional<MenuBox> box = open_menu(path);
        if (!box)
            return Outcome::kUnreachable;
        if (!item_enabled(frame_, *box, item)) { // an earlier choice turned it off
            release_outside();
            return Outcome::kDisabled;
        }
        const std::vector<uint32_t> menu_before = box_pixels(*box);
        if (!release_on(*box, item))
            return Outcome::kUnreachable;
        bool over = false;
        const bool window = wait_for_command(path, &over);
        EXPECT_TRUE(over) << path.name << " > " << readable(menus_.at(path.id).items[item - 1].label)
                          << ": the command never ends";
        const std::vector<uint32_t> before = state_;
        state_ = settled();
        if (window)
            return Outcome::kWindow;
        if (state_ != before)
            return Outcome::kPicture;
        if (bar() != bar_before)
            return Outcome::kMenus;
        // Nothing else changed: the menu itself may show it.
        std::optional<MenuBox> again = open_menu(path);
        const bool menu_changed = again && box_pixels(*again) != menu_before;
        if (again)
            release_outside();
        return menu_changed ? Outcome::kMenus : Outcome::kSilent;
    }

    // ---- The view to put back

    // The middle of the paper: the area of its colour below the bar.
    // The middle of the paper: the box of its colour's runs, passing over
    // runs too short to be the canvas (the Layers palette's thumbnail of it).
    OktPoint paper_middle()
    {
        constexpr int kLeastRun = 40;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const std::vector<uint32_t> frame = below_bar();
        const int width = attributes.width, height = int(frame.size() / size_t(width));
        int left = width, right = 0, top = height, bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width;) {
                int end = x;
                while (end < width && (frame[size_t(y) * size_t(width) + size_t(end)] & 0xFFFFFF) == kPaper)
                    ++end;
                if (end - x >= kLeastRun) {
                    left = std::min(left, x);
                    right = std::max(right, end - 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                x = std::max(end, x + 1);
            }
        return OktPoint{int16_t(kMenuBarHeight + (top + bottom) / 2), int16_t((left + right) / 2)};
    }
    // A drag on the paper with the space bar (and `modifier`, if any) held,
    // from `start_dx` right of its middle: the grabber, or with Alt the
    // rotate tool (which turns about the middle, so a drag that starts
    // there names no angle).
    void view_tool_drag(KeySym modifier, int dx, int dy, int start_dx = 0)
    {
        XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
        const KeyCode space = XKeysymToKeycode(display_, XK_space);
        const KeyCode held = modifier != NoSymbol ? XKeysymToKeycode(display_, modifier) : 0;
        XTestFakeKeyEvent(display_, space, True, CurrentTime);
        if (held)
            XTestFakeKeyEvent(display_, held, True, CurrentTime);
        drag_on_paper(dx, dy, start_dx);
        if (held)
            XTestFakeKeyEvent(display_, held, False, CurrentTime);
        XTestFakeKeyEvent(display_, space, False, CurrentTime);
        XSync(display_, False);
        state_ = settled();
    }
    // A drag across the paper by `dx`, `dy`, from `start_dx` right of its middle.
    void drag_on_paper(int dx, int dy, int start_dx = 0)
    {
        const int h = paper_.h + start_dx;
        move_to(frame_, h, paper_.v);
        button(true);
        for (int step = 1; step <= 4; ++step) {
            move_to(frame_, h + dx * step / 4, paper_.v + dy * step / 4);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        button(false);
        state_ = settled();
    }
    // Paints a stroke across the paper and tells whether the menu's enabled
    // items changed with it. The first press asks to build the start brush
    // (answered Build, its default), so the stroke is painted again.
    Outcome stroke_changes(const MenuPath& path)
    {
        const std::vector<size_t> before = enabled_items(path);
        drag_on_paper(80, 40);
        key(frame_, XK_Return);
        state_ = settled();
        drag_on_paper(80, 40);
        return enabled_items(path) != before ? Outcome::kMenus : Outcome::kSilent;
    }
    // Paints a square over the middle of the paper through the test's own
    // connection, as another program's drawing would leave it.
    void paint_over_paper()
    {
        const GC gc = XCreateGC(display_, frame_, 0, nullptr);
        XSetForeground(display_, gc, 0xFF00FF);
        XFillRectangle(display_, frame_, gc, paper_.h - 40, paper_.v - 40, 80, 80);
        XFreeGC(display_, gc);
        XSync(display_, False);
        state_ = settled();
    }
    // Zooms out (so that the picture's edges show), turns and moves the
    // view, each of which must show.
    void move_view_away()
    {
        const std::vector<uint32_t> before = state_;
        EXPECT_EQ(choose(menu_path(kViewMenu), item_of(kViewMenu, kZoomOut)), Outcome::kPicture)
            << "zooming out";
        view_tool_drag(XK_Alt_L, 0, -60, 100);
        view_tool_drag(NoSymbol, -40, -30);
        EXPECT_NE(state_, before) << "the view did not move";
    }

    // ---- The walk

    // Chooses every enabled item but Quit and Close; each must answer.
    void walk(const char* pass)
    {
        const Clock::time_point started = Clock::now();
        std::map<Outcome, int> counts;
        for (const MenuPath& path : all_menus()) {
            const SourceMenu& menu = menus_.at(path.id);
            std::vector<size_t> enabled = enabled_items(path);
            for (size_t i = 1; i <= menu.items.size(); ++i) {
                const SourceItem& item = menu.items[i - 1];
                if (item.separator || item.submenu != 0 || item.command == kQuit || item.command == kClose)
                    continue;
                Outcome outcome = Outcome::kDisabled;
                if (std::find(enabled.begin(), enabled.end(), i) != enabled.end()) {
                    if (item.command == kRecordStroke) {
                        key(frame_, XK_v);
                        state_ = settled();
                    }
                    if (kViewResets.count(item.command))
                        move_view_away();
                    if (item.command == kRedraw)
                        paint_over_paper();
                    outcome = choose(path, i);
                    if (item.command == kScreenMode && outcome != Outcome::kDisabled) {
                        EXPECT_EQ(choose(path, i), Outcome::kPicture) << "full screen is left again";
                    }
                    if (kTakenBack.count(item.command) && outcome == Outcome::kPicture) {
                        for (int step = 0; step < kTakenBack.at(item.command); ++step) {
                            command_key(frame_, XK_z);
                            state_ = settled();
                        }
                        // Undo makes the layer that was current current again, but
                        // leaves it unselected: it is selected as it was.
                        if (path.id == kLayersMenu)
                            (void)choose(path, item_of(kLayersMenu, kSelectAllLayers));
                    }
                    // The items it lights are chosen after it.
                    if (kLightsOthers.count(item.command) && outcome != Outcome::kDisabled)
                        enabled = enabled_items(path);
                    if (item.command == kRecordStroke && outcome == Outcome::kSilent)
                        outcome = stroke_changes(path);
                    if (path.id == kHelpMenu && outcome == Outcome::kSilent && opener_.wait_for(++opened_))
                        outcome = Outcome::kOpened;
                }
                ++counts[outcome];
                const std::string name = path.name + " > " + readable(item.label);
                if (outcome != Outcome::kDisabled)
                    std::printf("%s: %s: %s\n", pass, name.c_str(), outcome_name(outcome));
                const bool grid_unseen =
                    kPerspectiveSettings.count(item.command) &&
                    (std::string(pass) == "no document" || item.command == kResetGridPosition);
                if (!kStackingMoves.count(item.command) && !kFlips.count(item.command) && !grid_unseen) {
                    EXPECT_NE(outcome, Outcome::kSilent) << pass << ": " << name << " does nothing";
                }
                EXPECT_NE(outcome, Outcome::kUnreachable) << pass << ": " << name << " cannot be chosen";
            }
        }
        for (const std::string& address : opener_.single_arguments())
            EXPECT_FALSE(address.empty()) << pass << ": the opener takes one argument";
        std::printf("%s: %.0f ms:", pass, milliseconds_since(started));
        for (const auto& [outcome, count] : counts)
            std::printf(" %s %d", outcome_name(outcome), count);
        std::printf("\n");
    }

    // Chooses the File menu's `command` and presses `answer` while the
    // command keeps its title highlighted.
    bool choose_answering(const std::string& command, KeySym answer)
    {
        const MenuPath path = menu_path(kFileMenu);
        std::optional<MenuBox> box = open_menu(path);
        const size_t item = item_of(kFileMenu, command);
        if (!box || !item_enabled(frame_, *box, item) || !release_on(*box, item))
            return false;
        const std::pair<int, int>& title = titles_[path.title];
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (poll_until([&] { return !title_highlighted(frame_, title); }, 1))
                return true;
            key(frame_, answer);
        }
        return false;
    }
    // Quit must end the program.
    void quit()
    {
        const MenuPath path = menu_path(kFileMenu);
        std::optional<MenuBox> box = open_menu(path);
        ASSERT_TRUE(box.has_value());
        ASSERT_TRUE(release_on(*box, item_of(kFileMenu, kQuit)));
        int status = wait_exit(pid_, 2);
        for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
            key(frame_, XK_n);
            status = wait_exit(pid_, 1);
        }
        EXPECT_EQ(status, 0) << read_text(log_);
    }

    std::map<int16_t, SourceMenu> menus_;
    program_test::FakeOpener opener_{home_.path()};
    size_t opened_ = 0; // the opener's starts the Help menu asked for
    std::string log_;
    pid_t pid_ = -1;
    Window frame_ = 0;
    std::vector<std::pair<int, int>> titles_;
    std::vector<uint32_t> state_; // the frame below the bar as the last choice left it
    OktPoint paper_{};
};

TEST_F(MenuWalk, EveryItemAnswersWithoutADocument)
{
    start_program();
    walk("no document");
    quit();
}

TEST_F(MenuWalk, EveryItemAnswersWithADocument)
{
    write_new_document_prefs(640, 480, kPaper);
    start_program();
    const std::vector<uint32_t> empty = state_;
    command_key(frame_, XK_n);
    ASSERT_TRUE(wait_until([&] { return below_bar() != empty; }, 10)) << "no New dialog";
    settled();
    key(frame_, XK_Return); // the New dialog's settings as they stand
    state_ = settled();
    ASSERT_NE(state_, empty) << "no document window";
    paper_ = paper_middle();
    walk("document");
    // Close takes the front document window away, without saving it.
    const std::vector<uint32_t> open = state_;
    EXPECT_TRUE(choose_answering(kClose, XK_n));
    EXPECT_NE(settled(), open);
    quit();
}

} // namespace
} // namespace menu_walk

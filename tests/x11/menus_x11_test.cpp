// A menu opened through the user's hands on the X11 backend (XTest input)
// shows on the X server exactly the picture the same input draws on the
// headless backend: the bar, a dropped menu over a window, a hierarchical
// item lit and its submenu open with an item lit. Both choose the same item
// and put back every pixel they covered.
#include <X11/extensions/XTest.h>

#include <atomic>
#include <thread>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "tests/platform/menu_test_support.h"
#include "tests/x11/x11_fixture.h"

namespace {

constexpr OktPoint kMenuScreen{1024, 1280};
constexpr OktRect kMenuDocument{120, 80, 500, 700};
constexpr uint32_t kMenuDocumentColor = 0x3060A0;
constexpr int kMenuRounds = 500;

// The menus, the window under them, and where the user points.
class MenuScene {
  public:
    MenuScene()
    {
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetMenus();
        OktSetPort(nullptr);
    }
    ~MenuScene()
    {
        OktHeadlessResetMenus();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
    }
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    // Opens the window, answers its updates and draws the bar.
    [[nodiscard]] bool open()
    {
        window_ = OktNewCWindow(nullptr, &kMenuDocument, Counted("Document"), true, kOktDocumentProc,
                                kOktInFront, true, 0);
        file_ = menu_test::make_menu(186, "File", "New/N;Open.../O;(Revert;-;Recent/\x1b!\x2A;Quit/Q");
        sub_ = menu_test::make_menu(42, "Recent", "First;Second;(Third");
        const OktMenuHandle edit = menu_test::make_menu(187, "Edit", "Undo/Z;Redo/Y");
        if (!window_ || !file_ || !sub_ || !edit)
            return false;
        OktCheckMenuItem(file_, 1, true);
        OktInsertMenu(file_, 0);
        OktInsertMenu(edit, 0);
        OktInsertMenu(sub_, kOktHierMenu);
        OktDrawMenuBar();
        const OktRect slot = menu_test::title_slot({"File", "Edit"}, 0);
        title_ = OktPoint{10, int16_t(slot.left + 6)};
        const menu_test::Laid file = menu_test::dropped_from(file_, slot);
        recent_ = file.center(5);
        const OktRect& item = file.items[4];
        submenu_ = menu_test::lay_out(sub_, OktPoint{int16_t(item.top - 1), int16_t(file.frame.right - 1)});
        second_ = submenu_.center(2);
        return settle();
    }

    // Runs the event loop until no update is pending.
    bool settle()
    {
        for (int round = 0; round < kMenuRounds; ++round) {
            OktEventRecord e;
            if (!OktWaitNextEvent(kOktUpdateMask | kOktActivateMask, &e, 1, nullptr))
                return true;
            if (e.what == kOktUpdateEvt)
                draw(OktWindowFromHWND(e.message));
        }
        return false;
    }

    // Waits for the press that starts the tracking: its point.
    static bool pressed(OktPoint* where)
    {
        for (int round = 0; round < kMenuRounds; ++round) {
            OktEventRecord e;
            if (OktWaitNextEvent(kOktMouseDownMask, &e, 1, nullptr)) {
                *where = e.where;
                return true;
            }
        }
        return false;
    }

    OktPoint title() const { return title_; }
    OktPoint recent() const { return recent_; }
    OktPoint second() const { return second_; }
    // A pixel of the submenu's right line, black once it is open.
    OktPoint submenu_edge() const
    {
        return OktPoint{int16_t(submenu_.frame.top + 3), int16_t(submenu_.frame.right - 1)};
    }

  private:
    static void draw(OktWindowRecord* w)
    {
        if (!w)
            return;
        OktBeginUpdate(w);
        window_test::paint(w, kMenuDocumentColor);
        OktEndUpdate(w);
    }

    OktWindowRecord* window_ = nullptr;
    OktMenuHandle file_ = nullptr, sub_ = nullptr;
    OktPoint title_{}, recent_{}, second_{};
    menu_test::Laid submenu_;
};

// The framebuffer, row 0 first, after presenting it.
std::vector<uint32_t> framebuffer_now()
{
    OktScreenPresent();
    const OktPoint size = OktScreenSize();
    std::vector<uint32_t> out;
    for (int v = 0; v < size.v; ++v)
        out.insert(out.end(), OktScreenPixels() + v * OktScreenRowWords(),
                   OktScreenPixels() + v * OktScreenRowWords() + size.h);
    return out;
}

// What the menus left: the picture with the submenu's item lit, the choice,
// and the screen before and after.
struct MenuPictures {
    std::vector<uint32_t> open, before, after;
    int32_t choice = 0;
};

class MenusOnX11 : public X11Fixture {
  protected:
    void SetUp() override
    {
        // The headless picture first: the fixture then puts the X11 backend in.
        OktSetBackend(OktMakeHeadlessBackend(kMenuScreen));
        play_headless();
        if (HasFatalFailure())
            return;
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        focus_window_for_xtest();
    }

    void TearDown() override
    {
        X11Fixture::TearDown();
        OktSetBackend(nullptr);
    }

    void play_headless()
    {
        MenuScene scene;
        ASSERT_TRUE(scene.open());
        headless_.before = framebuffer_now();
        OktHeadlessPostMouse(scene.title().h, scene.title().v, 1, true);
        OktPoint start{};
        ASSERT_TRUE(MenuScene::pressed(&start));
        window_test::Script script({
            [&] { OktHeadlessPostMove(scene.recent().h, scene.recent().v); },
            [&] { OktHeadlessPostMove(scene.second().h, scene.second().v); },
            [&] {
                headless_.open = framebuffer_now();
                OktHeadlessPostMouse(scene.second().h, scene.second().v, 1, false);
            },
        });
        headless_.choice = OktMenuSelect(start);
        OktHiliteMenu(0);
        headless_.after = framebuffer_now();
    }

    // XTest input, in window coordinates.
    void move(OktPoint p)
    {
        int x = 0, y = 0;
        to_root(p.h, p.v, &x, &y);
        XTestFakeMotionEvent(observer_, DefaultScreen(observer_), x, y, CurrentTime);
        XSync(observer_, False);
    }

    void button(bool down)
    {
        XTestFakeButtonEvent(observer_, 1, down ? True : False, CurrentTime);
        XSync(observer_, False);
    }

    bool server_shows_black(OktPoint p)
    {
        const std::vector<uint32_t> one =
            server_pixels(OktRect{p.v, p.h, int16_t(p.v + 1), int16_t(p.h + 1)});
        return one.size() == 1 && (one[0] & 0xFFFFFF) == 0;
    }

    MenuPictures headless_;
};

TEST_F(MenusOnX11, AnOpenMenuShowsTheHeadlessPictureAndChoosesTheSameItem)
{
    ASSERT_EQ(OktScreenSize(), kMenuScreen) << "the scene is laid out for the X11 backend's default screen";
    ASSERT_EQ(headless_.choice, 42 << 16 | 2) << "the headless run chose Second";
    ASSERT_FALSE(headless_.open.empty());

    MenuScene scene;
    ASSERT_TRUE(scene.open());
    const std::vector<uint32_t> before = framebuffer_now();
    EXPECT_EQ(before, headless_.before) << "the same scene before any menu opened";

    // The user plays on the X server while the layer tracks on this thread;
    // the observer connection is the user's alone until it is joined.
    std::atomic<bool> submenuShown{false}, pictureShown{false};
    std::thread user([&] {
        move(scene.title());
        button(true);
        move(scene.recent());
        submenuShown = X11Eventually([&] { return server_shows_black(scene.submenu_edge()); }, 5000);
        move(scene.second());
        pictureShown = X11Eventually(
            [&] {
                return server_pixels(OktRect{0, 0, kMenuScreen.v, kMenuScreen.h}) == headless_.open;
            },
            5000);
        button(false); // always: the tracking ends with the release
    });
    OktPoint start{};
    const bool gotPress = MenuScene::pressed(&start);
    const int32_t choice = gotPress ? OktMenuSelect(start) : 0;
    user.join();

    ASSERT_TRUE(gotPress) << "the press on the title never arrived";
    EXPECT_TRUE(submenuShown) << "the submenu never showed on the server";
    EXPECT_TRUE(pictureShown) << "the server never showed the headless picture of the open menu";
    EXPECT_EQ(choice, headless_.choice);
    OktHiliteMenu(0);
    EXPECT_EQ(framebuffer_now(), headless_.after);
    EXPECT_EQ(framebuffer_now(), before) << "every pixel the menus covered is back";
    EXPECT_TRUE(screen_matches_server(OktScreenBounds()));
}

} // namespace

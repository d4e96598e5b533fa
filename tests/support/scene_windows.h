// tests/support/scene_windows.h: one scene of windows, drawing and input,
// played on whichever backend is current.
//
// The scene opens a document window (the canvas), a second document window
// (the cover) and a floating palette over both, and answers their update
// events by drawing: colour bands, an exclusive-or pattern band, a thick oval
// frame, a thick line, a 32-bit pixel map scaled 2x and text. It then moves
// the cover over the canvas and back, so that the canvas is covered, exposed
// and redrawn, and plays a click in the canvas and the command key with S
// through a SceneUser, which posts the input by the backend's own route. The
// click leaves a mark that the canvas draws on its next update.
//
// Nothing in the scene knows the backend: the same input must give the same
// events and leave the same framebuffer on each one, which is what the tests
// compare. Every step ends with the event loop run (OktWaitNextEvent with a
// short sleep) until no update is pending and the input the step expects has
// arrived, in a bounded number of rounds, so that a fault cannot hang a test.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/okt_types.h"

struct OktEventRecord;
struct OktWindowRecord;

namespace scene {

// The screen the scene is laid out for (v = height, h = width); the X11
// backend opens at this size under the test server too.
constexpr OktPoint kScreen{1024, 1280};

// Screen colours: 0x00RRGGBB.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xE02020;
constexpr uint32_t kGreen = 0x20C040;
constexpr uint32_t kBlue = 0x2040E0;
constexpr uint32_t kOvalColor = 0xC000C0;
constexpr uint32_t kLineColor = 0xE08000;
constexpr uint32_t kCoverColor = 0xF0E68C;
constexpr uint32_t kPaletteColor = 0x008080;
constexpr uint32_t kDesktop = 0x708090; // the layer's desktop colour in 8-bit channels

enum Which : uint8_t { kCanvas, kCover, kPalette };
constexpr size_t kWindowCount = 3;

// Content rectangles (global) as the windows open: two documents side by side
// and the palette over the canvas's lower right and the cover's lower left.
constexpr OktRect kCanvasContent{100, 80, 400, 520};
constexpr OktRect kCoverContent{160, 600, 460, 960};
constexpr OktRect kPaletteContent{300, 440, 420, 640};
// Where the cover's content top-left goes while it covers the canvas.
constexpr OktPoint kCoverOverCanvas{140, 200};

// The canvas's drawing, in its local coordinates (content 440 x 300; the
// grow box's 15 x 15 corner stays clear).
struct Band {
    OktRect rect;
    uint32_t color;
};
constexpr std::array<Band, 3> kBands{{
    {{10, 10, 110, 150}, kRed},
    {{10, 150, 110, 290}, kGreen},
    {{10, 290, 110, 430}, kBlue},
}};
// Painted with the grey pattern in exclusive-or mode across the three bands:
// pixels whose pattern bit is 1 are inverted. Patterns are aligned to the
// screen, so the bit of global (h, v) is 1 where h + v is even.
constexpr OktRect kXorBand{60, 100, 90, 340};
constexpr OktRect kOval{130, 20, 230, 180};
constexpr int16_t kOvalPen = 3;
constexpr OktPoint kLineFrom{175, 230};
constexpr OktPoint kLineTo{275, 330};
constexpr OktPoint kLinePen{4, 6}; // v = height, h = width
// A kCopySide x kCopySide pixel map drawn at twice its size.
constexpr int16_t kCopySide = 16;
constexpr OktRect kCopyTarget{130, 220, 130 + 2 * kCopySide, 220 + 2 * kCopySide};
// Its pixel (h, v); the top byte is set, and the copy must drop it.
constexpr uint32_t copy_source_pixel(int h, int v)
{
    return 0xFF000000u | uint32_t(h * 16) << 16 | uint32_t(v * 16) << 8 | 0x40u;
}
constexpr OktPoint kTextAt{270, 20}; // the baseline's left end
// A mark is a 5 x 5 square centred on the click.
constexpr int16_t kMarkRadius = 2;

// The click (global): in the canvas, clear of its drawing and of the other
// windows.
constexpr OktPoint kClick{350, 140};

// An input event as a program sees it, less its time (which differs by run).
struct InputEvent {
    int16_t what = 0;
    uint32_t message = 0;
    OktPoint where{};
    uint16_t modifiers = 0;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};
std::ostream& operator<<(std::ostream& out, const InputEvent& e);

// Plays the user on one backend. Each call answers false when the backend
// would not take the input.
class SceneUser {
  public:
    virtual ~SceneUser() = default;
    // The pointer goes to `where` (global).
    virtual bool move(OktPoint where) = 0;
    // The left button goes down or up where the pointer is.
    virtual bool button(bool down) = 0;
    // A framework key number goes down or up; `character` is what the key
    // types (0 for modifier keys). Modifier keys are pressed as keys too.
    virtual bool key(uint8_t keycode, uint8_t character, bool down) = 0;
};

// The headless backend's route: the posting hooks of okt_headless.h, each
// key carrying the modifier keys held with it as a keyboard reports them.
class HeadlessUser final : public SceneUser {
  public:
    bool move(OktPoint where) override;
    bool button(bool down) override;
    bool key(uint8_t keycode, uint8_t character, bool down) override;

  private:
    OktPoint pointer_{};
    uint16_t held_ = 0; // modifier bits of the modifier keys down
};

class WindowScene {
  public:
    // Starts from a clean layer: no windows, no events, no input state.
    WindowScene();
    // Disposes the scene's windows and forgets its events.
    ~WindowScene();
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

    // The steps, in this order. Each answers false when a window could not
    // be made, the user's input was refused or the loop did not settle.
    [[nodiscard]] bool open();
    [[nodiscard]] bool cover();   // the cover goes over the canvas
    [[nodiscard]] bool uncover(); // and back where it opened
    // The click at kClick, then command-S: command down, S down, S up,
    // command up.
    [[nodiscard]] bool play_input(SceneUser& user);
    // All four steps.
    [[nodiscard]] bool run(SceneUser& user);

    OktWindowRecord* window(Which w) const { return windows_[w]; }
    // Update events answered for each window so far.
    int updates(Which w) const { return updates_[w]; }
    // Update events whose window was none of the scene's.
    int stray_updates() const { return strays_; }
    // The mouse and key events, in order.
    const std::vector<InputEvent>& input() const { return input_; }

  private:
    bool pump(size_t inputs);
    void handle(const OktEventRecord& e);
    void update(OktWindowRecord* w);
    void click(const OktEventRecord& e);

    std::array<OktWindowRecord*, kWindowCount> windows_{};
    std::array<int, kWindowCount> updates_{};
    int strays_ = 0;
    std::vector<OktPoint> marks_; // canvas-local clicks
    std::vector<InputEvent> input_;
};

} // namespace scene

// palettes/scroll_bar_object.h: a framework scroll bar in a palette (type
// 21) whose range, value and clicks come from the procedures its state name
// selects.
//
// A bar whose page covers its whole range is shown inactive with maximum 0.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "toolkit/counted_string.h"

struct OktControl;
struct OktEventRecord;

struct OktControl;

class scroll_bar_object : public palette_obj {
  public:
    explicit scroll_bar_object(PaletteReadCursor& cursor);
    explicit scroll_bar_object(const PaletteLayerSource& source);
    // In code: a bar over `rect` of a palette-level list, named `list`
    // (counted), whose procedures are those of the state of that name; its
    // control shows at once with value 0, minimum 0 and maximum 1.
    scroll_bar_object(int16_t object_id, PaletteRecord* bar_owner, const OktRect& rect, const uint8_t* list);
    ~scroll_bar_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return 132; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    void SetVisible(bool visible) override;
    void Resize(int16_t dh, int16_t dv) override;
    void BindState(bool bind) override;
    void Redraw(bool mode) override;
    void SetOwner(PaletteRecord* new_owner) override;

    // Puts the bar, its drawing rectangle and its control exactly over
    // `rect`, whatever its anchoring.
    void PlaceAt(const OktRect& rect);
    // Takes a range, a value and a page size as the value procedure reports
    // them: active over minimum .. maximum - page when the page is smaller
    // than the maximum, else inactive with maximum 0.
    void ShowRange(int16_t minimum, int16_t maximum, int16_t value, int16_t page);

    // The framework control, owned; null without an owner window.
    OktControl* control() const { return control_; }

    int16_t click_word = -1;     // -1: the state's click procedure takes clicks
    CountedString63 list_name{}; // the key of the click and value procedures
    CountedString63 state_name{};
    int16_t kept_word_130 = 0;

  private:
    void MakeControl(int16_t value, int16_t minimum, int16_t maximum);
    // Puts the control over the bounds, hidden meanwhile when it shows.
    void FollowBounds();

    OktControl* control_ = nullptr;
};

// What one repeat of a press in a list's scroll bar moves its first row by:
// -1 or 1 in the arrows, -page or page in the page areas, 0 elsewhere.
int32_t list_scroll_step(int16_t part, int32_t page);
// Follows a click in a list's scroll bar: `action` runs on every repeat
// in the arrows and page areas; releasing the thumb scrolls to its value
// through `scroll_to`; the bar then shows `first()`. False without a control
// or window; true for any click the bar took.
bool track_list_scroll_bar(palette_obj* bar, const OktEventRecord& event,
                           void (*action)(OktControl*, int16_t), void (*scroll_to)(int32_t),
                           int32_t (*first)());

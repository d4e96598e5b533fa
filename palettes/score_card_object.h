// palettes/score_card_object.h: a palette card (type 28), a palette object
// that holds other palette objects.
//
// A 16-pixel title strip (disclosure triangle, title, optional menu button,
// close box) and below it, while open, a content area where its children
// are laid out. Floating palette windows stack cards; each custom palette is
// one card whose children sit on a grid of 44-pixel cells. Cards are made in
// code only and have no stored payload.
//
// The card's own state word is 0 while it is shown and 1 while it is
// hidden; its children's are 0 while visible and 1 while the card is
// collapsed or hidden, except that a child whose state word is -1 keeps it.
// While collapsed, children are held relative to the content origin (0, 0).
// The card owns its children: it unbinds and deletes them with itself.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"

class score_card_object : public palette_obj {
  public:
    // `strip` is the title strip. Of the anchor bits 0x100 is cleared and
    // the others set: the card keeps its top and left and stretches to the
    // right. Made collapsed and shown, bound to `card_state_name`.
    score_card_object(int16_t card_id, uint32_t card_flags, PaletteRecord* card_owner, const OktRect& strip,
                      const uint8_t* title, int16_t value, const uint8_t* card_state_name);
    ~score_card_object() override;
    score_card_object(const score_card_object&) = delete;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void MoveContentBy(int16_t dh, int16_t dv) override;
    bool HasExtraHitArea() const override { return true; }
    palette_obj* FindObjectAt(OktPoint point) override;
    void Resize(int16_t dh, int16_t dv) override;
    bool HasFixedValue() override { return true; }
    bool HasIndexValue() override { return true; }
    OktFixed GetFixedValue() override { return value_; }
    int16_t GetIndexValue() override;
    void BindState(bool bind) override;
    void Redraw(bool mode) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    const OktCursor* GetCursor(const OktEventRecord& event) override;

    // Takes the child (unlinked) as the last added, held by this card.
    void AddChild(palette_obj* child);
    // Shows or folds the content area; nothing when already so.
    void Open(bool redraw);
    void Close(bool redraw);
    // Takes the whole card out of its window, or back in.
    void Hide(bool redraw);
    void Show(bool redraw);
    // Places the children on the 44-pixel cells of the content area.
    void LayOut();

    static constexpr int16_t kStripHeight = 16;
    static constexpr int16_t kCell = 44;
    static constexpr int16_t kCellMargin = 10;
    static constexpr int16_t kChildHidden = 1;
    static constexpr int16_t kChildKeeps = -1;

    TQueue children;    // palette_obj, in the order added
    TQueue second_list; // kept empty; not the card's own
    int16_t content_height = kStripHeight;
    uint8_t collapsed = 1;
    uint8_t shown = 1;
    uint8_t title_pressed = 0;
    uint8_t disabled = 0;
    int16_t window_id = -1;     // the floating record showing the card, -1 none
    int16_t palette_number = 0; // the card's entry in the palette table
    int16_t construction_value = 0;
    int16_t menu_id = -1;
    int16_t smallest_content_height = kStripHeight;
    OktMenuHandle menu = nullptr; // the card's menu, not owned
    CountedString63 state_name{};
    int16_t title_width = 0;

  private:
    // The list that holds the card: its state's, or its owner's base list.
    TQueue* HoldingList() const;
    // Moves the cards stored after this one in its list down by dv.
    void MoveFollowingCards(int16_t dv);
    // Moves every child by dv and, unless it keeps its word, gives it
    // `child_state` and the matching visibility.
    void MoveAndMarkChildren(int16_t dv, int16_t child_state);
    void MarkChildren(int16_t child_state);
    // After opening or closing: the record re-laid, the window below the
    // card invalidated.
    void RefreshAfterFold();
    void DrawStrip(const OktRect& clip);
    bool TrackDisclosure(const OktRect& area);
    void PopUpMenu(const OktEventRecord& event);

    OktFixed value_ = 0;
};

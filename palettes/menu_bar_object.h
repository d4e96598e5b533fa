// palettes/menu_bar_object.h: a small menu bar inside a palette (type 26).
//
// Up to five menu titles drawn into the palette's off-screen picture; a click
// pulls a menu down, and sliding sideways along the bar moves to the
// neighbouring menu without a new click. A 'MENU' resource whose name reads
// as a number shifts its title by that many pixels. Stored payload: 28
// bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"

class menu_bar_object : public palette_obj {
  public:
    explicit menu_bar_object(PaletteReadCursor& cursor);
    explicit menu_bar_object(const PaletteLayerSource& source);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }

    static constexpr size_t kPayloadSize = 28;
    static constexpr int16_t kMaxMenus = 5;

    // The stored count held to 1 ... 5: a count from the file never reaches
    // past the five ids.
    int16_t MenuCount() const;
    // The number of titles a click can reach: the highest index, counted
    // from the fifth id down, whose menu exists; 0 when none does.
    int16_t ShownMenuCount() const;
    // The index of the title under local h, of `shown` titles; -1 when the
    // bar takes no click (no titles, or a spacing of 0 or less).
    int16_t TitleAt(int16_t h, int16_t shown) const;
    // The menu of an index, installed for popping up; null when it has none.
    OktMenuHandle MenuAt(int16_t index) const;
    // The pixels the 'MENU' resource's numeric name moves the title by.
    int16_t TitleOffset(int16_t index) const;

    int16_t margin = 0;
    int16_t spacing = 0;
    int16_t count = 0; // as stored
    int16_t menu_ids[kMaxMenus]{};
    uint32_t color_a = 0;  // kept
    uint32_t color_b = 0;  // kept
    int16_t font_id = 0;   // kept
    int16_t text_size = 0; // kept

  private:
    // The extent of title l of `shown` (x0 and x1 in window coordinates).
    void TitleExtent(int16_t l, int16_t shown, int16_t* x0, int16_t* x1) const;
};

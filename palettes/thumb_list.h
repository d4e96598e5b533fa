// palettes/thumb_list.h: the base of the layers and channels lists (rows of
// thumbnails, names and visibility boxes drawn straight into a palette) and
// the thumbnail-size settings both lists share.
//
// CThumbListLumarti frames the list, asks its subclass for the visible rows
// and paints the room below them; it offers the row pieces (selection
// colours, the thumbnail well, bevelled boxes, the eye icon) and double-click
// detection. The settings object lives for the whole run; its two choices
// are kept in the preferences file as 'ThSz' 1 (layers) and 2 (channels),
// named "PRTS", each one 32-bit big-endian choice 0..3. User-interface
// thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palettes/palette_buddy.h"
#include "platform/okt_menus.h"
#include "platform/okt_types.h"

struct OktPixMap;
struct OktPort;
struct OktRegion;

// The saved clip and port around list drawing.
struct ClipState {
    OktRegion* clip = nullptr; // null when no region could be made
    OktPort* port = nullptr;
};

// Saves the current port and `*port`'s clip, makes *port current and clips to `rect`.
void clip_region_save(ClipState& state, const OktRect& rect, OktPort** port);
// Saves the current port and its clip without changing either.
void clip_region_save_port(ClipState& state);
// Sets the saved clip back, frees it and makes the saved port current;
// nothing when no clip region could be made.
void clip_region_restore(ClipState& state);

// Paints or frames the rectangle in 0x00RRGGBB in the current port; the
// foreground colour stays the given one.
void paint_in(uint32_t color, const OktRect& rect);
void frame_in(uint32_t color, const OktRect& rect);

// 'PIKT' `id` centred in `rect`, clipped to it.
void draw_list_icon_centered(int16_t id, const OktRect& rect, OktPort** port);

class CThumbListLumarti : public CPalettedBuddy {
  public:
    CThumbListLumarti() = default;
    ~CThumbListLumarti() override = default;

    // The list drawing: frame, the visible rows, white below them with a
    // grey line under the last row.
    void Draw(OktWindowRecord* window, const OktRect& bounds) override;
    virtual int16_t RowHeight() = 0;
    virtual int16_t FirstVisibleRow() = 0;
    virtual int16_t RowCount() = 0;
    // True when the row's thumbnails are missing from the cache at the current size.
    virtual bool RowNeedsDrawing(int16_t /*row*/) { return true; }
    virtual void DrawRow(int16_t row, const OktRect& list, OktPort* port) = 0;
    // The subclasses keep the number of visible rows and scroll.
    virtual void SetVisibleHeight(int16_t height) = 0;

    // Draw, drawing only the rows that say they need it.
    void DrawStaleRows(OktWindowRecord* window, const OktRect& bounds);
    // True for a second click on the same row within the double-click time
    // and 2 pixels; every call records the click as the last one.
    bool IsDoubleClick(OktPoint point, int16_t row, uint32_t when);

    // Row background: the highlight colour when selected, else white.
    static void SetRowBackColor(bool selected, const OktRect& rect);
    // Row name in the label font: highlight-text colour when selected, else black.
    static void SetRowTextColor(const uint8_t* text, bool selected, const OktRect& rect);
    // The framed well of a thumbnail of `size` at `top_left`, with the pixel
    // map (or none) centred in it, an odd spare pixel to the bottom and right.
    static void DrawThumbnail(const OktPixMap* map, int16_t size, OktPoint top_left, OktPort* port);
    // A flat frame, sunken or raised bevel, optionally filled.
    static void DrawFrame(OktRect rect, bool highlighted, bool sunken, bool fill);
    // The raised box of the eye icon ('PIKT' 128 visible, 129 hidden).
    static void DrawVisibilityBox(OktPort* port, const OktRect& rect, bool highlighted, bool visible);

    uint32_t last_click_time = UINT32_MAX; // no click yet
    OktPoint last_click_point{0, 0};
    int16_t last_click_row = -1;
    uint8_t drawing_stale_only = 0;
};

// The thumbnail sizes of both lists, one object for the run.
class CThumbListSettings {
  public:
    // Pixels of a choice: 1 -> 32, 2 -> 64, 3 -> 96, any other -> 14.
    static int16_t SizeOfChoice(int32_t choice);

    // Start-up: stores the menus, loads the stored choices, checks the items.
    void SetMenus(OktMenuHandle layer_menu, OktMenuHandle mask_menu);
    // Reads 'ThSz' 1 and 2 from the preferences file; missing or bad -> 1.
    void LoadSizes();
    // Shutdown: writes both choices; resource errors stop that id quietly.
    void SaveSizes();
    // Layer menu items 5..8 and mask menu items 14..17.
    void SetLayerThumbSize(int16_t item);
    void SetMaskThumbSize(int16_t item);
    int16_t LayerThumbSize() const { return SizeOfChoice(layer_size_choice); }
    int16_t MaskThumbSize() const { return SizeOfChoice(mask_size_choice); }

    int32_t layer_size_choice = 1;
    OktMenuHandle layer_menu = nullptr;
    int32_t mask_size_choice = 1;
    OktMenuHandle mask_menu = nullptr;

  private:
    void check_menus() const;
};

CThumbListSettings& get_thumb_list_settings();

// The main loop's guarded refresh of a list palette: when palette record
// `palette_record` is shown and open and the area bound to `state` has a list
// buddy, the rows that need it are drawn again.
void refresh_thumb_list_palette(int16_t palette_record, int state);
// Binds the size commands of the two palette menus to the settings.
void bind_thumb_size_commands();

// The stored form of a choice: 4 bytes, big-endian.
std::vector<uint8_t> encode_thumb_size_record(int32_t choice);
// The choice a stored record holds, or none for a record of another length
// or a value outside 0..3.
std::optional<int32_t> decode_thumb_size_record(std::span<const uint8_t> bytes);

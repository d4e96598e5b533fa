// palettes/palette_obj.h: the base of every palette control.
//
// Buttons, sliders, pop-ups, texts, pictures, rules, scroll bars, program
// areas and palette cards all derive from palette_obj. The host (a palette
// window, the property bar, a palette card) draws them in three passes,
// routes clicks, keys and the cursor to them through the virtual operations
// below, and never knows their class. Objects never call program logic: a
// click sends the object's command name to dispatch_named_command, and state
// changes arrive through the state binding table as the Set... operations.
//
// Values cross in four forms (16-bit index, 16.16 fixed, on/off, counted
// text) plus a 32-bit colour; a `mode` argument is the redraw mode: true
// draws at once, false invalidates for the next update. All rectangles are
// in the host window's local coordinates. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_events.h"
#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "script/command_dispatch.h"
#include "toolkit/counted_string.h"
#include "toolkit/tqueue.h"

struct OktCursor;
struct OktWindowRecord;
struct PaletteRecord;
struct PaletteStateRecord;
struct PaletteLayerSource;
class score_card_object;

// Type codes of the stored header.
enum : int16_t {
    kMasked24BitObject = 1,
    kRectRbIconObject = 2,
    kShapedShadowObject = 3,
    kVerticalDividerObject = 4,
    kHorizDividerObject = 5,
    kButton2StateObject = 6,
    kRectProgramObject = 7,
    kSliderObject = 8,
    kPopupObject = 9,
    kTextObject = 11,
    kPushBtnObject = 12,
    kVerticalRailObject = 13,
    kMiniBtnObject = 17,
    kRectFlatColorObject = 18,
    kRectPictureObject = 19,
    kQuickdrawRectObject = 20,
    kScrollBarObject = 21,
    kNarrowSliderObject = 22,
    kCheckBoxObject = 23,
    kRadioBtnObject = 24,
    kHorizontalRailObject = 25,
    kMenuBarObject = 26,
    kEditTextObject = 27,
    kScoreCardObject = 28,
    kRectPictureMenuObject = 29,
    kRectRbIconXObject = 30,
};

// Flag bits of the stored header; bits not named here are carried unchanged.
enum : uint32_t {
    kObjAnchorBottomFollows = 0x00000100,
    kObjAnchorTopStays = 0x00000200,
    kObjAnchorRightFollows = 0x00000400,
    kObjAnchorLeftStays = 0x00000800,
    kObjEditDropDown = 0x00001000,
    kObjCardRelayout = 0x00002000,
    kObjNoControlsGap = 0x00004000,
    kObjHotTracking = 0x00010000,
    kObjHighlighted = 0x00200000,
    kObjProgramDrawn = 0x02000000,
    kObjPatternUnder = 0x04000000,
    kObjClickable = 0x08000000,
    kObjSecondPicture = 0x20000000,
};

// Drawing passes.
enum : int16_t {
    kPassBackground = 1, // shadows and backgrounds, hosts that compose one
    kPassOffscreen = 2,  // into the off-screen picture of the content
    kPassWindow = 3,     // straight into the window's port
};

constexpr size_t kPaletteObjHeaderSize = 76;

// Reads a stored palette stream front to back, big-endian. The loader checks
// that a whole header and payload are left before it constructs an object,
// so the constructors read without checks of their own; reads past the end
// give zeros and mark the cursor failed rather than leaving the buffer.
struct PaletteReadCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    bool failed = false;
    // What the level being read gives every object it builds: the palette,
    // the state (null for palette-level objects) and that level's radio
    // groups (RadioGroupRecord list), which radio buttons and icons join.
    PaletteRecord* owner = nullptr;
    PaletteStateRecord* state_record = nullptr;
    TQueue* groups = nullptr;

    size_t left() const { return offset <= size ? size - offset : 0; }
    uint8_t u8();
    int16_t s16();
    int32_t s32();
    uint32_t u32() { return static_cast<uint32_t>(s32()); }
    OktRect rect();
    // A counted-string field of `field_size` bytes (length byte included):
    // the length is cut to field_size - 1, the rest of the field skipped.
    void counted(uint8_t* out, size_t field_size);
    void skip(size_t n);
};

// Writes the same layout. Target 0 writes machine (little-endian) order,
// targets 1 and 2 the stored big-endian order.
struct PaletteWriteCursor {
    std::vector<uint8_t>& out;
    int target = 1;

    void u8(uint8_t v) { out.push_back(v); }
    void s16(int16_t v);
    void s32(int32_t v);
    void u32(uint32_t v) { s32(static_cast<int32_t>(v)); }
    void rect(const OktRect& r);
    // A counted string in a field of `field_size` bytes, zero-padded.
    void counted(const uint8_t* text, size_t field_size);
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
};

class palette_obj : public TQueue, public CommandSourceControl {
  public:
    // From a stored object: reads and swaps the 76-byte header, applies the
    // anchor defaults and turns a lone carriage-return name into the empty
    // name; owner and state record come from the cursor. Every class has a
    // constructor `explicit X(PaletteReadCursor&)` that then reads exactly
    // PayloadSize() bytes of payload.
    explicit palette_obj(PaletteReadCursor& cursor);
    // By the palette compiler, from a layer: bounds and draw rect are the
    // layer's bounds, the name its name, link key 0 (palette_layer_source.h).
    explicit palette_obj(const PaletteLayerSource& source);
    // In code (the property bar, floating windows, custom palettes): bounds
    // and draw rect are `rect` (empty when null), no extra hit rect.
    palette_obj(int16_t id, int16_t type, uint32_t flags, PaletteRecord* owner, PaletteStateRecord* state,
                const OktRect* rect, const uint8_t* name);
    // Every field copied; the attached object is shared, the links are not.
    palette_obj(const palette_obj& other);
    palette_obj& operator=(const palette_obj&) = delete;
    // Deletes the attached object. The object must already be unlinked and
    // unbound (containers do both first); as a safety net it also leaves
    // every binding slot, the hot object and the focus.
    ~palette_obj() override;

    // The 32 operations, in slot order after the destructor and the list hook.
    virtual bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass);
    virtual bool TrackClick(const OktEventRecord& event);
    virtual void WritePayload(PaletteWriteCursor& out) const;
    virtual bool HandleKey(const OktEventRecord& event);
    virtual size_t PayloadSize() const;
    virtual void MoveContentBy(int16_t dh, int16_t dv);
    virtual bool HasExtraHitArea() const;
    virtual palette_obj* FindObjectAt(OktPoint point);
    virtual void SetVisible(bool visible);
    virtual void FitToContent();
    virtual void Resize(int16_t dh, int16_t dv);
    bool HasFixedValue() override;
    bool HasIndexValue() override;
    bool HasOnOffValue() override;
    bool HasTextValue() override;
    OktFixed GetFixedValue() override;
    int16_t GetIndexValue() override;
    bool GetOnOffValue() override;
    void GetText(uint8_t* out) override;
    // "Use Command": runs the attached custom-palette command.
    bool ExecuteCommandObject() override;
    virtual void BindState(bool bind);
    virtual void Redraw(bool mode);
    virtual void SetEnabled(bool enabled, bool mode);
    virtual void SetOnOff(bool on, bool mode);
    virtual void SetIndexValue(int16_t value, bool mode);
    virtual void SetFixedValue(OktFixed value, bool mode);
    virtual void SetColorValue(uint32_t value, bool mode);
    virtual void SetText(const uint8_t* text, bool mode);
    virtual void SetPicture(int16_t picture_id, bool mode);
    virtual const OktCursor* GetCursor(const OktEventRecord& event);
    virtual void SetOwner(PaletteRecord* new_owner);

    // Writes the 76-byte header from the fields, then WritePayload.
    void Write(PaletteWriteCursor& out) const;
    // Adds dh to the left and right and dv to the top and bottom of all four
    // rectangles, then MoveContentBy.
    void MoveRectsBy(int16_t dh, int16_t dv);
    // In bounds, or in the extra hit rect when HasExtraHitArea.
    bool HitTest(OktPoint point);
    // The base anchoring of Resize, on one pair of rectangles.
    void AnchorRect(OktRect& rect, int16_t dh, int16_t dv) const;
    // Whether the object belongs to its owner's current state (base objects
    // always do).
    bool InCurrentState() const;
    // The window of the owner, or null.
    OktWindowRecord* OwnerWindow() const;

    int16_t id = 0;
    int16_t type = 0;
    uint32_t flags = 0;
    PaletteRecord* owner = nullptr;
    PaletteStateRecord* state_record = nullptr;
    score_card_object* container = nullptr;
    int16_t state = 0;
    int16_t link_key = 0;
    OktRect bounds{};
    OktRect draw_rect{};
    OktRect extra_hit_rect{};
    OktRect aux_rect{};
    CountedString31 name{};
    // Owned: deleted with the object (a custom-palette command).
    CommandSourceControl* attached_object = nullptr;
    // True when this is a copy that shares the attached object of another.
    bool shares_attached = false;
};

// The program-wide state of the palette objects.
palette_obj* hot_object();
void set_hot_object(palette_obj* object);
// True while Tear Off Menu or the function-key page waits for a menu pick.
extern bool menu_capture_mode;
// True while a plug-in's modal dialog passes a click to a window.
extern bool plugin_dialog_mode;
// The 32-bit menu choice captured in menu-capture mode (menu id high, item low).
extern uint32_t captured_menu_choice;

// Draws the objects of a palette window over `rect` (the port rectangle when
// null). Flags bit 0 skips the off-screen passes.
void draw_palette_objects(PaletteRecord* palette, const OktRect* rect, int16_t flags);
// Offers a mouse-down in the palette's window to its objects, front to back:
// true when one handled it. Otherwise commits any text editing.
bool route_palette_click(PaletteRecord* palette, const OktEventRecord& event, OktPoint local);
// The cursor the object under `local` asks for (current state only), or null.
const OktCursor* palette_cursor_at(PaletteRecord* palette, const OktEventRecord& event, OktPoint local);

// Forgets the object as the hot and the focused one (it is being deleted).
void forget_palette_object(const palette_obj* object);

// Keyboard focus of the palette text fields.
void set_focused_edit_text(palette_obj* object);
palette_obj* get_focused_edit_text();
// Commits the focused field: sends its command once and drops the focus.
void palette_object_send_command();

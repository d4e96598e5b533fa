// script/state_palette_objects.h: the palette objects as the state binding
// table reaches them, until the palettes exist.
//
// This is the smallest part of the palette objects that binding, broadcasts
// and the radio groups use: the kind, id and place of an object, the virtual
// operations 21 to 28, the slider's label and first stored text, and the
// highlight, disabled flag and group links of radio and icon buttons. The
// base operations do nothing, as in the real base class; the palette classes
// override those that apply to them. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"
#include "toolkit/counted_string.h"

// Kinds of palette objects that the binding lookups look for.
enum : int16_t {
    kPaletteObjMaskedPicture = 1,
    kPaletteObjIconButton = 2,
    kPaletteObjSlider = 8,
    kPaletteObjPopup = 9,
    kPaletteObjDrawnRect = 20,
    kPaletteObjCheckBox = 23,
    kPaletteObjRadioButton = 24,
    kPaletteObjGroupContainer = 28,
    kPaletteObjIconButtonX = 30,
};

class palette_obj;

// The objects of one palette state (a page of a palette), in drawing order.
struct palette_state_record {
    std::vector<palette_obj*> objects;
};

// Bit 0 of PaletteRecord::flags: the palette holds group containers.
constexpr uint16_t kPaletteHasGroups = 0x0001;

struct PaletteRecord {
    std::vector<palette_obj*> objects; // not owned
    uint16_t flags = 0;
};

class palette_obj {
  public:
    explicit palette_obj(int16_t object_kind) : kind(object_kind) {}
    // Clears every binding slot that still holds the object, so that a
    // broadcast can never reach an object that was deleted while bound.
    virtual ~palette_obj();
    palette_obj(const palette_obj&) = delete;
    palette_obj& operator=(const palette_obj&) = delete;

    // 21: binds (true) or unbinds the object under its state name.
    virtual void BindState(bool /*bind*/) {}
    // 22: true draws the object's rectangle at once, false invalidates it.
    virtual void Redraw(bool /*draw_now*/) {}
    // 23 to 28: take a new state and redraw through operation 22.
    virtual void SetEnabled(bool /*enable*/, bool /*draw_now*/) {}
    virtual void SetOnOff(uint8_t /*on*/, bool /*draw_now*/) {}
    virtual void SetValue(int16_t /*value*/, bool /*draw_now*/) {}
    virtual void SetFixed(OktFixed /*value*/, bool /*draw_now*/) {}
    virtual void SetColor(uint32_t /*color*/, bool /*draw_now*/) {}
    virtual void SetText(const uint8_t* /*text*/, bool /*draw_now*/) {}

    const int16_t kind;
    int16_t id = 0;
    PaletteRecord* palette = nullptr;              // the palette that holds it
    palette_obj* group_container = nullptr;        // kind 28, or null
    palette_state_record* palette_state = nullptr; // its palette state, or null
};

// A group container (kind 28): the objects inside it, not owned.
class group_container_object : public palette_obj {
  public:
    group_container_object() : palette_obj(kPaletteObjGroupContainer) {}
    std::vector<palette_obj*> children;
};

// Flags of a palette_radio_group.
constexpr uint16_t kRadioGroupRadioButtons = 0x8000; // items are radio buttons, else icon buttons
constexpr uint16_t kRadioGroupAbsoluteIds = 0x2000;  // icon groups: item ids are not base-relative

struct palette_radio_group {
    int16_t current_value = 0;
    int16_t base_id = 0;
    uint16_t flags = 0;
    palette_obj* current_item = nullptr;
};

// What radio buttons and icon buttons share: their highlight, their disabled
// flag and the group they belong to (icons may link to a second group).
struct radio_item_state {
    bool highlighted = false;
    bool disabled = false;
    palette_radio_group* group = nullptr;
    palette_radio_group* second_group = nullptr;
};

// Radio buttons (kind 24). Setting a 16-bit value selects the group's item for
// the value, and enabling one item enables its whole group.
class radio_btn_object : public palette_obj {
  public:
    radio_btn_object() : palette_obj(kPaletteObjRadioButton) {}
    void SetValue(int16_t value, bool draw_now) override;
    void SetEnabled(bool enable, bool draw_now) override;
    radio_item_state radio;
};

// Icon buttons (kind 2, and kind 30 for the icon with a cross), with the same
// value and enabling behaviour as radio buttons.
class rect_rb_icon_object : public palette_obj {
  public:
    rect_rb_icon_object() : palette_obj(kPaletteObjIconButton) {}
    void SetValue(int16_t value, bool draw_now) override;
    void SetEnabled(bool enable, bool draw_now) override;
    radio_item_state radio;

  protected:
    explicit rect_rb_icon_object(int16_t object_kind) : palette_obj(object_kind) {}
};

class rect_rb_icon_X_object : public rect_rb_icon_object {
  public:
    rect_rb_icon_X_object() : rect_rb_icon_object(kPaletteObjIconButtonX) {}
};

// The radio state of a radio button or icon button, null for other objects.
radio_item_state* radio_item_of(palette_obj* object);

class slider_object : public palette_obj {
  public:
    slider_object() : palette_obj(kPaletteObjSlider) {}

    // Replaces the label its slider control shows and invalidates the label
    // area; there is no slider control yet, so nothing is shown.
    virtual void SetLabel(const uint8_t* /*text*/) {}

    // The text the slider writes out with its palette, its command name and
    // its state name.
    CountedString first_text{};
    CountedString command_name{};
    CountedString state_name{};
};

// script/state_palette_objects.h: the palette objects as the state binding
// table reaches them, until the palettes exist.
//
// This is the smallest part of the palette object base that binding and
// broadcasts call: the kind, the virtual operations 21 to 28 and the slider's
// label and first stored text. Every operation does nothing here, as in the
// real base class; the palette classes override those that apply to them.
// User-interface thread only.
#pragma once
#include <cstdint>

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
};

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

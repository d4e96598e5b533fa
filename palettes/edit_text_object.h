// palettes/edit_text_object.h: a one-line text field of a palette (type
// 27), numeric or free text, and its drop-down form that also opens a
// slider from an arrow at its right end.
//
// A stored type 8 object with flag 0x1000 is built as the drop-down form
// from the slider's 222-byte payload; it reports type 27 and writes the
// 200-byte layout. The minimum and maximum are held as 16.16 and stored as
// their whole parts; with both 0 the field holds text, otherwise a number
// read from its leading digits (see edit_text_typed_value).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_edit_focus.h"
#include "palettes/palette_obj.h"
#include "toolkit/counted_string.h"

class CDropDownSliderControl;
class slider_object;
struct SliderPayload;
struct DialogSlider;
struct OktEditRecord;

class edit_text_object : public palette_obj, public palette_edit_focus {
  public:
    explicit edit_text_object(PaletteReadCursor& cursor);
    explicit edit_text_object(const PaletteLayerSource& source);
    // The property bar's field for a slider bound to a state: the slider's
    // place, range, step, kind and names, in the drop-down form, showing the
    // bound variable's value at once.
    edit_text_object(const slider_object& slider, PaletteRecord* owner, PaletteStateRecord* state_record);
    ~edit_text_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    bool HandleKey(const OktEventRecord& event) override;
    size_t PayloadSize() const override { return 200; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    bool HasExtraHitArea() const override { return (flags & kObjEditDropDown) != 0; }
    void FitToContent() override;
    void Resize(int16_t dh, int16_t dv) override;
    bool HasFixedValue() override { return true; }
    bool HasIndexValue() override { return minimum != 0 || maximum != 0; }
    bool HasTextValue() override { return minimum == 0 && maximum == 0; }
    OktFixed GetFixedValue() override;
    int16_t GetIndexValue() override;
    void GetText(uint8_t* out) override;
    void BindState(bool bind) override;
    void SetOnOff(bool on, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    void SetText(const uint8_t* text, bool mode) override;
    void SetOwner(PaletteRecord* new_owner) override;

    // The field's record and the command its commit sends.
    OktEditRecord* FocusEditRecord() override { return edit_; }
    const uint8_t* FocusCommandName() const override { return command_name; }

    bool drop_down() const { return (flags & kObjEditDropDown) != 0; }
    OktEditRecord* edit_record() const { return edit_; }
    DialogSlider* control() const { return control_; }

    int16_t font_id = -1;
    int16_t text_size = 9;
    OktFixed minimum = 0;
    OktFixed maximum = 0;
    CountedString63 text{};
    CountedString63 command_name{};
    CountedString63 state_name{};
    OktFixed step = 0;
    int16_t display_kind = -1;
    int16_t kept_word_4 = 0; // of a slider payload

  private:
    void ReadFieldPayload(PaletteReadCursor& cursor);
    void ReadSliderPayload(PaletteReadCursor& cursor);
    // The range, step, kind, font and names of a slider's payload.
    void TakeSliderFields(const SliderPayload& slider);
    // Cuts the arrow area off the bounds and makes the slider and the drop-down.
    void BuildDropDown();
    // The record in the field's font over the bounds inset by 2 (FieldView).
    void BuildEditRecord();
    void FixedText(OktFixed value, uint8_t* out) const;
    // Puts a text into the record and shows it.
    void Show(const uint8_t* shown, bool select_all, bool mode);
    void OpenDropDown(OktPoint click);
    OktRect FieldView() const;

    OktFixed drop_down_value_ = 0;                // the slider's variable until attached
    DialogSlider* control_ = nullptr;             // owned: the drop-down's slider
    CDropDownSliderControl* drop_down_ = nullptr; // owned
    OktEditRecord* edit_ = nullptr;               // owned
};

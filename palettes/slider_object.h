// palettes/slider_object.h: a labelled horizontal slider bound to a 16.16
// program variable, with a value box the number can be typed into (type 8).
//
// The track, thumb and label are the dialog kit's slider control; the
// object adds the value box (the extra hit rect, an edit record), the
// palette placement, the notifications and the command. The control's
// variable is the object's own value until the attach procedure of the
// command points it at the program's variable. Typed text is applied the
// next time the value is read (GetFixedValue), that is when the command
// runs. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_edit_focus.h"
#include "palettes/palette_obj.h"
#include "toolkit/counted_string.h"

struct DialogSlider;
struct OktEditRecord;

// The fields of a slider's stored 222-byte payload, in their order; the
// drop-down edit text reads the same layout.
struct SliderPayload {
    OktFixed value = 0; // the slider's own variable until one is attached
    int16_t kept_word_4 = -1;
    uint8_t kept_byte_6 = 0;
    uint8_t kept_byte_7 = 0;
    uint8_t disabled = 0;
    OktFixed minimum = 0;
    OktFixed maximum = 0x10000;
    OktFixed step = 0x28F; // arrow keys and paging
    int16_t font_id = -1;  // the edit-text form's
    int16_t text_size = 9;
    int16_t display_kind = -1; // 1 to 11, -1 none
    int16_t kept_word_28 = 0;
    CountedString63 label_text{}; // what set_state_objects_text replaces
    CountedString63 command_name{};
    CountedString63 state_name{};

    void ReadPayload(PaletteReadCursor& cursor);
    // The reserved byte 9 is written as 0.
    void WriteFields(PaletteWriteCursor& out) const;
};

class slider_object : public palette_obj, public palette_edit_focus, public SliderPayload {
  public:
    explicit slider_object(PaletteReadCursor& cursor);
    explicit slider_object(const PaletteLayerSource& source);
    // In code: a clickable slider over `rect` without a control or value box
    // until its owner makes them; its texts start empty.
    slider_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                  const OktRect* rect, const uint8_t* label);
    ~slider_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    // Only while the slider has the keys: the arrows step the value, every
    // other key edits the value box.
    bool HandleKey(const OktEventRecord& event) override;
    size_t PayloadSize() const override { return 222; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    bool HasExtraHitArea() const override { return true; }
    void Resize(int16_t dh, int16_t dv) override;
    bool HasFixedValue() override { return true; }
    // Applies a typed text first, when the value box is being edited.
    OktFixed GetFixedValue() override;
    void BindState(bool bind) override;
    void Redraw(bool mode) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    void SetOwner(PaletteRecord* new_owner) override;

    // Replaces the label the control shows.
    virtual void SetLabel(const uint8_t* text);

    // The value text of the display kind, leading blanks removed; empty for
    // a kind without a display procedure.
    void ValueText(uint8_t* text) const;
    // The variable the control shows: the program's once attached.
    OktFixed Variable() const;

    // The value box and the command its commit sends.
    OktEditRecord* FocusEditRecord() override { return edit_; }
    const uint8_t* FocusCommandName() const override { return command_name; }

    DialogSlider* control() const { return control_; }
    OktEditRecord* edit_record() const { return edit_; }
    bool tracking() const { return tracking_ != 0; }

  private:
    void ShowValueText(bool select_all);
    void DrawValueBox();
    bool ClickValueBox(const OktEventRecord& event);

    DialogSlider* control_ = nullptr; // owned
    OktEditRecord* edit_ = nullptr;   // owned: the value box
    uint8_t tracking_ = 0;            // set while the thumb is dragged
};

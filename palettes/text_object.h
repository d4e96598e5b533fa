// palettes/text_object.h: a palette label whose text the state broadcasts
// replace (type 11), formatted through a stored format text.
//
// The format text comes from a compiled palette, so it is outside data: it
// is used only when it holds exactly one numeric conversion (d, i, u, x, X,
// o, f, e or g, with flags, a width and a precision of at most two digits,
// no '*' and no length modifier) besides any "%%"; any other format text
// counts as empty, and a text object with an empty format ignores numeric
// broadcasts. A formatted text is at most 31 characters. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "toolkit/counted_string.h"

// What the one conversion of a format text takes, or None when the format
// text is not one a text object applies.
enum class TextFormatArg : uint8_t { None, Signed, Unsigned, Real };
TextFormatArg text_format_arg(const uint8_t* format);

class text_object : public palette_obj {
  public:
    explicit text_object(PaletteReadCursor& cursor);
    explicit text_object(const PaletteLayerSource& source);
    // The property bar's labels: bounds and draw rect are `rect`, the payload
    // words are the compiler's, and the object binds to `state_name`. The
    // caller owns the result (null when memory runs out).
    static text_object* text_object_FromCode(int16_t id, uint32_t flags, PaletteRecord* owner,
                                             PaletteStateRecord* state_record, const OktRect* rect,
                                             const uint8_t* name, const uint8_t* format_text,
                                             const uint8_t* state_name);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return 140; }
    void FitToContent() override;
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetOnOff(bool on, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    void SetColorValue(uint32_t value, bool mode) override;
    void SetText(const uint8_t* text, bool mode) override;

    uint8_t disabled = 0;
    uint8_t kept_byte_1 = 0;
    int16_t kept_word_2 = 1;
    int16_t kept_word_4 = 9;
    int16_t kept_word_6 = -1;
    int32_t kept_long_8 = 0;
    CountedString63 state_name{};
    CountedString63 format_text{};

  private:
    text_object(int16_t id, uint32_t flags, PaletteRecord* owner, PaletteStateRecord* state_record,
                const OktRect* rect, const uint8_t* name);
    // Shows one value through the format text, in the form its conversion
    // takes; nothing when the format text is not usable.
    void ShowFormatted(int32_t as_signed, uint32_t as_unsigned, double as_real, bool mode);
};

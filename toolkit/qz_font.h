// toolkit/qz_font.h: the toolkit's outline font object.
//
// A TQZFont describes one outline font by its names, style word, weight and
// the size in which it delivers outlines, advances and kerning. Fonts are
// counted objects; code outside the toolkit holds IQZFont pointers. Font
// numbers are a run's own (the order fonts were found in) and are never
// stored in files. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/counted_object.h"
#include "toolkit/qz_string.h"

class TQZKerning;
struct PlatFaceRequest;

// Bits of a font's style word.
enum : uint32_t {
    kQZStyleBold = 0x1,
    kQZStyleItalic = 0x2,
    kQZStyleShadow = 0x8,
    kQZStyleOutline = 0x10,
    kQZStyleCondensed = 0x20,
    kQZStyleExtended = 0x40,
    kQZStyleExtraLight = 0x100,
    kQZStyleLight = 0x200, // named only; no weight stands for it
    kQZStyleMedium = 0x400,
    kQZStyleSemiBold = 0x800,
    kQZStyleExtraBold = 0x1000,
    kQZStyleHeavy = 0x2000,
    kQZStyleThin = 0x4000,
    kQZStyleOwnWeight = 0x10000000, // the weight field holds a weight no bit names
    kQZStyleNameBuilt = 0x20000000, // the style name was built from the bits
    kQZStyleNotSet = 0x80000000,    // a new font's style; as a lookup argument, any style
};

// The style bits of an enumerated weight: 100, 200, 400, 500, 600, 700, 800
// and 900 have their bit (400 none); any other weight gives kQZStyleOwnWeight.
uint32_t style_bits_for_weight(int32_t weight);
// The weight a font is created with: `weight` when kQZStyleOwnWeight is set,
// else that of the heaviest weight bit present, else 400.
int32_t weight_for_style(uint32_t style, int32_t weight);

// Where a font's outlines come from.
enum : int32_t { kQZFontSourceNotSet = -1, kQZFontSourceSystem = 0, kQZFontSourceTypeManager = 1 };
enum : int32_t { kQZFontClassNotSet = 0, kQZFontClassSystem = 10, kQZFontClassTypeManager = 50 };

// Outline procedures. Points are in the font's size units, x to the right,
// y upward from the baseline. A curve starts at the previous end point, which
// the procedures keep themselves. A non-zero answer from line-to stops the
// contour it is in.
struct QZOutlinePoint {
    float x = 0.0f, y = 0.0f;
};
using QZMoveToProc = void (*)(QZOutlinePoint point, int32_t flag, void* context);
using QZLineToProc = int32_t (*)(QZOutlinePoint point, void* context);
using QZQuadraticProc = int32_t (*)(QZOutlinePoint control, QZOutlinePoint end, void* context);
using QZCubicProc = int32_t (*)(QZOutlinePoint control1, QZOutlinePoint control2, QZOutlinePoint end,
                                void* context);
using QZCloseProc = int32_t (*)(void* context);
// A null procedure is passed over and counts as answering 0.
struct QZOutlineProcs {
    QZMoveToProc moveTo = nullptr;
    QZLineToProc lineTo = nullptr;
    QZQuadraticProc quadratic = nullptr;
    QZCubicProc cubic = nullptr;
    QZCloseProc close = nullptr;
};

// The outline walk leaves `reserved` alone and writes the advances.
struct QZGlyphMetrics {
    uint32_t reserved = 0;
    float horizontalAdvance = 0.0f;
    float verticalAdvance = 0.0f;
};

// Whole pixels at the font's size (its integer part as the pixel size).
struct QZTextMetrics {
    int32_t ascent = 0, descent = 0, maxCharWidth = 0, externalLeading = 0;
};

// The interface, in its fixed slot order (slots 0-2 come from IQZUnknown).
class IQZFont : public IQZUnknown {
  public:
    virtual void GetFullName(TQZString& out) = 0;              // 3
    virtual void GetFaceName(TQZString& out) = 0;              // 4
    virtual void GetStyleName(TQZString& out) = 0;             // 5
    virtual void GetPostScriptName(TQZString& out) = 0;        // 6
    virtual int16_t GetFontNumber() = 0;                       // 7
    virtual int32_t GetSource() = 0;                           // 8
    virtual int32_t GetFontClass() = 0;                        // 9
    virtual uint32_t GetStyle() = 0;                           // 10
    virtual float GetSize() = 0;                               // 11
    virtual int32_t GetWeight() = 0;                           // 12
    virtual QZResult GetTextMetrics(QZTextMetrics& out) = 0;   // 13: always 0
    virtual void SetFullName(const TQZString& name) = 0;       // 14
    virtual void SetFaceName(const TQZString& name) = 0;       // 15
    virtual void SetStyleName(const TQZString& name) = 0;      // 16
    virtual void SetPostScriptName(const TQZString& name) = 0; // 17
    virtual void SetFontNumber(int16_t number) = 0;            // 18
    virtual void SetSource(int32_t source) = 0;                // 19
    virtual void SetFontClass(int32_t fontClass) = 0;          // 20
    virtual void SetStyle(uint32_t style) = 0;                 // 21
    virtual void SetSize(float size) = 0;                      // 22
    virtual void SetWeight(int32_t weight) = 0;                // 23
    // Releases what *out held, then stores a copy of this font (count 1), or
    // null when it cannot be allocated.
    virtual void Clone(IQZFont** out) = 0; // 24
    // Copies this font's fields into `destination` by the copy rule; nothing
    // when it is not a TQZFont.
    virtual void CopyTo(IQZFont* destination) = 0; // 25
    // Installs the procedures, walks one glyph, then clears them.
    virtual QZResult WalkGlyphOutline(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics,
                                      void* context) = 0; // 26
};

class TQZFont final : public IQZFont, public TQZCountedObject {
  public:
    TQZFont();
    // The copy rule: font number, class, source, size, style word, weight,
    // pitch and family, full and face names and the reserved word; the style
    // and PostScript names, base kerning, character set, procedures and
    // kerning table start as a new font's.
    TQZFont(const TQZFont& other);
    TQZFont& operator=(const TQZFont&) = delete;

    QZResult QueryInterface(const QZInterfaceId& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    void GetFullName(TQZString& out) override { out = fullName_; }
    void GetFaceName(TQZString& out) override { out = faceName_; }
    void GetStyleName(TQZString& out) override { out = styleName_; }
    void GetPostScriptName(TQZString& out) override { out = postScriptName_; }
    int16_t GetFontNumber() override { return fontNumber_; }
    int32_t GetSource() override { return source_; }
    int32_t GetFontClass() override { return fontClass_; }
    uint32_t GetStyle() override { return style_; }
    float GetSize() override { return size_; }
    int32_t GetWeight() override { return weight_; }
    QZResult GetTextMetrics(QZTextMetrics& out) override;
    // Setters store the value and nothing else.
    void SetFullName(const TQZString& name) override { fullName_ = name; }
    void SetFaceName(const TQZString& name) override { faceName_ = name; }
    void SetStyleName(const TQZString& name) override { styleName_ = name; }
    void SetPostScriptName(const TQZString& name) override { postScriptName_ = name; }
    void SetFontNumber(int16_t number) override { fontNumber_ = number; }
    void SetSource(int32_t source) override { source_ = source; }
    void SetFontClass(int32_t fontClass) override { fontClass_ = fontClass; }
    void SetStyle(uint32_t style) override { style_ = style; }
    void SetSize(float size) override { size_ = size; }
    void SetWeight(int32_t weight) override { weight_ = weight; }
    void Clone(IQZFont** out) override;
    void CopyTo(IQZFont* destination) override;
    QZResult WalkGlyphOutline(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics,
                              void* context) override;

    int16_t FontNumber() const { return fontNumber_; }
    int32_t Source() const { return source_; }
    int32_t FontClass() const { return fontClass_; }
    uint32_t Style() const { return style_; }
    // The fields the interface does not reach.
    int32_t PitchAndFamily() const { return pitchAndFamily_; }
    void SetPitchAndFamily(int32_t value) { pitchAndFamily_ = value; }
    float BaseKerning() const { return baseKerning_; }
    int8_t CharacterSet() const { return characterSet_; }
    void SetCharacterSet(int8_t value) { characterSet_ = value; }
    int32_t Reserved() const { return reserved_; }
    void SetReserved(int32_t value) { reserved_ = value; }
    const TQZString& FullName() const { return fullName_; }
    const TQZString& FaceName() const { return faceName_; }
    const TQZString& StyleName() const { return styleName_; }
    const TQZString& PostScriptName() const { return postScriptName_; }
    bool HasKerningTable() const { return kerning_ != nullptr; }

    // The weight and italic flag the system creates this font with.
    int32_t CreationWeight() const { return weight_for_style(style_, weight_); }
    bool IsItalic() const { return (style_ & kQZStyleItalic) != 0; }
    // The system face this font is created from: its face name, creation
    // weight and italic flag. Valid while the font's face name is unchanged.
    PlatFaceRequest SystemFace() const;

    // Fills an empty style name from the style word's bits ("Regular" when
    // none names a word) and marks it built; a non-empty name is kept.
    void BuildStyleName();
    // Copies the full and face names, font number, class, source and reserved
    // word into `other`, leaving its kerning table alone.
    void CopyIdentityTo(TQZFont& other) const;
    // Takes over `newcomer`'s data when a list finds it a better entry for the
    // same face and style: everything but the names it shares.
    void TakeDataOf(const TQZFont& newcomer);

    // Kerning of a character pair at the font's size; 0 when no kerning table
    // can be made. The table follows the font: after the face name, weight or
    // italic flag changes, the next query reads the new face's pairs.
    double KerningAdjust(uint16_t first, uint16_t second);
    void SetOutlineProcs(const QZOutlineProcs& procs) { procs_ = procs; }
    // Walks one glyph through the installed procedures: 0, kQZOutOfMemory
    // when the font system cannot be reached, kQZNoOutline for a font whose
    // outlines come from nowhere this target has.
    QZResult GetGlyphOutline(uint32_t code, QZGlyphMetrics* metrics, void* context);

  private:
    ~TQZFont() override;
    void CopyFieldsFrom(const TQZFont& other);
    void DropKerningTable();

    TQZDynamicString fullName_;
    TQZDynamicString faceName_;
    TQZDynamicString styleName_;
    TQZDynamicString postScriptName_;
    int16_t fontNumber_ = 0;
    int32_t source_ = kQZFontSourceNotSet;
    int32_t fontClass_ = kQZFontClassNotSet;
    uint32_t style_ = kQZStyleNotSet;
    float size_ = 72.0f;
    int32_t weight_ = 400;
    int32_t pitchAndFamily_ = 0;
    float baseKerning_ = 0.0f; // em units; nothing sets it
    int8_t characterSet_ = 0;
    int32_t reserved_ = 0;
    TQZKerning* kerning_ = nullptr; // owned
    QZOutlineProcs procs_;
};

// Releases what *holder held, then stores a new font (count 1), or a copy of
// `source` when one is given; null when it cannot be allocated.
void new_font(TQZFont** holder, const TQZFont* source = nullptr);

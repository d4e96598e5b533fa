/*
 * Holds the fields of an outline font and converts between the bits of its style word and numeric
 * weights. Copies differ in breadth: CopyFieldsFrom serves cloning and CopyTo, CopyIdentityTo
 * passes on names and origin, and TakeDataOf replaces an entry's data while its face name stays.
 * The kerning table is owned by the font, made on the first KerningAdjust and checked against the
 * font on later ones, so setters need not discard it.
 */
#include "toolkit/qz_font.h"

#include "toolkit/font_kerning.h"

#include "platform/plat_fonts.h"

#include <new>

namespace {

struct WeightBit {
    int32_t weight;
    uint32_t bit;
};
// Heaviest first: the order in which a style word's bits choose its weight.
constexpr WeightBit kWeightBits[] = {
    {900, kQZStyleHeavy},  {800, kQZStyleExtraBold},  {700, kQZStyleBold}, {600, kQZStyleSemiBold},
    {500, kQZStyleMedium}, {200, kQZStyleExtraLight}, {100, kQZStyleThin},
};
// Has no bit of its own: it maps to 0, and a style word without weight bits maps back to it.
constexpr int32_t kRegularWeight = 400;

// The words of a built style name, in the order they are written.
struct StyleWord {
    uint32_t bit;
    const char* word;
};
constexpr StyleWord kStyleWords[] = {
    {kQZStyleExtraLight, "Extra Light"},
    {kQZStyleLight, "Light"},
    {kQZStyleThin, "Thin"},
    {kQZStyleMedium, "Medium"},
    {kQZStyleHeavy, "Heavy"},
    {kQZStyleSemiBold, "SemiBold"},
    {kQZStyleBold, "Bold"},
    {kQZStyleExtraBold, "Extra Bold"},
    {kQZStyleCondensed, "Condensed"},
    {kQZStyleExtended, "Extended"},
    {kQZStyleOutline, "Outline"},
    {kQZStyleShadow, "Shadow"},
    {kQZStyleItalic, "Italic"},
};

} // namespace

// 700 gives kQZStyleBold, while 300 gives kQZStyleOwnWeight, in which case the number itself must
// be kept beside the style word.
uint32_t style_bits_for_weight(int32_t weight)
{
    if (weight == kRegularWeight)
        return 0;
    for (const WeightBit& entry : kWeightBits) {
        if (entry.weight == weight)
            return entry.bit;
    }
    return kQZStyleOwnWeight;
}

int32_t weight_for_style(uint32_t style, int32_t weight)
{
    if (style & kQZStyleOwnWeight)
        return weight;
    // With several weight bits set the heaviest wins: bold and semibold together give 700.
    // kQZStyleLight is not in the table, so alone it gives 400.
    for (const WeightBit& entry : kWeightBits) {
        if (style & entry.bit)
            return entry.weight;
    }
    return kRegularWeight;
}

TQZFont::TQZFont() = default;

PlatFaceRequest TQZFont::SystemFace() const
{
    return PlatFaceRequest{faceName_.Text(), CreationWeight(), IsItalic()};
}

// The counted base is built afresh rather than copied, so the new font does not inherit the
// reference count of the old one.
TQZFont::TQZFont(const TQZFont& other) : IQZFont(), TQZCountedObject()
{
    CopyFieldsFrom(other);
}

TQZFont::~TQZFont()
{
    delete kerning_;
}

QZResult TQZFont::QueryInterface(const QZInterfaceId& iid, void** out)
{
    return TQZCountedObject::QueryInterface(iid, out);
}

int32_t TQZFont::AddRef()
{
    return TQZCountedObject::AddRef();
}

int32_t TQZFont::Release()
{
    return TQZCountedObject::Release();
}

void TQZFont::CopyFieldsFrom(const TQZFont& other)
{
    fontNumber_ = other.fontNumber_;
    fontClass_ = other.fontClass_;
    source_ = other.source_;
    size_ = other.size_;
    style_ = other.style_;
    weight_ = other.weight_;
    pitchAndFamily_ = other.pitchAndFamily_;
    fullName_ = other.fullName_;
    faceName_ = other.faceName_;
    reserved_ = other.reserved_;
    // The table was read for the previous face. It is rebuilt on demand rather than shared, since
    // each font deletes its own.
    DropKerningTable();
}

void TQZFont::DropKerningTable()
{
    delete kerning_;
    kerning_ = nullptr;
}

void TQZFont::Clone(IQZFont** out)
{
    if (*out)
        (*out)->Release();
    *out = new (std::nothrow) TQZFont(*this);
}

void TQZFont::CopyTo(IQZFont* destination)
{
    // The cast yields null for a null destination or another kind of font, and both are passed
    // over.
    auto* font = dynamic_cast<TQZFont*>(destination);
    if (font && font != this)
        font->CopyFieldsFrom(*this);
}

void TQZFont::CopyIdentityTo(TQZFont& other) const
{
    other.fullName_ = fullName_;
    other.faceName_ = faceName_;
    other.fontNumber_ = fontNumber_;
    other.fontClass_ = fontClass_;
    other.source_ = source_;
    other.reserved_ = reserved_;
}

void TQZFont::TakeDataOf(const TQZFont& newcomer)
{
    fullName_ = newcomer.fullName_;
    postScriptName_ = newcomer.postScriptName_;
    fontNumber_ = newcomer.fontNumber_;
    source_ = newcomer.source_;
    fontClass_ = newcomer.fontClass_;
    style_ = newcomer.style_;
    size_ = newcomer.size_;
    weight_ = newcomer.weight_;
    pitchAndFamily_ = newcomer.pitchAndFamily_;
    baseKerning_ = newcomer.baseKerning_;
    characterSet_ = newcomer.characterSet_;
    reserved_ = newcomer.reserved_;
}

void TQZFont::BuildStyleName()
{
    if (styleName_.ByteLength() != 0)
        return;
    TQZString255 name;
    // Words follow the table's order, not that of the bit values: bold with italic becomes "Bold
    // Italic".
    for (const StyleWord& entry : kStyleWords) {
        if (!(style_ & entry.bit))
            continue;
        if (name.ByteLength() != 0)
            name.AppendChar(' ');
        name.AppendString(TQZString31(entry.word));
    }
    if (name.ByteLength() == 0)
        name.AssignCString("Regular");
    styleName_ = name;
    style_ |= kQZStyleNameBuilt;
}

double TQZFont::KerningAdjust(uint16_t first, uint16_t second)
{
    // A changed face is noticed here, at the time of use.
    if (kerning_ && !kerning_->IsFor(*this))
        DropKerningTable();
    if (!kerning_)
        kerning_ = new (std::nothrow) WinKerning(*this);
    // kerning_ stays null after a failed allocation, so the next query tries again.
    if (!kerning_)
        return 0.0;
    // Pair values scale with the size: -0.05 at size 72 gives -3.6.
    return double(kerning_->PairValue(first, second)) * double(size_);
}

void new_font(TQZFont** holder, const TQZFont* source)
{
    // The holder must be null or own a reference on entry; an uninitialised pointer would be
    // released.
    if (*holder)
        (*holder)->Release();
    *holder = source ? new (std::nothrow) TQZFont(*source) : new (std::nothrow) TQZFont;
}

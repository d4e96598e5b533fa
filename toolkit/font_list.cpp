/*
 * Builds the program's table of outline fonts from the faces the platform reports and answers
 * lookups on it by name, number or position. Build makes a font for each face it keeps and passes
 * it to Insert, which places it in face-name order or merges it with an entry of the same face and
 * style. Lookups end in hand_out, which gives the caller its own reference, and a name or number
 * that matches nothing yields the default font. The global functions at the end create, share and
 * give up one instance through g_fontList.
 */
#include "toolkit/font_list.h"

#include "toolkit/resource_file.h"
#include "toolkit/string_functions.h"

#include "platform/plat_fonts.h"

#include <algorithm>
#include <new>

namespace {

// The list grows by a fifth of its count, at most this many at a time.
constexpr uint32_t kFontListGrowthLimit = 32768;
// Of a style argument, the bits a lookup compares.
constexpr uint32_t kLookupStyleMask = 0xFF03;

TFontList* g_fontList = nullptr;

// Expects upperName already in upper case, since only the font's side is converted here. A
// type-manager font may also match by its PostScript name; other classes match by full name alone.
bool full_name_matches(const TQZFont& font, const TQZString& upperName)
{
    TQZString1023 full(font.FullName());
    full.ToUpper();
    if (full.IsEqual(upperName))
        return true;
    if (font.FontClass() != kQZFontClassTypeManager)
        return false;
    TQZString1023 postScript(font.PostScriptName());
    postScript.ToUpper();
    return postScript.IsEqual(upperName);
}

// Stores `font` in *out with a reference of its own, after releasing what
// *out held.
void hand_out(TQZFont* font, IQZFont** out)
{
    if (*out)
        (*out)->Release();
    if (font)
        font->AddRef();
    *out = font;
}

// The pointer is written straight through Address(), so the AddRef here supplies the reference the
// QZRef will later give up.
void hand_out(TQZFont* font, QZRef<TQZFont>& out)
{
    out.Reset();
    if (font)
        font->AddRef();
    *out.Address() = font;
}

// The platform marks the vertical-writing variant of a face with a leading "@".
bool is_vertical_face(const PlatFaceInfo& face)
{
    return !face.face_name.empty() && face.face_name[0] == '@';
}

} // namespace

TFontList::TFontList()
{
    fonts_.SetGrowthLimit(kFontListGrowthLimit);
}

TFontList::~TFontList()
{
    for (TQZFont* font : fonts_)
        font->Release();
    if (defaultFont_)
        defaultFont_->Release();
}

// The three reference methods forward to TQZCountedObject, so calls through either base share one
// count.
QZResult TFontList::QueryInterface(const QZInterfaceId& iid, void** out)
{
    return TQZCountedObject::QueryInterface(iid, out);
}

int32_t TFontList::AddRef()
{
    return TQZCountedObject::AddRef();
}

int32_t TFontList::Release()
{
    return TQZCountedObject::Release();
}

void TFontList::GetFont(uint32_t index, IQZFont** out)
{
    hand_out(index < Count() ? fonts_[index] : nullptr, out);
}

void TFontList::GetDefaultFont(IQZFont** out)
{
    hand_out(defaultFont_, out);
}

int32_t TFontList::FindDefaultByName(IQZFont** out)
{
    return FindByName(TQZString255(plat_gui_face_name()), out);
}

int32_t TFontList::FindByNameStyle(const TQZString& name, int32_t source, uint32_t style,
                                   int32_t pitchAndFamily, IQZFont** out, int32_t)
{
    return FindInto(name, source, style, pitchAndFamily, out);
}

int32_t TFontList::FindByName(const TQZString& name, IQZFont** out)
{
    return FindInto(name, kQZFontSourceNotSet, 0, 0, out);
}

int32_t TFontList::FindByNumber(int16_t number, IQZFont** out)
{
    QZRef<TQZFont> found;
    const int32_t result = FindNumber(number, found);
    hand_out(found.Get(), out);
    return result;
}

// The local QZRef keeps its own reference only until return; hand_out adds the one the caller
// keeps.
int32_t TFontList::FindInto(const TQZString& name, int32_t source, uint32_t style, int32_t pitchAndFamily,
                            IQZFont** out) const
{
    QZRef<TQZFont> found;
    const int32_t result = FindFont(name, source, style, pitchAndFamily, found);
    hand_out(found.Get(), out);
    return result;
}

int32_t TFontList::FindFont(const TQZString& name, int32_t source, uint32_t style, int32_t pitchAndFamily,
                            QZRef<TQZFont>& out, int32_t) const
{
    TQZString255 wanted(name);
    if (wanted.CharAt(0) == '_')
        wanted.Delete(0, 1);
    TQZString1023 upper(wanted);
    upper.ToUpper();
    // The array is ordered by face name but the match is on full name, so this is a linear scan
    // and the earliest entry that passes all the tests wins.
    for (uint32_t i = 0; i < Count(); ++i) {
        TQZFont& font = *fonts_[i];
        if (!full_name_matches(font, upper))
            continue;
        if (source != kQZFontSourceNotSet && source != font.Source())
            continue;
        // Only the argument is masked: a request of 0x0104 is compared as 0x0100, while a font
        // with a style bit outside 0xFF03 matches only when the style is kQZStyleNotSet.
        if (style != kQZStyleNotSet && (style & kLookupStyleMask) != font.Style())
            continue;
        if (pitchAndFamily != 0 && pitchAndFamily != font.PitchAndFamily())
            continue;
        hand_out(&font, out);
        // One-based, so a match is always positive and callers can test for > 0.
        return int32_t(i) + 1;
    }
    hand_out(defaultFont_, out);
    return -1;
}

// The result is a zero-based index, unlike FindFont's, so 0 stands both for a match at the first
// entry and for no match.
int32_t TFontList::FindNumber(int16_t number, QZRef<TQZFont>& out) const
{
    for (uint32_t i = 0; i < Count(); ++i) {
        if (fonts_[i]->FontNumber() == number) {
            hand_out(fonts_[i], out);
            return int32_t(i);
        }
    }
    hand_out(defaultFont_, out);
    return 0;
}

void TFontList::CountSource(int32_t source, int delta)
{
    if (source == kQZFontSourceSystem)
        systemFonts_ = uint16_t(systemFonts_ + delta);
    else if (source == kQZFontSourceTypeManager)
        typeManagerFonts_ = uint16_t(typeManagerFonts_ + delta);
}

bool TFontList::AddAt(uint32_t index, TQZFont* font)
{
    // The empty slot is appended first, so a failed growth leaves the order, the counts and the
    // font's references untouched.
    if (!fonts_.Append(nullptr))
        return false;
    // Moves the tail up one place, from the back because the ranges overlap. Inserting at 1 among
    // three fonts moves entries 2 and 1 to 3 and 2, then fills 1; inserting at the end moves
    // nothing.
    std::copy_backward(fonts_.begin() + index, fonts_.end() - 1, fonts_.end());
    fonts_[index] = font;
    font->AddRef();
    CountSource(font->Source(), 1);
    ++insertions_;
    return true;
}

bool TFontList::Insert(TQZFont* font)
{
    const int32_t source = font->Source();
    for (uint32_t i = 0; i < Count(); ++i) {
        TQZFont& stored = *fonts_[i];
        // Strictly less, so a font goes after the listed ones whose face name compares equal.
        if (string_compare_nocase(font->FaceName(), stored.FaceName()) < 0)
            return AddAt(i, font);
        const bool duplicate = font->FaceName().IsEqual(stored.FaceName()) &&
                               font->StyleName().IsEqual(stored.StyleName()) &&
                               (source == kQZFontSourceSystem || source == kQZFontSourceTypeManager);
        if (!duplicate)
            continue;
        const bool storedBuilt = (stored.Style() & kQZStyleNameBuilt) != 0;
        const bool newBuilt = (font->Style() & kQZStyleNameBuilt) != 0;
        // When just one of the two has kQZStyleNameBuilt, the one without it wins. Otherwise the
        // listed entry gives way only if it is not from the type manager and the new font is.
        const bool replaces = storedBuilt != newBuilt ? storedBuilt
                                                      : stored.Source() != kQZFontSourceTypeManager &&
                                                            source == kQZFontSourceTypeManager;
        if (replaces) {
            // The stored source must be counted out before TakeDataOf changes the entry. The
            // object itself stays in the list, so pointers already handed out remain valid and see
            // the new data.
            CountSource(stored.Source(), -1);
            CountSource(source, 1);
            stored.TakeDataOf(*font);
        }
        return false;
    }
    return AddAt(Count(), font);
}

void TFontList::SetDefault(TQZFont* font)
{
    // The new reference is taken before the old one is dropped, so passing the current default
    // again cannot release it midway.
    if (font)
        font->AddRef();
    if (defaultFont_)
        defaultFont_->Release();
    defaultFont_ = font;
}

void TFontList::Build()
{
    const TQZString255 guiFace(plat_gui_face_name());
    for (const PlatFaceInfo& face : plat_list_outline_faces()) {
        if (is_vertical_face(face))
            continue;
        TQZFont* font = nullptr;
        new_font(&font);
        if (!font)
            return;
        font->SetFullName(TQZString1023(face.full_name.c_str()));
        font->SetFaceName(TQZString1023(face.face_name.c_str()));
        font->SetStyleName(TQZString1023(face.style_name.c_str()));
        font->SetPostScriptName(TQZString1023(face.postscript_name.c_str()));
        // The number is the count before insertion, not the final position: the third font stored
        // gets 2 even if sorting puts it first.
        font->SetFontNumber(int16_t(Count()));
        font->SetStyle((face.italic ? uint32_t(kQZStyleItalic) : 0u) | style_bits_for_weight(face.weight));
        font->SetWeight(face.weight);
        font->SetFontClass(kQZFontClassSystem);
        font->SetSource(kQZFontSourceSystem);
        // The stock font's regular upright style, not whichever of its
        // styles happened to come last, answers failed lookups.
        if (Insert(font) && font->FaceName().IsEqual(guiFace) && font->Style() == 0)
            SetDefault(font);
        // Drops the creation reference; an added font lives on through the list's own.
        font->Release();
    }
    if (!defaultFont_)
        ChooseDefault();
}

// Without the stock font's face: the first preferred name installed, then
// any font of the stock face, then the first font.
void TFontList::ChooseDefault()
{
    QZRef<TQZFont> found;
    for (int32_t item = 1;; ++item) {
        TQZString255 name;
        // The first item that cannot be read or is empty ends the list of names.
        if (get_ind_string(name, kDefaultFontNamesList, item) != kQZNoError || name.ByteLength() == 0)
            break;
        // The result decides, not the pointer, because a miss also fills found, with the current
        // default.
        if (FindFont(name, kQZFontSourceNotSet, 0, 0, found) > 0) {
            SetDefault(found.Get());
            return;
        }
    }
    if (FindFont(TQZString255(plat_gui_face_name()), kQZFontSourceNotSet, 0, 0, found) > 0) {
        SetDefault(found.Get());
        return;
    }
    SetDefault(Count() > 0 ? fonts_[0] : nullptr);
}

TFontList* font_list_instance()
{
    return g_fontList ? g_fontList : create_font_list();
}

TFontList* create_font_list()
{
    delete_font_list(); // a list made before is given up, not leaked
    // The global is set before Build runs, so a font_list_instance call made meanwhile gets this
    // list instead of starting another.
    g_fontList = new (std::nothrow) TFontList;
    if (g_fontList)
        g_fontList->Build();
    return g_fontList;
}

void delete_font_list()
{
    // Only the global's reference goes; a list still held elsewhere survives, and the next
    // font_list_instance call builds a new one.
    if (g_fontList)
        g_fontList->Release();
    g_fontList = nullptr;
}

bool outline_font_service_present()
{
    return false;
}

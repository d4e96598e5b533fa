// toolkit/font_list.h: the list of every outline font the system can use.
//
// One list exists, built on first use from the faces installed on the
// machine and kept, sorted by face name, until the program ends (fonts
// installed later are not seen). It holds a counted reference to each font
// and one to its default font, the answer of every lookup that finds nothing.
// Lookups hand out counted references: the interface's through IQZFont
// pointers whose old value they release, FindFont and FindNumber through a
// QZRef, so a found font stays valid for as long as its finder holds it,
// even past the list. The outline-font service some systems add to the
// system's own fonts does not exist on this target; the list reports it
// absent. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/counted_object.h"
#include "toolkit/growable_array.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_font.h"
#include "toolkit/qz_string.h"

// The string list of preferred default font names, read from item 1 on when
// no face of the interface's stock font is installed.
constexpr int32_t kDefaultFontNamesList = 12001;

// The interface, in its fixed slot order (slots 0-2 come from IQZUnknown).
// Every lookup first releases what *out held, then stores the found font, or
// the default font when none matched (null when the list is empty), with a
// reference for the caller.
class IQZFontList : public IQZUnknown {
  public:
    virtual int32_t GetCount() = 0; // 3
    // Leaves *out null for an index at or past the count.
    virtual void GetFont(uint32_t index, IQZFont** out) = 0; // 4
    virtual void GetDefaultFont(IQZFont** out) = 0;          // 5
    // FindByName with the interface's stock font's face name.
    virtual int32_t FindDefaultByName(IQZFont** out) = 0; // 6
    // FindFont's match and result; `unused` is ignored.
    virtual int32_t FindByNameStyle(const TQZString& name, int32_t source, uint32_t style,
                                    int32_t pitchAndFamily, IQZFont** out, int32_t unused) = 0; // 7
    // FindFont with any source, style word 0 (so only regular upright fonts
    // whose style word has no other bit match) and any pitch and family.
    virtual int32_t FindByName(const TQZString& name, IQZFont** out) = 0; // 8
    // FindNumber's match and result.
    virtual int32_t FindByNumber(int16_t number, IQZFont** out) = 0; // 9
};

class TFontList final : public IQZFontList, public TQZCountedObject {
  public:
    TFontList();

    QZResult QueryInterface(const QZInterfaceId& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    int32_t GetCount() override { return int32_t(Count()); }
    void GetFont(uint32_t index, IQZFont** out) override;
    void GetDefaultFont(IQZFont** out) override;
    int32_t FindDefaultByName(IQZFont** out) override;
    int32_t FindByNameStyle(const TQZString& name, int32_t source, uint32_t style, int32_t pitchAndFamily,
                            IQZFont** out, int32_t unused) override;
    int32_t FindByName(const TQZString& name, IQZFont** out) override;
    int32_t FindByNumber(int16_t number, IQZFont** out) override;

    uint32_t Count() const { return fonts_.Count(); }
    // The font at an index below Count(); the list keeps the reference.
    TQZFont* At(uint32_t index) const { return fonts_[index]; }
    TQZFont* DefaultFont() const { return defaultFont_; }
    uint16_t SystemFonts() const { return systemFonts_; }
    uint16_t TypeManagerFonts() const { return typeManagerFonts_; }
    uint16_t Insertions() const { return insertions_; }

    // Adds `font` in face-name order after the fonts of its face already
    // listed, taking a reference: true. A font whose face and style names
    // equal a listed one's is not added (false); it replaces that entry's data
    // when it is the better source of the two. False too when the list cannot
    // grow.
    bool Insert(TQZFont* font);
    // The first font whose full name equals `name` (ignoring case, and one
    // leading "_") and that has the source (-1: any), style word (masked with
    // 0xFF03; kQZStyleNotSet: any) and pitch and family (0: any) asked for:
    // its position plus one. Otherwise -1, and `out` gets the default font.
    // `unused` is ignored.
    int32_t FindFont(const TQZString& name, int32_t source, uint32_t style, int32_t pitchAndFamily,
                     QZRef<TQZFont>& out, int32_t unused = 0) const;
    // The first font with that number: its index; otherwise 0, and `out` gets
    // the default font.
    int32_t FindNumber(int16_t number, QZRef<TQZFont>& out) const;
    // Fills the list from the installed faces and chooses the default font.
    void Build();

  private:
    ~TFontList() override;
    int32_t FindInto(const TQZString& name, int32_t source, uint32_t style, int32_t pitchAndFamily,
                     IQZFont** out) const;
    void CountSource(int32_t source, int delta);
    bool AddAt(uint32_t index, TQZFont* font);
    void SetDefault(TQZFont* font);
    void ChooseDefault();

    uint16_t typeManagerFonts_ = 0;
    uint16_t systemFonts_ = 0;
    uint16_t insertions_ = 0;
    GrowableArray<TQZFont*> fonts_;  // one reference each
    TQZFont* defaultFont_ = nullptr; // one reference
};

// The global list, created and built on first use; null when it cannot be
// allocated.
TFontList* font_list_instance();
// Creates the global list, makes it global and builds it; the global list
// made before, if any, is released first.
TFontList* create_font_list();
// Gives up the global list's reference and clears the global.
void delete_font_list();
// Whether the optional outline-font service is present: never on this target.
bool outline_font_service_present();

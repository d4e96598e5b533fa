// fuzz/ui_resources_fuzz.cpp: the layer's readers of user-interface
// resources: menus, cursors, dialog and alert templates and item lists,
// each fetched through the resource chain as the program fetches it.
//
// What is accepted is written out again field by field, as the stored
// layout has it, and must be the front of the resource's bytes: the reader
// took exactly the record, and every field it kept is the one stored. Bytes
// the layer does not keep (a menu's sizes, reserved words, pad bytes) are
// taken over from the input. A refused dialog record leaves the reader's
// output alone and is reported as damaged.
//
// Input: byte 0 picks the kind (modulo 5: 'MENU', 'CURS', 'DLOG', 'DITL',
// 'ALRT'); the rest is the resource's data, stored as id 128 of a file of
// its own.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_dialogs_internal.h"
#include "platform/okt_menus.h"
#include "platform/okt_menus_internal.h"
#include "platform/okt_resources.h"

namespace {

constexpr int16_t kId = 128;

// The stored layout written again, field by field, big-endian.
class Expected {
  public:
    Expected(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v >> 8));
        u8(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void rect(const OktRect& r)
    {
        fuzz_check(r.bottom - r.top >= 0 && r.bottom - r.top <= INT16_MAX && r.right - r.left >= 0 &&
                       r.right - r.left <= INT16_MAX,
                   "an accepted rectangle is in order and within 16-bit measures");
        for (int16_t v : {r.top, r.left, r.bottom, r.right})
            u16(uint16_t(v));
    }
    void counted(const uint8_t* text) { bytes_.insert(bytes_.end(), text, text + 1 + text[0]); }
    // Bytes the reader skips: whatever the input holds there.
    void copy(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            u8(bytes_.size() < size_ ? data_[bytes_.size()] : 0);
    }
    // The pad byte after an odd-sized item, when the data hold one.
    void pad()
    {
        if (bytes_.size() % 2 != 0 && bytes_.size() < size_)
            copy(1);
    }
    // The written record is the front of the stored bytes.
    void check(const char* what) const
    {
        fuzz_check(bytes_.size() <= size_ &&
                       (bytes_.empty() || std::memcmp(bytes_.data(), data_, bytes_.size()) == 0),
                   what);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    std::vector<uint8_t> bytes_;
};

bool is_separator_name(const uint8_t* name)
{
    return name[0] > 0 && name[1] == '-';
}

void check_menu(const uint8_t* data, size_t size)
{
    const OktMenuHandle menu = OktGetMenu(kId);
    if (!menu) {
        fuzz_check(OktResError() == kOktResDamaged, "a refused menu is reported as damaged");
        return;
    }
    Expected out(data, size);
    out.u16(uint16_t((*menu)->menuID));
    out.copy(8); // width, height, definition, filler
    out.copy(4); // the enable flags, checked against the states below
    const uint32_t flags =
        uint32_t(data[10]) << 24 | uint32_t(data[11]) << 16 | uint32_t(data[12]) << 8 | data[13];
    fuzz_check(OktIsMenuItemEnabled(menu, 0) == ((flags & 1) != 0), "bit 0 enables the whole menu");
    uint8_t title[256];
    OktGetMenuTitle(menu, title);
    out.counted(title);
    const int16_t count = OktCountMenuItems(menu);
    for (int16_t item = 1; item <= count; ++item) {
        const OktMenuItemRecord* record = okt_menus_internal::menu_item(menu, item);
        uint8_t name[256];
        OktGetMenuItemText(menu, item, name);
        fuzz_check(name[0] > 0, "an item has a name (an empty one ends the list)");
        out.counted(name);
        out.u8(record->icon);
        out.u8(OktGetItemCmd(menu, item));
        out.u8(OktGetItemMark(menu, item));
        out.u8(OktGetItemStyle(menu, item));
        const bool enabled = !is_separator_name(name) && (item >= 32 || (flags >> item & 1) != 0);
        fuzz_check(OktIsMenuItemEnabled(menu, item) == enabled,
                   "an item is enabled by its flag (past 31 always), a separator never");
    }
    out.u8(0);
    out.check("a menu read is the stored record up to its closing zero");
    OktDisposeMenu(menu);
}

void check_cursor(const uint8_t* data, size_t size)
{
    const OktCursor* cursor = OktGetCursor(kId);
    fuzz_check((cursor != nullptr) == (size >= size_t(kOktCursorResourceSize)),
               "a cursor is read exactly when the resource holds 68 bytes");
    if (!cursor)
        return;
    Expected out(data, size);
    for (uint16_t row : cursor->data)
        out.u16(row);
    for (uint16_t row : cursor->mask)
        out.u16(row);
    out.u16(uint16_t(cursor->hotSpot.v));
    out.u16(uint16_t(cursor->hotSpot.h));
    out.check("a cursor read is the stored image, mask and hot spot");
    fuzz_check(cursor->id == kId, "a cursor keeps the id it was read from");
    fuzz_check(OktGetCursor(kId) == cursor, "asking again gives the same record");
}

// Reads resource kId of `type` with `reader`; a refusal must be reported as
// damage and leave the record as it was, to its last byte.
template <class Record>
bool read_template(OktResType type, bool (*reader)(const uint8_t*, size_t, Record&), Record& record)
{
    unsigned char before[sizeof(Record)];
    std::memcpy(before, &record, sizeof record);
    if (read_dialog_resource(type, kId, reader, record))
        return true;
    fuzz_check(OktResError() == kOktResDamaged, "a refused template is reported as damaged");
    fuzz_check(std::memcmp(before, &record, sizeof record) == 0,
               "a refused template leaves its output alone");
    return false;
}

void check_dialog(const uint8_t* data, size_t size)
{
    OktDialogTemplate t;
    t.refCon = 0x5A5A5A5A;
    t.title[0] = 7;
    if (!read_template(OktFourCC("DLOG"), OktReadDialogTemplate, t))
        return;
    Expected out(data, size);
    out.rect(t.bounds);
    out.u16(uint16_t(t.procID));
    out.copy(4); // the visible and close-box bytes, each with its pad, checked below
    out.u32(uint32_t(t.refCon));
    out.u16(uint16_t(t.itemsID));
    out.counted(t.title.data());
    out.check("a dialog template read is the stored record");
    fuzz_check(t.visible == (data[10] != 0) && t.goAwayFlag == (data[12] != 0),
               "the flags are the stored bytes");
}

bool kind_with_text(uint8_t kind)
{
    return kind == kOktButtonItem || kind == kOktCheckBoxItem || kind == kOktRadioButtonItem ||
           kind == kOktStaticTextItem || kind == kOktEditTextItem;
}

void check_items(const uint8_t* data, size_t size)
{
    std::vector<OktItemTemplate> items(1);
    items[0].type = 0xA5;
    if (!read_template(OktFourCC("DITL"), OktReadItemList, items)) {
        fuzz_check(items.size() == 1 && items[0].type == 0xA5, "a refused item list leaves its items alone");
        return;
    }
    // A stored count of -1 is an empty list.
    fuzz_check(items.size() <= size_t(kOktMaxDialogItems), "an item list holds at most 32767 items");
    Expected out(data, size);
    out.u16(uint16_t(items.size() - 1));
    for (const OktItemTemplate& item : items) {
        out.copy(4); // reserved
        out.rect(item.rect);
        out.u8(item.type);
        const auto kind = uint8_t(item.type & ~kOktItemDisable);
        if (kind_with_text(kind)) {
            out.counted(item.text.data());
        } else if (kind == kOktControlItem || kind == kOktIconItem || kind == kOktPictureItem) {
            out.u8(2);
            out.u16(uint16_t(item.resID));
        } else {
            fuzz_check(kind == kOktUserItem, "an item is of a kind the layer knows");
            out.u8(0);
        }
        out.pad();
    }
    out.check("an item list read is the stored list");
}

void check_alert(const uint8_t* data, size_t size)
{
    OktAlertTemplate t;
    t.itemsID = 0x5A5A;
    t.stages = 0xA5A5;
    if (!read_template(OktFourCC("ALRT"), OktReadAlertTemplate, t))
        return;
    Expected out(data, size);
    out.rect(t.bounds);
    out.u16(uint16_t(t.itemsID));
    out.u16(t.stages);
    out.check("an alert template read is the stored record");
}

struct Kind {
    OktResType type;
    void (*check)(const uint8_t* data, size_t size);
};
constexpr Kind kKinds[] = {
    {OktFourCC("MENU"), check_menu},  {OktFourCC("CURS"), check_cursor}, {OktFourCC("DLOG"), check_dialog},
    {OktFourCC("DITL"), check_items}, {OktFourCC("ALRT"), check_alert},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const Kind& kind = kKinds[in.Byte() % std::size(kKinds)];
    const FuzzResFile file(kind.type, kId, in.Rest(), in.RestSize(), kOktResReadOnly);
    kind.check(in.Rest(), in.RestSize());
    return 0;
}

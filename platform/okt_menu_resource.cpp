// Menus read from 'MENU' resources.
//
// Layout (big-endian): menu id (2), width (2), height (2), definition (2),
// filler (2), enable flags (4: bit 0 the whole menu, bit n item n; items
// past 31 are enabled), the title as a counted string; then per item its
// name as a counted string and four bytes: icon, command character, mark
// and style; a zero byte (an empty name) ends the list. Every length is
// checked against the resource's size before its bytes are read.
#include "platform/okt_menus.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "platform/okt_memory.h"
#include "platform/okt_menus_internal.h"

using namespace okt_menus_internal;

namespace {

constexpr OktResType kMenuType = OktFourCC("MENU");
constexpr size_t kEnableBits = 32;
// Item numbers are 16-bit: a list longer than that is no menu.
constexpr size_t kMaxItems = 32767;

// Reads fields in order; a read past the end latches the failure and
// yields zeros, so a record is read without a check per field.
class MenuBytes {
  public:
    explicit MenuBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }

    uint8_t u8() { return take(1) ? bytes_[at_ - 1] : 0; }
    uint16_t u16()
    {
        const uint8_t high = u8();
        return uint16_t(high << 8 | u8());
    }
    uint32_t u32()
    {
        const uint16_t high = u16();
        return uint32_t(high) << 16 | u16();
    }

    // A counted string into `out` (256 bytes).
    void counted(uint8_t* out)
    {
        const uint8_t length = u8();
        if (!take(length)) {
            out[0] = 0;
            return;
        }
        out[0] = length;
        std::memcpy(out + 1, bytes_.data() + at_ - length, length);
    }

    // The next byte without taking it; the failure when there is none.
    uint8_t peek()
    {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_];
    }

  private:
    bool take(size_t n)
    {
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

struct MenuRecord {
    int16_t id = 0;
    uint32_t enableFlags = 0;
    uint8_t title[256] = {};
    std::vector<OktMenuItemRecord> items;
};

// The record, or nothing when the bytes are damaged.
std::optional<MenuRecord> read_menu(std::span<const uint8_t> bytes)
{
    MenuBytes in(bytes);
    MenuRecord m;
    m.id = int16_t(in.u16());
    in.u16(); // width, height and definition: the layer measures and draws every menu itself
    in.u16();
    in.u16();
    in.u16(); // filler
    m.enableFlags = in.u32();
    in.counted(m.title);
    while (in.ok() && in.peek() != 0 && m.items.size() < kMaxItems) {
        OktMenuItemRecord item;
        in.counted(item.name);
        item.icon = in.u8();
        item.cmd = in.u8();
        item.mark = in.u8();
        item.style = in.u8();
        const size_t number = m.items.size() + 1;
        item.enabled = !is_separator(item) && (number >= kEnableBits || (m.enableFlags >> number & 1) != 0);
        m.items.push_back(item);
    }
    const bool ended = in.ok() && in.peek() == 0; // not a list cut at the item limit
    if (!ended || !in.ok())
        return std::nullopt;
    return m;
}

} // namespace

OktMenuHandle OktGetMenu(int16_t resourceID)
{
    const OktHandle h = OktGetResource(kMenuType, resourceID);
    if (!h)
        return nullptr;
    if (!*h)
        OktLoadResource(h);
    if (!*h)
        return nullptr;
    const std::optional<MenuRecord> m = read_menu(
        std::span(reinterpret_cast<const uint8_t*>(*h), size_t(std::max(OktGetHandleSize(h), int32_t(0)))));
    if (!m) {
        OktSetResError(kOktResDamaged);
        return nullptr;
    }
    const OktMenuHandle menu = OktNewMenu(m->id, m->title);
    if (!menu)
        return nullptr;
    OktMenuContents* c = (*menu)->contents;
    c->enabled = (m->enableFlags & 1) != 0;
    c->items = m->items;
    return menu;
}

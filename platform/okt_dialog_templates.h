// platform/okt_dialog_templates.h: the stored forms of dialogs and alerts.
//
// 'DLOG', 'DITL' and 'ALRT' resources are big-endian records written
// by the resource compiler or by anyone with a resource editor, so the
// readers here trust nothing in them: every count, length and rectangle is
// checked against the resource's size before it is used, and a damaged
// record is refused whole (the reader answers false and leaves its output
// alone). Safe on any thread: no state outside the arguments.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

// A counted string: a length byte and up to 255 bytes.
using OktCountedText = std::array<uint8_t, 256>;

// 'DLOG': bounds, window definition, visible, close box, reference value,
// the 'DITL' id and the title; an optional positioning word follows, which
// the layer does not use.
struct OktDialogTemplate {
    OktRect bounds{};
    int16_t procID = 0;
    bool visible = false;
    bool goAwayFlag = false;
    int32_t refCon = 0;
    int16_t itemsID = 0;
    OktCountedText title{};
};

// One 'DITL' entry: its rectangle (local to the dialog), its type (the kind
// plus 128 when disabled) and its data: the text of buttons, check boxes,
// radio buttons, static and edit texts, or the resource id of control,
// icon and picture items.
struct OktItemTemplate {
    OktRect rect{};
    uint8_t type = 0;
    OktCountedText text{};
    int16_t resID = 0;
};

// 'ALRT': bounds, the 'DITL' id and the stage word (four 4-bit stages,
// stage 1 in the low nibble); an optional positioning word follows.
struct OktAlertTemplate {
    OktRect bounds{};
    int16_t itemsID = 0;
    uint16_t stages = 0;
};

// The readers. A rectangle is refused when an edge pair is reversed or spans
// more than 32767 pixels (the layer measures items in 16 bits); a counted
// string when it runs past the data; a 'DITL' when its count asks for more
// items than the data hold, when an item has a kind the layer does not know,
// or when an item's data length is not its kind's (0 for user items, 2 for
// control, icon and picture items). Bytes after the last field are ignored.
[[nodiscard]] bool OktReadDialogTemplate(const uint8_t* data, size_t size, OktDialogTemplate& out);
[[nodiscard]] bool OktReadItemList(const uint8_t* data, size_t size, std::vector<OktItemTemplate>& out);
[[nodiscard]] bool OktReadAlertTemplate(const uint8_t* data, size_t size, OktAlertTemplate& out);

// The most items a 'DITL' may hold. Item numbers are 16-bit and every item
// takes at least 14 bytes, so a count past this is damage, not a big list.
constexpr int32_t kOktMaxDialogItems = 32767;

// materials/library_mover.cpp: the per-kind settings of the library mover and
// the checks its actions share.
#include "materials/library_mover.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers, for a library kind, which settings, storage and resource types the mover works with,
// and checks the item names it is given. Kind 4 has two forms, so the settings, storage and file
// type lookups take a session flag; a caller has to pass the same flag to each or their answers
// disagree. The other lookups depend on the kind alone, and nothing here keeps state between
// calls.
constexpr OktResType kTypeQWPG = OktFourCC("QWPG");
constexpr OktResType kTypeQWKT = OktFourCC("QWKT");
constexpr OktResType kTypeBLKS = OktFourCC("BLKS");
constexpr OktResType kTypeRECS = OktFourCC("RECS");
constexpr OktResType kTypeQWRA = OktFourCC("QWRA");
constexpr OktResType kTypeWEAV = OktFourCC("WEAV");
constexpr OktResType kTypeLITE = OktFourCC("LITE");

// Kinds 1 to 10 in order; kind 4 here is the resource-file form.
constexpr MoverKindSettings kMoverKinds[10] = {
    {kTypeQWPG, OktFourCC("QWPP"), ".PAP", 126, 76, 127, 141, 151},
    {kTypeQWKT, OktFourCC("QWPF"), ".FRS", 130, 81, 131, 142, 150},
    {kTypeBLKS, OktFourCC("QWBL"), ".BLK", 200, 80, 202, 204, 206},
    {kTypeRECS, OktFourCC("QWSE"), ".SSK", 201, 84, 203, 205, 207},
    {0, OktFourCC("PICD"), ".POR", 235, 82, 236, 237, 238},
    {kTypeQWRA, OktFourCC("QWGZ"), ".GRD", 320, 77, 317, 323, 326},
    {kTypeWEAV, OktFourCC("QWWZ"), ".WEV", 319, 79, 316, 322, 325},
    {kTypeLITE, OktFourCC("QWLZ"), ".LIT", 318, 83, 315, 321, 324},
    {0, OktFourCC("PATL"), ".PTL", 485, 78, 487, 489, 491},
    {0, OktFourCC("NOZL"), ".NZL", 486, 85, 488, 490, 492},
};
// Kind 4 kept as a session file.
constexpr MoverKindSettings kMoverSessionScripts = {kTypeRECS, OktFourCC("P4SD"), ".SSD", 201, 84, 203, 205,
                                                    207};

} // namespace

const MoverKindSettings* mover_kind_settings(LibraryKind kind, bool session)
{
    if (kind < 1 || kind > 10)
        return nullptr;
    // The session form differs from row 4 of the table only in file type and extension; its texts
    // are the same entries.
    if (kind == 4 && session)
        return &kMoverSessionScripts;
    return &kMoverKinds[kind - 1];
}

MoverStorage mover_storage(LibraryKind kind, bool session)
{
    if (kind == 5 || kind == 9 || kind == 10)
        return MoverStorage::kBlock;
    if (kind == 4 && session)
        return MoverStorage::kSession;
    // Also the answer for a kind outside 1 to 10: the range is checked in mover_kind_settings, not
    // here.
    return MoverStorage::kResource;
}

OktResType mover_chain_type(LibraryKind kind)
{
    if (kind == 3)
        return OktFourCC("BLKC");
    if (kind == 4)
        return OktFourCC("RECC");
    return 0;
}

OktResType mover_named_companion_type(LibraryKind kind)
{
    switch (kind) {
    case 1:
        return OktFourCC("QWPI");
    case 3:
        return OktFourCC("PICT");
    case 6:
        return OktFourCC("QWRI");
    case 7:
        return OktFourCC("QWWI");
    case 8:
        return OktFourCC("LITP");
    default:
        return 0;
    }
}

OktResType mover_item_type(LibraryKind kind)
{
    // Passing false loses nothing for kind 4, because both of its forms have the item type 'RECS'.
    const MoverKindSettings* settings = mover_kind_settings(kind, false);
    return settings ? settings->item_type : 0;
}

int16_t mover_offered_file_types(LibraryKind kind, bool session, uint32_t types[2])
{
    const MoverKindSettings* settings = mover_kind_settings(kind, session);
    if (!settings)
        return 0;
    // Only the entries counted by the result are written: types[1] keeps its old content when 1 is
    // returned.
    types[0] = settings->file_type;
    if (kind == 3 || kind == 6 || kind == 7 || kind == 8) {
        types[1] = kMaterialSetFileType;
        return 2;
    }
    return 1;
}

bool mover_item_name_usable(const uint8_t* name)
{
    return name != nullptr && name[0] != 0;
}

void mover_cell_name(OktList* list, OktCell cell, uint8_t name[kMoverCellNameMax + 1])
{
    // `length` goes in as the room after the count byte and comes back as the bytes copied. The
    // clamp keeps the count byte within 0 to 63 whatever comes back.
    int16_t length = kMoverCellNameMax;
    OktLGetCell(name + 1, &length, cell, list);
    name[0] = uint8_t(std::clamp<int16_t>(length, 0, kMoverCellNameMax));
}

int16_t mover_rename_refusal(const uint8_t* name, const uint8_t* const* names, int count)
{
    if (name[0] == 0)
        return -1;
    if (name[0] > kMoverItemNameMax)
        return kMoverAlertNameTooLong;
    // Names are compared byte for byte, so "Oak" and "oak" may stand side by side. Null entries
    // are passed over.
    for (int i = 0; i < count; ++i) {
        const uint8_t* other = names[i];
        if (other && other[0] == name[0] && std::memcmp(other + 1, name + 1, name[0]) == 0)
            return kMoverAlertNameUsed;
    }
    return 0;
}

/*
 * Derives from a parsed resource-file model the answers its readers are held to, and checks that a
 * model survives being written and read back. Lookups scan the items in order, so the first of
 * several duplicates wins. Returned item pointers point into the model and last only while its
 * items stay unchanged.
 */
#include "fuzz/res_model_checks.h"

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/okt_resources.h"

namespace {

bool same_item(const OktResItem& a, const OktResItem& b)
{
    return a.type == b.type && a.id == b.id && a.attributes == b.attributes && a.named == b.named &&
           a.name == b.name && a.data == b.data;
}

} // namespace

std::vector<FuzzTypeCount> fuzz_count_types(const OktResFileModel& model)
{
    std::vector<FuzzTypeCount> types;
    for (const OktResItem& item : model.items) {
        auto it = std::find_if(types.begin(), types.end(),
                               [&](const FuzzTypeCount& t) { return t.type == item.type; });
        if (it == types.end())
            types.push_back({item.type, 1});
        else
            ++it->count;
    }
    return types;
}

std::vector<const OktResItem*> fuzz_items_of(const OktResFileModel& model, uint32_t type)
{
    std::vector<const OktResItem*> items;
    for (const OktResItem& item : model.items)
        if (item.type == type)
            items.push_back(&item);
    return items;
}

const OktResItem* fuzz_first_with_id(const OktResFileModel& model, uint32_t type, int16_t id)
{
    for (const OktResItem& item : model.items)
        if (item.type == type && item.id == id)
            return &item;
    return nullptr;
}

// The first byte of name is its length. The named flag is tested too, so an empty name does not
// match an unnamed item.
const OktResItem* fuzz_first_named(const OktResFileModel& model, uint32_t type, const uint8_t* name)
{
    for (const OktResItem& item : model.items)
        if (item.type == type && item.named && item.name.size() == name[0] &&
            std::memcmp(item.name.data(), name + 1, name[0]) == 0)
            return &item;
    return nullptr;
}

void fuzz_counted_name(const OktResItem& item, uint8_t* name)
{
    // The copy takes its length from the count byte, so it never writes past 256 bytes.
    name[0] = uint8_t(item.name.size());
    std::memcpy(name + 1, item.name.data(), name[0]);
}

// Members initialize in declaration order: model must exist before parsing fills it, and file
// before spec is taken from it.
FuzzResourceInput::FuzzResourceInput(const uint8_t* data, size_t size)
    : parsed(OktParseResFile(data, size, model) == OktResFileStatus::Ok), file(data, size), spec(file.Spec())
{
}

void fuzz_check_round_trip(const OktResFileModel& model)
{
    std::vector<uint8_t> bytes;
    const OktResFileStatus written = OktSerializeResFile(model, bytes);
    if (written == OktResFileStatus::TooLarge)
        return;
    fuzz_check(written == OktResFileStatus::Ok, "a model is written or refused as too large");
    OktResFileModel back;
    fuzz_check(OktParseResFile(bytes.data(), bytes.size(), back) == OktResFileStatus::Ok,
               "a written file reads back");
    fuzz_check(back.next_map_handle == model.next_map_handle && back.file_ref == model.file_ref &&
                   back.map_attributes == model.map_attributes,
               "the map's own fields survive a write");

    // Types keep first-appearance order and items keep model order within a type: A1, B1, A2 is
    // expected back as A1, A2, B1.
    std::vector<OktResItem> expected;
    for (const FuzzTypeCount& t : fuzz_count_types(model))
        for (const OktResItem& item : model.items)
            if (item.type == t.type) {
                expected.push_back(item);
                expected.back().attributes &= uint8_t(~kOktResChanged);
            }
    // Passing both end iterators makes a lost or extra item fail as well.
    fuzz_check(std::equal(expected.begin(), expected.end(), back.items.begin(), back.items.end(), same_item),
               "every resource survives a write, grouped by type");
}

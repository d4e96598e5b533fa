// fuzz/okt_resources_fuzz.cpp: the framework's resource manager over a
// resource file made of the input. The file is opened by its file spec; every
// resource of every type is fetched by index, id and name, its data and
// information checked against what the shared codec reads from the same
// bytes, string lists are read item by item, and every resource is fetched
// once more with loading off, loaded on demand and detached.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"

namespace {

constexpr OktResType kStringList = OktFourCC("STR#");
constexpr OktResType kString = OktFourCC("STR ");
// Items past this index of a list are not addressed one by one: the cost is
// quadratic in the index.
constexpr int kMaxListIndex = 600;

// Item `index` of a string list's data: empty when the list has no such item.
std::vector<uint8_t> list_item(const std::vector<uint8_t>& data, int index)
{
    if (data.size() < 2 || index < 1 || index > (data[0] << 8 | data[1]))
        return {0};
    size_t at = 2;
    for (int i = 1; i < index && at < data.size(); ++i)
        at += 1 + size_t(data[at]);
    if (at >= data.size() || at + 1 + data[at] > data.size())
        return {0};
    return {data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + 1 + data[at])};
}

void read_string_list(const OktResFileModel& model, int16_t id)
{
    const OktResItem* list = fuzz_first_with_id(model, kStringList, id);
    const int count = list->data.size() >= 2 ? list->data[0] << 8 | list->data[1] : 0;
    for (int index = 0; index <= count + 1 && index <= kMaxListIndex; ++index) {
        uint8_t text[256];
        OktGetIndString(text, id, int16_t(index));
        const std::vector<uint8_t> expected = list_item(list->data, index);
        fuzz_check(std::memcmp(text, expected.data(), expected.size()) == 0,
                   "OktGetIndString gives the list's item, or nothing");
    }
}

void check_data(OktHandle h, const OktResItem& item)
{
    fuzz_check(OktSizeResource(h) == int32_t(item.data.size()), "OktSizeResource is the stored size");
    if (!item.data.empty())
        fuzz_check(OktGetHandleSize(h) == int32_t(item.data.size()) &&
                       std::memcmp(*h, item.data.data(), item.data.size()) == 0,
                   "a loaded resource holds the stored bytes");
}

void check_info(OktHandle h, const OktResItem& item)
{
    int16_t id = 0;
    OktResType type = 0;
    uint8_t name[256];
    OktGetResInfo(h, &id, &type, name);
    fuzz_check(OktResError() == kOktNoErr && id == item.id && type == item.type,
               "OktGetResInfo: id and type");
    fuzz_check(name[0] == item.name.size() && std::memcmp(name + 1, item.name.data(), name[0]) == 0,
               "OktGetResInfo: the name");
}

// Every resource by index, id and name, with loading on. Every other handle
// is released again, so later fetches make new ones.
void read_loaded(const OktResFileModel& model, const std::vector<FuzzTypeCount>& types)
{
    for (const FuzzTypeCount& t : types) {
        fuzz_check(OktCount1Resources(t.type) == t.count, "OktCount1Resources counts the type's references");
        const std::vector<const OktResItem*> items = fuzz_items_of(model, t.type);
        for (int index = 1; index <= t.count && index <= INT16_MAX; ++index) {
            const OktResItem& item = *items[size_t(index) - 1];
            OktHandle h = OktGet1IndResource(t.type, int16_t(index));
            fuzz_check(h != nullptr, "OktGet1IndResource finds every index up to the count");
            check_info(h, item);
            check_data(h, item);
            OktHandle byId = OktGetResource(t.type, item.id);
            fuzz_check(byId != nullptr, "OktGetResource finds a resource by its id");
            check_data(byId, *fuzz_first_with_id(model, t.type, item.id));
            if (item.named) {
                uint8_t name[256];
                fuzz_counted_name(item, name);
                fuzz_check(OktGet1NamedResource(t.type, name) != nullptr,
                           "OktGet1NamedResource finds a resource by its name");
            }
            if (t.type == kStringList)
                read_string_list(model, item.id);
            if (t.type == kString)
                fuzz_check(OktGetString(item.id) != nullptr, "OktGetString finds a 'STR ' resource");
            if (index % 2 == 1)
                OktReleaseResource(h);
        }
    }
}

// Every resource again with loading off: loaded on demand, then detached and
// disposed of by the caller.
void read_on_demand(const OktResFileModel& model, const std::vector<FuzzTypeCount>& types)
{
    OktSetResLoad(false);
    for (const FuzzTypeCount& t : types) {
        const std::vector<const OktResItem*> items = fuzz_items_of(model, t.type);
        for (int index = 1; index <= t.count && index <= INT16_MAX; ++index) {
            OktHandle h = OktGet1IndResource(t.type, int16_t(index));
            fuzz_check(h != nullptr, "OktGet1IndResource finds every index with loading off");
            fuzz_check(OktSizeResource(h) == int32_t(items[size_t(index) - 1]->data.size()),
                       "OktSizeResource is the stored size before loading");
            OktLoadResource(h);
            check_data(h, *items[size_t(index) - 1]);
            OktDetachResource(h);
            if (OktResError() == kOktNoErr)
                OktDisposeHandle(h);
        }
    }
    OktSetResLoad(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OktResFileModel model;
    const bool parsed = OktParseResFile(data, size, model) == OktResFileStatus::Ok;
    if (parsed)
        fuzz_check_round_trip(model);

    const FuzzFile file(data, size);
    const OktFileSpec spec = file.Spec();
    const int16_t ref = OktFSpOpenResFile(&spec, kOktResReadOnly);
    fuzz_check((ref > 0) == parsed, "the manager opens exactly the files the codec reads");
    if (ref <= 0)
        return 0;
    const std::vector<FuzzTypeCount> types = fuzz_count_types(model);
    read_loaded(model, types);
    read_on_demand(model, types);
    OktCloseResFile(ref);
    fuzz_check(OktResError() == kOktNoErr && OktCurResFile() == 0, "the file closes and leaves no file open");
    return 0;
}

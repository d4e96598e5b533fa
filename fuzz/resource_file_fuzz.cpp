// fuzz/resource_file_fuzz.cpp: the toolkit's resource files over a file made
// of the input. Every type and resource is fetched by index (loaded and not),
// by id and by name and checked against what the shared codec reads from the
// same bytes; 'TRSL' resources are installed as the transliteration table, so
// that the string lists read next go through it; the chain's own functions
// are asked too; purgeable resources are purged while their users still hold
// them, and every use is given back.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_resfile.h"
#include "toolkit/qz_file.h"
#include "toolkit/resource_file.h"
#include "toolkit/translit_table.h"

namespace {

constexpr uint32_t kStringList = 0x53545223; // 'STR#'
constexpr uint32_t kTranslit = 0x5452534C;   // 'TRSL'
// String list items past this index are not read one by one: the cost is
// quadratic in the index.
constexpr int32_t kMaxListIndex = 600;

const OktResItem* first_with_id(const OktResFileModel& model, uint32_t type, int16_t id)
{
    for (const OktResItem& item : model.items)
        if (item.type == type && item.id == id)
            return &item;
    return nullptr;
}

// The uses taken during a run, given back at its end.
class Uses {
  public:
    Uses() = default;
    Uses(const Uses&) = delete;
    Uses& operator=(const Uses&) = delete;
    ~Uses()
    {
        for (QZResource* r : held_)
            r->Release();
    }
    void Keep(QZResource* r) { held_.push_back(r); }

  private:
    std::vector<QZResource*> held_;
};

void check_resource(QZResourceFile& file, const QZResource* r, const OktResItem& item)
{
    int32_t id = 0;
    uint32_t type = 0;
    TQZString255 name;
    r->GetInfo(id, type, &name);
    fuzz_check(int16_t(id) == item.id && type == item.type, "GetInfo: id and type");
    fuzz_check(name.IsEqual(TQZString255(item.name.data(), uint32_t(item.name.size()))), "GetInfo: the name");
    fuzz_check(r->Size() == item.data.size(), "a resource's size is the stored size");
    if (r->Data() && !item.data.empty())
        fuzz_check(std::memcmp(r->Data(), item.data.data(), item.data.size()) == 0,
                   "a loaded resource holds the stored bytes");
    fuzz_check(file.GetResAttrs(r) == item.attributes, "GetResAttrs gives the stored attributes");
    uint32_t onDisk = 0;
    if (file.GetResourceSizeOnDisk(r, onDisk) == kQZNoError)
        fuzz_check(onDisk == item.data.size(), "GetResourceSizeOnDisk is the stored size");
}

// Every resource by index, id and name; odd indexes loaded, even ones not.
void read_resources(QZResourceFile& file, const OktResFileModel& model, Uses& uses)
{
    const std::vector<FuzzTypeCount> types = fuzz_count_types(model);
    fuzz_check(file.CountTypes() == int32_t(types.size()), "CountTypes counts the distinct types");
    for (int32_t t = 1; t <= file.CountTypes(); ++t) {
        uint32_t type = 0;
        fuzz_check(file.GetIndType(type, t) == kQZNoError && type == types[size_t(t) - 1].type,
                   "GetIndType gives the types in map order");
        fuzz_check(file.CountResources(type) == types[size_t(t) - 1].count,
                   "CountResources counts the type's references");
        int32_t index = 0;
        for (const OktResItem& item : model.items) {
            if (item.type != type)
                continue;
            ++index;
            QZResource* r = nullptr;
            fuzz_check(file.GetIndResource(type, index, &r, index % 2 == 1) == kQZNoError,
                       "GetIndResource finds every index up to the count");
            uses.Keep(r);
            check_resource(file, r, item);

            QZResource* byId = nullptr;
            fuzz_check(file.GetResource(type, item.id, &byId, true) == kQZNoError, "GetResource finds an id");
            uses.Keep(byId);
            check_resource(file, byId, *first_with_id(model, type, item.id));
            if (type == kTranslit)
                static_cast<void>(install_translit_table(byId->Data(), byId->Size()));

            if (item.named) {
                QZResource* byName = nullptr;
                const TQZString255 name(item.name.data(), uint32_t(item.name.size()));
                fuzz_check(file.GetNamedResource(type, name, &byName, false) == kQZNoError,
                           "GetNamedResource finds a name");
                uses.Keep(byName);
            }
        }
    }
}

// Every string list item by item, in this file and through the chain.
void read_string_lists(QZResourceFile& file, const OktResFileModel& model)
{
    for (const OktResItem& item : model.items) {
        if (item.type != kStringList)
            continue;
        int32_t count = 0;
        if (file.CountStrings(count, item.id, true) != kQZNoError)
            continue;
        int32_t chainCount = 0;
        fuzz_check(count_ind_strings(chainCount, item.id) == kQZNoError && chainCount == count,
                   "the chain counts the same list");
        for (int32_t index = 0; index <= count + 1 && index <= kMaxListIndex; ++index) {
            TQZDynamicString text;
            const QZResult own = file.GetIndString(text, item.id, index, true);
            fuzz_check(own != kQZNoError || (index >= 1 && index <= count),
                       "GetIndString only within the count");
            TQZDynamicString viaChain;
            fuzz_check((get_ind_string(viaChain, item.id, index) == kQZNoError) == (own == kQZNoError) &&
                           viaChain.IsEqual(text),
                       "the chain finds the same item");
        }
    }
}

void read_file(QZResourceFile& file, const OktResFileModel& model)
{
    Uses uses;
    read_resources(file, model, uses);
    read_string_lists(file, model);
    bool wasOpen = false;
    fuzz_check(resource_file_at(0, wasOpen) == &file && wasOpen, "the name table knows the open file");
    for (const OktResItem& item : model.items) {
        QZResource* r = nullptr;
        fuzz_check(get_resource_any(item.type, item.id, &r, false) == kQZNoError, "the chain finds every id");
        uses.Keep(r);
    }
    // Memory runs short while the resources above are still in use.
    file.PurgeResources(0xFFFFFFFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OktResFileModel model;
    const bool parsed = OktParseResFile(data, size, model) == OktResFileStatus::Ok;
    const FuzzFile input(data, size);
    QZRef<IQZFile> object;
    new_file_object(object.Address());
    fuzz_check(object.Get() &&
                   object->SetFullPath(TQZDynamicString(input.Path().c_str()), false) == kQZNoError,
               "a file object names the input");
    {
        QZResourceFile file(object.Get(), false, true);
        fuzz_check((file.Result() == kQZNoError) == parsed,
                   "the toolkit opens exactly the files the codec reads");
        if (file.Result() == kQZNoError)
            read_file(file, model);
    }
    remove_translit_table();
    reset_resource_file_chain();
    free_resource_file_names();
    return 0;
}

// fuzz/gradation_library_fuzz.cpp: a resource file opened as the gradation
// library, its thumbnails brought up to date, the selector's cells built and
// each chosen. The library opens exactly when the shared codec reads its
// file. Afterwards every thumbnail has the id of a gradation, every
// gradation (of colours or of nodes) whose record holds what its head says has a 30 x 30
// thumbnail, the selector has a cell per thumbnail, and choosing a cell
// makes that gradation current exactly when its record is whole (the one in
// use stays otherwise). The same records given as bodies are added to a library of
// their own exactly when their size is what their head gives.
//
// Input: the library file's bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "materials/gradation.h"
#include "materials/gradation_library.h"
#include "materials/gradation_record.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "shell/dialog_files.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/user_abort.h"

namespace {

// Cells chosen and bodies added per input: each draws or stores a record.
constexpr size_t kMaxChoices = 6;
constexpr uint8_t kBodyLibrary[] = "\x06"
                                   "bodies";

// A library of the fuzzer's own, opened after each input so that the
// input's file is closed (made once).
constexpr uint8_t kHomeLibrary[] = "\x08home.GRD";
void start_once()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    (void)fuzz_folder_path("home.GRD"); // the process's own folder becomes the default folder
    fuzz_check(create_resource_file_at(kHomeLibrary, 0, 0, kGradationLibraryFileType,
                                       kGradationLibraryCreator) == kOktNoErr,
               "the fuzzer's own library is made");
}

// Whether the record converts to machine order (the layout of its kind fits
// its size: a kind 3 needs a whole control point) and then holds what its
// head says.
bool record_is_whole(const OktResItem& item)
{
    std::vector<uint8_t> bytes = item.data;
    if (bytes.size() < kGradationHeadSize ||
        convert_resource_byte_order(kToMachineOrder, resource_type_index(kGradationResType),
                                    int32_t(bytes.size()), bytes.data()) == 0)
        return false;
    GradationHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    return gradation_record_fits(head, bytes.size());
}

// Id and name of each resource of `type` in the open library.
struct Entry {
    int16_t id;
    std::vector<uint8_t> name;
    int32_t size;
};
std::vector<Entry> entries_of(OktResType type)
{
    std::vector<Entry> out;
    const int16_t saved = OktCurResFile();
    OktUseResFile(gradation_library_state().file);
    for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
        OktHandle h = OktGet1IndResource(type, i);
        if (h == nullptr)
            continue;
        int16_t id = 0;
        OktResType t = 0;
        uint8_t name[256] = {};
        OktGetResInfo(h, &id, &t, name);
        out.push_back({id, std::vector<uint8_t>(name, name + name[0] + 1), OktSizeResource(h)});
        OktReleaseResource(h);
    }
    OktUseResFile(saved);
    return out;
}

bool has_id(const std::vector<Entry>& entries, int16_t id)
{
    for (const Entry& e : entries)
        if (e.id == id)
            return true;
    return false;
}

void check_thumbnails(const OktResFileModel& model)
{
    const std::vector<Entry> records = entries_of(kGradationResType);
    const std::vector<Entry> thumbs = entries_of(kGradationThumbResType);
    const std::vector<const OktResItem*> stored = fuzz_items_of(model, kGradationResType);
    const std::vector<const OktResItem*> old_thumbs = fuzz_items_of(model, kGradationThumbResType);
    // A protected thumbnail cannot be removed, so it may outlive its gradation.
    const auto kept_protected = [&](int16_t id) {
        for (const OktResItem* t : old_thumbs)
            if (t->id == id && (t->attributes & kOktResProtected) != 0)
                return true;
        return false;
    };
    for (const Entry& t : thumbs)
        fuzz_check(has_id(records, t.id) || kept_protected(t.id),
                   "every thumbnail has the id of a gradation");
    for (const OktResItem* item : stored) {
        bool had = false;
        for (const OktResItem* t : old_thumbs)
            had = had || t->id == item->id;
        if (!had && record_is_whole(*item)) {
            fuzz_check(has_id(thumbs, item->id), "a whole gradation gets a thumbnail");
            for (const Entry& t : thumbs)
                if (t.id == item->id)
                    fuzz_check(t.size == int32_t(sizeof(PixelMapHeader) + 30 * 30 * 4),
                               "a new thumbnail is 30 x 30 pixels");
        }
    }
}

void choose_cells(const OktResFileModel& model)
{
    refresh_gradation_selector();
    CGradSelector* selector = gradation_selector();
    fuzz_check(selector != nullptr, "the selector is made");
    fuzz_check(size_t(selector->cell_count()) == entries_of(kGradationThumbResType).size(),
               "the selector has a cell per thumbnail");
    for (int16_t cell = 0; cell < selector->cell_count() && size_t(cell) < kMaxChoices; ++cell) {
        const uint8_t* name = selector->GetCellName(cell);
        fuzz_check(name != nullptr, "every cell has a name");
        const OktResItem* item = fuzz_first_named(model, kGradationResType, name);
        std::vector<uint8_t> kept(current_gradation_name(), current_gradation_name() + 64);
        set_gradation(cell);
        const uint8_t* now = current_gradation_name();
        const bool chosen = now[0] == name[0] && std::memcmp(now + 1, name + 1, name[0]) == 0;
        if (item != nullptr && record_is_whole(*item))
            fuzz_check(chosen && current_gradation_head() != nullptr, "a whole gradation is chosen");
        else if (item != nullptr && !chosen)
            fuzz_check(std::memcmp(now, kept.data(), size_t(kept[0]) + 1) == 0,
                       "a damaged gradation leaves the one in use");
    }
}

void add_bodies(const OktResFileModel& model)
{
    size_t added = 0;
    for (const OktResItem* item : fuzz_items_of(model, kGradationResType)) {
        if (added++ == kMaxChoices)
            break;
        std::vector<uint8_t> machine = item->data;
        bool fits = false;
        if (machine.size() >= kGradationHeadSize) {
            swap_gradation_record(machine.data(), machine.size(), true);
            GradationHead head;
            std::memcpy(&head, machine.data(), sizeof head);
            fits = gradation_body_size_matches(head, machine.size());
        }
        const uint8_t name[] = "\x04item";
        // An empty body is still a body (a null one asks whether the item is there).
        static const uint8_t kNoBytes = 0;
        const uint8_t* body = item->data.empty() ? &kNoBytes : item->data.data();
        const bool stored = load_gradation_from_library(kBodyLibrary, 0, 0, name, body, item->data.size());
        fuzz_check(stored == fits, "a body is added exactly when its size is what its head gives");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    start_once();
    const FuzzResourceInput input(data, size);
    const bool opened = open_gradation_library_file(input.spec.name, input.spec.volume, input.spec.parID);
    fuzz_check(opened == input.parsed, "the library opens exactly when its file reads");
    if (opened) {
        build_gradation_thumbnails();
        check_thumbnails(input.model);
        choose_cells(input.model);
        add_bodies(input.model);
    }
    // Another library: the input's file is closed.
    delete_gradation_selector();
    fuzz_check(open_gradation_library_file(kHomeLibrary, 0, 0), "the fuzzer's own library opens");
    return 0;
}

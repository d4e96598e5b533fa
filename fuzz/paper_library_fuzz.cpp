// fuzz/paper_library_fuzz.cpp: a resource file opened as the paper library,
// as start-up opens one, and its papers loaded by name. The library opens
// exactly when the shared codec reads its file and it holds papers of either
// kind (else alert 143), is 32-bit exactly when it holds 'QWFP' papers and
// no 'QWPG' ones, and makes the paper of the selector's first cell current.
// A paper loads exactly when its rows lie inside its data; with the default
// settings the grain buffer then holds the stored greys, each row repeated
// up to the stride. A paper that does not load leaves the one in use.
// Scaled loads are read back row by row over the whole buffer. Once opened,
// a writable library keeps no thumbnail without its paper (an 8-bit one) or
// none at all (a 32-bit one); the selector lists at most its thumbnails, and
// choosing a cell makes that paper current or leaves the current one.
//
// Input: the library file's bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "materials/paper_grain.h"
#include "materials/paper_library.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace {

constexpr OktResType k8BitPaper = OktFourCC("QWPG");
constexpr OktResType k32BitPaper = OktFourCC("QWFP");
// Papers loaded by name from one library: each load converts the whole paper.
constexpr size_t kMaxLoads = 6;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A stored paper as the loader must read it: the five 16-bit fields
// big-endian in an 8-bit paper, little-endian in a 32-bit one; the 32-bit
// fields little-endian in both.
struct StoredPaper {
    const std::vector<uint8_t>* data = nullptr;
    bool is_32bit = false;
    size_t width = 0, rows = 0, first_row = 0;

    size_t pixel_bytes() const { return is_32bit ? 4 : 1; }
    bool fits() const
    {
        const size_t size = data->size();
        return size >= 22 && width > 0 && rows > 0 && first_row >= 22 && first_row <= size &&
               width * rows * pixel_bytes() <= size - first_row;
    }
    int grey(size_t row, size_t column) const
    {
        const uint8_t* p = data->data() + first_row + (row * width + column) * pixel_bytes();
        return is_32bit ? (p[0] + p[1] + p[2] + 1) / 3 : p[0];
    }
};

StoredPaper stored_paper(const OktResItem& item, bool is_32bit)
{
    StoredPaper paper{&item.data, is_32bit};
    if (item.data.size() < 22)
        return paper;
    const uint8_t* b = item.data.data();
    const auto short_at = [b, is_32bit](int at) {
        return is_32bit ? size_t(b[at] | b[at + 1] << 8) : size_t(b[at] << 8 | b[at + 1]);
    };
    paper.width = short_at(2);
    paper.rows = short_at(4);
    paper.first_row = le32(b + 18);
    return paper;
}

// With contrast 1.0 and brightness 0.5 every grey converts to itself.
void check_grain(const StoredPaper& stored)
{
    const CurrentPaper& paper = current_paper();
    fuzz_check(size_t(paper.width) == stored.width && size_t(paper.rows) == stored.rows &&
                   paper.stride == std::max<size_t>(stored.width + 240, 300),
               "the grain has the paper's size");
    const uint8_t* grain = grain_buffer();
    for (size_t r = 0; r < stored.rows; ++r)
        for (size_t k = 0; k < paper.stride; ++k)
            fuzz_check(grain[r * paper.stride + k] == stored.grey(r, k % stored.width),
                       "the grain holds the stored greys, each row repeated");
}

// Every value of every row, read through the lookups.
void read_whole_grain()
{
    const CurrentPaper& paper = current_paper();
    std::vector<uint8_t> row(size_t(paper.width) + 300);
    for (int16_t r = 0; r < paper.rows; ++r) {
        get_paper_grain_row(r, int16_t(-paper.width / 2), int16_t(row.size()), row.data());
        (void)paper_grain_run(r, 17, 240, row.data());
    }
}

void load_by_name(const OktResFileModel& model, const OktResItem& item, bool is_32bit)
{
    uint8_t name[256];
    fuzz_counted_name(item, name);
    const StoredPaper stored = stored_paper(*fuzz_first_named(model, item.type, name), is_32bit);
    const uint8_t* before = grain_buffer();
    const CurrentPaper held = current_paper();
    const bool loaded = load_paper_with_defaults(name);
    fuzz_check(loaded == stored.fits(), "a paper loads exactly when its rows lie inside it");
    if (loaded) {
        check_grain(stored);
        return;
    }
    fuzz_check(grain_buffer() == before && current_paper().width == held.width &&
                   current_paper().rows == held.rows && current_paper().stride == held.stride,
               "a paper that does not load leaves the one in use");
}

void load_scaled(const OktResItem& item, bool is_32bit)
{
    uint8_t name[256];
    fuzz_counted_name(item, name);
    CurrentPaper& paper = current_paper();
    paper.scale = 0x6000;
    paper.contrast = 0x18000;
    paper.inverted = 1;
    if (!load_paper(name))
        return;
    fuzz_check(paper.width > 0 && paper.rows > 0 && paper.stride >= size_t(paper.width) + 240,
               "a scaled paper has a size and a repeating stride");
    if (is_32bit)
        fuzz_check(size_t(paper.width) == stored_paper(item, true).width, "a 32-bit paper is never scaled");
    read_whole_grain();
}

// The ids of the open library's resources of one type, as the file holds
// them now.
std::vector<int16_t> ids_in_library(OktResType type)
{
    std::vector<int16_t> ids;
    const int16_t saved = OktCurResFile();
    OktUseResFile(current_paper().library_file);
    for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
        OktSetResLoad(false);
        OktHandle h = OktGet1IndResource(type, i);
        OktSetResLoad(true);
        int16_t id = 0;
        OktResType t = 0;
        uint8_t name[256] = {};
        if (h != nullptr) {
            OktGetResInfo(h, &id, &t, name);
            ids.push_back(id);
        }
    }
    OktUseResFile(saved);
    return ids;
}

void check_thumbnails_and_selector(bool is_32bit)
{
    const std::vector<int16_t> thumbnails = ids_in_library(kPaperThumbnailType);
    if (!paper_library_read_only()) {
        const std::vector<int16_t> papers = ids_in_library(k8BitPaper);
        if (is_32bit)
            fuzz_check(thumbnails.empty(), "a 32-bit library keeps no thumbnails");
        for (int16_t id : thumbnails)
            fuzz_check(std::find(papers.begin(), papers.end(), id) != papers.end(),
                       "every thumbnail has its paper");
    }
    CPaperSelector* selector = paper_selector();
    fuzz_check(size_t(selector->cell_count()) <= thumbnails.size(),
               "the selector lists at most the thumbnails");
    for (int16_t cell = 0; cell < selector->cell_count() && cell < int16_t(kMaxLoads); ++cell) {
        uint8_t before[256];
        std::memcpy(before, current_paper_name(), size_t(current_paper_name()[0]) + 1);
        uint8_t chosen[256];
        std::memcpy(chosen, selector->GetCellName(cell), size_t(selector->GetCellName(cell)[0]) + 1);
        set_paper(cell);
        const uint8_t* now = current_paper_name();
        const bool is_chosen =
            now[0] == std::min<uint8_t>(chosen[0], 63) && std::memcmp(now + 1, chosen + 1, now[0]) == 0;
        const bool is_before = std::memcmp(now, before, size_t(before[0]) + 1) == 0;
        fuzz_check(is_chosen || is_before, "a chosen cell's paper becomes current or the old one stays");
    }
}

void close_library()
{
    CurrentPaper& paper = current_paper();
    if (paper.library_file > 0)
        OktCloseResFile(paper.library_file);
    paper.library_file = -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzResourceInput input(data, size);
    const OktResFileModel& model = input.model;
    const OktFileSpec& spec = input.spec;
    program_folder = {spec.volume, spec.parID};
    const std::vector<const OktResItem*> eight = fuzz_items_of(model, k8BitPaper);
    const std::vector<const OktResItem*> wide = fuzz_items_of(model, k32BitPaper);
    const bool opened = open_paper_library_at_startup("input");
    fuzz_check(opened == (input.parsed && (!eight.empty() || !wide.empty())),
               "the library opens exactly when its file reads and holds papers");
    if (!opened)
        return 0;
    const bool is_32bit = eight.empty() && !wide.empty();
    fuzz_check(current_paper().library_is_32bit == (is_32bit ? 1 : 0),
               "a library of 'QWFP' papers only is 32-bit");
    const std::vector<const OktResItem*>& papers = is_32bit ? wide : eight;
    // The selector's first cell is chosen: its paper becomes current when it
    // loads.
    CPaperSelector* selector = paper_selector();
    fuzz_check(selector != nullptr, "the selector is made");
    if (selector->cell_count() > 0) {
        uint8_t name[256];
        std::memcpy(name, selector->GetCellName(0), size_t(selector->GetCellName(0)[0]) + 1);
        const OktResItem* item = fuzz_first_named(model, k8BitPaper, name);
        const StoredPaper first = item != nullptr ? stored_paper(*item, false) : StoredPaper{};
        if (item != nullptr && first.fits()) {
            const uint8_t* current = current_paper().paper_name;
            fuzz_check(current[0] == std::min<uint8_t>(name[0], 63) &&
                           std::memcmp(current + 1, name + 1, current[0]) == 0,
                       "the first cell's paper becomes current, its name cut to 63 characters");
            check_grain(first);
        }
    }
    check_thumbnails_and_selector(is_32bit);
    for (size_t i = 0; i < papers.size() && i < kMaxLoads; ++i)
        if (papers[i]->named)
            load_by_name(model, *papers[i], is_32bit);
    if (!papers.empty() && papers.front()->named)
        load_scaled(*papers.front(), is_32bit);
    delete_paper_selector();
    close_library();
    return 0;
}

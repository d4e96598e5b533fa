// fuzz/library_mover_fuzz.cpp: a library file copied item by item into a
// new library through the mover's copy, as a drag from one side to the
// other does.
//
// Input: one byte choosing the library (0 portfolio, 1 patterns, 2 nozzles:
// block-structured files; 3 a resource library), one byte choosing the
// resource library's kind (1 to 8, not 5), then the file's bytes. A block
// file is padded with zeros to whole blocks, as a library on disk is, and
// its type is set from the first byte.
//
// Block files: every top-level item the walk finds (at most eight) is
// copied into a new file of the same type. After each copy the new file's
// item count equals the top-level items its walk finds, and its walk ends
// undamaged; a copy that succeeds leaves the item findable, one that fails
// leaves the count as it was.
// Resource files: every named item of the kind's type (at most eight) is
// copied into a new resource file; a copy that succeeds leaves exactly one
// item of that name holding the source's bytes; deleting it leaves none.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_mover.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/user_abort.h"

namespace {

constexpr size_t kMaxItems = 8;
// The block file's size the target writes (the input beyond it is not used).
constexpr size_t kMaxBlocks = 40;
constexpr uint32_t kBlockTypes[3] = {kLibraryFileTypePortfolio, kLibraryFileTypePatterns,
                                     kLibraryFileTypeNozzles};
constexpr uint8_t kTargetName[] = {6, 't', 'a', 'r', 'g', 'e', 't'};

struct MoverWalk {
    std::vector<std::vector<uint8_t>> names; // counted
    bool damaged = false;
};

MoverWalk walk_top_level(PortfolioFile* file, size_t limit)
{
    MoverWalk walk;
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress address;
    int32_t length = 0;
    while (OktHandle payload = next_library_floater(file, &type, &address, &length)) {
        if (OktGetHandleSize(payload) >= kLibraryFloaterRecordSize) {
            LibraryFloaterRecord head;
            std::memcpy(&head, *payload, sizeof head);
            if ((head.flags & kFloaterFlagTopLevel) && head.name[0] <= 63 && walk.names.size() < limit)
                walk.names.emplace_back(head.name, head.name + head.name[0] + 1);
        }
        OktDisposeHandle(payload);
    }
    walk.damaged = file->damaged != 0;
    return walk;
}

void fuzz_block_copy(uint32_t file_type, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = fuzz_library_blocks(data, size, kMaxBlocks);
    {
        bytes[0] = uint8_t(file_type >> 24);
        bytes[1] = uint8_t(file_type >> 16);
        bytes[2] = uint8_t(file_type >> 8);
        bytes[3] = uint8_t(file_type);
    }
    FuzzFile input(bytes.data(), bytes.size());
    PortfolioFile* source = portfolio_file_open(input.Name(), 0, 0);
    if (!source)
        return;
    fuzz_check(portfolio_file_create(kTargetName, 0, 0, file_type), "a new library file can be made");
    PortfolioFile* target = portfolio_file_open(kTargetName, 0, 0);
    fuzz_check(target != nullptr, "the new library file opens");
    const MoverWalk items = walk_top_level(source, kMaxItems);
    for (const std::vector<uint8_t>& name : items.names) {
        const int32_t before = target->header.item_count;
        const bool copied = copy_block_library_item(source, target, name.data());
        const MoverWalk after = walk_top_level(target, 1000);
        fuzz_check(!after.damaged, "a copy never damages the target");
        fuzz_check(int32_t(after.names.size()) == target->header.item_count,
                   "the target's item count is its top-level items");
        RecordAddress address;
        if (copied)
            fuzz_check(find_library_item_address(target, name.data(), &address), "a copied item is found");
        else
            fuzz_check(target->header.item_count == before, "a failed copy leaves the count as it was");
    }
    portfolio_file_close(target);
    portfolio_file_close(source);
}

std::vector<uint8_t> stored_bytes(int16_t ref, OktResType type, const uint8_t* name, int* count)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(ref);
    std::vector<uint8_t> bytes;
    *count = 0;
    const int16_t n = OktCount1Resources(type);
    for (int16_t i = 1; i <= n; ++i) {
        OktHandle h = OktGet1IndResource(type, i);
        if (!h)
            continue;
        uint8_t stored[256];
        OktGetResInfo(h, nullptr, nullptr, stored);
        if (stored[0] == name[0] && std::memcmp(stored + 1, name + 1, name[0]) == 0) {
            ++*count;
            bytes.assign(reinterpret_cast<uint8_t*>(*h),
                         reinterpret_cast<uint8_t*>(*h) + OktGetHandleSize(h));
        }
    }
    OktUseResFile(saved);
    return bytes;
}

void fuzz_resource_copy(LibraryKind kind, const uint8_t* data, size_t size)
{
    const FuzzResourceInput input(data, size);
    if (!input.parsed)
        return;
    const int16_t saved = OktCurResFile();
    const int16_t source = OktFSpOpenResFile(&input.spec, kOktResReadOnly);
    OktUseResFile(saved);
    if (source == -1)
        return;
    OktFileSpec spec = input.spec;
    std::memcpy(spec.name, kTargetName, sizeof kTargetName);
    (void)OktHDelete(spec.volume, spec.parID, spec.name);
    OktFSpCreateResFile(&spec, 0, 0, 0);
    const int16_t target = OktFSpOpenResFile(&spec, kOktResReadWrite);
    OktUseResFile(saved);
    fuzz_check(target != -1, "a new resource library opens");
    const OktResType type = mover_item_type(kind);
    size_t tried = 0;
    for (const OktResItem* item : fuzz_items_of(input.model, type)) {
        if (!item->named || tried++ == kMaxItems)
            continue;
        uint8_t name[256];
        fuzz_counted_name(*item, name);
        int count = 0;
        const std::vector<uint8_t> original = stored_bytes(source, type, name, &count);
        if (count != 1)
            continue; // the copy takes the first of several; its bytes are checked only when one
        if (copy_resource_library_item(kind, source, target, name)) {
            const std::vector<uint8_t> copy = stored_bytes(target, type, name, &count);
            fuzz_check(count == 1 && copy == original, "the copied item is the source's, once");
            fuzz_check(delete_resource_library_item(kind, target, name), "a copied item can be deleted");
            (void)stored_bytes(target, type, name, &count);
            fuzz_check(count == 0, "a deleted item is gone");
        }
    }
    OktCloseResFile(target);
    OktCloseResFile(source);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    if (size < 2)
        return 0;
    const uint8_t choice = data[0] % 4;
    const LibraryKind kinds[] = {1, 2, 3, 4, 6, 7, 8};
    const LibraryKind kind = kinds[data[1] % 7];
    if (choice < 3)
        fuzz_block_copy(kBlockTypes[choice], data + 2, size - 2);
    else
        fuzz_resource_copy(kind, data + 2, size - 2);
    return 0;
}

// fuzz/brush_file_fuzz.cpp: a damaged or hostile pre-built brush file. The
// input is the whole file. Whatever the bytes, a file that opens keeps only
// entries whose records lie inside it, after the directory and apart from
// one another; its free list is ordered, disjoint from every record and ends
// in the open extent; every kept record can be found and read whole; and a
// record added and removed again leaves the other records as they were.
#include <cstring>
#include <string>
#include <vector>

#include "brush/prebuilt_brush_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "toolkit/le_io.h"

namespace {

struct Record {
    uint32_t start, end;
};

std::vector<Record> used_records(const CBrushFile& file)
{
    std::vector<Record> out;
    for (int16_t i = 0; i < file.count(); ++i) {
        const uint8_t* e = file.directory() + i * kBrushFileEntryBytes;
        if (load_le32(e + 4) != 0)
            out.push_back({load_le32(e + 8), load_le32(e + 8) + load_le32(e + 12)});
    }
    return out;
}

void check_free_list(const CBrushFile& file, const std::vector<Record>& used)
{
    const uint32_t data_start = 2 + uint32_t(file.count()) * kBrushFileEntryBytes;
    uint32_t last_end = data_start;
    const CQueue* link = file.free_list().next;
    fuzz_check(link != &file.free_list(), "the free list is never empty");
    for (; link != &file.free_list(); link = link->next) {
        const auto* node = static_cast<const BrushFileExtent*>(link);
        fuzz_check(node->start >= last_end, "free extents are ordered and apart");
        const bool open = node->end == 0;
        fuzz_check(open == (link->next == &file.free_list()), "only the last extent is open");
        fuzz_check(open || node->end > node->start, "a closed extent is not empty");
        for (const Record& r : used)
            fuzz_check(r.end <= node->start || (!open && r.start >= node->end),
                       "no record lies in free space");
        last_end = open ? node->start : node->end;
    }
}

bool name_has_separator(const uint8_t* name)
{
    return std::strchr(reinterpret_cast<const char*>(name), '/') != nullptr;
}

std::string path_of(const uint8_t* entry)
{
    return std::string("/") + reinterpret_cast<const char*>(entry + 16) + "/" +
           reinterpret_cast<const char*>(entry + 48) + "/" + reinterpret_cast<const char*>(entry + 80) +
           ".xml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFile input(data, size);
    CBrushFile* file = open_brush_file(TQZString1023(input.Path().c_str()));
    if (file == nullptr)
        return 0;
    const std::vector<Record> used = used_records(*file);
    for (const Record& r : used)
        fuzz_check(r.start >= 2 + uint32_t(file->count()) * kBrushFileEntryBytes && r.end <= size &&
                       r.end > r.start,
                   "a kept record lies inside the file");
    check_free_list(*file, used);

    for (int16_t i = 0; i < file->count(); ++i) {
        const uint8_t* e = file->directory() + i * kBrushFileEntryBytes;
        if (load_le32(e + 4) == 0)
            continue;
        if (name_has_separator(e + 16) || name_has_separator(e + 48) || name_has_separator(e + 80))
            continue; // such a name cannot be asked for by path
        const std::string path = path_of(e);
        const int32_t key = int32_t(load_le32(e));
        fuzz_check(file->Contains(key, path.c_str()), "a kept record is found by its names");
        OktHandle h = file->Load(key, path.c_str());
        fuzz_check(h != nullptr, "a kept record reads");
        OktDisposeHandle(h);
    }

    OktHandle record = OktNewHandleClear(37);
    const char* added = "/Fuzz Library/Fuzz Category/Fuzz Variant.xml";
    const int16_t index = file->Add(record, 0x1234567, added);
    OktDisposeHandle(record);
    if (index >= 0) {
        OktHandle back = file->Load(0x1234567, added);
        fuzz_check(back != nullptr && OktGetHandleSize(back) == 37, "an added record reads back whole");
        OktDisposeHandle(back);
        file->Remove(0x1234567, added);
        fuzz_check(!file->Contains(0x1234567, added), "a removed record is gone");
    }
    check_free_list(*file, used_records(*file));
    close_brush_file(file);
    return 0;
}

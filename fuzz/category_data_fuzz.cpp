// fuzz/category_data_fuzz.cpp: a brush category's "CategoryData.xml" read
// from a file. Whatever the bytes, nothing is read outside the file or
// written past the reader's buffers, a value found fits its field, a refused
// file is reported exactly once and leaves the result alone, and a value that
// was found writes out and reads back unchanged.
//
// Input: the file's bytes.
#include <cstring>
#include <string>

#include "brush/category_data.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_strstream.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct Reports {
    int count = 0;
};

void count_report(void* context, const CategoryDataProblem&, const char* name)
{
    fuzz_check(name != nullptr && std::strlen(name) <= size_t(kCategoryFileNameMaxChars),
               "the name in a message fits its field");
    ++static_cast<Reports*>(context)->count;
}

// Reads the file at `path`; true and the value in `result` when one was found.
bool read_path(const std::string& path, uint8_t* result, Reports& reports)
{
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    fuzz_check(file.Get() != nullptr, "a file object can be had");
    if (file->SetFullPath(TQZDynamicString(path.c_str()), false) != 0 || file->SetOpenMode(1) != 0 ||
        file->Open() != 0)
        return false;
    return read_category_data(file.Get(), result, "CategoryData.xml", &count_report, &reports);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t value[kCategoryValueMaxChars + 1];
    std::memset(value, kUntouched, sizeof value);
    Reports reports;
    bool found = false;
    {
        const FuzzFile input(data, size);
        found = read_path(input.Path(), value, reports);
    }
    if (!found) {
        fuzz_check(reports.count == 1, "a refused file is reported once");
        fuzz_check(value[0] == kUntouched, "a refused file leaves the result alone");
        return 0;
    }
    fuzz_check(reports.count == 0, "a file that gives a value reports nothing");
    fuzz_check(value[0] <= kCategoryValueMaxChars, "the value fits its field");

    TQZstrstream stream;
    fuzz_check(write_category_data(stream, value), "the value can be written");
    const int32_t written = stream.Position();
    char* bytes = stream.Freeze();
    uint8_t again[kCategoryValueMaxChars + 1] = {};
    Reports second;
    {
        const FuzzFile output(reinterpret_cast<const uint8_t*>(bytes), size_t(written));
        fuzz_check(read_path(output.Path(), again, second), "a written value reads back");
    }
    memmgr_free(bytes);
    fuzz_check(std::memcmp(again, value, size_t(value[0]) + 1) == 0, "the value reads back unchanged");
    return 0;
}

// fuzz/brush_library_folder_fuzz.cpp: a brushes folder laid out from the
// input, then opened, listed and read the way the program reads a library.
// Every listed variant name is a plain name of at most 63 characters, and a
// remembered variant read from category data is a plain name of at most 31.
//
// Input: a list of entries, each a kind byte (even: folder, odd: file), a
// length byte and that many bytes of a path below the brushes folder
// ('/' between names; ".." and empty names are dropped), then for a file a
// big-endian word and that many bytes of content.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brush/brush_library.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_stdfile.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace fs = std::filesystem;

namespace {

// The path's names that may be laid out (the harness's own confinement).
fs::path relative_path(const std::string& text)
{
    fs::path path;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (!name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos)
            path /= name;
        start = end + 1;
    }
    return path;
}

void lay_out(FuzzInput& input, const fs::path& brushes)
{
    std::error_code error;
    for (int entries = 0; entries < 64 && input.RestSize() > 0; ++entries) {
        const uint8_t kind = input.Byte();
        std::string text;
        for (uint8_t n = input.Byte(); n > 0 && input.RestSize() > 0; --n)
            text.push_back(char(input.Byte()));
        const fs::path path = brushes / relative_path(text);
        if ((kind & 1) == 0) {
            fs::create_directories(path, error);
            continue;
        }
        std::string content;
        for (uint16_t n = input.Word(); n > 0 && input.RestSize() > 0; --n)
            content.push_back(char(input.Byte()));
        fs::create_directories(path.parent_path(), error);
        std::ofstream(path, std::ios::binary) << content;
    }
}

std::vector<std::string> folders_in(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory(error) && entry.path().filename().string().size() < 256)
            names.push_back(entry.path().filename().string());
    return names;
}

void counted(const std::string& text, uint8_t* out)
{
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzFile file(nullptr, 0);
    const OktFileSpec spec = file.Spec();
    program_folder = {spec.volume, spec.parID};
    const fs::path brushes = fuzz_folder_path("Brushes");
    std::error_code error;
    fs::remove_all(brushes, error);
    FuzzInput input(data, size);
    lay_out(input, brushes);
    OktStdFileClearQueue();
    for (int i = 0; i < 4; ++i)
        OktStdFileQueueCancel();
    for (const std::string& library : folders_in(brushes)) {
        uint8_t name[256];
        counted(library, name);
        (void)open_brush_library(name);
        std::memcpy(current_library_name, name, std::min<size_t>(name[0], 63) + 1);
        current_library_name[0] = std::min<uint8_t>(name[0], 63);
        for (const std::string& category : folders_in(brushes / library)) {
            uint8_t category_name[256];
            counted(category, category_name);
            int16_t count = 0;
            uint8_t** variants = list_category_variants(category_name, &count);
            for (int16_t i = 0; i < count; ++i) {
                fuzz_check(variants[i][0] <= 63 && item_name_is_confined(variants[i]),
                           "a listed variant is a plain name of at most 63 characters");
                BrushVariant variant;
                (void)read_variant_file(category_name, variants[i], variant);
            }
            free_variant_list(variants, count);
            uint8_t remembered[32] = {};
            if (read_category_current_variant(category_name, remembered))
                fuzz_check(remembered[0] <= 31 && item_name_is_confined(remembered),
                           "a remembered variant is a plain name of at most 31 characters");
        }
    }
    OktStdFileClearQueue();
    return 0;
}

// fuzz/brush_library_import_fuzz.cpp: an old single-file brush library
// imported into a brushes folder of the process's own, then opened, listed
// and read as the program does. Whatever the file holds, everything the
// import makes stays inside the new library folder, at most a category deep,
// with plain names.
//
// Input: the old library file's bytes (a resource file).
#include <filesystem>
#include <string>

#include "brush/brush_library.h"
#include "brush/brush_library_internal.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace fs = std::filesystem;

namespace {

bool plain_name(const std::string& name)
{
    uint8_t counted[256];
    counted[0] = uint8_t(name.size() < 255 ? name.size() : 255);
    std::memcpy(counted + 1, name.data(), counted[0]);
    return name.size() < 256 && item_name_is_confined(counted);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzResourceInput input(data, size);
    program_folder = {input.spec.volume, input.spec.parID};
    const fs::path brushes = fuzz_folder_path("Brushes");
    std::error_code error;
    fs::remove_all(brushes, error);
    uint8_t library[64] = {};
    const bool imported = import_old_brush_library_file(input.spec, library);
    fuzz_check(imported == input.parsed, "a file is imported exactly when it reads as a resource file");
    if (!imported)
        return 0;
    const fs::path made = brushes / std::string(reinterpret_cast<const char*>(library + 1), library[0]);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(brushes, error)) {
        const fs::path relative = fs::relative(entry.path(), made, error);
        fuzz_check(!relative.empty() && *relative.begin() != "..",
                   "the import writes inside its library only");
        fuzz_check(std::distance(relative.begin(), relative.end()) <= 2,
                   "nothing lies deeper than a category");
        fuzz_check(plain_name(entry.path().filename().string()), "every name made is a plain name");
    }
    std::memcpy(current_library_name, library, size_t(library[0]) + 1);
    for (const fs::directory_entry& category : fs::directory_iterator(made, error)) {
        if (!category.is_directory())
            continue;
        uint8_t name[256];
        const std::string text = category.path().filename().string();
        name[0] = uint8_t(text.size());
        std::memcpy(name + 1, text.data(), text.size());
        int16_t count = 0;
        uint8_t** variants = list_category_variants(name, &count);
        for (int16_t i = 0; i < count; ++i) {
            BrushVariant variant;
            fuzz_check(read_variant_file(name, variants[i], variant), "every imported variant reads back");
        }
        free_variant_list(variants, count);
        uint8_t remembered[32];
        (void)read_category_current_variant(name, remembered);
    }
    (void)open_brush_library(library);
    return 0;
}

// bench/brush_bench_library.h: a small brush library for the benchmarks of
// the variant selector and the variant selection: the headless program in a
// folder of its own, and one category of variants with their definitions,
// dab icons and stroke previews in the brushes folder there.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "brush/brush_library.h"
#include "brush/variant_record.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"
#include "toolkit/qz_string.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace brush_bench {

namespace fs = std::filesystem;

inline void set_counted(uint8_t* out, const std::string& text)
{
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

// A JPEG of varied pixels (what a real icon costs to decode).
inline void write_jpeg(const fs::path& path, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    if (jpeg_write_pixel_file(path.c_str(), width, height, pixels.data()) != kJpegWriteDone)
        std::abort();
}

// The headless program with its standard resources, `folder` its program
// folder, alerts silent.
inline void start_headless_program(const std::string& folder)
{
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{768, 1024}));
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    if (OktOpenStandardResources() != kOktNoErr)
        std::abort();
    set_alerts_silent(true);
    uint8_t counted[256];
    OktCToPascal(folder.c_str(), counted);
    if (OktHSetVol(counted, 0, 0) != kOktNoErr ||
        OktHGetVol(nullptr, &program_folder.volume, &program_folder.dirID) != kOktNoErr)
        std::abort();
}

// Category `category` of library `library` in the brushes folder, with its
// icon and `count` variants "Variant 100" on, each shaped by `shape` and
// written with a dab icon and a stroke preview. The category's folder.
inline fs::path lay_out_category(const std::string& library, const std::string& category, int count,
                                 const std::function<void(BrushVariant&, int)>& shape)
{
    TQZString1023 brushes;
    if (!brushes_folder_path(brushes))
        std::abort();
    const fs::path folder = fs::path(brushes.Text()) / library / category;
    fs::create_directories(folder);
    write_jpeg(folder.parent_path() / (category + ".jpg"), 30, 30);
    for (int i = 0; i < count; ++i) {
        const std::string name = "Variant " + std::to_string(100 + i);
        BrushVariant variant{};
        set_counted(variant.variant_name, name);
        shape(variant, i);
        if (!write_variant_file(variant, TQZDynamicString((folder / (name + ".xml")).c_str())))
            std::abort();
        write_jpeg(folder / (name + ".nib"), 30, 30);
        write_jpeg(folder / (name + ".stk"), 151, 24);
    }
    return folder;
}

} // namespace brush_bench

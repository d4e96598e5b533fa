// tests/brush/variant_files_fixture.h: a small brush library in a program
// folder of the test's own, opened as the program opens it, with the
// selectors filled and a variant loaded, on a headless screen with the
// program's resource files and a preferences file of the test's own.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "brush/variant_xml.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/settings_resources.h"
#include "tests/brush/dab_builder_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/qz_string.h"
#include "toolkit/recorded_paths.h"

namespace variant_files_fixture {

namespace fs = std::filesystem;

// A counted string of `text` (at most 255 characters).
struct Counted {
    explicit Counted(const std::string& text)
    {
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator const uint8_t*() const { return bytes; }
    uint8_t bytes[256] = {};
};

inline std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

constexpr char kLibrary[] = "Test Brushes";

class VariantLibrary : public dab_builder_fixture::DabBuild {
  protected:
    // A round dab of one size that paints (method 1, full opacity).
    static BrushVariant library_variant(float radius)
    {
        BrushVariant v = round_variant(radius);
        v.pen_type = 1;
        v.opacity = 1.0f;
        return v;
    }

    // The library: category -> its variants, each a round dab whose radius
    // tells it apart (4, 5, 6 ... in the order given, round again after 11).
    struct Category {
        std::string name;
        std::vector<std::string> variants;
    };
    virtual std::vector<Category> library() const { return {{"Inks", {"Dip"}}, {"Pens", {"Fine", "Round"}}}; }

    void SetUp() override
    {
        DabBuild::SetUp();
        OktHeadlessResetWindows();
        ASSERT_TRUE(scope_.ok());
        saved_program_folder_ = program_folder;
        program_folder = ProgramFolder{scope_.volume(), scope_.dir()};
        saved_prefs_ = general_prefs();
        open_prefs_file();
        make_library();
        ASSERT_TRUE(open_brush_library(Counted(kLibrary)));
        (void)open_prebuilt_brush_file();
        clear_variant_icon_cache();
        select_brush_category(Counted("Pens"));
        clear_alert_log();
    }
    // Drops the variant's brush from the pre-built brush file, as the
    // commands do when they change its files, so that it is read from them.
    static void forget_built(const std::string& category, const std::string& variant)
    {
        TQZString1023 path;
        if (variant_file_path(Counted(category), Counted(variant), path))
            prebuilt_remove_variant(path.Text());
    }
    // Loads the category's first variant from its files afresh: without a
    // current variant, so that none is saved over them first.
    static void reload_first_variant()
    {
        current_variant_index = 0;
        load_variant_at_index(1);
    }
    void TearDown() override
    {
        delete_variant_selector();
        delete_brush_selector();
        clear_variant_icon_cache();
        if (prebuilt_brush_file != nullptr) {
            close_brush_file(prebuilt_brush_file);
            prebuilt_brush_file = nullptr;
        }
        general_prefs() = saved_prefs_;
        current_library_name[0] = current_category_name[0] = current_variant_name[0] = 0;
        loaded_category_name[0] = loaded_variant_name[0] = 0;
        current_variant_index = 0;
        if (prefs_file_refnum > 0)
            OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
        program_folder = saved_program_folder_;
        OktHeadlessResetWindows();
        DabBuild::TearDown();
    }

    fs::path library_folder() const { return fs::path(folder_.path()) / "Brushes" / kLibrary; }
    fs::path file(const std::string& category, const std::string& name) const
    {
        return library_folder() / category / name;
    }
    bool exists(const std::string& category, const std::string& name) const
    {
        return fs::exists(file(category, name));
    }
    std::vector<uint8_t> bytes(const std::string& category, const std::string& name) const
    {
        return read_file_bytes<std::vector<uint8_t>>(file(category, name).string());
    }
    // The file names of a category folder that begin with `prefix`.
    std::vector<std::string> names_beginning(const std::string& category, const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(library_folder() / category))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes `variant` as the file `name` of the category (made when missing).
    void write_variant(const std::string& category, const std::string& name, BrushVariant variant) const
    {
        fs::create_directories(library_folder() / category);
        TQZString1023 path;
        path.AssignCString(file(category, name).c_str());
        ASSERT_TRUE(write_variant_file(variant, path)) << name;
    }
    // The variant a file of the library holds.
    static bool read_back(const fs::path& path, BrushVariant* out)
    {
        const std::vector<uint8_t> text = read_file_bytes<std::vector<uint8_t>>(path.string());
        return !text.empty() &&
               read_variant_xml_bytes(*out, text, path.filename().string(), brush_file_alerts());
    }

    // The messages of string list 1 raised since the last clear.
    static std::vector<int16_t> messages()
    {
        std::vector<int16_t> out;
        for (const AlertLogEntry& entry : alert_log())
            if (entry.list == kGeneralMessagesList)
                out.push_back(entry.index);
        return out;
    }

    static std::string current_variant_text() { return text_of(current_variant_name); }
    static std::string current_category_text() { return text_of(current_category_name); }

    // The dab and stroke previews the selectors show, so that filling them
    // loads no variant to make the pictures (coded once, then copied).
    void write_previews(const std::string& category, const std::string& variant) const
    {
        for (const auto& [extension, width, height] :
             {std::tuple{".nib", 30, 30}, std::tuple{".stk", 151, 24}}) {
            const fs::path target = file(category, variant + extension);
            const fs::path first = fs::path(folder_.path()) / (std::string("preview") + extension);
            if (!fs::exists(first)) {
                const std::vector<uint32_t> pixels(size_t(width * height), 0x00E6E6E6);
                ASSERT_EQ(jpeg_write_pixel_file(first.c_str(), width, height, pixels.data()), kJpegWriteDone);
            }
            fs::copy_file(first, target, fs::copy_options::overwrite_existing);
        }
    }

  private:
    void open_prefs_file()
    {
        OktFileSpec spec;
        spec.volume = scope_.volume();
        spec.parID = scope_.dir();
        std::memcpy(spec.name, "\x05Prefs", 6);
        OktFSpCreateResFile(&spec, 0, 0, 0);
        prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
    }
    void make_library() const
    {
        float radius = 4.0f;
        for (const Category& category : library()) {
            fs::create_directories(library_folder() / category.name);
            std::vector<uint32_t> icon(30 * 30, 0x00808080);
            ASSERT_EQ(jpeg_write_pixel_file((library_folder() / (category.name + ".jpg")).c_str(), 30, 30,
                                            icon.data()),
                      kJpegWriteDone);
            for (const std::string& variant : category.variants) {
                write_variant(category.name, variant + ".xml", library_variant(radius));
                write_previews(category.name, variant);
                radius = radius < 11.0f ? radius + 1.0f : 4.0f;
            }
        }
    }

    TempFolder folder_;
    DefaultFolderScope scope_{folder_.path()};
    ProgramFolder saved_program_folder_;
    GeneralPrefs saved_prefs_;
};

} // namespace variant_files_fixture

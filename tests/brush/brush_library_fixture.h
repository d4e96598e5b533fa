// tests/brush/brush_library_fixture.h: a brushes folder of its own for each
// test: the program folder moves to a fresh temporary folder, and libraries
// are laid out in it file by file.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "shell/alerts.h"
#include "tests/support/default_folder.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/recorded_paths.h"

class BrushLibraryTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        saved_folder_ = program_folder;
        program_folder = {volume_, dir_};
        std::memcpy(saved_library_, current_library_name, sizeof saved_library_);
        current_library_name[0] = 0;
        clear_alert_log();
    }
    void TearDown() override
    {
        // A selector a case made shows this folder's library, which goes with
        // the case: a later one would find its cells and not the new library's.
        delete_variant_selector();
        delete_brush_selector();
        clear_variant_icon_cache();
        program_folder = saved_folder_;
        std::memcpy(current_library_name, saved_library_, sizeof saved_library_);
    }

  public:
    std::string brushes() const { return root_ + "/Brushes"; }
    // Makes the folder (and those above it) inside the brushes folder.
    void Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(brushes() + "/" + relative);
    }
    // A file inside the brushes folder, its folders made first.
    void File(const std::string& relative, const std::string& bytes = "x") const
    {
        const std::filesystem::path path = brushes() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(write_file_bytes(path.string(), bytes));
    }

  protected:
    // The message indexes of the alerts shown since the test began.
    static std::vector<int16_t> messages()
    {
        std::vector<int16_t> out;
        for (const AlertLogEntry& entry : alert_log())
            out.push_back(entry.index);
        return out;
    }
    static std::string text(const uint8_t* counted)
    {
        return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
    }
    void UseLibrary(const std::string& name) const
    {
        const Counted counted(name);
        std::memcpy(current_library_name, counted.bytes, size_t(counted.bytes[0]) + 1);
    }

  private:
    ProgramFolder saved_folder_;
    uint8_t saved_library_[64] = {};
};

// The art materials as a recording starts from them: the portfolio library
// and the current pattern written in their recorded name forms, into one
// session and into every recording session alike, nothing for a kind with no
// library; the fill options with the pattern's part only while there is a
// pattern; and the default libraries reopened from the program folder only
// for the kinds whose library lies in a legacy folder, the current resource
// file kept. The shipped pattern and portfolio libraries are the fixtures.
#include "materials/library_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "materials/gradation_commands.h"
#include "materials/library_kinds.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/pattern_library_internal.h"
#include "materials/portfolio_library.h"
#include "materials/portfolio_library_internal.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/tile_store.h"
#include "shell/program_folder.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/recorded_paths.h"

namespace library_defaults_test {
namespace {

namespace fs = std::filesystem;
using recorder_test::Bytes;
using recorder_test::ByteSink;

constexpr const char* kPatterns = "Lumarti8 Patterns.ptl";
constexpr const char* kPortfolio = "Lumarti8 Portfolio.por";

std::vector<uint8_t> counted(const std::string& s)
{
    std::vector<uint8_t> out(1, uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// String list 3 with the default names and the names they are recorded as.
std::vector<uint8_t> library_names_list()
{
    std::vector<std::string> items(41);
    items[25] = "Portfolio";
    items[26] = kPortfolio;
    items[38] = "Patterns";
    items[39] = kPatterns;
    std::vector<uint8_t> bytes = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& item : items) {
        bytes.push_back(uint8_t(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

struct Place {
    int16_t volume = 0;
    int32_t folder = 0;
};

// The volume and folder id of the folder holding `file`.
Place place_of(const fs::path& file)
{
    OktFileReply reply;
    Place place;
    if (OktPathToFileReply(file.c_str(), &reply) != kOktNoErr || !reply.good ||
        OktGetWDInfo(reply.vRefNum, &place.volume, &place.folder, nullptr) != kOktNoErr)
        ADD_FAILURE() << "no place for " << file;
    return place;
}

class LibraryDefaults : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        ASSERT_NE(target_, nullptr);
        ASSERT_TRUE(init_tile_cache());
        const std::vector<uint8_t> list = library_names_list();
        OktHandle h = OktNewHandle(int32_t(list.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, list.data(), list.size());
        OktUseResFile(ref_);
        OktAddResource(h, OktFourCC("STR#"), 3, counted("").data());
        ASSERT_EQ(OktResError(), kOktNoErr);
        // The program folder and the "Ver 6" legacy folder, each holding the
        // shipped libraries.
        for (const fs::path& folder : {program_dir_, legacy_dir_}) {
            fs::create_directories(folder);
            for (const char* file : {kPatterns, kPortfolio})
                fs::copy_file(fs::path(LUMARTI_RUNTIME_DIR) / file, folder / file);
        }
        program_ = place_of(program_dir_ / kPatterns);
        legacy_ = place_of(legacy_dir_ / kPatterns);
        saved_program_folder_ = program_folder;
        program_folder = ProgramFolder{program_.volume, program_.folder};
        std::copy(std::begin(library_search_folders), std::end(library_search_folders), saved_search_);
        for (FolderLocation& f : library_search_folders)
            f = {kMissingLibraryFolderVolume, 0};
        library_search_folders[1] = {legacy_.volume, legacy_.folder}; // "Ver 6"
    }
    void TearDown() override
    {
        close_pattern_library_for_exit();
        delete_pattern_selector();
        portfolio_file_close(g_portfolio_library.file);
        g_portfolio_library = PortfolioLibraryState{};
        register_open_block_library(kLibraryKindPortfolio, nullptr);
        std::copy(std::begin(saved_search_), std::end(saved_search_), library_search_folders);
        program_folder = saved_program_folder_;
        close_tile_cache();
        RecordingTest::TearDown();
    }

    void open_libraries(Place patterns, Place portfolio)
    {
        ASSERT_TRUE(open_pattern_library_file(counted(kPatterns).data(), patterns.volume, patterns.folder));
        pattern_selection_suppressed = 1;
        select_pattern_by_name(counted("Waves").data(), false);
        pattern_selection_suppressed = 0;
        ASSERT_NE(current_pattern(), nullptr);
        ASSERT_TRUE(
            open_portfolio_library_file(counted(kPortfolio).data(), portfolio.volume, portfolio.folder));
    }

    // What `write` records into one session of its own.
    template <typename Write> Bytes into_one_session(Write write)
    {
        ByteSink one;
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return {};
        s->stream = &one;
        write(s);
        session_flush(s);
        session_free(s);
        return one.got;
    }

    const fs::path program_dir_ = fs::path(dir_.path()) / "program";
    const fs::path legacy_dir_ = fs::path(dir_.path()) / "Ver 6";
    Place program_, legacy_;
    ProgramFolder saved_program_folder_{};
    FolderLocation saved_search_[kLibrarySearchFolders];
};

TEST_F(LibraryDefaults, ThePortfolioAndThePatternAreRecordedByTheirRecordedNames)
{
    open_libraries(program_, program_);
    const Bytes one = into_one_session([](Session* s) { record_material_libraries_to(s); });
    EXPECT_EQ(print_tokens(one), "portfolio_change \"Portfolio\"\n"
                                 "pattern_change \"Patterns\" \"Waves\"\n");
    EXPECT_TRUE(recorded_.got.empty()) << "only into the one session";
    // Every recording session gets the same tokens (no site lacks the item).
    record_material_libraries_to(nullptr);
    EXPECT_EQ(recorded_.got, one);
}

TEST_F(LibraryDefaults, AKindWithoutALibraryOrAnItemRecordsNothing)
{
    EXPECT_TRUE(into_one_session([](Session* s) { record_material_libraries_to(s); }).empty());
    record_material_libraries_to(nullptr);
    EXPECT_TRUE(recorded_.got.empty());
    // A pattern library with no current pattern: the portfolio alone.
    ASSERT_TRUE(open_pattern_library_file(counted(kPatterns).data(), program_.volume, program_.folder));
    ASSERT_TRUE(open_portfolio_library_file(counted(kPortfolio).data(), program_.volume, program_.folder));
    EXPECT_EQ(print_tokens(into_one_session([](Session* s) { record_material_libraries_to(s); })),
              "portfolio_change \"Portfolio\"\n");
}

TEST_F(LibraryDefaults, TheFillOptionsCarryThePatternsOptionsOnlyWithAPattern)
{
    // The gradation's options (none without a current gradation) lead.
    const Bytes without = into_one_session([](Session* s) { record_fill_options_to(s); });
    EXPECT_EQ(without, into_one_session([](Session* s) { record_gradation_options(s); }));
    open_libraries(program_, program_);
    const Bytes with = into_one_session([](Session* s) { record_fill_options_to(s); });
    const Bytes pattern = into_one_session([](Session* s) { record_pattern_options_to(s); });
    ASSERT_FALSE(pattern.empty());
    Bytes expected = without;
    expected.insert(expected.end(), pattern.begin(), pattern.end());
    EXPECT_EQ(with, expected);
    record_fill_options_to(nullptr);
    EXPECT_EQ(recorded_.got, with);
}

TEST_F(LibraryDefaults, OnlyALibraryInALegacyFolderIsReopenedFromTheProgramFolder)
{
    // The pattern library from "Ver 6", the portfolio from the program folder.
    open_libraries(legacy_, program_);
    OktUseResFile(ref_);
    reopen_default_libraries();
    EXPECT_EQ(OktCurResFile(), ref_);
    EXPECT_EQ(pattern_library_volume(), program_.volume);
    EXPECT_EQ(pattern_library_folder(), program_.folder);
    EXPECT_EQ(Bytes(pattern_library_name(), pattern_library_name() + 1 + pattern_library_name()[0]),
              counted(kPatterns));
    EXPECT_EQ(portfolio_library_volume(), program_.volume);
    EXPECT_EQ(portfolio_library_folder(), program_.folder);

    // The portfolio from "Ver 6" now; the pattern library stays where it is.
    ASSERT_TRUE(open_portfolio_library_file(counted(kPortfolio).data(), legacy_.volume, legacy_.folder));
    reopen_default_libraries();
    EXPECT_EQ(portfolio_library_folder(), program_.folder);
    EXPECT_EQ(pattern_library_folder(), program_.folder);
    EXPECT_EQ(OktCurResFile(), ref_);
}

} // namespace
} // namespace library_defaults_test

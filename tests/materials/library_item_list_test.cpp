// The mover's item lists: the cells a block library's top-level items fill
// row by row, the rows a list takes, the painting of empty cells, and a
// resource-file script library's icons.
#include "materials/library_item_list.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "platform/okt_lists.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/script_icons.h"
#include "script/session_file.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"

namespace library_item_list_test {

PortfolioFile* g_file = nullptr;

void draw_cell(int16_t message, bool selected, const OktRect* cell, OktCell, const uint8_t* data,
               int16_t length, OktList* list)
{
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    draw_library_item_cell(list->port, OktFourCC("PICT"), -1, kLibraryKindPatterns, true, g_file, nullptr,
                           data, length, *cell, selected, true);
}

int16_t g_scripts = -1;

void draw_script_cell(int16_t message, bool selected, const OktRect* cell, OktCell, const uint8_t* data,
                      int16_t length, OktList* list)
{
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    draw_library_item_cell(list->port, OktFourCC("RECS"), g_scripts, kLibraryKindScripts, true, nullptr,
                           nullptr, data, length, *cell, selected, true);
}

class LibraryItemList : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        const OktRect content{40, 40, 340, 600};
        window_ = OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x05Mover"), true,
                                kOktDocumentProc, kOktInFront, false, 0);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        file_ = portfolio_file_open(kName, volume_, dir_);
        ASSERT_NE(file_, nullptr);
        g_file = file_;
        set_library_cell_proc(1, draw_cell);
    }
    void TearDown() override
    {
        OktLDispose(list_);
        release_library_list_definitions();
        set_library_cell_proc(1, nullptr);
        portfolio_file_close(file_);
        g_file = nullptr;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    // A 'FLOT' record named `name`, top level or a group's member.
    void add_item(const std::string& name, bool top_level)
    {
        LibraryFloaterRecord record;
        record.flags = top_level ? kFloaterFlagTopLevel : 0;
        record.height = record.width = 1;
        record.rows = record.columns = 0;
        record.name[0] = uint8_t(name.size());
        std::memcpy(record.name + 1, name.data(), name.size());
        RecordAddress at;
        add_attr_record(file_, &record, int32_t(sizeof record), &at, kRecordTypeFloater);
        ASSERT_GE(at.block, 0) << name;
    }
    std::string cell_name(int16_t row, int16_t column)
    {
        char data[64] = {};
        int16_t length = sizeof data;
        OktLGetCell(data, &length, OktCell{row, column}, list_);
        return std::string(data, size_t(std::max<int16_t>(length, 0)));
    }

    static constexpr uint8_t kName[] = "\x08Test.ptl";
    OktWindowRecord* window_ = nullptr;
    PortfolioFile* file_ = nullptr;
    OktList* list_ = nullptr;
};

TEST_F(LibraryItemList, FortyOneItemsInARect200WideFillNineRows)
{
    for (int i = 0; i < 41; ++i)
        add_item("Item " + std::to_string(i), true);
    add_item("A member", false);
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 1);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->dataBounds.bottom, 9);
    EXPECT_EQ(list_->dataBounds.right, 5);
    EXPECT_EQ(list_->cellSize.v, 40);
    EXPECT_EQ(list_->cellSize.h, 40);
    EXPECT_EQ(list_->rView.bottom - list_->rView.top, 200);
    EXPECT_EQ(list_->rView.right - list_->rView.left, 200);
    // Row by row in the file's order: every item once, the last row
    // holding one, and the group member nowhere.
    std::set<std::string> names;
    for (int16_t i = 0; i < 41; ++i)
        names.insert(cell_name(int16_t(i / 5), int16_t(i % 5)));
    EXPECT_EQ(names.size(), 41u);
    EXPECT_EQ(names.count("A member"), 0u);
    EXPECT_EQ(names.count("Item 0") + names.count("Item 40"), 2u);
    for (int16_t column = 1; column < 5; ++column)
        EXPECT_EQ(cell_name(8, column), "") << column;
}

TEST_F(LibraryItemList, AnEmptyLibraryShowsOnlyWhiteCells)
{
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 129, 89}, 1);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->dataBounds.bottom, 3) << "the visible rows";
    EXPECT_EQ(list_->dataBounds.right, 2);
    OktSetPort(window_);
    OktLUpdate(nullptr, list_);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            const int h = window_->contentRect.left + 10 + column * 40 + 20;
            const int v = window_->contentRect.top + 10 + row * 40 + 20;
            EXPECT_EQ(window_test::pixel(h, v), window_test::kWhite) << row << ", " << column;
        }
}

TEST_F(LibraryItemList, AnItemWithoutThumbnailIsFilledGrey)
{
    add_item("Plain", true);
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 49, 49}, 1);
    ASSERT_NE(list_, nullptr);
    OktSetPort(window_);
    OktLUpdate(nullptr, list_);
    // The grey pattern: black and white pixels alternate.
    const int h = window_->contentRect.left + 10 + 20, v = window_->contentRect.top + 10 + 20;
    EXPECT_NE(window_test::pixel(h, v), window_test::pixel(h + 1, v));
    EXPECT_EQ(window_test::pixel(h, v), window_test::pixel(h + 1, v + 1));
}

// A resource-file script library: "Walk" (id 200) with a red icon, "Bare"
// (id 300) without one.
TEST_F(LibraryItemList, AResourceScriptShowsItsIconAndOneWithoutIsGrey)
{
    std::vector<uint8_t> empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(root_ + "/scripts.rsr", empty));
    g_scripts = OktOpenResFile((root_ + "/scripts.rsr").c_str(), kOktResReadWrite);
    ASSERT_GT(g_scripts, 0);
    const auto add = [](OktResType type, int16_t id, const uint8_t* name, const std::vector<uint8_t>& bytes) {
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        OktUseResFile(g_scripts);
        OktAddResource(h, type, id, name);
        OktWriteResource(h);
    };
    add(OktFourCC("RECS"), 200, reinterpret_cast<const uint8_t*>("\x04Walk"), std::vector<uint8_t>(16));
    add(OktFourCC("RECS"), 300,
        reinterpret_cast<const uint8_t*>("\x04"
                                         "Bare"),
        std::vector<uint8_t>(16));
    SessionIcon icon;
    icon.pixels.fill(0x00FF0000);
    std::vector<uint8_t> stored(kScriptIconBytes);
    encode_script_icon(icon, stored.data());
    add(kScriptIconType, 200, reinterpret_cast<const uint8_t*>("\x04Walk"), stored);
    set_library_cell_proc(2, draw_script_cell);

    list_ =
        build_resource_item_list(window_, nullptr, g_scripts, OktRect{10, 10, 49, 129}, 2, OktFourCC("RECS"));
    ASSERT_NE(list_, nullptr);
    std::set<std::string> names{cell_name(0, 0), cell_name(0, 1)};
    EXPECT_EQ(names, (std::set<std::string>{"Walk", "Bare"}));
    EXPECT_EQ(cell_name(0, 2), "");
    OktSetPort(window_);
    OktLUpdate(nullptr, list_);
    for (int16_t column = 0; column < 2; ++column) {
        const int h = window_->contentRect.left + 10 + column * 40 + 20,
                  v = window_->contentRect.top + 10 + 20;
        if (cell_name(0, column) == "Walk") {
            EXPECT_EQ(window_test::pixel(h, v), window_test::kRed);
            EXPECT_EQ(window_test::pixel(h - 17, v), 0xC0C0C0u) << "the cell's grey around the icon";
        } else {
            EXPECT_NE(window_test::pixel(h, v), window_test::pixel(h + 1, v))
                << "the missing-preview pattern";
        }
    }
    OktLDispose(list_);
    list_ = nullptr;
    release_library_list_definitions();
    set_library_cell_proc(2, nullptr);
    OktCloseResFile(g_scripts);
    g_scripts = -1;
}

TEST_F(LibraryItemList, ABadSideOrNoLibraryBuildsNothing)
{
    EXPECT_EQ(build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 3), nullptr);
    EXPECT_EQ(build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 0), nullptr);
    EXPECT_EQ(build_block_item_list(window_, nullptr, nullptr, OktRect{10, 10, 209, 209}, 1), nullptr);
    EXPECT_EQ(build_resource_item_list(window_, nullptr, -1, OktRect{10, 10, 209, 209}, 1, OktFourCC("QWPG")),
              nullptr);
    EXPECT_EQ(build_session_item_list(window_, nullptr, nullptr, OktRect{10, 10, 209, 209}, 2), nullptr);
}

} // namespace library_item_list_test

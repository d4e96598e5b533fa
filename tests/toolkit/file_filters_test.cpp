/*
 * Checks how file type codes are tied to filters: first one filter's own codes, then a list of
 * filters searched by id, by code or by file, and last the global table of type names. The list
 * test builds two filters that share one code, so a lookup shows which of them wins. Its file
 * object is then given one path that a filter covers and one that none does.
 */
#include "toolkit/file_filters.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "toolkit/qz_file.h"

namespace {

constexpr uint32_t kTif = 0x54494600; // "TIF" as a path's type code
constexpr uint32_t kArpExtension = 0x61727000;

TEST(FileFilter, AddTypeKeepsCodesUnique)
{
    FileFilter filter;
    EXPECT_EQ(filter.Id(), 0u);
    EXPECT_EQ(filter.Mode(), 0u);
    filter.AddType(kArpExtension);
    filter.AddType(kArpExtension);
    filter.AddType(kTif);
    EXPECT_TRUE(filter.HasType(kArpExtension));
    EXPECT_TRUE(filter.HasType(kTif));
    EXPECT_FALSE(filter.HasType(0x41525049));
    // The copy is made after the codes are added, so it has to carry them over.
    const FileFilter copy(filter);
    EXPECT_TRUE(copy.HasType(kTif));
}

TEST(FileFilter, FirstTypeIsTheFirstListedCode)
{
    FileFilter filter;
    uint32_t code = 0x12345678;
    EXPECT_FALSE(filter.FirstType(&code));
    EXPECT_EQ(code, 0x12345678u); // untouched when there is none
    filter.AddType(0x4A504547);
    filter.AddType(0x54494600);
    filter.AddType(0x4A504547); // already listed: no new first
    ASSERT_TRUE(filter.FirstType(&code));
    EXPECT_EQ(code, 0x4A504547u);
}

TEST(FileFilterList, LookupsAndModes)
{
    FileFilterList list;
    // An empty list counts as having one mode.
    EXPECT_TRUE(list.AllSameMode());
    FileFilter* a = list.Add();
    ASSERT_NE(a, nullptr);
    a->SetId(1);
    a->AddType(kArpExtension);
    FileFilter* b = list.Add();
    ASSERT_NE(b, nullptr);
    b->SetId(2);
    b->AddType(kTif);
    b->AddType(kArpExtension);
    EXPECT_EQ(list.FindById(2)->Id(), 2u);
    EXPECT_EQ(list.FindById(3), nullptr);
    EXPECT_EQ(list.FindByType(kArpExtension)->Id(), 1u); // the first that lists it
    EXPECT_EQ(list.FindByType(kTif)->Id(), 2u);
    EXPECT_TRUE(list.AllSameMode());
    // Both filters start with mode 0, so changing one is enough to break the agreement.
    list.FindById(2)->SetMode(5);
    EXPECT_FALSE(list.AllSameMode());

    const TempFolder folder;
    ASSERT_TRUE(folder.made());
    IQZFile* file = nullptr;
    new_file_object(&file);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->SetPath(TQZString255((folder / "picture.tif").c_str()), false), kQZNoError);
    // Filter 1 lists no tif code, so the file falls to filter 2.
    EXPECT_EQ(list.FilterIdForFile(file), 2u);
    ASSERT_EQ(file->SetPath(TQZString255((folder / "notes.doc").c_str()), false), kQZNoError);
    EXPECT_EQ(list.FindForFile(file), nullptr);
    // With no match the id is 0, the same id a new filter has, so 0 cannot tell a found filter
    // from none.
    EXPECT_EQ(list.FilterIdForFile(file), 0u);
    file->Release();

    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.FindById(1), nullptr);
}

TEST(FileTypeNames, RegisterKnownAndFree)
{
    // Starts from empty globals, because a name left registered would fail the first check.
    free_file_filter_globals();
    EXPECT_FALSE(file_type_name_known(0x54455854));
    EXPECT_TRUE(register_file_type_name(0x54455854, TQZString31("Text")));
    ASSERT_NE(g_fileTypeNames, nullptr);
    EXPECT_TRUE(file_type_name_known(0x54455854));
    EXPECT_FALSE(file_type_name_known(0x50435354));
    EXPECT_STREQ((*g_fileTypeNames)[0].name.Text(), "Text");
    free_file_filter_globals();
    EXPECT_EQ(g_fileTypeNames, nullptr);
    EXPECT_EQ(g_fileFilters, nullptr);
}

} // namespace

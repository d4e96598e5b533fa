// tests/shell/settings_test_support.h: a preferences file of its own in a
// temporary folder, made the program's preferences file for one test.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

class PrefsFileTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        ASSERT_TRUE(scope_.ok());
        spec_.volume = scope_.volume();
        spec_.parID = scope_.dir();
        std::memcpy(spec_.name, Counted("Prefs"), 6);
        OktFSpCreateResFile(&spec_, kOktCreatorProgram, 0, 0);
        ASSERT_EQ(OktResError(), kOktNoErr);
        Reopen();
    }
    void TearDown() override
    {
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
    }
    // Closes the file (writing what changed) and opens it again, so that
    // what a test reads afterwards is what the file holds.
    void Reopen()
    {
        if (prefs_file_refnum > 0)
            OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = OktFSpOpenResFile(&spec_, kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
    }
    // Adds (type, id) with `bytes` to the preferences file and writes it out.
    void Add(OktResType type, int16_t id, const std::vector<uint8_t>& bytes)
    {
        OktUseResFile(prefs_file_refnum);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        if (!bytes.empty()) // an empty record has no bytes to copy (and may have no buffer)
            std::memcpy(*h, bytes.data(), bytes.size());
        OktAddResource(h, type, id, Counted(""));
        ASSERT_EQ(OktResError(), kOktNoErr);
        OktWriteResource(h);
        Reopen();
    }
    // The data of (type, id) in the file; `found` false when it has none.
    std::vector<uint8_t> Stored(OktResType type, int16_t id, bool* found = nullptr)
    {
        Reopen();
        OktUseResFile(prefs_file_refnum);
        OktHandle h = OktGet1Resource(type, id);
        if (found)
            *found = h != nullptr;
        if (!h)
            return {};
        const auto* data = reinterpret_cast<const uint8_t*>(*h);
        std::vector<uint8_t> bytes(data, data + OktSizeResource(h));
        OktReleaseResource(h);
        return bytes;
    }

    TempFolder folder_;
    DefaultFolderScope scope_{folder_.path()};
    OktFileSpec spec_;
};

// The counted-string list 'STR#' data of `items` (item 1 first).
inline std::vector<uint8_t> string_list(const std::vector<std::string>& items)
{
    std::vector<uint8_t> bytes = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& item : items) {
        bytes.push_back(uint8_t(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

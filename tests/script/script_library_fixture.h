// tests/script/script_library_fixture.h: a script library in a temporary
// default folder, with scripts written into it as the recorder writes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/script_library_text.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "tests/support/default_folder.h"

namespace script_library_test {

inline constexpr OktResType kRECS = OktFourCC("RECS");
inline constexpr OktResType kRECC = OktFourCC("RECC");

class LibraryTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(script_init_handlers());
        session_list_reset();
        clear_alert_log();
    }
    void TearDown() override
    {
        close_script_library();
        while (!open_session_files().empty())
            session_file_close(open_session_files().front());
        session_library_files() = {};
        clear_alert_log();
    }

    // An empty resource file in the folder.
    void make_resource_file(const std::string& name)
    {
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(root_ + "/" + name, empty));
    }
    bool open_library(const std::string& name, bool session_file)
    {
        return open_script_library(Counted(name), volume_, dir_, session_file);
    }
    void open_resource_library()
    {
        make_resource_file("scripts.ssk");
        ASSERT_TRUE(open_library("scripts.ssk", false));
    }
    void open_session_library() { ASSERT_TRUE(open_library("scripts.ssd", true)); }

    // A script of `size` bytes (a pattern that differs from chunk to chunk)
    // stored under `name` with a blank icon, as a finished recording is.
    // Its id, or -1.
    static int16_t write_script(const std::string& name, int32_t size)
    {
        Session* session = session_create(session_library_files().kind, 1);
        if (!session)
            return -1;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + i / 65536);
        for (int32_t at = 0; at < size; at += 30000) {
            const int32_t n = size - at < 30000 ? size - at : 30000;
            EXPECT_TRUE(session_put_bytes(session, bytes.data() + at, n, kItemBytes));
        }
        session_flush(session);
        const int16_t id = session->kind == kSessionFileEntry ? session->entry : session->first_chunk_id;
        EXPECT_TRUE(name_library_script(session, Counted(name)));
        EXPECT_TRUE(store_blank_session_icon(session, Counted(name)));
        if (session->kind == kSessionFileEntry)
            EXPECT_TRUE(session_file_flush(session->session_file));
        else
            OktUpdateResFile(session->resource_file);
        session_free(session);
        return id;
    }

    // Whether the library's resource file holds (type, id), without loading it.
    static bool has_resource(OktResType type, int16_t id)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(get_script_library_file());
        OktSetResLoad(false);
        const bool found = OktGet1Resource(type, id) != nullptr;
        OktSetResLoad(true);
        OktUseResFile(saved);
        return found;
    }
};

} // namespace script_library_test

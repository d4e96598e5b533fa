// tests/layers/played_document_fixture.h: the script recorder's fixture with
// a 40 x 60 front document, its tile cache, undo pool and the program's
// resources, for the tests that play one stored layer token into a document
// through its handler as playback does.
#pragma once
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"

namespace recorder_test {

class PlayedDocumentTest : public RecorderTest {
  protected:
    // Every canvas element of the document starts as `fill` (white, unselected).
    explicit PlayedDocumentTest(uint32_t fill = 0xFFFFFFFFu) : fill_(fill) {}

    void SetUp() override
    {
        RecorderTest::SetUp();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        ASSERT_TRUE(init_tile_cache());
        ASSERT_TRUE(undo_pool_init());
        document_ = picture_new_default(40, 60, nullptr, fill_, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        picture_release(document_);
        undo_pool_close();
        close_tile_cache();
        unsetenv("LUMARTI_RESOURCE_DIR");
        RecorderTest::TearDown();
    }

    // Executes the one token of `bytes` through `handler`, as playback in
    // `context` does; its answer.
    bool play(ScriptHandler handler, const Bytes& bytes, ScriptContext context = ScriptContext{})
    {
        Session* s = reading(bytes);
        EXPECT_NE(s, nullptr);
        ScriptToken header{};
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const bool ok = handler(kScriptOpExecute, s, &header, context, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }
    uint32_t canvas_at(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &value));
        return value;
    }

    DocumentRecord* document_ = nullptr;

  private:
    uint32_t fill_;
};

} // namespace recorder_test

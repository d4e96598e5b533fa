// tests/layers/played_document_fixture.h: the script recorder's fixture with
// a 40 x 60 front document, its tile cache, undo pool and the program's
// resources, for the tests that play one stored layer token into a document
// through its handler as playback does.
#pragma once
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "raster/tile_rows.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"

namespace recorder_test {

class PlayedDocumentTest : public RecorderTest {
  protected:
    // Every canvas element of the document starts as `fill` (white, unselected).
    explicit PlayedDocumentTest(uint32_t fill = 0xFFFFFFFFu) : fill_(fill) {}

    void SetUp() override
    {
        RecorderTest::SetUp();
        front_.open(40, 60, fill_);
        document_ = front_.document;
    }
    void TearDown() override
    {
        front_.close();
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

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;

  private:
    uint32_t fill_;
};

} // namespace recorder_test

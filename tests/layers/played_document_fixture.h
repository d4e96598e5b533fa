// tests/layers/played_document_fixture.h: the script recorder's fixture with
// a 40 x 60 front document, its tile cache, undo pool and the program's
// resources, for the tests that play layer tokens into a document.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "layers/floater_tree.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"

namespace recorder_test {

class PlayedDocumentTest : public RecorderTest {
  protected:
    // Every canvas element of the document starts as `fill`.
    explicit PlayedDocumentTest(uint32_t fill) : fill_(fill) {}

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

    DocumentRecord* document_ = nullptr;

  private:
    uint32_t fill_;
};

} // namespace recorder_test

// tests/layers/picture_document_fixture.h: a real white picture of
// Height x Width made the front document, with the program's resources, the
// tile cache and the undo pool, made for each test and released after it.
#pragma once
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/support/silent_alerts.h"

template <int16_t Height, int16_t Width> class PictureDocumentTest : public ::testing::Test {
  protected:
    static constexpr int16_t kHeight = Height, kWidth = Width;

    void SetUp() override
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        ASSERT_TRUE(init_tile_cache());
        ASSERT_TRUE(undo_pool_init());
        clear_alert_log();
        document_ = picture_new_default(kHeight, kWidth, nullptr, 0x00FFFFFF, 0);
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
    }

    DocumentRecord* document_ = nullptr;
};

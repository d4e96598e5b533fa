// tests/support/front_picture.h: a real picture made the front document,
// with the program's resources, the tile cache and the undo pool, for the
// fixtures of tests that work on the front document; opened in SetUp and
// closed in TearDown.
#pragma once
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

struct FrontPicture {
    // A height x width picture whose every canvas element is `fill`.
    void open(int16_t height, int16_t width, uint32_t fill)
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        ASSERT_TRUE(init_tile_cache());
        ASSERT_TRUE(undo_pool_init());
        document = picture_new_default(height, width, nullptr, fill, 0);
        ASSERT_NE(document, nullptr);
        g_front_document = document;
    }
    void close()
    {
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        picture_release(document);
        document = nullptr;
        undo_pool_close();
        close_tile_cache();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }

    DocumentRecord* document = nullptr;
};

// tests/text/glyphs/dejavu_font_fixture.h: a font manager over the system's fonts in
// single-byte mode, with DejaVu Sans found through it.
#pragma once
#include <gtest/gtest.h>

#include "shapes/raster/scan_converter.h"
#include "text/glyphs/font_manager.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

class DejaVuFontTest : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_japanese_ = g_isJapanese;
        g_isJapanese = 0;
        ASSERT_TRUE(make_shared_scan_converter());
        manager_.Init(font_list_instance(), g_scan_converter);
        font_ = manager_.FindFont(TQZString255("DejaVu Sans"));
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override
    {
        manager_.Clear();
        g_isJapanese = saved_japanese_;
    }

    FontManager manager_;
    CFont* font_ = nullptr;
    int8_t saved_japanese_ = -1;
};

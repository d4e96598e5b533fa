// tests/layers/picture_document_fixture.h: a real white picture of
// Height x Width made the front document, with the program's resources, the
// tile cache and the undo pool, made for each test and released after it.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "shell/alerts.h"
#include "tests/support/front_picture.h"
#include "tests/support/silent_alerts.h"

template <int16_t Height, int16_t Width> class PictureDocumentTest : public ::testing::Test {
  protected:
    static constexpr int16_t kHeight = Height, kWidth = Width;

    void SetUp() override
    {
        clear_alert_log();
        front_.open(kHeight, kWidth, 0x00FFFFFF);
        document_ = front_.document;
    }
    void TearDown() override { front_.close(); }

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
};

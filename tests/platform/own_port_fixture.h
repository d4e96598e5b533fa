// tests/platform/own_port_fixture.h: a fixture whose tests draw and measure
// through a port of their own (no regions: no limit, black on white) and
// leave the current port as they found it.
#pragma once
#include <gtest/gtest.h>

#include "platform/okt_quickdraw.h"

class OwnPortTest : public testing::Test {
  protected:
    void SetUp() override
    {
        OktGetPort(&saved_);
        OktSetPort(&port_);
    }
    void TearDown() override { OktSetPort(saved_); }

    OktPort port_;
    OktPort* saved_ = nullptr;
};

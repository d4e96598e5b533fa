// tests/brush/headless_resources_fixture.h: a test with a fresh default
// folder of its own, the headless backend and the program's resource files
// in the chain; every resource file is closed again at the end.
#pragma once
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"
#include "tests/support/open_resource_files.h"

class HeadlessResourcesTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    }
    void TearDown() override
    {
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktSetBackend(nullptr);
    }
};

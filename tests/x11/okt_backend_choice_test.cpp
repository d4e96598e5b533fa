// The backend chosen at start from LUMARTI_BACKEND and DISPLAY.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "tests/support/scoped_env.h"

namespace {

// A display number no server listens on.
constexpr const char* kNoDisplay = ":4093";

struct ChoiceCase {
    const char* name;
    const char* forced;  // LUMARTI_BACKEND
    bool display_set;    // DISPLAY as the test runs it, or unset
    const char* display; // else this DISPLAY (null: unset)
    const char* chosen;
};

const ChoiceCase kChoiceCases[] = {
    {"DisplayAnswers", nullptr, true, nullptr, "x11"},
    {"NoDisplay", nullptr, false, nullptr, "headless"},
    {"EmptyDisplay", nullptr, false, "", "headless"},
    {"DisplayDoesNotAnswer", nullptr, false, kNoDisplay, "headless"},
    {"ForcedHeadless", "headless", true, nullptr, "headless"},
    {"ForcedX11", "x11", true, nullptr, "x11"},
    {"ForcedX11WithoutDisplayFallsBack", "x11", false, kNoDisplay, "headless"},
    {"UnknownForcedChoosesByDisplay", "wayland", true, nullptr, "x11"},
};

class BackendChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoice, FollowsTheEnvironment)
{
    const ChoiceCase& c = GetParam();
    const char* display = std::getenv("DISPLAY");
    if (c.display_set && (!display || !*display))
        GTEST_SKIP() << "no X display: run under tools/with_xvfb.sh";
    const std::string kept = display ? display : "";
    ScopedEnv forced("LUMARTI_BACKEND", c.forced);
    ScopedEnv shown("DISPLAY", c.display_set ? kept.c_str() : c.display);
    const std::unique_ptr<OktBackend> backend = OktOpenBackendFromEnvironment();
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->name(), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Table, BackendChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace

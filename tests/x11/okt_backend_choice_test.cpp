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
    const char* chosen;  // null: none, with the message below
};

// Headless is never a fallback: only asking for it gives it.
const ChoiceCase kChoiceCases[] = {
    {"DisplayAnswers", nullptr, true, nullptr, "x11"},
    {"NoDisplay", nullptr, false, nullptr, nullptr},
    {"EmptyDisplay", nullptr, false, "", nullptr},
    {"DisplayDoesNotAnswer", nullptr, false, kNoDisplay, nullptr},
    {"ForcedHeadless", "headless", true, nullptr, "headless"},
    {"ForcedHeadlessWithoutDisplay", "headless", false, nullptr, "headless"},
    {"ForcedX11", "x11", true, nullptr, "x11"},
    {"ForcedX11WithoutDisplay", "x11", false, kNoDisplay, nullptr},
    {"UnknownForcedIsX11", "wayland", true, nullptr, "x11"},
    {"UnknownForcedWithoutDisplay", "wayland", false, nullptr, nullptr},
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
    testing::internal::CaptureStderr();
    const std::unique_ptr<OktBackend> backend = OktOpenBackendFromEnvironment();
    const std::string said = testing::internal::GetCapturedStderr();
    if (!c.chosen) {
        EXPECT_EQ(backend, nullptr) << backend->name();
        EXPECT_NE(said.find("no X display is reachable"), std::string::npos) << said;
        return;
    }
    ASSERT_TRUE(backend) << said;
    EXPECT_STREQ(backend->name(), c.chosen);
    EXPECT_EQ(said.find("no X display"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Table, BackendChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace

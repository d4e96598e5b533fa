// The thumbnail sizes of the layers and channels lists as the program keeps
// them: written to the preferences file at quit as 'ThSz' 1 and 2 named
// "PRTS", read at the next start, a damaged one read as small thumbnails.
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

constexpr OktResType kThSz = OktFourCC("ThSz");

} // namespace

class ThumbnailSizesTest : public ProgramTest {
  protected:
    void run_once(const char* name)
    {
        const std::string log = home_.path() + "/" + name + ".log";
        const pid_t pid = start({}, home_.path(), log);
        const Window frame = wait_for_ready_frame(30);
        ASSERT_NE(frame, 0u) << read_text(log);
        command_key(frame, XK_q);
        ASSERT_EQ(wait_exit(pid, 30), 0) << read_text(log);
    }
    // The record and its name in the one preferences file the run left.
    std::vector<uint8_t> stored(int16_t id, std::string* name)
    {
        const std::vector<std::string> files = preference_files();
        if (files.size() != 1)
            return {};
        const int16_t file = OktOpenResFile(files[0].c_str(), kOktResReadOnly);
        std::vector<uint8_t> bytes;
        if (OktHandle h = OktGet1Resource(kThSz, id); h && *h) {
            const auto* data = reinterpret_cast<const uint8_t*>(*h);
            bytes.assign(data, data + OktGetHandleSize(h));
            uint8_t counted[256] = {};
            int16_t found_id = 0;
            OktResType type = 0;
            OktGetResInfo(h, &found_id, &type, counted);
            name->assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
        }
        OktCloseResFile(file);
        return bytes;
    }
    void replace(int16_t id, const std::vector<uint8_t>& bytes)
    {
        const std::vector<std::string> files = preference_files();
        ASSERT_EQ(files.size(), 1u);
        const int16_t file = OktOpenResFile(files[0].c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0);
        OktUseResFile(file);
        if (OktHandle old = OktGet1Resource(kThSz, id)) {
            OktRemoveResource(old);
            OktDisposeHandle(old);
        }
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        OktAddResource(h, kThSz, id, nullptr);
        ASSERT_EQ(OktResError(), 0);
        OktCloseResFile(file);
    }
};

TEST_F(ThumbnailSizesTest, SizesAreKeptAcrossRunsAndDamagedOnesReadAsSmall)
{
    run_once("first");
    std::string name;
    EXPECT_EQ(stored(1, &name), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(name, "PRTS");
    EXPECT_EQ(stored(2, &name), (std::vector<uint8_t>{0, 0, 0, 1}));

    replace(1, {0, 0, 0, 3});
    replace(2, {0, 0, 0, 9});
    run_once("second");
    EXPECT_EQ(stored(1, &name), (std::vector<uint8_t>{0, 0, 0, 3}));
    EXPECT_EQ(stored(2, &name), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(name, "PRTS");
}

} // namespace program_test

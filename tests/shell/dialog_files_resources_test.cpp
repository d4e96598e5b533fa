// The resources the dialog helpers name exist in the compiled resource files
// of the runtime folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/okt_resources.h"
#include "shell/dialog_files.h"
#include "shell/dialog_numbers.h"

namespace dialog_files_resources_test {
namespace {

// Opens a compiled resource file of the runtime folder as the current file.
class RuntimeFile {
  public:
    explicit RuntimeFile(const char* name)
    {
        ref_ = OktOpenResFile((std::string(LUMARTI_RUNTIME_DIR "/") + name).c_str(), kOktResReadOnly);
        if (ref_ > 0)
            OktUseResFile(ref_);
    }
    ~RuntimeFile()
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    RuntimeFile(const RuntimeFile&) = delete;
    RuntimeFile& operator=(const RuntimeFile&) = delete;
    int16_t ref() const { return ref_; }

  private:
    int16_t ref_ = -1;
};

TEST(DialogResources, MessagesOfStringListOneExist)
{
    RuntimeFile library("LumartiIntl.rsr");
    ASSERT_GT(library.ref(), 0);
    // The new file's default name, and the out-of-range message of the readers.
    for (const int16_t message : {int16_t(6), kMessageOutOfRange}) {
        uint8_t text[256] = {};
        OktGetIndString(text, 1, message);
        EXPECT_GT(text[0], 0) << "message " << message;
    }
}

TEST(DialogResources, OpenOrNewTemplatesExist)
{
    RuntimeFile layer("OKTPORT.RSR");
    ASSERT_GT(layer.ref(), 0);
    for (const int16_t id : {kChooseFileDialog, kChooseFileDialogNewer})
        EXPECT_NE(OktGet1Resource(OktFourCC("DLOG"), id), nullptr) << "DLOG " << id;
    EXPECT_NE(OktGet1Resource(OktFourCC("DITL"), kChooseFileDialogNewer), nullptr);
}

} // namespace
} // namespace dialog_files_resources_test

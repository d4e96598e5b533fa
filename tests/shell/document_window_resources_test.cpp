// Every resource the document windows use exists in the compiled localized
// library: the picture buttons and the texts of the names and messages.
#include <gtest/gtest.h>

#include <string>

#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_resources.h"
#include "shell/document_window.h"

namespace document_window_resources_test {
namespace {

class DocumentWindowResources : public testing::Test {
  protected:
    void SetUp() override
    {
        ref_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(ref_, 0) << OktResError();
    }
    void TearDown() override
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    int16_t ref_ = 0;
};

TEST_F(DocumentWindowResources, HoldsEveryPictureButtonAtItsSize)
{
    struct Button {
        int16_t id;
        int16_t side;
    };
    const Button buttons[] = {
        {kPictDisplayNormal, 16}, {kPictDisplayFrameStack, 16}, {kPictDisplayPattern, 16},
        {kPictNavigator, 16},     {kPictZoomPresets, 16},       {kPictRightFirst, 14},
        {kPictRightSecond, 14},   {kPictOutputPreviewOn, 14},   {kPictOutputPreviewOff, 14},
        {kPictImpastoOff, 14},    {kPictImpastoOn, 14}};
    for (const Button& button : buttons) {
        OktPicHandle picture = OktGet1Resource(OktFourCC("PICT"), button.id);
        ASSERT_NE(picture, nullptr) << button.id;
        ASSERT_GE(OktGetHandleSize(picture), 10) << button.id;
        // picFrame {0, 0, side, side}, big-endian after the 16-bit size.
        const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
        EXPECT_EQ((bytes[6] << 8) | bytes[7], button.side) << button.id;
        EXPECT_EQ((bytes[8] << 8) | bytes[9], button.side) << button.id;
    }
}

TEST_F(DocumentWindowResources, HoldsTheNamesAndMessages)
{
    struct Text {
        int16_t list, index;
    };
    // The untitled name, the brush creator canvas's name, and messages 11
    // (no memory for the window), 73 (no memory for the document) and 521
    // (a shared session does not let this user paint).
    for (const Text& text : {Text{1, 6}, Text{800, 1}, Text{1, 11}, Text{1, 73}, Text{1, 521}}) {
        uint8_t out[256] = {};
        OktGetIndString(out, text.list, text.index);
        EXPECT_GT(out[0], 0) << text.list << "/" << text.index;
    }
}

} // namespace
} // namespace document_window_resources_test

// Kerning of the DejaVu faces the set-up installs; pair amounts are their
// 'kern' tables' (2048 units to the em).
#include "toolkit/font_kerning.h"

#include "toolkit/qz_font.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class FontKerning : public ::testing::Test {
  protected:
    void SetUp() override
    {
        new_font(&font_);
        ASSERT_TRUE(font_);
        font_->SetFaceName(TQZString31("DejaVu Sans"));
        font_->SetStyle(0);
    }
    void TearDown() override
    {
        if (font_)
            font_->Release();
    }
    TQZFont* font_ = nullptr;
};

TEST_F(FontKerning, PairIsItsAmountInEmsTimesTheSize)
{
    // -348 / 2048 em at 72 units to the em.
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), -12.234375);
    font_->SetSize(2048.0f);
    EXPECT_EQ(font_->KerningAdjust('A', 'V'), -131.0);
    EXPECT_EQ(font_->KerningAdjust('V', 'A'), -131.0);
}

TEST_F(FontKerning, PairsOutsideTheTableAndTheNullPairAnswerTheBaseAmount)
{
    EXPECT_EQ(font_->KerningAdjust(0, 0), 0.0);
    EXPECT_EQ(font_->KerningAdjust('a', 'v'), 0.0);
    EXPECT_EQ(font_->KerningAdjust('o', 'T'), 0.0);
    EXPECT_EQ(font_->KerningAdjust(0x1234, 'o'), 0.0);
}

TEST_F(FontKerning, FaceWithoutPairsOrWithoutAFaceAnswersZero)
{
    font_->SetFaceName(TQZString31("DejaVu Sans Mono"));
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), 0.0);
    font_->SetFaceName(TQZString31("No Such Face Anywhere"));
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), 0.0);
}

// A table read for one face once answered for every face the font was set to
// later; it follows the face name, weight and italic flag now.
TEST_F(FontKerning, TableFollowsTheFontsFaceWeightAndSlant)
{
    ASSERT_EQ(font_->KerningAdjust('T', 'o'), -12.234375);
    font_->SetStyle(kQZStyleBold);
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), -272.0 / 2048.0 * 72.0);
    font_->SetFaceName(TQZString31("DejaVu Sans Mono"));
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), 0.0);
    font_->SetFaceName(TQZString31("DejaVu Sans"));
    font_->SetStyle(0);
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), -12.234375);
}

TEST_F(FontKerning, WeightFieldCountsOnlyThroughTheStyleWord)
{
    ASSERT_EQ(font_->KerningAdjust('T', 'o'), -12.234375);
    font_->SetWeight(700); // no own-weight bit: still created at 400
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), -12.234375);
    font_->SetStyle(kQZStyleOwnWeight);
    EXPECT_EQ(font_->KerningAdjust('T', 'o'), -272.0 / 2048.0 * 72.0);
}

} // namespace

// The clone-source movie pairing: the offset is taken again only when asked.
#include "mosaic/clone_movie.h"

#include <gtest/gtest.h>

namespace {

class CloneMoviePairingTest : public testing::Test {
  protected:
    void TearDown() override { clone_movie_pairing = CloneMoviePairing{}; }
};

TEST_F(CloneMoviePairingTest, RecomputeTakesRecordedMinusCurrentOnce)
{
    clone_movie_pairing.recorded_source_frame = 7;
    clone_movie_pairing.frame_offset = 99;
    clone_movie_pairing.recompute = 1;
    EXPECT_EQ(clone_movie_frame_offset(3), 4);
    EXPECT_EQ(clone_movie_pairing.recompute, 0);
    // Later frames keep the offset taken: the pairing stays in step.
    EXPECT_EQ(clone_movie_frame_offset(5), 4);
}

TEST_F(CloneMoviePairingTest, WithoutRecomputeTheOffsetStands)
{
    clone_movie_pairing.recorded_source_frame = 7;
    clone_movie_pairing.frame_offset = -2;
    EXPECT_EQ(clone_movie_frame_offset(3), -2);
}

TEST_F(CloneMoviePairingTest, SourceBeforeTheCurrentFrameGivesANegativeOffset)
{
    clone_movie_pairing.recorded_source_frame = 2;
    clone_movie_pairing.recompute = 1;
    EXPECT_EQ(clone_movie_frame_offset(9), -7);
}

} // namespace

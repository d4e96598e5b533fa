// The changed-flag setter: the flag and the returned pointer always, the
// stale thumbnails only with a front document and a non-zero value, and the
// selected top-level layers marked changed when a layer is current.
#include <gtest/gtest.h>

#include "palettes/thumbnail.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shell/front_document.h"

namespace {

// Exercises the changed-flag setter against three top-level layers, the outer two selected, and a
// selected child nested in the middle one. The setter takes the new value by pointer and reads the
// front document from a global, so a case arranges that global and the current floater before the
// call. The stale mark and the layers' own flags then show how far the change spread.
class PictureChangedTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        list_init(&document_.floaters);
        for (FloaterRecord& layer : layers_) {
            list_init(&layer.floaters);
            // Inserting after the head's previous link appends, which keeps list order the same as
            // array order.
            list_insert_after(document_.floaters.previous, &layer);
        }
        layers_[0].selected = layers_[2].selected = 1;
        list_init(&child_.floaters);
        child_.selected = 1;
        list_insert_after(&layers_[1].floaters, &child_); // not top-level
        document_.thumbnail_cache = &cache_;
        g_thumbnails_stale = 0;
    }
    void TearDown() override
    {
        // The global would otherwise point at a destroyed document.
        g_front_document = nullptr;
        g_thumbnails_stale = 0;
    }
    bool any_layer_changed() const
    {
        return layers_[0].changed || layers_[1].changed || layers_[2].changed || child_.changed;
    }

    DocumentRecord document_;
    FloaterRecord layers_[3];
    FloaterRecord child_;
    ThumbnailCache cache_;
    // None of the tests stores 7, so finding another value proves that the setter wrote it.
    uint8_t flag_ = 7;
};

TEST_F(PictureChangedTest, ZeroOnlyStoresTheFlag)
{
    g_front_document = &document_;
    document_.current_floater = &layers_[0];
    const uint8_t zero = 0;
    EXPECT_EQ(set_picture_changed(&flag_, &zero), &flag_);
    EXPECT_EQ(flag_, 0);
    EXPECT_EQ(g_thumbnails_stale, 0);
    EXPECT_FALSE(any_layer_changed());
}

TEST_F(PictureChangedTest, WithoutAFrontDocumentOnlyTheFlag)
{
    const uint8_t value = 2;
    EXPECT_EQ(set_picture_changed(&flag_, &value), &flag_);
    EXPECT_EQ(flag_, 2);
    EXPECT_EQ(g_thumbnails_stale, 0);
}

TEST_F(PictureChangedTest, ACurrentLayerMarksTheSelectedTopLevelLayers)
{
    g_front_document = &document_;
    document_.current_floater = &layers_[1];
    EXPECT_EQ(set_picture_changed(&document_.changed, &kPictureChanged), &document_.changed);
    EXPECT_EQ(document_.changed, 1);
    EXPECT_EQ(g_thumbnails_stale, 1);
    EXPECT_EQ(layers_[0].changed, 1);
    // The current layer is not selected here, and being current alone does not mark it.
    EXPECT_EQ(layers_[1].changed, 0);
    EXPECT_EQ(layers_[2].changed, 1);
    EXPECT_EQ(child_.changed, 0);
}

TEST_F(PictureChangedTest, TheCanvasCurrentMarksNoLayer)
{
    g_front_document = &document_;
    // The thumbnails go stale even without a cache on the document.
    document_.thumbnail_cache = nullptr;
    EXPECT_EQ(set_picture_changed(&flag_, &kPictureChanged), &flag_);
    EXPECT_EQ(flag_, 1);
    EXPECT_EQ(g_thumbnails_stale, 1);
    EXPECT_FALSE(any_layer_changed());
}

} // namespace

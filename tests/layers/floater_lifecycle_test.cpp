// Making, freeing and duplicating floaters: group records, link texts, the
// copy of every plane and attribute, pending-transform uses, and a copy that
// fails or is cancelled half way leaving nothing behind.
#include "layers/floater_lifecycle.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/heap_in_use.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace floater_lifecycle_test {
namespace {

// The first byte is the length and the characters follow with no terminator, so the length has to
// be passed on explicitly. The pointer is read without a null test, which is why the tests assert
// that a link text exists before they come here.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Stores the length byte first and then copies exactly that many characters, so the two agree.
// "Sky" becomes 3, S, k, y, with no terminator. The length has to fit in one byte, so names stay
// at 255 characters or fewer.
void set_name(FloaterRecord* floater, const char* name)
{
    floater->name[0] = uint8_t(std::strlen(name));
    std::memcpy(floater->name + 1, name, floater->name[0]);
}

// The list is a ring through the parent's own head, so index 0 is the node after the head. Landing
// on the head gives null, as index 2 does with two children. A larger index would go round again
// and return a child, so callers check the count first.
FloaterRecord* child_at(FloaterRecord* parent, int index)
{
    CircularList* node = parent->floaters.next;
    for (int i = 0; i < index; ++i)
        node = node->next;
    return node == &parent->floaters ? nullptr : static_cast<FloaterRecord*>(node);
}

// The attributes a copy takes over from its source or is given.
struct Attributes {
    // The order of the fields matters: attributes_of() and the expected values in the tests fill
    // the struct by position. The five flags share a type, so swapping two of them would still
    // compile.
    uint8_t masking_on, masking_inverted, background_on, background_inverted, painted_mask;
    uint16_t opacity;
    int16_t composite_method, depth_method;
    friend bool operator==(const Attributes&, const Attributes&) = default;
    // Lets a failed EXPECT_EQ print readable values. The one-byte flags are cast to int because a
    // stream would write them as characters; they come out as a run of digits such as 11101.
    friend std::ostream& operator<<(std::ostream& out, const Attributes& a)
    {
        return out << int(a.masking_on) << int(a.masking_inverted) << int(a.background_on)
                   << int(a.background_inverted) << int(a.painted_mask) << " opacity " << a.opacity
                   << " methods " << a.composite_method << "," << a.depth_method;
    }
};

Attributes attributes_of(const FloaterRecord* floater)
{
    return {floater->mask_in_use,           floater->mask_inverted,
            floater->background_masking_on, floater->background_masking_inverted,
            floater->painted_mask,          floater->opacity,
            floater->composite_method,      floater->depth_method};
}

// Gives the layer a pending transform whose source is a new picture, which it returns.
FloaterRecord* give_transform_source(FloaterRecord* layer)
{
    // EXPECT is used here, as in make_layer(), because the ASSERT macros return without a value
    // and so need a void function.
    FloaterRecord* untransformed = layer_new_image(6, 6, 0);
    EXPECT_NE(untransformed, nullptr);
    layer->transform_kind = kTransformSource;
    layer->transform_source = untransformed;
    // The count has to match the number of layers pointing at the picture, because freeing a layer
    // gives one use back. The tests therefore free the layers and leave this picture to the last
    // of them.
    untransformed->use_count = 1; // its one holder, the layer
    return untransformed;
}

// A value that differs at every plane position and between planes.
uint32_t content(uint32_t plane, int32_t y, int32_t x)
{
    // One step in x adds 13 and one in y adds 4099, so the rows of a plane cannot overlap up to a
    // width of 316: the last x, 315, adds 4095. The largest layer here is 300 wide. A pixel copied
    // to the wrong row, column or plane thus shows up as a different number.
    return plane * 0x01000193u + uint32_t(y) * 4099u + uint32_t(x) * 13u;
}

class FloaterLifecycleTest : public TileStoreTest {
  protected:
    // An ASSERT that fails leaves the test body early, so the global is cleared here as well,
    // before the base class takes down what lies beneath it.
    void TearDown() override
    {
        g_front_document = nullptr;
        TileStoreTest::TearDown();
    }

    // An image floater of `height` x `width` at (left, top) in the picture,
    // its planes larger than its bounds (its content starts at (3, 2) in
    // them), every plane written over the bounds with content().
    static FloaterRecord* make_layer(int16_t type, int16_t top, int16_t left, int16_t height, int16_t width,
                                     bool every_plane)
    {
        // The ten spare rows and columns leave room for the content offset, so a copy that assumed
        // its pixels start at (0, 0) would read the wrong ones.
        FloaterRecord* layer = layer_new_image(int16_t(height + 10), int16_t(width + 10), 0xFF000000u);
        EXPECT_NE(layer, nullptr);
        layer->type = type;
        layer->content_h = 3;
        layer->content_v = 2;
        // The origin plus the content offset must give the corner of the bounds. For left 30 the
        // origin is 27, and 27 + 3 is 30 again; for top 40 it is 38, and 38 + 2 is 40.
        layer->h = int16_t(left - 3);
        layer->v = int16_t(top - 2);
        layer->bounds = OktRect{top, left, int16_t(top + height), int16_t(left + width)};
        // The colour plane is not in this list because layer_new_image() has already made it.
        // Without every_plane these three are left as that call made them, and write_planes()
        // passes over those that are not valid.
        for (TileGrid* plane : {&layer->second_plane, &layer->fourth_plane, &layer->third_plane}) {
            if (every_plane) {
                EXPECT_TRUE(
                    tile_grid_init(plane, layer, layer->width, layer->height, 7, kElementPacked, 1, 0, 0));
            }
        }
        write_planes(layer, 0);
        return layer;
    }
    // Fixes what a plane index means in these tests: 0 colour, 1 second, 2 fourth, 3 third.
    // Writing and reading both go through this table, so its order can differ from the numbering
    // in the names as long as both use it.
    static TileGrid* planes_of(FloaterRecord* layer, int i)
    {
        TileGrid* planes[] = {&layer->color_plane, &layer->second_plane, &layer->fourth_plane,
                              &layer->third_plane};
        return planes[i];
    }
    // The seed is added to the plane number, so another seed would give the same layer different
    // pixels. Rows go in one at a time from a single buffer that is refilled for each y.
    static void write_planes(FloaterRecord* layer, uint32_t seed)
    {
        const int16_t width = int16_t(layer->bounds.right - layer->bounds.left);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int i = 0; i < 4; ++i) {
            TileGrid* plane = planes_of(layer, i);
            // A plane that was not set up has no tiles to write to, and a layer made without
            // every_plane may have such planes.
            if (!plane->valid)
                continue;
            for (int16_t y = 0; y < layer->bounds.bottom - layer->bounds.top; ++y) {
                for (int16_t x = 0; x < width; ++x)
                    row[size_t(x)] = content(uint32_t(i) + seed, y, x);
                ASSERT_TRUE(tile_grid_put_row(plane, int16_t(layer->content_v + y), layer->content_h, width,
                                              row.data()));
            }
        }
    }
    // Every plane element over the bounds, read at the layer's own content offset.
    static std::vector<uint32_t> pixels_of(FloaterRecord* layer, int plane_index)
    {
        const int16_t width = int16_t(layer->bounds.right - layer->bounds.left);
        const int16_t height = int16_t(layer->bounds.bottom - layer->bounds.top);
        // Rows lie one after another, row y starting at y * width. Since the position in the
        // planes drops out, a source with content at (3, 2) and a copy with content at (0, 0) can
        // be compared as plain vectors.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int16_t y = 0; y < height; ++y)
            EXPECT_TRUE(tile_grid_get_row(planes_of(layer, plane_index), int16_t(layer->content_v + y),
                                          layer->content_h, width, &pixels[size_t(y) * size_t(width)]));
        return pixels;
    }
};

TEST_F(FloaterLifecycleTest, AGroupRecordIsAnEmptyZeroedHead)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, kFloaterGroup);
    EXPECT_TRUE(list_is_empty(&group->floaters));
    EXPECT_EQ(group->flags, 0u);
    EXPECT_EQ(group->name[0], 0);
    EXPECT_EQ(group->link_text, nullptr);
    // The result tells whether there was a record to free: 1 for the group, 0 for null, which is
    // accepted.
    EXPECT_EQ(free_floater(group), 1);
    EXPECT_EQ(free_floater(nullptr), 0);
}

TEST_F(FloaterLifecycleTest, LinkTextIsMadeOnDemandAndCutTo255)
{
    ensure_floater_link_text(nullptr);
    free_floater_link_text(nullptr);
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    ensure_floater_link_text(group);
    ASSERT_NE(group->link_text, nullptr);
    EXPECT_EQ(group->link_text[0], 0);
    // The address is kept because a second buffer would also be empty; comparing the contents
    // could not tell it from the first.
    uint8_t* kept = group->link_text;
    ensure_floater_link_text(group); // an existing buffer stays
    EXPECT_EQ(group->link_text, kept);

    // The length byte can hold 255 at most, so 45 of these 300 characters have to be dropped. An
    // uncut length would wrap to 300 - 256 = 44.
    const std::string long_text(300, 'w');
    ASSERT_TRUE(
        set_floater_link_text(group, reinterpret_cast<const uint8_t*>(long_text.data()), long_text.size()));
    EXPECT_EQ(text_of(group->link_text), std::string(255, 'w'));
    free_floater_link_text(group);
    EXPECT_EQ(group->link_text, nullptr);
    free_floater(group);
}

TEST_F(FloaterLifecycleTest, ALinkTextThatCannotBeHadSaysSoAndStoresNothing)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    // Alerts from earlier work would spoil the count of exactly one below.
    clear_alert_log();
    // One byte above what is in use now, so the next request for a real buffer fails. The group
    // has to exist before this point.
    OktSetMemoryBudget(OktLiveBytes() + 1);
    EXPECT_FALSE(set_floater_link_text(group, reinterpret_cast<const uint8_t*>("x"), 1));
    // Lifted straight after the call, before the checks, so that a failing check cannot leave the
    // tiny budget in force for whatever runs next.
    OktSetMemoryBudget(0);
    EXPECT_EQ(group->link_text, nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertOutOfMemory);
    free_floater(group);
}

TEST_F(FloaterLifecycleTest, AGroupIsFreedWithEveryDescendant)
{
    const auto make_and_free = [] {
        FloaterRecord* outer = new_group_floater();
        FloaterRecord* inner = new_group_floater();
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(inner, nullptr);
        // The ring ends up as outer holding inner and a layer, and inner holding a layer of its
        // own, so freeing has to go down two levels.
        list_insert_after(&outer->floaters, inner);
        for (FloaterRecord* parent : {outer, inner}) {
            FloaterRecord* layer = layer_new_image(300, 300, 0);
            ASSERT_NE(layer, nullptr);
            ensure_floater_link_text(layer);
            // Inserting after the head's previous node appends at the end of the ring. With an
            // empty ring, previous is the head itself and the layer becomes the first child.
            list_insert_after(parent->floaters.previous, layer);
        }
        ensure_floater_link_text(outer);
        // Only the outermost record is freed by hand; the inner group, both layers and their link
        // texts depend on this one call.
        EXPECT_EQ(free_floater(outer), 1);
    };
    // A few times first, so that what the allocators keep for reuse is taken.
    for (int i = 0; i < 3; ++i)
        make_and_free();
    // Four more rounds must not keep one record's worth between them: a
    // descendant left behind would keep at least that each round, while the
    // allocator's own small keeping (other threads included) stays below it.
    const int64_t before = heap_bytes_in_use();
    for (int i = 0; i < 4; ++i)
        make_and_free();
    // With a negative starting count there is no baseline to compare with, so the check is
    // skipped.
    if (before >= 0) {
        EXPECT_LT(heap_bytes_in_use() - before, int64_t(sizeof(FloaterRecord)));
    }
}

TEST_F(FloaterLifecycleTest, AnImageCopyHasTheSamePixelsAttributesAndPlace)
{
    // Every attribute set below is given a value other than a plain default where possible, so
    // that one the copy left out would show. background_masking_inverted stays unset and accounts
    // for the 0 in the expected list.
    FloaterRecord* source = make_layer(kFloaterImage, 40, 30, 20, 25, true);
    set_name(source, "Sky");
    source->mask_in_use = 1;
    source->mask_inverted = 1;
    source->background_masking_on = 1;
    source->painted_mask = 1;
    source->opacity = 0x8000;
    source->composite_method = 5;
    source->depth_method = kDepthSubtract;
    source->marked_rect = OktRect{4, 5, 10, 12};
    ASSERT_TRUE(set_floater_link_text(source, reinterpret_cast<const uint8_t*>("http://x"), 8));

    FloaterRecord* copy = duplicate_floater(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kFloaterImage);
    EXPECT_EQ(copy->bounds, source->bounds);
    // A copy without a destination has planes of the bounds' size, so its
    // content starts at its own (0, 0) and its origin at the bounds.
    EXPECT_EQ(copy->content_h, 0);
    EXPECT_EQ(copy->content_v, 0);
    EXPECT_EQ(copy->h, 30);
    EXPECT_EQ(copy->v, 40);
    EXPECT_EQ(text_of(copy->name), "Sky");
    ASSERT_NE(copy->link_text, nullptr);
    // Each record frees its own link text, so a shared buffer would be freed twice at the end of
    // the test.
    EXPECT_NE(copy->link_text, source->link_text);
    EXPECT_EQ(text_of(copy->link_text), "http://x");
    EXPECT_EQ(attributes_of(copy), (Attributes{1, 1, 1, 0, 1, 0x8000, 5, kDepthSubtract}));
    // The kept rectangle follows the content: (dh, dv) = (0 - 3, 0 - 2).
    EXPECT_EQ(copy->marked_rect, (OktRect{2, 2, 8, 9}));
    for (int plane = 0; plane < 4; ++plane) {
        ASSERT_TRUE(planes_of(copy, plane)->valid) << plane;
        EXPECT_EQ(pixels_of(copy, plane), pixels_of(source, plane)) << plane;
    }
    free_floater(copy);
    free_floater(source);
}

TEST_F(FloaterLifecycleTest, ACopyForADestinationLiesInTheDocumentsMarginLayer)
{
    DocumentRecord* document = picture_new_default(400, 500, nullptr, 0xFFFFFFFFu, 0);
    ASSERT_NE(document, nullptr);
    g_front_document = document;
    FloaterRecord* source = make_layer(kFloaterImage, 40, 30, 20, 25, false);
    // The destination equals the source's bounds, so the copy stays in place and its bounds can be
    // compared directly with the source's.
    const OktRect destination = source->bounds;
    FloaterRecord* copy = duplicate_floater(source, &destination);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->has_margin, 1);
    // Origin and offset still add up to the bounds: -kLayerMargin + (30 + kLayerMargin) is 30. The
    // pixels are stored further in, but their place in the picture is unchanged.
    EXPECT_EQ(copy->content_h, 30 + kLayerMargin);
    EXPECT_EQ(copy->content_v, 40 + kLayerMargin);
    EXPECT_EQ(copy->h, -kLayerMargin);
    EXPECT_EQ(copy->v, -kLayerMargin);
    EXPECT_EQ(copy->bounds, source->bounds);
    EXPECT_EQ(pixels_of(copy, 0), pixels_of(source, 0));
    EXPECT_FALSE(copy->second_plane.valid);
    free_floater(copy);
    free_floater(source);
    // Cleared before the release, so that the global does not point at a picture that is gone.
    g_front_document = nullptr;
    picture_release(document);
}

// The name becomes the end of the test's name, so it may hold letters, digits and underscores but
// no spaces. The source's method is 7 in each case, which makes the expected 1 for water colour a
// change by the copy.
struct WetCase {
    const char* name;
    int16_t type;
    int16_t expected_method;
};

class WetLayerCopy : public FloaterLifecycleTest, public ::testing::WithParamInterface<WetCase> {};

TEST_P(WetLayerCopy, KeepsItsTypeParametersAndMethod)
{
    FloaterRecord* source = make_layer(GetParam().type, 0, 0, 8, 8, false);
    source->composite_method = 7;
    // The ink and the water fields are filled in whatever the type is. Each case can then show
    // both that the fields of its own type are carried over and that the others come out as zero,
    // as all of them do for the plain image.
    source->liquid_ink_threshold = 0.25f;
    source->liquid_ink_amount = 0.5f;
    source->liquid_ink_private[43] = 9;
    source->liquid_ink_value = -4;
    source->water_color_dry = 1;
    source->water_color_wet_rect = OktRect{1, 2, 3, 77};
    FloaterRecord* copy = duplicate_floater(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, GetParam().type);
    EXPECT_EQ(copy->composite_method, GetParam().expected_method);
    const bool ink = GetParam().type == kFloaterLiquidInk;
    const bool water = GetParam().type == kFloaterWaterColor;
    EXPECT_EQ(copy->liquid_ink_threshold, ink ? 0.25f : 0.0f);
    EXPECT_EQ(copy->liquid_ink_amount, ink ? 0.5f : 0.0f);
    EXPECT_EQ(copy->liquid_ink_private[43], ink ? 9 : 0);
    EXPECT_EQ(copy->liquid_ink_value, ink ? -4 : 0);
    EXPECT_EQ(copy->water_color_dry, water ? 1 : 0);
    EXPECT_EQ(copy->water_color_wet_rect, water ? (OktRect{1, 2, 3, 77}) : OktRect{});
    free_floater(copy);
    free_floater(source);
}

INSTANTIATE_TEST_SUITE_P(Types, WetLayerCopy,
                         ::testing::Values(WetCase{"image", kFloaterImage, 7},
                                           WetCase{"water_colour_always_method_1", kFloaterWaterColor, 1},
                                           WetCase{"liquid_ink", kFloaterLiquidInk, 7}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(FloaterLifecycleTest, AGroupCopyHoldsCopiesOfItsChildrenInOrder)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    group->expanded = 1;
    set_name(group, "Both");
    const char* names[] = {"Back", "Front"};
    for (int i = 0; i < 2; ++i) {
        // The layers cover rows 0 to 5 and 10 to 15, five columns wide. The copied group's bounds
        // are expected to enclose both, gap included: {0, 0, 15, 5}.
        FloaterRecord* layer = make_layer(kFloaterImage, int16_t(10 * i), 0, 5, 5, false);
        set_name(layer, names[i]);
        list_insert_after(group->floaters.previous, layer);
    }
    FloaterRecord* copy = duplicate_floater(group, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kFloaterGroup);
    EXPECT_EQ(copy->expanded, 1);
    EXPECT_EQ(text_of(copy->name), "Both");
    EXPECT_EQ(copy->bounds, (OktRect{0, 0, 15, 5}));
    // An ASSERT, because the loop below uses what child_at() returns without testing it for null.
    ASSERT_EQ(list_count(&copy->floaters), 2);
    for (int i = 0; i < 2; ++i) {
        FloaterRecord* original = child_at(group, i);
        FloaterRecord* child = child_at(copy, i);
        // The copy must hold records of its own: both groups are freed below, each with its
        // children.
        EXPECT_NE(child, original);
        EXPECT_EQ(text_of(child->name), names[i]);
        EXPECT_EQ(child->bounds, original->bounds);
        EXPECT_EQ(pixels_of(child, 0), pixels_of(original, 0));
    }
    free_floater(copy);
    free_floater(group);
}

TEST_F(FloaterLifecycleTest, ACopySharesThePendingTransformsSourceWithOneMoreUse)
{
    FloaterRecord* source = make_layer(kFloaterImage, 0, 0, 6, 6, false);
    FloaterRecord* untransformed = give_transform_source(source);
    source->transform_mark = 3;
    source->transform_interpolation = 1;
    FloaterRecord* copy = duplicate_floater(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform_kind, kTransformSource);
    EXPECT_EQ(copy->transform_source, untransformed);
    EXPECT_EQ(copy->transform_mark, 3);
    EXPECT_EQ(copy->transform_interpolation, 1);
    // Both layers now point at the one picture. The copy's release takes the count from 2 to 1,
    // and the picture has to outlive it because the source still uses it.
    EXPECT_EQ(untransformed->use_count, 2);
    free_floater(copy);
    EXPECT_EQ(untransformed->use_count, 1);
    free_floater(source); // releases the last use of the source too
}

TEST_F(FloaterLifecycleTest, CopyToImageLayerIsAPlainImageOverTheBounds)
{
    FloaterRecord* source = make_layer(kFloaterWaterColor, 12, 14, 9, 11, false);
    set_name(source, "Wash");
    source->mask_in_use = source->mask_inverted = 1;
    source->background_masking_inverted = 1;
    source->painted_mask = 1;
    source->opacity = 0x4000;
    source->composite_method = 3;
    source->depth_method = kDepthAdd;
    source->water_color_wet_rect.top = 5;
    FloaterRecord* child = make_layer(kFloaterImage, 0, 0, 4, 4, false);
    // The child is there to show that it is not carried over: the copy's own list must come out
    // empty. It is freed with the source.
    list_insert_after(&source->floaters, child);
    FloaterRecord* copy = copy_floater_to_image_layer(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kFloaterWaterColor);
    EXPECT_EQ(copy->bounds, source->bounds);
    EXPECT_EQ(text_of(copy->name), "Wash");
    // Both masking switches and the mask inversion are off, the opacity goes from 0x4000 to 0, the
    // method from 3 to 8 and the depth method to none. The inverted background flag and the
    // painted mask keep the source's values, and so does the type checked above.
    EXPECT_EQ(attributes_of(copy), (Attributes{0, 0, 0, 1, 1, 0, 8, kDepthNone}));
    EXPECT_EQ(copy->transform_kind, kTransformNone);
    EXPECT_EQ(copy->water_color_wet_rect.top, 0);
    EXPECT_TRUE(list_is_empty(&copy->floaters));
    EXPECT_EQ(pixels_of(copy, 0), pixels_of(source, 0));
    free_floater(copy);
    free_floater(source);
}

// A group whose second child cannot be copied (no text floater can be yet):
// the copy of the first child, which took a use of its transform's source,
// is freed with the half-made group and gives the use back.
TEST_F(FloaterLifecycleTest, AFailedGroupCopyFreesWhatItMadeAndTheUsesItTook)
{
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    FloaterRecord* image = make_layer(kFloaterImage, 0, 0, 6, 6, false);
    FloaterRecord* untransformed = give_transform_source(image);
    list_insert_after(&group->floaters, image);
    // Made as a group and then relabelled, which gives a valid record with an empty list and no
    // planes, so it can still be freed with its parent.
    FloaterRecord* text = new_group_floater();
    ASSERT_NE(text, nullptr);
    text->type = kFloaterText;
    // Appended behind the image, so that the image has been copied and has taken its use by the
    // time the copy fails. In the other order there would be nothing to undo.
    list_insert_after(group->floaters.previous, text);

    // Warm-up copies, until the allocator's pools have grown to what one needs.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(duplicate_floater(group, nullptr), nullptr);
    const int64_t before = heap_bytes_in_use();
    EXPECT_EQ(duplicate_floater(group, nullptr), nullptr);
    // The one use left is that of the image in the original group.
    EXPECT_EQ(untransformed->use_count, 1);
    if (before >= 0) {
        EXPECT_EQ(heap_bytes_in_use(), before);
    }
    free_floater(group);
}

TEST_F(FloaterLifecycleTest, ACancelledCopyIsFreedWithItsTransformUse)
{
    FloaterRecord* source = make_layer(kFloaterImage, 0, 0, 300, 300, true);
    FloaterRecord* untransformed = give_transform_source(source);
    FloaterRecord* child = make_layer(kFloaterImage, 0, 0, 4, 4, false);
    list_insert_after(&source->floaters, child);

    // The key is put in the queue before the call, so it is already waiting when the copy first
    // looks for a cancel.
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 27, nullptr), kOktNoErr); // Escape
    EXPECT_EQ(duplicate_floater(source, nullptr), nullptr);
    EXPECT_EQ(untransformed->use_count, 1);
    // Both have to be cleared: the flag stays set after a cancel, and a key event still in the
    // queue could stop the second copy too.
    user_cancelled = 0;
    OktFlushEvents(0xFFFF, 0);
    // Without the cancel the same copy is made (a whole band of its tiles at once).
    FloaterRecord* copy = duplicate_floater(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(untransformed->use_count, 2);
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_EQ(pixels_of(copy, plane), pixels_of(source, plane)) << plane;
    free_floater(copy);
    free_floater(source);
}

TEST_F(FloaterLifecycleTest, ARecordToCopyIntoTakesImagesOnlyAndNoDestination)
{
    FloaterRecord* source = make_layer(kFloaterImage, 5, 6, 7, 8, false);
    FloaterRecord* liquid = make_layer(kFloaterLiquidInk, 5, 6, 7, 8, false);
    const OktRect destination = source->bounds;
    FloaterRecord* target = layer_new_image(50, 50, 0);
    ASSERT_NE(target, nullptr);
    // Both refusals give null and leave the target with the caller. It is passed in again for the
    // call that succeeds, so a refusal must not free it.
    EXPECT_EQ(duplicate_floater_into(target, liquid, nullptr), nullptr);
    EXPECT_EQ(duplicate_floater_into(target, source, &destination), nullptr);
    FloaterRecord* copy = duplicate_floater_into(target, source, nullptr);
    EXPECT_EQ(copy, target);
    // The target began as 50 by 50 and takes the size of the source's bounds, not that of the
    // source's planes, which are 17 by 18.
    EXPECT_EQ(target->height, 7);
    EXPECT_EQ(target->width, 8);
    EXPECT_EQ(pixels_of(target, 0), pixels_of(source, 0));
    // The copy and the target are the same record, so it is freed once.
    free_floater(target);
    free_floater(liquid);
    free_floater(source);
}

} // namespace
} // namespace floater_lifecycle_test

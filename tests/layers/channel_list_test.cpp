// The channel list: where nodes of each kind go and what they are named,
// finding them by row, index and kind, the eyes and the three mask-view
// bytes, and rebuilding the list from the masks while the current channel
// survives by value.
#include "layers/channel_list.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "platform/okt_menus.h"
#include "tests/layers/channel_list_fixture.h"

namespace channel_list_test {
namespace {

// Drives the channel list through mask records made by hand and checks that three things agree:
// the order and names of the nodes, the mask_visible byte of the masks, and the view bytes of the
// document or floater. Adding a mask links it into its owner's list and makes no node, so a test
// that wants rows for its masks calls rebuild_channel_list or resync_channel_list first. Tests
// that call add_channel_node directly get nodes with no mask record behind them. Rows count from
// 0, the composite, and calls that take no document work on the front one, which the fixture sets.
constexpr uint32_t kComposite = kChannelKindComposite;
constexpr uint32_t kDocumentMask = kChannelKindDocumentMask;
constexpr uint32_t kFloaterMask = kChannelKindFloaterMask;
constexpr uint32_t kLayerMask = kChannelKindLayerMask;

using Rows = std::vector<Row>;

TEST_F(ChannelListTest, ANewDocumentHasTheCompositeAloneAndCurrent)
{
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"}}));
    EXPECT_EQ(get_current_channel(document_), row(0));
    EXPECT_EQ(row(0)->selected, 1);
    EXPECT_EQ(row(0)->owner, document_);
    EXPECT_EQ(channel_count(), 1);
    // Kind 0 is a real answer, the composite, which is why a null document gives -1 instead of 0.
    EXPECT_EQ(document_current_channel_kind(document_), 0);
    EXPECT_EQ(get_current_channel(nullptr), nullptr);
    EXPECT_EQ(document_current_channel_kind(nullptr), -1);
}

TEST_F(ChannelListTest, KindOneAndKindsAboveFourAreRefused)
{
    // The unused kind, the first value past the last kind, and the largest value, which is what -1
    // becomes when stored unsigned. The cast gives the braced list one element type, without which
    // the loop would not compile.
    for (uint32_t kind : {uint32_t(kChannelKindUnused), 5u, 0xFFFFFFFFu})
        EXPECT_EQ(add_channel_node(document_, document_, kind, nullptr, nullptr), nullptr) << kind;
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(document_->channel_counter, 1); // no name was made for them
}

TEST_F(ChannelListTest, EachKindGoesToItsPlace)
{
    // The nodes are added in mixed order, with the layer mask last, so the order checked below can
    // come from the placing rules alone and not from the order of the calls.
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask();
    // One buffer serves all the names. The rows still read D1, F1, D2 and F2 afterwards, so a node
    // keeps its own copy of the name and the caller may reuse the buffer.
    uint8_t name[8];
    set_counted(name, "D1");
    add_channel_node(document_, document_, kDocumentMask, name, nullptr);
    set_counted(name, "F1");
    add_channel_node(document_, floater_, kFloaterMask, name, nullptr);
    set_counted(name, "D2");
    add_channel_node(document_, document_, kDocumentMask, name, nullptr);
    set_counted(name, "F2");
    add_channel_node(document_, floater_, kFloaterMask, name, nullptr);
    // The buffer still holds "F2" and the mask passed is null; the node must end up with neither.
    ChannelNode* layer = add_channel_node(document_, floater_, kLayerMask, name, nullptr);
    // The composite first, the layer mask after it, the floater's masks
    // before the document's.
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"},
                            {kLayerMask, "Layer 1 Layer Mask"},
                            {kFloaterMask, "F1"},
                            {kFloaterMask, "F2"},
                            {kDocumentMask, "D1"},
                            {kDocumentMask, "D2"}}));
    // A layer-mask node always takes the floater's name and mask.
    EXPECT_EQ(layer->mask, layer_mask);
    EXPECT_EQ(layer->owner, floater_);
}

TEST_F(ChannelListTest, GeneratedNamesCountUpAndLongNamesAreCut)
{
    // A null name asks for a generated one, numbered from the document's channel_counter.
    ChannelNode* first = add_channel_node(document_, document_, kDocumentMask, nullptr, nullptr);
    ChannelNode* second = add_channel_node(document_, document_, kDocumentMask, nullptr, nullptr);
    EXPECT_EQ(text_of(first->name), "Mask 1");
    EXPECT_EQ(text_of(second->name), "Mask 2");
    add_floater();
    // Masks of the floater draw on the same counter as the document's: this one gets 3, not 1,
    // with the floater's name put in front.
    ChannelNode* own = add_channel_node(document_, floater_, kFloaterMask, nullptr, nullptr);
    EXPECT_EQ(text_of(own->name), "Layer 1 Mask 3");
    // The counter holds the number the next generated name will take: it starts at 1, and three
    // names have used 1, 2 and 3.
    EXPECT_EQ(document_->channel_counter, 4);

    // A 31-character floater name, the suffix and the number make 44; a
    // given name of 100 keeps 67, and make_mask_name cuts to what it is given.
    set_counted(floater_->name, std::string(31, 'f'));
    uint8_t mask_name[kMaskNameBytes];
    make_mask_name(document_, floater_, mask_name, kMaskNameBytes, true);
    EXPECT_EQ(text_of(mask_name), std::string(31, 'f') + " Mask 4");
    uint8_t long_name[256];
    set_counted(long_name, std::string(100, 'n'));
    // A node with a given name uses up no number, so the name generated after it is "Mask 5",
    // following the "Mask 4" above.
    ChannelNode* cut = add_channel_node(document_, document_, kDocumentMask, long_name, nullptr);
    EXPECT_EQ(text_of(cut->name), std::string(kChannelNameChars, 'n'));
    uint8_t small[8];
    make_mask_name(document_, document_, small, int(sizeof small), false);
    EXPECT_EQ(text_of(small), "Mask 5");
    // The size counts the length byte: 5 bytes leave room for four characters, so the space and
    // the number are lost. With 8 bytes, the six characters of "Mask 5" fit whole.
    make_mask_name(document_, document_, small, 5, false);
    EXPECT_EQ(text_of(small), "Mask");
}

TEST_F(ChannelListTest, RemovingTheCurrentNodeMakesItsNeighbourCurrent)
{
    ChannelNode* a = add_channel_node(document_, document_, kDocumentMask, nullptr, nullptr);
    ChannelNode* b = add_channel_node(document_, document_, kDocumentMask, nullptr, nullptr);
    // The list is now the composite, a, b. With a current, the first removal has a node after it
    // to pass the selection to; the second removal, of b, has none.
    select_channel(document_, a);
    remove_channel_node(document_, a);
    EXPECT_EQ(get_current_channel(document_), b); // the next one
    remove_channel_node(document_, b);
    EXPECT_EQ(get_current_channel(document_), row(0)); // at the end: the previous one
    // The selected byte has to move together with the current channel, or the list would mark no
    // row.
    EXPECT_EQ(row(0)->selected, 1);
}

TEST_F(ChannelListTest, RowsIndexesAndKindIndexes)
{
    add_floater();
    give_layer_mask();
    add_document_mask("D1");
    add_document_mask("D2");
    add_floater_mask("F1");
    rebuild_channel_list();
    // The rows are now 0 composite, 1 layer mask, 2 F1, 3 D1, 4 D2; the numbers below rest on this
    // order.
    ASSERT_EQ(rows().size(), 5u);
    EXPECT_EQ(get_channel_by_row(document_, -1), nullptr);
    EXPECT_EQ(get_channel_by_row(document_, 5), nullptr);
    // (2, 1) is the first document mask, (2, 0) the composite.
    EXPECT_EQ(find_channel_by_kind_index(kDocumentMask, 1), row(3));
    EXPECT_EQ(find_channel_by_kind_index(kDocumentMask, 2), row(4));
    // Index 0 means the composite whatever kind is asked for, so indexes within a kind start at 1.
    EXPECT_EQ(find_channel_by_kind_index(kDocumentMask, 0), row(0));
    EXPECT_EQ(find_channel_by_kind_index(kLayerMask, 0), row(0));
    EXPECT_EQ(find_channel_by_kind_index(kDocumentMask, 3), nullptr);
    EXPECT_EQ(find_channel_by_kind_index(kDocumentMask, -1), nullptr);
    EXPECT_EQ(find_channel_by_kind_index(kFloaterMask, 1), row(2));
    // The reverse lookup: row 4 is D2, the second document mask, hence 2.
    EXPECT_EQ(channel_kind_index(row(4)), 2);
    EXPECT_EQ(channel_kind_index(row(1)), 1);
    // A node of a valid kind that is linked into no list has no index, and gets the same -1 as a
    // null node.
    ChannelNode stray;
    stray.kind = kDocumentMask;
    EXPECT_EQ(channel_kind_index(&stray), -1);
    EXPECT_EQ(channel_kind_index(nullptr), -1);
    // Counting from the node after the composite, the layer mask skipped or not.
    EXPECT_EQ(get_channel_by_index(1, false).node, row(1));
    EXPECT_EQ(get_channel_by_index(1, true).node, row(2));
    EXPECT_EQ(get_channel_by_index(3, true).node, row(4));
    // With the layer mask skipped, rows 2, 3 and 4 are left to count, so a fourth does not exist.
    EXPECT_EQ(get_channel_by_index(4, true).node, nullptr);
    EXPECT_EQ(get_channel_by_index(0, false).node, nullptr);
    // The count is the number of nodes that qualify, here 3, and not the position where the search
    // stopped, which would be 1.
    EXPECT_EQ(get_channel_by_index(1, true).count, 3);
}

TEST_F(ChannelListTest, MenuItemsFollowASeparatorAndKeepTheirNamesAsTheyAre)
{
    OktMenuHandle menu = OktNewMenu(144, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(append_channel_menu_items(menu), 0); // the composite alone: nothing
    EXPECT_EQ(OktCountMenuItems(menu), 0);
    // The name holds ';' and '(' so that reading it as menu markup would show: the checks below
    // want a single item with the whole text, still enabled.
    add_document_mask("A;(b");
    add_document_mask("Second");
    rebuild_channel_list();
    select_channel(document_, row(2));
    static const uint8_t kNew[] = {3, 'N', 'e', 'w'};
    OktAppendMenu(menu, kNew);
    // The result counts the channels and leaves out the separator: "New", the separator and two
    // channels make four items, of which 2 are reported.
    EXPECT_EQ(append_channel_menu_items(menu), 2);
    ASSERT_EQ(OktCountMenuItems(menu), 4);
    uint8_t text[256];
    OktGetMenuItemText(menu, 2, text);
    EXPECT_EQ(text_of(text), "-");
    OktGetMenuItemText(menu, 3, text);
    EXPECT_EQ(text_of(text), "A;(b");
    EXPECT_TRUE(OktIsMenuItemEnabled(menu, 3));
    OktGetMenuItemText(menu, 4, text);
    EXPECT_EQ(text_of(text), "Second");
    OktDisposeMenu(menu);
}

// ---- eyes and the view bytes

struct ViewBytes {
    // The order used in the braces below. {1, 0, 1} is masks laid over the picture, {1, 1, 0} a
    // mask alone in grey, {0, 0, 0} no mask shown.
    uint8_t shown, hidden, overlay;
    friend bool operator==(const ViewBytes&, const ViewBytes&) = default;
};
// Found by GoogleTest through the argument's namespace when a comparison fails. Without the casts
// the bytes would be written as characters, and 0 and 1 do not print.
void PrintTo(const ViewBytes& v, std::ostream* out)
{
    *out << "{" << int(v.shown) << ", " << int(v.hidden) << ", " << int(v.overlay) << "}";
}
// The document is passed here as well as the floater, since both carry the three view bytes.
ViewBytes view_of(const FloaterRecord* record)
{
    return ViewBytes{record->mask_view_shown, record->composite_hidden, record->mask_overlay};
}

TEST_F(ChannelListTest, HidingThePictureWithoutAMaskBeepsAndChangesNothing)
{
    // The count runs on across calls, so the test compares it with a value taken beforehand and
    // not with 1.
    const int32_t beeps = OktHeadlessBeepCount();
    // With no mask to show in its place, hiding the composite would leave nothing to look at, so
    // the request is turned down.
    set_channel_visibility(document_, row(0), false);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_TRUE(channel_is_visible(row(0)));
    EXPECT_EQ(view_of(document_), (ViewBytes{0, 0, 0}));
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ChannelListTest, OneMaskAloneInGreyThenASecondEyeShowsBothAsOverlays)
{
    add_document_mask("A", true);
    MaskRecord* b = add_document_mask("B");
    rebuild_channel_list();
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 0, 1})); // one mask over the picture
    set_channel_visibility(document_, row(0), false);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 1, 0})); // the mask alone, in grey
    EXPECT_FALSE(channel_is_visible(row(0)));
    // The second eye: both shown, the picture forced back, as overlays.
    click_channel(row(2), true);
    // With true as its second argument, click_channel works the eye of the row, flipping the
    // mask's shown byte; with false it selects the row.
    EXPECT_EQ(b->mask_visible, 1);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 0, 1}));
    EXPECT_TRUE(channel_is_visible(row(0)));
    // Both hidden again: nothing shown.
    click_channel(row(1), true);
    click_channel(row(2), true);
    EXPECT_EQ(view_of(document_), (ViewBytes{0, 0, 0}));
}

TEST_F(ChannelListTest, SelectingAHiddenDocumentMaskShowsItAloneInGrey)
{
    MaskRecord* a = add_document_mask("A", true);
    MaskRecord* b = add_document_mask("B");
    rebuild_channel_list();
    // Selecting is exclusive among the document's masks: A, shown until now, is hidden as B is
    // shown.
    click_channel(row(2), false);
    EXPECT_EQ(a->mask_visible, 0);
    EXPECT_EQ(b->mask_visible, 1);
    EXPECT_EQ(get_current_channel(document_), row(2));
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 1, 0}));
    // A click on the current row does nothing.
    click_channel(row(2), false);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 1, 0}));
    // The composite row: the document masks hidden, the picture back.
    click_channel(row(0), false);
    EXPECT_EQ(b->mask_visible, 0);
    EXPECT_EQ(view_of(document_), (ViewBytes{0, 0, 0}));
}

TEST_F(ChannelListTest, WithTheLayerMaskShownThePictureStaysAndTheSystemBeeps)
{
    add_floater();
    give_layer_mask(true);
    MaskRecord* a = add_document_mask("A");
    rebuild_channel_list();
    const int32_t beeps = OktHeadlessBeepCount();
    click_channel(find_channel_by_kind_index(kDocumentMask, 1), false);
    // The mask is shown even so; what is refused is hiding the picture, which leaves {1, 0, 1}
    // where the test above got {1, 1, 0}.
    EXPECT_EQ(a->mask_visible, 1);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 0, 1}));
}

TEST_F(ChannelListTest, OneMaskOfTheFloaterIsShownAtATime)
{
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask();
    MaskRecord* own = add_floater_mask("F1", true);
    rebuild_channel_list();
    // The rebuild has worked out the floater's own view bytes from its masks: F1 is shown, so the
    // floater's picture is hidden under it.
    EXPECT_EQ(view_of(floater_), (ViewBytes{1, 1, 0}));
    // Showing the layer mask hides F1, and showing F1 again hides the layer mask. The document's
    // masks differ: two of them can be shown together as overlays.
    set_channel_visibility(document_, find_channel_by_kind_index(kLayerMask, 1), true);
    EXPECT_EQ(layer_mask->mask_visible, 1);
    EXPECT_EQ(own->mask_visible, 0);
    set_channel_visibility(document_, find_channel_by_kind_index(kFloaterMask, 1), true);
    EXPECT_EQ(layer_mask->mask_visible, 0);
    EXPECT_EQ(own->mask_visible, 1);
    set_channel_visibility(document_, find_channel_by_kind_index(kFloaterMask, 1), false);
    EXPECT_EQ(view_of(floater_), (ViewBytes{0, 0, 0}));
}

TEST_F(ChannelListTest, TheDisplayedMaskAndTheOverlayOfTheCurrentFloater)
{
    EXPECT_EQ(get_displayed_mask(document_), nullptr);
    EXPECT_FALSE(doc_shows_mask_overlay(document_));
    // No rebuild follows in this test: the displayed mask and the overlay answer are read from the
    // mask records, so they hold even while the list has no nodes for them.
    add_document_mask("A");
    MaskRecord* b = add_document_mask("B", true);
    EXPECT_EQ(get_displayed_mask(document_), b); // the first shown one
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask(true);
    EXPECT_EQ(get_displayed_mask(document_), layer_mask); // the current floater's comes first
    EXPECT_EQ(get_displayed_mask(floater_), layer_mask);
    EXPECT_TRUE(doc_shows_mask_overlay(document_));
    EXPECT_TRUE(doc_shows_mask_overlay(floater_));
    layer_mask->mask_visible = 0;
    // B of the document is still shown, yet the answer is no: the overlay asked about belongs to
    // the current floater's mask. The displayed mask, in contrast, falls back to B.
    EXPECT_FALSE(doc_shows_mask_overlay(document_));
    EXPECT_EQ(get_displayed_mask(document_), b);
    EXPECT_EQ(get_displayed_mask(nullptr), nullptr);
}

TEST_F(ChannelListTest, TheMaskedCompositeShownForAWhileComesBack)
{
    add_document_mask("A", true);
    rebuild_channel_list();
    // True hides the picture under the shown mask, turning {1, 0, 1} into {1, 1, 0}; the call with
    // false must follow to bring the overlay view back.
    show_masked_composite_temporarily(true);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 1, 0}));
    show_masked_composite_temporarily(false);
    EXPECT_EQ(view_of(document_), (ViewBytes{1, 0, 1}));
}

// ---- rebuilding

TEST_F(ChannelListTest, ARebuildFollowsTheMasksAndKeepsTheCurrentChannelByValue)
{
    MaskRecord* a = add_document_mask("A");
    MaskRecord* b = add_document_mask("B");
    rebuild_channel_list();
    select_channel(document_, row(2)); // B
    add_floater();
    give_layer_mask();
    add_floater_mask("F1");
    rebuild_channel_list();
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"},
                            {kLayerMask, "Layer 1 Layer Mask"},
                            {kFloaterMask, "F1"},
                            {kDocumentMask, "A"},
                            {kDocumentMask, "B"}}));
    // B has moved from row 2 to row 4, so the check goes by its mask. A ChannelNode pointer taken
    // before a rebuild should not be relied on afterwards.
    EXPECT_EQ(get_current_channel(document_)->mask, b);
    EXPECT_EQ(get_current_channel(document_)->selected, 1);
    // B's node goes with its mask: the composite becomes current.
    list_unlink(b);
    list_init(b); // off every list, as the fixture expects of its masks
    rebuild_channel_list();
    EXPECT_EQ(get_current_channel(document_), row(0));
    EXPECT_EQ(rows().back(), (Row{kDocumentMask, "A"}));
    // Without a current floater its part of the list goes.
    select_channel(document_, row(1)); // the layer mask
    // The floater stays linked into the document's list of floaters; not being current is enough
    // for its masks to lose their rows.
    document_->current_floater = nullptr;
    rebuild_channel_list();
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"}, {kDocumentMask, "A"}}));
    EXPECT_EQ(get_current_channel(document_), row(0));
    EXPECT_EQ(row(1)->mask, a);
}

TEST_F(ChannelListTest, ResyncAddsWhatTheMasksGainedAndDropsWhatTheyLost)
{
    MaskRecord* a = add_document_mask("A");
    resync_channel_list();
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"}, {kDocumentMask, "A"}}));
    select_channel(document_, row(1));
    // The floater's mask goes in ahead of A, moving the current channel from row 1 to row 2
    // without changing which mask it stands for.
    add_floater();
    add_floater_mask("F1");
    resync_channel_list();
    EXPECT_EQ(rows(), (Rows{{kComposite, "RGB"}, {kFloaterMask, "F1"}, {kDocumentMask, "A"}}));
    EXPECT_EQ(get_current_channel(document_)->mask, a);
    // Comparing addresses shows that a resync with nothing to do leaves the nodes in place, so
    // pointers to them stay good.
    ChannelNode* kept = row(2);
    resync_channel_list(); // in step: nothing is made again
    EXPECT_EQ(row(2), kept);
}

TEST_F(ChannelListTest, ReselectMatchesKindOwnerAndMask)
{
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask();
    MaskRecord* a = add_document_mask("A");
    rebuild_channel_list();
    // A node on the stack, in no list, serves as the description to match; its fields are
    // compared, not its address.
    ChannelNode saved;
    saved.kind = kLayerMask;
    saved.owner = floater_;
    saved.mask = layer_mask;
    reselect_channel_like(document_, saved);
    EXPECT_EQ(get_current_channel(document_), row(1));
    // The kind and mask still match row 1, so the owner alone decides, and the selection falls
    // back to the composite.
    saved.owner = document_; // another owner: no match
    reselect_channel_like(document_, saved);
    EXPECT_EQ(get_current_channel(document_), row(0));
    saved.kind = kDocumentMask;
    saved.mask = a;
    reselect_channel_like(document_, saved);
    EXPECT_EQ(get_current_channel(document_), row(2));
    // The owner and mask still fit row 2, which is current; an unknown kind must match nothing and
    // move the selection to the composite.
    saved.kind = 7;
    reselect_channel_like(document_, saved);
    EXPECT_EQ(get_current_channel(document_), row(0));
}

} // namespace
} // namespace channel_list_test

// The channel list's script commands select_mask (282) and mask_attributes
// (290): their stored bytes, the text form both ways, damaged tokens
// refused, what running them changes and records, and the undo step a
// change of attributes opens.
#include "layers/channel_list.h"

#include <string>

#include <gtest/gtest.h>

#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/channel_list_fixture.h"

namespace channel_list_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// Checks the two tokens in each direction they travel: from a list node to recorded bytes, between
// text and bytes, and from bytes back onto the masks, the current channel and the undo list. Its
// two document masks sit at rows 1 and 2, which are also their indexes within kind 2, so a token
// naming "0002 0002" means the second mask. Recorded bytes are compared as a whole, so a test that
// has already recorded something calls forget_recorded before its next check.
class ChannelTokens : public ChannelListTest {
  protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        first_ = add_document_mask("A");
        second_ = add_document_mask("Second");
        // The tokens address masks through list nodes, so the nodes must exist before a test
        // records or plays one.
        rebuild_channel_list();
        forget_recorded();
    }
    MaskRecord* first_ = nullptr;
    MaskRecord* second_ = nullptr;
};

TEST_F(ChannelTokens, SelectMaskIsTwelveBytesOfKindAndIndex)
{
    record_select_mask(row(2));
    // 011A is 282 and 0000000C the length, 12, which counts the 8 bytes of header; then come kind
    // 2 and index 2, the second document mask.
    EXPECT_EQ(recorded(), hex("011A 0000 0000000C 0002 0002"));
    // A node outside the front document's list is not recorded, never as index 0xFFFF.
    forget_recorded();
    ChannelNode stray;
    stray.kind = kChannelKindDocumentMask;
    record_select_mask(&stray);
    record_mask_attributes(&stray);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ChannelTokens, MaskAttributesForANameOfOneIsTwentySixBytes)
{
    // Red 0x33, green 0x66 and blue 0x99, that is 51, 102 and 153 in the text form.
    first_->mask_color = 0x00336699;
    first_->mask_opacity = 0x8000;
    first_->viewMasked = 1;
    first_->mask_visible = 1;
    // After kind, index and colour the token holds opacity, visibility, viewMasked and enabled,
    // two bytes each, and then the counted name.
    record_mask_attributes(row(1));
    // 8 + 16 + 2: the name "A" and its pad byte.
    EXPECT_EQ(recorded(), hex("0122 0000 0000001A 0002 0001 00336699 8000 0001 0001 0001 0141"));
}

TEST_F(ChannelTokens, WhatDoesNotApplyToAKindIsRecordedAsItsMarker)
{
    // The length is 28: 24 fixed bytes, the name's length byte and three letters. The composite's
    // index is recorded as 1, as for the first node of another kind.
    record_mask_attributes(row(0));
    // The composite: colour 0xFFFF0000, opacity 0, viewMasked 0xFFFF, enabled 1, named "RGB".
    EXPECT_EQ(recorded(), hex("0122 0000 0000001C 0000 0001 FFFF0000 0000 0001 FFFF 0001 03524742"));
}

// The text form carries red, green and blue and no fourth component, so the top byte of a parsed
// colour is 00, while the composite's own recorded colour has FF there.
TEST_F(ChannelTokens, TheTextFormRoundTrips)
{
    recorder_.expect_text_round_trip({"select", "select_mask mask_type 2 index 1",
                                      "011A 0000 0000000C 0002 0001", "select_mask mask_type 2 index 1\n"});
    // 40000 is 0x9C40, and 51, 102, 153 give 00336699. "Sky" with its length byte fills 4 bytes,
    // so the token is 24 + 4 = 28 long.
    recorder_.expect_text_round_trip(
        {"attributes",
         "mask_attributes \"Sky\" mask_type 2 index 1 red 51 green 102 blue 153 opacity 40000 visibility 1 "
         "viewMasked 0 enabled 1",
         "0122 0000 0000001C 0002 0001 00336699 9C40 0001 0000 0001 03536B79",
         "mask_attributes \"Sky\" mask_type 2 index 1 red 51 green 102 blue 153 opacity 40000 visibility 1 "
         "viewMasked 0 enabled 1\n"});
    // What the composite records reads back: viewMasked -1, a layer mask's kind 4.
    recorder_.expect_text_round_trip({"composite",
                                      "mask_attributes \"RGB\" mask_type 0 index 1 red 255 green 0 blue 0 "
                                      "opacity 0 visibility 1 viewMasked -1 "
                                      "enabled 1",
                                      "0122 0000 0000001C 0000 0001 00FF0000 0000 0001 FFFF 0001 03524742",
                                      "mask_attributes \"RGB\" mask_type 0 index 1 red 255 green 0 blue 0 "
                                      "opacity 0 visibility 1 viewMasked -1 "
                                      "enabled 1\n"});
    recorder_.expect_text_round_trip({"layer_mask", "select_mask mask_type 4 index 1",
                                      "011A 0000 0000000C 0004 0001", "select_mask mask_type 4 index 1\n"});
}

TEST_F(ChannelTokens, NumbersOutOfRangeAreClampedAndMissingWordsRefused)
{
    // Kind 9 comes down to 4, the last kind, and index 40 to 0x20, which is 32.
    EXPECT_EQ(recorder_.parse_line("select_mask mask_type 9 index 40"), hex("011A 0000 0000000C 0004 0020"));
    // Red 300 is held at 255 and green -4 at 0; a visibility of 2 becomes 1.
    EXPECT_EQ(
        recorder_.parse_line("mask_attributes \"A\" mask_type 2 index 1 red 300 green -4 blue 0 opacity 0 "
                             "visibility 2 viewMasked 0 enabled 1"),
        hex("0122 0000 0000001A 0002 0001 00FF0000 0000 0001 0000 0001 0141"));
    // In turn: the index left out, the words in the wrong order, a name without quotes, and a line
    // that stops after opacity. An empty result is how parse_line reports a refusal.
    for (const char* line :
         {"select_mask mask_type 2", "select_mask index 1 mask_type 2",
          "mask_attributes A mask_type 2 index 1 red 0 green 0 blue 0 opacity 0 visibility 1 "
          "viewMasked 0 enabled 1",
          "mask_attributes \"A\" mask_type 2 index 1 red 0 green 0 blue 0 opacity 0"})
        EXPECT_TRUE(recorder_.parse_line(line).empty()) << line;
}

TEST_F(ChannelTokens, ANameThatDisagreesWithTheTokenLengthIsRefused)
{
    // The length in each header agrees with the bytes that follow, so a check of that field alone
    // would let these through. The fault lies inside: the name's own count, or a size that
    // select_mask does not have.
    for (const char* damaged : {
             "0122 0000 0000001A 0002 0001 00336699 8000 0001 0001 0001 0341",      // 3 characters in 1
             "0122 0000 0000001C 0002 0001 00336699 8000 0001 0001 0001 0141 0000", // 2 bytes to spare
             "0122 0000 00000018 0002 0001 00336699 8000 0001 0001 0001",           // no name
             "011A 0000 0000000E 0002 0001 0000",                                   // select_mask of 14
         })
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute})
            EXPECT_EQ(recorder_.run(op, hex(damaged)), 0) << damaged;
    EXPECT_EQ(second_->mask_visible, 0);
    // An undo step would mean that a damaged token had got as far as changing a mask before being
    // refused.
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST_F(ChannelTokens, SelectMaskPlayedSelectsAndShowsTheMaskAndRecordsItOnce)
{
    EXPECT_EQ(recorder_.run(kScriptOpExecute, hex("011A 0000 0000000C 0002 0002")), 1);
    EXPECT_EQ(get_current_channel(document_), row(2));
    EXPECT_EQ(second_->mask_visible, 1);
    // Playing the token has the effect of clicking the row: the mask is shown alone in grey, so
    // the picture is hidden.
    EXPECT_EQ(document_->composite_hidden, 1);
    EXPECT_EQ(recorded(), hex("011A 0000 0000000C 0002 0002"));
    // No such channel: nothing happens and playback goes on.
    forget_recorded();
    // Index 9 fits the token format, so the result is 1, unlike the 0 that damaged bytes give.
    EXPECT_EQ(recorder_.run(kScriptOpExecute, hex("011A 0000 0000000C 0002 0009")), 1);
    EXPECT_EQ(get_current_channel(document_), row(2));
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ChannelTokens, MaskAttributesPlayedSetTheMaskAsOneUndoStep)
{
    const Bytes token = hex("0122 0000 0000001C 0002 0002 00336699 9C40 0001 0001 0001 03536B79");
    EXPECT_EQ(recorder_.run(kScriptOpExecute, token), 1);
    EXPECT_EQ(second_->mask_color, 0x00336699u);
    EXPECT_EQ(second_->mask_opacity, 40000);
    EXPECT_EQ(second_->viewMasked, 1);
    EXPECT_EQ(second_->mask_visible, 1);
    EXPECT_EQ(text_of(second_->mask_name), "Sky");
    // The name is kept twice, in the mask record and in its list node, and the command has to
    // change both.
    EXPECT_EQ(text_of(row(2)->name), "Sky");
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(recorded(), token); // once, the eye's change included
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_MASK_ATTRIBUTES);
    EXPECT_EQ(step->label, kTokenMaskAttributes);
    // A document mask is kept in attr_mask, with attr_layer_mask left null; for a layer mask
    // attr_layer_mask is the one filled in.
    EXPECT_EQ(step->attr_mask, second_);
    EXPECT_EQ(step->attr_layer_mask, nullptr);
    // From here on the step holds what the mask had before the command: its first colour, opacity
    // 0x8000, viewMasked 0 and the name "Second".
    EXPECT_EQ(step->saved_mask_colour, 0xFFFF0000u);
    // The cast compares the bits as unsigned, since 0x8000 in a signed 16-bit field would read as
    // -32768.
    EXPECT_EQ(uint16_t(step->saved_mask_display), 0x8000);
    EXPECT_EQ(step->saved_mask_polarity, 0);
    EXPECT_EQ(text_of(step->saved_mask_name), "Second");
}

TEST_F(ChannelTokens, NamesLongerThanTheMaskKeepsAreCut)
{
    const std::string seventy(70, 'n');
    const Bytes parsed =
        recorder_.parse_line("mask_attributes \"" + seventy +
                             "\" mask_type 2 index 1 red 0 green 0 blue 0 opacity 0 visibility 0 "
                             "viewMasked 0 enabled 1");
    // The length byte and 70 characters make 71, padded to an even 72. Parsing keeps the whole
    // name; the cut comes when the token is played.
    ASSERT_EQ(parsed.size(), 8u + 16u + 72u);
    EXPECT_EQ(recorder_.run(kScriptOpExecute, parsed), 1);
    EXPECT_EQ(text_of(first_->mask_name), std::string(63, 'n'));
    // The node keeps 67 characters where the mask keeps 63, so its name is taken from the token
    // and not from the mask's shortened copy.
    EXPECT_EQ(text_of(row(1)->name), std::string(67, 'n'));
}

TEST_F(ChannelTokens, ALayerMaskKeepsItsEnabledByteAndTheStepKeepsIt)
{
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask();
    rebuild_channel_list();
    forget_recorded();
    EXPECT_EQ(recorder_.run(kScriptOpExecute,
                            hex("0122 0000 0000001A 0004 0001 00112233 4000 0000 FFFF 0000 0141")),
              1);
    EXPECT_EQ(layer_mask->layer_mask_enabled, 1); // enabled 0 is not applied
    EXPECT_EQ(layer_mask->mask_color, 0x00112233u);
    EXPECT_EQ(layer_mask->mask_opacity, 0x4000);
    // The token's viewMasked is FFFF, the marker for a value that does not apply, so the 1 set by
    // the fixture stays.
    EXPECT_EQ(layer_mask->viewMasked, 1);
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->attr_layer_mask, layer_mask);
    // The enabled byte as it was before the command, kept in the step for layer masks.
    EXPECT_EQ(step->saved_mask_flag, 1);
    EXPECT_EQ(step->saved_mask_colour, 0xFFFF0000u);
}

} // namespace
} // namespace channel_list_test

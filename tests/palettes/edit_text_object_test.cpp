/*
 * Builds edit text fields from hand-made stored bytes and checks what they write back, how they
 * turn text into values, what they paint, and how clicks, keys and layout change them. A field
 * comes from its own 200-byte payload, from a 222-byte slider payload whose header carries the
 * drop-down flag, or straight from a slider object. Values are 16.16 fixed point, so 65536 is 1.0.
 * Rectangles list top, left, bottom, right, while screen_at and click take the horizontal
 * coordinate first. The focused field is shared by all fields, so focusing one makes the previous
 * one send its command.
 */
#include "palettes/edit_text_object.h"

#include <gtest/gtest.h>

#include "palettes/slider_object.h"
#include "platform/okt_textedit.h"
#include "platform/okt_theme.h"
#include "tests/palettes/slider_text_fixture.h"
#include "toolkit/number_text.h"
#include "toolkit/ui_fonts.h"

namespace slider_text_test {
namespace {

// Top 10, left 20, bottom 30, right 120. The right and bottom edges are exclusive, so the last
// pixel inside is at 119 across and 29 down.
constexpr OktRect kFieldBounds{10, 20, 30, 120};

// The type and flags are parameters because the same header has to introduce both payload forms.
// The rectangles start out equal, so a later difference between bounds and draw_rect is the
// object's own doing.
StoredHeader field_header(int16_t type, uint32_t flags)
{
    StoredHeader h;
    h.id = 9;
    h.type = type;
    h.flags = flags;
    h.bounds = kFieldBounds;
    h.draw_rect = kFieldBounds;
    h.name = "Width";
    return h;
}

// Four 16-bit words and three 64-byte counted strings make 8 + 192 = 200 bytes. The text starts at
// offset 8 and the command at offset 72, offsets that the slider conversion test patches by hand.
StoredBytes field_payload(int16_t font, int16_t size, int16_t minimum, int16_t maximum, const char* command)
{
    StoredBytes p;
    p.s16(font).s16(size).s16(minimum).s16(maximum);
    p.counted("kept", 64).counted(command, 64).counted("", 64);
    return p;
}

// A slider's 222-byte payload as a drop-down field reads it.
StoredBytes slider_form_payload(OktFixed minimum, OktFixed maximum, OktFixed step, int16_t kind)
{
    // The sizes add up to 4 + 2 + 4 bytes here, 12 for the range and step, 8 for the four words
    // and 192 for the strings, 222 in all. Unlike the 200-byte form, range and step are full
    // fixed-point values, so a fractional step can be stored.
    StoredBytes p;
    p.s32(0x4000).s16(0x2468).u8(1).u8(2).u8(0).u8(0);
    p.s32(minimum).s32(maximum).s32(step);
    p.s16(3).s16(12).s16(kind).s16(0x1357);
    p.counted("Label", 64).counted(kCommand, 64).counted("", 64);
    return p;
}

constexpr uint32_t kPlainFlags = kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays;
// The extra flag is what makes a header of slider type load as an edit field with an arrow.
constexpr uint32_t kDropDownFlags = kPlainFlags | kObjEditDropDown;

// Each helper builds a field owned by the fixture's palette_, and tests put text in and read it
// out through show and shown.
class EditText : public PaletteWindowTest {
  protected:
    // A minimum and maximum that are both 0 mean no range, which makes a text field. The default
    // font of -1 selects the interface font.
    std::unique_ptr<edit_text_object> plain(int16_t minimum, int16_t maximum, int16_t font = -1,
                                            int16_t size = 14)
    {
        return build<edit_text_object>(joined(stored_header(field_header(kEditTextObject, kPlainFlags)),
                                              field_payload(font, size, minimum, maximum, kCommand)),
                                       &palette_);
    }
    // The header says slider, not edit text. The field changes its own type while it loads, and
    // the kind passed here is -1.
    std::unique_ptr<edit_text_object> drop_down(OktFixed minimum, OktFixed maximum, OktFixed step)
    {
        return build<edit_text_object>(joined(stored_header(field_header(kSliderObject, kDropDownFlags)),
                                              slider_form_payload(minimum, maximum, step, -1)),
                                       &palette_);
    }
    static void show(edit_text_object& field, const char* text)
    {
        // The counted copy is a named local so that its bytes stay alive for the whole SetText
        // call.
        const std::vector<uint8_t> t = counted(text);
        field.SetText(t.data(), false);
    }
    static std::string shown(edit_text_object& field)
    {
        CountedString out{};
        field.GetText(out);
        return text_of(out);
    }
};

TEST_F(EditText, WritesItsPayloadBackWithTheRangeAsWholeNumbers)
{
    const StoredBytes header = stored_header(field_header(kEditTextObject, kPlainFlags));
    const StoredBytes payload = field_payload(-1, 14, -3, 250, kCommand);
    const auto field = build<edit_text_object>(joined(header, payload), &palette_);
    // The payload holds whole numbers and the object holds fixed point, so a stored 250 becomes
    // 250 x 65536 = 16384000. Writing has to undo that for the bytes to match.
    EXPECT_EQ(field->minimum, -3 * 65536);
    EXPECT_EQ(field->maximum, 250 * 65536);
    EXPECT_EQ(field->PayloadSize(), 200u);
    EXPECT_EQ(written(*field), joined(header, payload));
}

TEST_F(EditText, ASliderPayloadWithTheDropDownFlagBecomesAType27FieldWithAnArrow)
{
    // The range is 2.0 to 40.0 and the step is 0.5.
    const auto field = drop_down(2 << 16, 40 << 16, 0x8000);
    EXPECT_EQ(field->type, kEditTextObject);
    EXPECT_TRUE(field->drop_down());
    EXPECT_TRUE(field->HasExtraHitArea());
    // The arrow is the rightmost 10 pixels, which the bounds lose.
    EXPECT_EQ(field->extra_hit_rect, (OktRect{10, 110, 30, 120}));
    EXPECT_EQ(field->bounds, (OktRect{10, 20, 30, 110}));
    // draw_rect keeps the full width, so it still covers both the shortened bounds and the arrow.
    EXPECT_EQ(field->draw_rect, kFieldBounds);
    EXPECT_EQ(field->step, 0x8000);
    // This is the word after the first four bytes of the slider payload. The 200-byte layout has
    // no room for it, so it is checked on the object.
    EXPECT_EQ(field->kept_word_4, 0x2468);

    // Written again it is the 200-byte layout: font 3, size 12, range 2 to 40.
    const std::vector<uint8_t> out = written(*field);
    // The 76 bytes are the stored header. This has to be an ASSERT because the lines below index
    // into the vector.
    ASSERT_EQ(out.size(), 76u + 200u);
    // The type is a 16-bit word at offset 2 with its high byte first, and it is written as the new
    // type and not the slider's.
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], kEditTextObject);
    StoredBytes want = field_payload(3, 12, 2, 40, kCommand);
    // The text of the slider form is its label.
    std::copy_n(counted("Label").begin(), 6, want.bytes.begin() + 8);
    // "Label" takes a length byte and five characters, offsets 8 to 13. Clearing 14 to 71 pads the
    // rest of the text slot with zeros and stops right before the command at 72.
    std::fill(want.bytes.begin() + 14, want.bytes.begin() + 72, 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 76, out.end()), want.bytes);
}

TEST_F(EditText, FontIdMinusOneIsTheInterfaceFontAtSizeTenWhateverTheStoredSize)
{
    int16_t ui_font = 0, ui_size = 0;
    // The expected font comes from the same setting the field uses, so the test holds for
    // whichever interface font is set. The size from that setting is not compared, since the field
    // uses 10.
    load_ui_font_setting(ui_font, ui_size);
    const auto field = plain(0, 0, -1, 14);
    ASSERT_NE(field->edit_record(), nullptr);
    EXPECT_EQ(field->edit_record()->txFont, ui_font);
    EXPECT_EQ(field->edit_record()->txSize, 10);
    EXPECT_EQ(field->text_size, 14) << "the stored size is kept";

    const auto own_font = plain(0, 0, 3, 12);
    EXPECT_EQ(own_font->edit_record()->txFont, 3);
    EXPECT_EQ(own_font->edit_record()->txSize, 12);
}

TEST_F(EditText, WithoutARangeTheFieldHoldsTextAndWithOneANumber)
{
    // Only the 0 to 0 range differs from the second field, so the range alone decides which kind
    // of value is offered.
    const auto text_field = plain(0, 0);
    EXPECT_TRUE(text_field->HasTextValue());
    EXPECT_FALSE(text_field->HasIndexValue());
    const auto number_field = plain(0, 100);
    EXPECT_FALSE(number_field->HasTextValue());
    EXPECT_TRUE(number_field->HasIndexValue());
    EXPECT_TRUE(number_field->HasFixedValue());
}

TEST_F(EditText, TypedNumbersReadUpToTheirFirstOtherCharacter)
{
    const auto field = plain(0, 100);
    show(*field, "-5");
    // The minus sign is not part of a number here, so reading stops before a digit and gives 0,
    // which is inside the range.
    EXPECT_EQ(field->GetFixedValue(), 0);
    show(*field, "12%");
    // 786432 is 12 x 65536; the percent sign ends the number without spoiling it.
    EXPECT_EQ(field->GetFixedValue(), 786432);
    EXPECT_EQ(field->GetIndexValue(), 12);
    show(*field, "2.5");
    EXPECT_EQ(field->GetIndexValue(), 3) << "rounded to the nearest whole number";

    const auto from_one = plain(1, 100);
    show(*from_one, "-5");
    EXPECT_EQ(from_one->GetFixedValue(), 65536) << "0, then held to the range";
}

TEST_F(EditText, ValuesAreShownAsTextWithTheCaretAtTheStart)
{
    const auto field = plain(0, 100);
    // 98304 is 1.5 x 65536. Fixed values are shown with three decimals, index values with none.
    field->SetFixedValue(98304, false);
    EXPECT_EQ(shown(*field), "1.500");
    EXPECT_EQ(field->edit_record()->selEnd, 0);
    field->SetIndexValue(-7, false);
    // Setting a value does not hold it to the range: -7 is shown although the minimum is 0. The
    // range is applied when the text is read.
    EXPECT_EQ(shown(*field), "-7");
    field->SetOnOff(true, false);
    EXPECT_EQ(shown(*field), "1");

    // g_decimalChar is a global shared with other tests, so it must be put back. The checks in
    // between are EXPECTs, which carry on after a failure; an ASSERT would return before the
    // restore.
    const char saved = g_decimalChar;
    g_decimalChar = ',';
    field->SetFixedValue(98304, false);
    EXPECT_EQ(shown(*field), "1,500");
    EXPECT_EQ(field->GetFixedValue(), 98304) << "the field reads its own separator back";
    g_decimalChar = saved;
}

TEST_F(EditText, TheDropDownFormStepsWithTheArrowsWithinItsRange)
{
    const auto field = drop_down(0, 2 << 16, 0x8000);
    // From 1.5 one step of 0.5 reaches the maximum of 2.0 exactly, so the second key press has
    // nowhere to go. It still returns true, so the key counts as handled.
    field->SetFixedValue(0x18000, false);
    EXPECT_TRUE(field->HandleKey(key(0x7E1E)));
    EXPECT_EQ(field->GetFixedValue(), 2 << 16);
    EXPECT_TRUE(field->HandleKey(key(0x7E1E)));
    EXPECT_EQ(field->GetFixedValue(), 2 << 16) << "the maximum holds";
    const OktEditRecord* record = field->edit_record();
    EXPECT_EQ(record->selStart, 0);
    // A step leaves the whole text selected, unlike SetFixedValue, which leaves the caret at the
    // start.
    EXPECT_EQ(record->selEnd, record->teLength);

    // 0.25 less the step of 0.5 would be -0.25, which is held to 0.
    field->SetFixedValue(0x4000, false);
    EXPECT_TRUE(field->HandleKey(key(0x7D1F)));
    EXPECT_EQ(field->GetFixedValue(), 0) << "the minimum holds";
}

TEST_F(EditText, DrawsAWhiteFieldInTheEditFrameAndADropDownArrow)
{
    const auto field = drop_down(0, 2 << 16, 0x8000);
    // A red background tells pixels the field never touched from the ones it painted.
    paint_red();
    EXPECT_TRUE(field->Draw(nullptr, window_->portRect, kPassWindow));
    // Bounds {10, 20, 30, 110}: a one-pixel frame in the theme's shadow, white inside.
    EXPECT_EQ(screen_at(20, 10), uint32_t(kOktThemeShadow));
    EXPECT_EQ(screen_at(109, 29), uint32_t(kOktThemeShadow));
    EXPECT_EQ(screen_at(21, 11), window_test::kWhite);
    EXPECT_EQ(screen_at(19, 10), window_test::kRed) << "nothing left of the bounds";
    // The arrow area {10, 110, 30, 120} is a button face with a black arrow on it.
    EXPECT_TRUE(screen_holds(OktRect{10, 110, 30, 120}, uint32_t(kOktThemeMark)));
    EXPECT_FALSE(screen_holds(OktRect{10, 110, 30, 120}, window_test::kRed));
    // Column 120 is the first one right of the arrow, as the right edge is exclusive.
    EXPECT_EQ(screen_at(120, 20), window_test::kRed);
}

TEST_F(EditText, DrawsNothingOutsideTheClip)
{
    const auto field = plain(0, 100);
    paint_red();
    // The clip starts at row 40, below the field's bottom of 30. The next call has a usable clip
    // but the wrong pass, and the one pixel check covers both.
    EXPECT_FALSE(field->Draw(nullptr, OktRect{40, 0, 60, 100}, kPassWindow));
    EXPECT_FALSE(field->Draw(nullptr, window_->portRect, kPassOffscreen));
    EXPECT_EQ(screen_at(21, 11), window_test::kRed);
}

TEST_F(EditText, AClickFocusesTheField)
{
    const auto field = plain(0, 100);
    // The point is 50 across and 20 down, inside the bounds. The callback supplies the button
    // release.
    EXPECT_TRUE(click(*field, 50, 20, {[] { release_at(50, 20); }}));
    EXPECT_EQ(get_focused_edit_text(), field.get());
    EXPECT_TRUE(field->edit_record()->active);
    // Gaining the focus sends nothing; the command goes out when the focus is lost.
    EXPECT_TRUE(sent().empty());
}

TEST_F(EditText, AFocusedFieldThatLosesTheFocusSendsItsCommandOnce)
{
    // Both fields share the same bounds, so the same point hits either one; the object passed to
    // click decides which is meant.
    const auto field = plain(0, 100);
    const auto other = plain(0, 100);
    EXPECT_TRUE(click(*field, 50, 20, {[] { release_at(50, 20); }}));
    show(*field, "42");
    // A click on another field commits the first.
    EXPECT_TRUE(click(*other, 50, 20, {[] { release_at(50, 20); }}));
    EXPECT_EQ(sent(),
              (dispatch_recorder::Calls{std::string(kRoutine) + "(" + std::to_string(42 << 16) + ")"}));
    EXPECT_FALSE(field->edit_record()->active);
    EXPECT_EQ(get_focused_edit_text(), other.get());
    // The second field sends its command although nothing was typed into it, and sending clears
    // the focus. That is why the repeated call adds nothing.
    palette_object_send_command();
    palette_object_send_command();
    EXPECT_EQ(sent().size(), 2u) << "the second field once, and nothing more";
    EXPECT_EQ(get_focused_edit_text(), nullptr);
}

TEST_F(EditText, FittingMakesTheFieldTwentyHighAndItsArrowTenWide)
{
    const auto field = drop_down(0, 2 << 16, 0x8000);
    field->FitToContent();
    EXPECT_EQ(field->bounds.bottom - field->bounds.top, 20);
    EXPECT_EQ(field->draw_rect.right - field->bounds.right, 10);
    // The arrow is placed from draw_rect's right edge, so it must follow the width chosen by
    // fitting.
    EXPECT_EQ(field->extra_hit_rect, (OktRect{field->draw_rect.top, int16_t(field->draw_rect.right - 10),
                                              field->draw_rect.bottom, field->draw_rect.right}));
    EXPECT_GT(field->bounds.right, field->bounds.left) << "as wide as 99.999 in the field's font";
}

TEST_F(EditText, TheRecordFollowsMovesResizesAndANewOwner)
{
    // Left stays and right follows together make the field stretch. With the left anchor alone it
    // would keep its width.
    StoredHeader h = field_header(kEditTextObject, kObjClickable | kObjAnchorRightFollows |
                                                       kObjAnchorLeftStays | kObjAnchorTopStays);
    const auto field =
        build<edit_text_object>(joined(stored_header(h), field_payload(-1, 9, 0, 100, kCommand)), &palette_);
    const OktRect view = field->edit_record()->viewRect;
    // The text area is inset two pixels from the bounds at either side.
    EXPECT_EQ(view.left, kFieldBounds.left + 2);
    EXPECT_EQ(view.right, kFieldBounds.right - 2);
    field->Resize(25, 10);
    EXPECT_EQ(field->edit_record()->viewRect.right, view.right + 25) << "stretched with the right edge";
    EXPECT_EQ(field->edit_record()->viewRect.left, view.left);
    EXPECT_EQ(field->edit_record()->viewRect.top, view.top) << "the top stays";
    field->MoveRectsBy(-4, 6);
    EXPECT_EQ(field->edit_record()->viewRect.left, view.left - 4);
    // destRect has to move along with viewRect, or the text would be laid out away from the area
    // that shows it.
    EXPECT_EQ(field->edit_record()->destRect.top, field->edit_record()->viewRect.top);

    OktWindowRecord* other = open(OktRect{200, 100, 300, 500});
    PaletteRecord second;
    second.window = other;
    field->SetOwner(&second);
    EXPECT_EQ(field->edit_record()->inPort, other);
    // second is declared after field and so is destroyed first; handing the field back keeps it
    // from being owned by a dead record.
    field->SetOwner(&palette_);
}

TEST_F(EditText, TheFieldOfASliderTakesItsRangeKindAndNames)
{
    StoredBytes payload;
    // The same 222-byte layout as slider_form_payload, written out here for a different font, size
    // and step.
    payload.s32(0x8000).s16(-1).u8(0).u8(0).u8(0).u8(0);
    payload.s32(0).s32(4 << 16).s32(0x1000).s16(-1).s16(9).s16(-1).s16(0);
    payload.counted("Label", 64).counted(kCommand, 64).counted("", 64);
    StoredHeader h = field_header(kSliderObject, kPlainFlags);
    // The slider has an extra area of its own, away from its bounds. The new field takes its arrow
    // from the last 10 pixels of the bounds, 110 to 120, and not from this area.
    h.extra_hit_rect = OktRect{10, 130, 30, 160};
    const auto slider = build<slider_object>(joined(stored_header(h), payload), &palette_);
    edit_text_object field(*slider, &palette_, nullptr);
    EXPECT_EQ(field.type, kEditTextObject);
    // The slider's header lacks the drop-down flag, so this constructor makes the field a
    // drop-down by itself.
    EXPECT_TRUE(field.drop_down());
    EXPECT_EQ(field.maximum, 4 << 16);
    EXPECT_EQ(field.step, 0x1000);
    EXPECT_EQ(text_of(field.command_name), kCommand);
    EXPECT_EQ(field.bounds, (OktRect{10, 20, 30, 110}));
}

} // namespace
} // namespace slider_text_test

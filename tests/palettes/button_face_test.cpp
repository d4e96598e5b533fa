// The themed faces of the push, two-state, picture, icon and picture-menu
// buttons: each draws the theme part and state its table gives for its
// flags, compared with the theme's own drawing over the bounds.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/palette_drawing.h"
#include "palettes/push_btn_object.h"
#include "palettes/radio_btn_object.h"
#include "palettes/rect_picture_menu_object.h"
#include "palettes/rect_picture_object.h"
#include "palettes/rect_rb_icon_object.h"
#include "platform/okt_theme.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "shell/label_drawing.h"
#include "tests/palettes/button_fixture.h"

namespace button_face_test {
namespace {

using namespace button_fixture;

// Rectangles are built as top, left, bottom, right, so kBounds spans rows and columns 100 to 127.
// The pictures made below have this same side.
constexpr int16_t kSide = 28;
constexpr OktRect kBounds{100, 100, 100 + kSide, 100 + kSide};
// Passed as the clip to Draw; it holds all of kBounds, so clipping never removes a part of the
// ring that is compared.
constexpr OktRect kWholeScreen{0, 0, 400, 640};

// Every pixel has its top byte set and its colour bytes zero. The face comparisons rely on such a
// picture leaving the theme's pixels in the ring as they are. The handle passes to the object's
// picture holder through reset.
PixelMapHandle clear_picture()
{
    PixelMapHandle map = pixmap_new(kSide, kSide);
    const OktRect all{0, 0, kSide, kSide};
    pixmap_fill_rect(map, &all, 0xFF000000);
    return map;
}

// The size must match exactly what the constructor reads, because read_object checks that the
// cursor ends at the last byte: 2 + 64 + 64 = 130 bytes here.
Bytes picture_payload()
{
    Bytes p;
    put16(p, -1);
    put_counted(p, "Library");
    put_counted(p, kCommand);
    return p;
}

// Four single bytes and three words stand between the leading -1 and the two 64-byte texts, which
// makes 2 + 4 + 6 + 64 + 64 = 140 bytes.
Bytes icon_payload()
{
    Bytes p;
    put16(p, -1);
    for (int i = 0; i < 4; ++i)
        put8(p, 0);
    for (int i = 0; i < 3; ++i)
        put16(p, 0);
    put_counted(p, "Tip");
    put_counted(p, kState);
    return p;
}

// Two words and two 64-byte texts, 132 bytes in all; command comes before state.
Bytes menu_payload()
{
    Bytes p;
    put16(p, -1);
    put16(p, 0);
    put_counted(p, kCommand);
    put_counted(p, kState);
    return p;
}

// The unnamed parameter is there only to fit FaceCase::make; the flags of the row are not used.
std::unique_ptr<palette_obj> push(uint32_t)
{
    Bytes p = push_payload();
    // Two words fill bytes 0 to 3 and a zero byte is at 4, so index 5 is the flag push_payload
    // stores as 1. It must follow any change of that layout.
    p[5] = 0; // enabled
    return read_object<push_btn_object>(joined(header(7, kPushBtnObject, kKeepPlace, kBounds, ""), p));
}
// The payload is stored with "on" set to 1; apply overwrites it, so a row's Look decides the state
// and not the stored bytes.
std::unique_ptr<palette_obj> two_state(uint32_t)
{
    return read_object<button_2_state_object>(
        joined(header(7, kButton2StateObject, kKeepPlace, kBounds, "T"), two_state_payload()));
}
// The one factory that passes the row's flags into the header, because for this class the
// clickable flag decides whether there is a face at all.
std::unique_ptr<palette_obj> picture(uint32_t flags)
{
    auto b = read_object<rect_picture_object>(
        joined(header(7, kRectPictureObject, kKeepPlace | flags, kBounds, "P"), picture_payload()));
    b->picture.reset(clear_picture());
    return b;
}
// Clickable is set here and the argument ignored, which is why the icon rows can give 0 as flags.
std::unique_ptr<palette_obj> icon(uint32_t)
{
    auto b = read_object<rect_rb_icon_object>(
        joined(header(7, kRectRbIconObject, kKeepPlace | kObjClickable, kBounds, "I"), icon_payload()));
    b->picture.reset(clear_picture());
    return b;
}
std::unique_ptr<palette_obj> menu(uint32_t)
{
    auto b = read_object<rect_picture_menu_object>(
        joined(header(7, kRectPictureMenuObject, kKeepPlace | kObjClickable, kBounds, "M"), menu_payload()));
    b->picture.reset(clear_picture());
    return b;
}

// Puts the object in its look: what each class marks as disabled, pressed
// and on, and whether it is the hot object.
struct Look {
    // The table fills these by position, so their order matters; an empty {} is the normal look.
    bool disabled = false, pressed = false, on = false, hot = false;
};

// The casts rely on o.type naming the real class of the object. Looks a class has no field for are
// dropped without notice: "on" for a push button, "disabled" and "on" for a picture menu, which
// reaches the default branch.
void apply(palette_obj& o, const Look& look)
{
    const auto byte = [](bool b) { return uint8_t(b ? 1 : 0); };
    switch (o.type) {
    case kPushBtnObject:
        static_cast<push_btn_object&>(o).disabled = byte(look.disabled);
        static_cast<push_btn_object&>(o).pressed = byte(look.pressed);
        break;
    case kButton2StateObject:
        static_cast<button_2_state_object&>(o).disabled = byte(look.disabled);
        static_cast<button_2_state_object&>(o).pressed = byte(look.pressed);
        static_cast<button_2_state_object&>(o).on = byte(look.on);
        break;
    case kRectPictureObject:
        static_cast<rect_picture_object&>(o).disabled = byte(look.disabled);
        static_cast<rect_picture_object&>(o).on = byte(look.on);
        break;
    case kRectRbIconObject:
        static_cast<rect_rb_icon_object&>(o).radio.disabled = int8_t(look.disabled);
        static_cast<rect_rb_icon_object&>(o).radio.pressed = byte(look.pressed);
        static_cast<rect_rb_icon_object&>(o).radio.selected = byte(look.on);
        break;
    default:
        break;
    }
    // Picture buttons and picture menus are pressed through the highlight flag.
    if (look.pressed && (o.type == kRectPictureObject || o.type == kRectPictureMenuObject))
        o.flags |= kObjHighlighted;
    // The hot object is state shared by all objects, so a look that is not hot clears it
    // explicitly. ButtonTest::TearDown clears it again between tests.
    set_hot_object(look.hot ? &o : nullptr);
}

// One row: how to build the object, the look to put it in, and the theme drawing expected. The
// name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores.
struct FaceCase {
    const char* name;
    std::unique_ptr<palette_obj> (*make)(uint32_t flags);
    uint32_t flags;
    Look look;
    int16_t theme_class, part, state;
    // A state drawn differently, to show that the comparison tells them
    // apart (the flat theme draws an "on" tool-bar face as a pressed one).
    int16_t unlike;
};

constexpr int16_t kButton = kOktThemeButtonClass;
constexpr int16_t kToolBar = kOktThemeToolBarClass;
constexpr int16_t kPush = kOktThemePushButtonPart;
constexpr int16_t kFace = kOktThemeToolBarButtonPart;

// Rows set several looks at once to pin down which one wins. Disabled beats the rest:
// picture_disabled sets all four and expects 4. Pressed comes next, with 3. On tool-bar faces "on"
// gives 6 when hot and 5 when not, and hot alone gives 2. A two-state button that is on and hot
// still expects the normal push state, 1.
const FaceCase kFaceCases[] = {
    {"push_disabled", &push, 0, {true, true, false, true}, kButton, kPush, 4, 1},
    {"push_pressed", &push, 0, {false, true, false, true}, kButton, kPush, 3, 1},
    {"push_hot", &push, 0, {false, false, false, true}, kButton, kPush, 2, 3},
    {"push_normal", &push, 0, {}, kButton, kPush, 1, 3},
    {"two_state_pressed", &two_state, 0, {false, true, true, true}, kButton, kPush, 3, 1},
    {"two_state_on", &two_state, 0, {false, false, true, true}, kButton, kPush, 1, 3},
    {"picture_disabled", &picture, kObjClickable, {true, true, true, true}, kToolBar, kFace, 4, 3},
    {"picture_pressed", &picture, kObjClickable, {false, true, true, true}, kToolBar, kFace, 3, 1},
    {"picture_on_hot", &picture, kObjClickable, {false, false, true, true}, kToolBar, kFace, 6, 1},
    {"picture_on", &picture, kObjClickable, {false, false, true, false}, kToolBar, kFace, 5, 1},
    {"picture_hot", &picture, kObjClickable, {false, false, false, true}, kToolBar, kFace, 2, 3},
    {"icon_disabled", &icon, 0, {true, true, true, true}, kToolBar, kFace, 4, 3},
    {"icon_pressed", &icon, 0, {false, true, true, true}, kToolBar, kFace, 3, 2},
    {"icon_selected_hot", &icon, 0, {false, false, true, true}, kToolBar, kFace, 6, 1},
    {"icon_selected", &icon, 0, {false, false, true, false}, kToolBar, kFace, 5, 1},
    {"icon_hot", &icon, 0, {false, false, false, true}, kToolBar, kFace, 2, 3},
    {"menu_pressed", &menu, 0, {false, true, false, true}, kToolBar, kFace, 3, 2},
    {"menu_hot", &menu, 0, {false, false, false, true}, kToolBar, kFace, 2, 3},
};

// The objects have no owner and so draw in the screen port, where kBounds and the pixels read back
// share global coordinates.
class Faces : public ButtonTest, public testing::WithParamInterface<FaceCase> {
  protected:
    // The two-pixel ring inside the bounds, where a face's bevel lies and
    // no label or picture reaches, over a white ground.
    static std::vector<uint32_t> ring(const std::function<void()>& draw)
    {
        // Each drawing starts from the same erased ground; otherwise pixels a face leaves
        // untouched would show the drawing before it, and the result would depend on order.
        OktEraseRect(&kBounds);
        draw();
        // Pixels are gathered row by row, so two rings compare position by position. With 28 a
        // side that is 28 x 28 - 24 x 24 = 208 pixels.
        std::vector<uint32_t> out;
        for (int v = kBounds.top; v < kBounds.bottom; ++v)
            for (int h = kBounds.left; h < kBounds.right; ++h)
                if (v < kBounds.top + 2 || v >= kBounds.bottom - 2 || h < kBounds.left + 2 ||
                    h >= kBounds.right - 2)
                    out.push_back(window_test::pixel(h, v));
        return out;
    }
};

TEST_P(Faces, DrawTheThemeStateOfTheirTable)
{
    const FaceCase& c = GetParam();
    auto object = c.make(c.flags);
    apply(*object, c.look);
    const auto drawn = ring([&] { object->Draw(nullptr, kWholeScreen, kPassWindow); });
    EXPECT_EQ(drawn, ring([&] { OktDrawThemePart(c.theme_class, c.part, c.state, &kBounds); }));
    // Guards the equality above: if the ring looked the same in every state, a wrong state would
    // pass unnoticed.
    EXPECT_NE(drawn, ring([&] { OktDrawThemePart(c.theme_class, c.part, c.unlike, &kBounds); }));
}

INSTANTIATE_TEST_SUITE_P(Classes, Faces, testing::ValuesIn(kFaceCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A plain TEST_F on the parameterised fixture has no parameter, so it must not call GetParam. Draw
// still answers true here, although the ring stays as erased.
TEST_F(Faces, APictureButtonThatIsNotClickableHasNoFace)
{
    auto object = picture(0);
    const auto blank = ring([] {});
    EXPECT_EQ(ring([&] { EXPECT_TRUE(object->Draw(nullptr, kWholeScreen, kPassWindow)); }), blank);
}

// A mini button's picture goes into the off-screen picture of the clip, at
// its bounds less the clip's top-left corner; disabled, it is blended at
// half weight (d + ((s - d) x 0x4000 + 0x4000) >> 15: 0xFF over 0 gives 0x80).
class MiniButtonPicture : public testing::Test {
  protected:
    void SetUp() override
    {
        button_ = read_object<mini_btn_object>(
            joined(header(7, kMiniBtnObject, kKeepPlace, OktRect{10, 20, 14, 24}, "M"), mini_payload()));
        // mini_payload stores the button as disabled, which would blend the picture instead of
        // copying it.
        button_->disabled = 0;
        PixelMapHandle picture = pixmap_new(4, 4);
        // Pixel i gets the red value 0x10 * i + 0x0F, from 0x0F to 0xFF. All sixteen differ and
        // none is zero, so a shifted copy or a missing pixel shows against the zeroed ground.
        for (int i = 0; i < 16; ++i)
            pixels(picture)[i] = 0x010000u * uint32_t(0x10 * i + 0x0F);
        button_->picture.reset(picture);
        // The clips used for drawing the picture are 40 x 40 as well, so each matches this map in
        // size.
        offscreen_ = pixmap_new(40, 40);
        const OktRect all{0, 0, 40, 40};
        pixmap_fill_rect(offscreen_, &all, 0);
    }
    void TearDown() override
    {
        // The off-screen map is a bare handle and must be disposed of by hand; the button's
        // picture belongs to the button.
        OktDisposeHandle(offscreen_);
        clear_state_bindings();
    }
    // The pixels start right after the header in the handle's block.
    static uint32_t* pixels(PixelMapHandle map)
    {
        return reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
    }
    // Rows are 40 pixels long with no padding between them. The top byte is masked off, so only
    // colour is compared.
    uint32_t at(int h, int v) const { return pixels(offscreen_)[v * 40 + h] & 0xFFFFFF; }

    std::unique_ptr<mini_btn_object> button_;
    PixelMapHandle offscreen_ = nullptr;
};

TEST_F(MiniButtonPicture, CopiesThePartUnderTheClip)
{
    // The bounds start at row 10, column 20, so the picture lands at row 10 - 5 = 5 and column 20
    // - 10 = 10.
    const OktRect clip{5, 10, 45, 50};
    EXPECT_TRUE(button_->Draw(offscreen_, clip, kPassOffscreen));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(at(10 + col, 5 + row), 0x010000u * uint32_t(0x10 * (row * 4 + col) + 0x0F))
                << row << col;
    // The columns on either side of the four copied ones must stay untouched.
    EXPECT_EQ(at(9, 5), 0u);
    EXPECT_EQ(at(14, 5), 0u);

    const OktRect corner{12, 22, 52, 62}; // cuts all but the picture's lower-right 2 x 2
    const OktRect all{0, 0, 40, 40};
    pixmap_fill_rect(offscreen_, &all, 0);
    EXPECT_TRUE(button_->Draw(offscreen_, corner, kPassOffscreen));
    // The clip starts two rows and two columns inside the picture, so its first visible pixel is 2
    // * 4 + 2 = 10, with red 0xAF. The last one, 15, lands at (1, 1).
    EXPECT_EQ(at(0, 0), 0x010000u * (0x10 * 10 + 0x0F));
    EXPECT_EQ(at(1, 1), 0x010000u * (0x10 * 15 + 0x0F));
    EXPECT_EQ(at(2, 0), 0u);
}

TEST_F(MiniButtonPicture, DisabledBlendsAtHalfWeight)
{
    // Full red and blue with no green: the first two come out as 0x80 and green stays 0 over the
    // zeroed ground.
    pixels(button_->picture.get())[0] = 0xFF00FF;
    button_->SetEnabled(false, false);
    // The clip's corner is the button's own corner, which puts picture pixel 0 at (0, 0).
    const OktRect clip{10, 20, 50, 60};
    EXPECT_TRUE(button_->Draw(offscreen_, clip, kPassOffscreen));
    EXPECT_EQ(at(0, 0), 0x800080u);
}

TEST_F(MiniButtonPicture, DrawsOnlyInPassTwoAndNeedsItsPicture)
{
    const OktRect clip{5, 10, 45, 50};
    // The window pass is refused even though an off-screen map is supplied, and nothing is written
    // to it.
    EXPECT_FALSE(button_->Draw(offscreen_, clip, kPassWindow));
    EXPECT_EQ(at(10, 5), 0u);
    // Widened so that a clip can meet the draw rect without touching the bounds. Draw then answers
    // true but copies nothing, unlike the missing picture below, which makes it answer false.
    button_->draw_rect = OktRect{0, 0, 14, 24};
    const OktRect beside{0, 0, 8, 8}; // meets the draw rect, misses the bounds
    EXPECT_TRUE(button_->Draw(offscreen_, beside, kPassOffscreen));
    EXPECT_EQ(at(0, 0), 0u);
    button_->picture.reset();
    EXPECT_FALSE(button_->Draw(offscreen_, clip, kPassOffscreen));
}

// Fitting: the label's width plus 20 (check box, radio button) or 16 (push
// button), 20 high; and a check box's draw rect takes in its label.
TEST(ButtonFitting, SizeToTheLabel)
{
    const OktRect narrow{10, 20, 14, 24};
    auto box = read_object<check_box_object>(
        joined(header(7, kCheckBoxObject, kKeepPlace, narrow, "Grain"), check_box_payload()));
    const int16_t width = palette_text_width(box->name);
    EXPECT_EQ(box->draw_rect.right, 20 + width + 15) << "the draw rect reaches past the label";
    // Reading widens only the draw rect; the bounds stay as stored until FitToContent is called.
    EXPECT_EQ(box->bounds, narrow);
    // Fitted, a button takes the room of its label as the label is drawn:
    // it must never cut its own name.
    const int16_t drawn = measure_label_text(box->name, 6).width;
    // With a width of zero the size checks below would hold without showing that the label counts.
    ASSERT_GT(drawn, 0);
    box->FitToContent();
    // The top-left corner stays and the size is replaced. A label 30 wide would give a right edge
    // of 20 + 30 + 20 = 70 and a bottom of 10 + 20 = 30.
    EXPECT_EQ(box->bounds, (OktRect{10, 20, 30, int16_t(20 + drawn + 20)}));
    EXPECT_EQ(box->draw_rect, box->bounds);

    auto radio = read_object<radio_btn_object>(
        joined(header(8, kRadioBtnObject, kKeepPlace, narrow, "Grain"), radio_payload()));
    radio->FitToContent();
    EXPECT_EQ(radio->bounds, (OktRect{10, 20, 30, int16_t(20 + drawn + 20)}));

    auto push = read_object<push_btn_object>(
        joined(header(9, kPushBtnObject, kKeepPlace, narrow, "Grain"), push_payload()));
    push->FitToContent();
    EXPECT_EQ(push->bounds, (OktRect{10, 20, 30, int16_t(20 + drawn + 16)}));
    EXPECT_EQ(push->draw_rect, push->bounds);
    // This test has no fixture to tidy up after it, so the bindings are cleared here to keep them
    // from reaching the next test.
    clear_state_bindings();
    reset_command_bindings();
}

} // namespace
} // namespace button_face_test

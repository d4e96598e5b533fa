// The compiled fixture palettes (tests/data/palettes/palette_fixture.rtext
// and palette_damaged.rtext) through the loader: every object written back
// equals its authored bytes but for what loading changes, the header as
// authored, the Controls bar laid out, and every damaged palette refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_resources.h"
#include "script/menu_services.h"
#include "tests/palettes/palette_load_fixture.h"

namespace palette_load_fixture_test {
namespace {

using palette_load_fixture::PaletteLoadTest;

constexpr OktResType kPalette = OktFourCC("P3PA");

uint16_t be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// One object's authored bytes: its header and payload.
struct Authored {
    std::vector<uint8_t> bytes;
    int16_t type() const { return int16_t(be16(bytes.data() + 2)); }
    uint32_t flags() const { return (uint32_t(be16(bytes.data() + 4)) << 16) | be16(bytes.data() + 6); }
};

// The objects of a stream in stored order: the palette's, then each state's.
std::vector<Authored> authored_objects(const std::vector<uint8_t>& s)
{
    std::vector<Authored> out;
    size_t at = 146;
    const auto objects = [&](int16_t count) {
        for (int16_t i = 0; i < count; ++i) {
            const auto type = int16_t(be16(&s[at + 2]));
            const size_t length = 76 + size_t(palette_payload_size(type));
            out.push_back({std::vector<uint8_t>(s.begin() + long(at), s.begin() + long(at + length))});
            at += length;
        }
    };
    at += 154 * size_t(be16(&s[54]));
    objects(int16_t(be16(&s[34])));
    for (int16_t st = 0; st < int16_t(be16(&s[44])); ++st) {
        const size_t record = at;
        at += 120 + 154 * size_t(be16(&s[record + 18]));
        objects(int16_t(be16(&s[record + 32])));
    }
    return out;
}

std::vector<palette_obj*> loaded_objects(const PaletteRecord& p)
{
    std::vector<palette_obj*> out;
    const auto add = [&](palette_obj* o) { out.push_back(o); };
    for_each_in_added_order<palette_obj>(p.objects, add);
    for_each_in_added_order<PaletteStateRecord>(
        p.states, [&](PaletteStateRecord* st) { for_each_in_added_order<palette_obj>(st->objects, add); });
    return out;
}

// The object written back in the stored order (target 1).
std::vector<uint8_t> written_bytes(const palette_obj& object)
{
    std::vector<uint8_t> written;
    PaletteWriteCursor out{written, 1};
    object.Write(out);
    return written;
}

std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void put16(std::vector<uint8_t>& b, size_t at, int16_t v)
{
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

// What loading makes of an object's authored bytes, as the Parts give it:
// the anchor defaults; hot tracking switched on by the clickable classes;
// the pop-up's item and label item -1, enabled 1 and control flags 0; a
// slider's value box grown by a pixel up and down, its draw rect as high,
// and its value the program variable's it is bound to.
// Edges measured in the interface font (a check box's draw rect, a labelled
// pop-up's label and draw rect) are taken from what was written.
void apply_construction(std::vector<uint8_t>& want, const std::vector<uint8_t>& written)
{
    const auto type = int16_t(be16(&want[2]));
    uint32_t flags = (uint32_t(be16(&want[4])) << 16) | be16(&want[6]);
    if ((flags & (kObjAnchorLeftStays | kObjAnchorRightFollows)) == 0)
        flags |= kObjAnchorLeftStays;
    if ((flags & (kObjAnchorTopStays | kObjAnchorBottomFollows)) == 0)
        flags |= kObjAnchorTopStays;
    const bool clickable = (flags & kObjClickable) != 0;
    switch (type) {
    case kRectRbIconObject:
    case kRectRbIconXObject:
    case kRectPictureMenuObject:
    case kPopupObject:
    case kPushBtnObject:
    case kCheckBoxObject:
    case kRadioBtnObject:
        flags |= kObjHotTracking;
        break;
    case kRectPictureObject:
        if (clickable)
            flags |= kObjHotTracking;
        break;
    default:
        break;
    }
    put16(want, 4, int16_t(flags >> 16));
    put16(want, 6, int16_t(flags & 0xFFFF));
    const auto copy = [&](size_t from, size_t count) {
        std::copy(written.begin() + long(from), written.begin() + long(from + count),
                  want.begin() + long(from));
    };
    if (type == kPopupObject) {
        put16(want, 76, -1);
        put16(want, 78, -1);
        want[76 + 22] = 1;
        want[76 + 23] = 0;
        if (want[76 + 26] != 0) {
            copy(20 + 2, 2);  // the draw rect's left
            copy(76 + 14, 2); // the label rect's left
        }
    }
    if (type == kSliderObject) {
        const auto top = int16_t(be16(&want[28]) - 1), bottom = int16_t(be16(&want[32]) + 1);
        put16(want, 28, top);
        put16(want, 32, bottom);
        put16(want, 20, top);
        put16(want, 24, bottom);
        copy(76, 4);
    }
    if (type == kCheckBoxObject)
        copy(20 + 6, 2); // the draw rect's right
}

class FixturePalettes : public PaletteLoadTest {
  protected:
    void SetUp() override
    {
        PaletteLoadTest::SetUp();
        Open("palette_fixture.rsr");
    }
    void Open(const char* name)
    {
        if (file_ > 0)
            OktCloseResFile(file_);
        const std::string path = std::string(LUMARTI_COMPILED_FIXTURES_DIR) + "/" + name;
        file_ = OktOpenResFile(path.c_str(), kOktResReadOnly);
        ASSERT_GT(file_, 0) << path;
        interface_res_file = file_;
    }
    void TearDown() override
    {
        PaletteLoadTest::TearDown();
        if (file_ > 0)
            OktCloseResFile(file_);
    }
    // The index of 'P3PA' `id` in the file, with its bytes.
    int16_t IndexOf(int16_t id, std::vector<uint8_t>* bytes)
    {
        OktUseResFile(file_);
        for (int16_t i = 1; i <= OktCount1Resources(kPalette); ++i) {
            OktHandle h = OktGet1IndResource(kPalette, i);
            int16_t got = 0;
            OktResType type = 0;
            uint8_t name[256];
            OktGetResInfo(h, &got, &type, name);
            if (got != id)
                continue;
            const auto* data = reinterpret_cast<const uint8_t*>(*h);
            bytes->assign(data, data + OktSizeResource(h));
            return i;
        }
        return 0;
    }
    PaletteRecord* LoadId(int16_t id, std::vector<uint8_t>* bytes)
    {
        const int16_t index = IndexOf(id, bytes);
        EXPECT_GT(index, 0) << id;
        return index > 0 ? load_palette_resource(file_, index) : nullptr;
    }
    // Palette `id` loaded, with its objects as authored and as loaded.
    bool LoadObjects(int16_t id, std::vector<Authored>* authored, std::vector<palette_obj*>* loaded)
    {
        std::vector<uint8_t> bytes;
        PaletteRecord* p = LoadId(id, &bytes);
        if (p == nullptr)
            return false;
        *authored = authored_objects(bytes);
        *loaded = loaded_objects(*p);
        return true;
    }
    int16_t file_ = -1;
};

TEST_F(FixturePalettes, TheHeaderIsAsAuthored)
{
    std::vector<uint8_t> bytes;
    PaletteRecord* p = LoadId(8, &bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->palette_number, 8);
    EXPECT_EQ(text(p->name), "Every Class");
    EXPECT_EQ(p->closed, 1);
    EXPECT_EQ(p->closed_width, 0);
    EXPECT_EQ(p->width, 300);
    EXPECT_EQ(p->closed_height, 20);
    EXPECT_EQ(p->height, 200);
    EXPECT_EQ(p->current_state, 2);
    EXPECT_EQ(p->resource_file, file_);
    ASSERT_NE(p->current_state_record, nullptr);
    EXPECT_EQ(p->current_state_record->number, 2);
    EXPECT_EQ(p->current_state_record->reserved_118, 0x1234);
    EXPECT_EQ(text(p->current_state_record->name), "Second");
    const auto* group = static_cast<RadioGroupRecord*>(p->groups.last());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->selected_index, 1);
    EXPECT_EQ(group->first_member_id, 30);
    EXPECT_EQ(group->member_count, 2);
    EXPECT_EQ(group->group_number, 7);
    EXPECT_EQ(text(group->command_name), "Radio Command");
    EXPECT_EQ(Messages(kPaletteLoadFailedMessage), 0);
}

TEST_F(FixturePalettes, EveryObjectWritesBackItsAuthoredBytes)
{
    std::vector<Authored> authored;
    std::vector<palette_obj*> loaded;
    ASSERT_TRUE(LoadObjects(8, &authored, &loaded));
    ASSERT_EQ(loaded.size(), authored.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const std::vector<uint8_t> written = written_bytes(*loaded[i]);
        std::vector<uint8_t> want = authored[i].bytes;
        if (authored[i].type() == kSliderObject && (authored[i].flags() & kObjEditDropDown) != 0) {
            // Rewritten as the edit text it became, in that class's layout,
            // with its id, flags, state, link key, name and the bounds' top,
            // left and bottom; the edit text takes its drop-down arrow's
            // room from the right itself.
            ASSERT_EQ(written.size(), 76u + 200) << i;
            EXPECT_EQ(be16(&written[2]), kEditTextObject) << i;
            for (size_t at : {0u, 1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u})
                EXPECT_EQ(written[at], want[at]) << "object " << i << " byte " << at;
            EXPECT_EQ(std::vector<uint8_t>(written.begin() + 44, written.begin() + 76),
                      std::vector<uint8_t>(want.begin() + 44, want.begin() + 76))
                << i;
            continue;
        }
        apply_construction(want, written);
        ASSERT_EQ(written.size(), want.size()) << i;
        std::string differ;
        for (size_t at = 0; at < want.size(); ++at)
            if (written[at] != want[at])
                differ += " " + std::to_string(at);
        EXPECT_EQ(differ, "") << "object " << i << " of type " << authored[i].type();
    }
}

TEST_F(FixturePalettes, AnObjectsItemTextIsTheCommandItSends)
{
    std::vector<Authored> authored;
    std::vector<palette_obj*> loaded;
    ASSERT_TRUE(LoadObjects(8, &authored, &loaded));
    // By object id; every other object (radio buttons, icons, rules, the
    // program area, texts, scroll bar, menu bar) has none.
    const std::map<int16_t, std::string> sent = {
        {52, "Two Command"},       {54, "Slider Command"},       {55, "Edit Command"},
        {56, "Popup Command"},     {58, "Push Command"},         {60, "Mini Command"},
        {62, "Picture Command"},   {65, "Narrow Command"},       {66, "Check Command"},
        {69, "Edit Text Command"}, {70, "Picture Menu Command"},
    };
    for (palette_obj* object : loaded) {
        uint8_t out[256] = {5, 'x', 'x', 'x', 'x', 'x'};
        palette_item_text(object, out);
        const auto it = sent.find(object->id);
        EXPECT_EQ(text(out), it == sent.end() ? "" : it->second) << object->id;
    }
    uint8_t out[256] = {1, 'x'};
    palette_item_text(nullptr, out);
    EXPECT_EQ(out[0], 0);
}

TEST_F(FixturePalettes, TheEdgeCasesComeBackAsTheLoaderMakesThem)
{
    std::vector<Authored> authored;
    std::vector<palette_obj*> loaded;
    ASSERT_TRUE(LoadObjects(9, &authored, &loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(authored[0].flags(), 0u);
    // The anchor defaults, and the check box's hot tracking.
    EXPECT_EQ(loaded[0]->flags, uint32_t(kObjAnchorLeftStays | kObjAnchorTopStays | kObjHotTracking));
    EXPECT_EQ(authored[1].bytes[44], 1);
    EXPECT_EQ(authored[1].bytes[45], 13);
    EXPECT_EQ(loaded[1]->name[0], 0);
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t> written = written_bytes(*loaded[i]);
        std::vector<uint8_t> want = authored[i].bytes;
        apply_construction(want, written);
        if (i == 1)
            want[44] = want[45] = 0; // the empty name, written as such
        EXPECT_EQ(written, want) << i;
    }
}

TEST_F(FixturePalettes, TheEmptyPaletteIsItsHeaderAlone)
{
    std::vector<uint8_t> bytes;
    PaletteRecord* p = LoadId(10, &bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bytes.size(), 146u);
    EXPECT_TRUE(p->objects.list_empty());
    EXPECT_TRUE(p->states.list_empty());
    EXPECT_TRUE(p->groups.list_empty());
}

TEST_F(FixturePalettes, TheControlsBarIsLaidOutFromSixBySix)
{
    std::vector<uint8_t> bytes;
    PaletteRecord* p = LoadId(3, &bytes);
    ASSERT_NE(p, nullptr);
    layout_controls_palette();
    const auto* state = static_cast<PaletteStateRecord*>(p->states.last());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->width, 762);
    EXPECT_EQ(state->closed_width, 762);
    EXPECT_EQ(state->height, 36);
    EXPECT_EQ(state->closed_height, 36);
    // 2, 40 and 10 wide; the vertical divider fits itself to 28 high, the
    // others are 10 and 30 high; the second has no gap after it.
    const int16_t lefts[] = {6, 14, 54}, tops[] = {4, 13, 3}, widths[] = {2, 40, 10};
    size_t i = 0;
    for_each_in_added_order<palette_obj>(state->objects, [&](palette_obj* object) {
        ASSERT_LT(i, 3u);
        EXPECT_EQ(object->draw_rect.left, lefts[i]) << i;
        EXPECT_EQ(object->draw_rect.top, tops[i]) << i;
        EXPECT_EQ(object->bounds.right - object->bounds.left, widths[i]) << i;
        ++i;
    });
    EXPECT_EQ(i, 3u);
}

TEST_F(FixturePalettes, LengthBytesPastTheirFieldsAreCut)
{
    Open("palette_damaged.rsr");
    std::vector<uint8_t> bytes;
    PaletteRecord* p = LoadId(23, &bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bytes[66], 70);
    EXPECT_EQ(p->name[0], 59);
    const auto* state = static_cast<PaletteStateRecord*>(p->states.last());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->name[0], 63);
    const auto* object = static_cast<palette_obj*>(state->objects.last());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name[0], 31);
}

TEST_F(FixturePalettes, DamagedPalettesAreRefused)
{
    Open("palette_damaged.rsr");
    for (int16_t id : {20, 21, 22, 0, 24, 25, 26, 27, 28, 29}) {
        clear_alert_log();
        std::vector<uint8_t> bytes;
        EXPECT_EQ(LoadId(id, &bytes), nullptr) << id;
        EXPECT_EQ(Messages(kPaletteLoadFailedMessage), 1) << id;
        if (PaletteRecord* kept = palette_by_number(be16(&bytes[8]))) {
            EXPECT_EQ(window_object_from_window(kept->window), nullptr) << id;
        }
    }
}

} // namespace
} // namespace palette_load_fixture_test

// The palettes the program ships, loaded as the program loads them and
// written back for a big-endian target: the same bytes as their resources,
// but for each change the loader makes, named below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "palettes/palette_compiler.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "tests/palettes/palette_compiler_fixture.h"
#include "tests/tools/palette_walk.h"

namespace palette_compiler_shipped_test {
namespace {

using palette_compiler_fixture::Bytes;
using palette_compiler_fixture::PaletteCompilerTest;
using palette_walk::StoredLevel;
using palette_walk::StoredObject;

constexpr OktResType kPaletteType = OktFourCC("P3PA");

void put16(Bytes& b, size_t at, int v)
{
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, int(v >> 16));
    put16(b, at + 2, int(v & 0xFFFF));
}

std::vector<palette_obj*> loaded_objects(const PaletteRecord& p)
{
    std::vector<palette_obj*> all;
    const auto take = [&all](const TQueue& list) {
        for_each_in_added_order<palette_obj>(list, [&all](palette_obj* o) { all.push_back(o); });
    };
    take(p.objects);
    for_each_in_added_order<PaletteStateRecord>(p.states,
                                                [&take](const PaletteStateRecord* s) { take(s->objects); });
    return all;
}

bool in_a_group(const StoredLevel& level, int id)
{
    for (const palette_walk::StoredGroup& g : level.groups)
        if (id >= g.first && id < g.first + g.count)
            return true;
    return false;
}

// The flags the reader and the class constructors leave on an object.
uint32_t loaded_flags(const StoredObject& o, const StoredLevel& level)
{
    uint32_t f = o.flags;
    // Anchors: without a horizontal one the left edge stays, without a
    // vertical one the top.
    if ((f & 0x0C00) == 0)
        f |= 0x0800;
    if ((f & 0x0300) == 0)
        f |= 0x0200;
    // Hot tracking, set by the classes that light under the mouse: check
    // boxes, pop-ups, push buttons, picture menus always; clickable picture
    // buttons; radio buttons and icons that found their group.
    const bool grouped = in_a_group(level, o.id);
    if (o.type == kCheckBoxObject || o.type == kPopupObject || o.type == kPushBtnObject ||
        o.type == kRectPictureMenuObject || (o.type == kRectPictureObject && (f & 0x08000000) != 0) ||
        ((o.type == kRadioBtnObject || o.type == kRectRbIconObject || o.type == kRectRbIconXObject) &&
         grouped))
        f |= 0x10000;
    return f;
}

void put_rect(Bytes& b, size_t at, const OktRect& r)
{
    put16(b, at, r.top);
    put16(b, at + 2, r.left);
    put16(b, at + 4, r.bottom);
    put16(b, at + 6, r.right);
}

// A slider stored with the drop-down flag loads as a number field (type 27)
// with the arrow cut off its bounds, and writes the field's 200-byte payload:
// the slider's font, size, whole minimum and maximum, then its three texts.
bool loads_as_drop_down(const StoredObject& o)
{
    return o.type == kSliderObject && (o.flags & kObjEditDropDown) != 0;
}

Bytes as_drop_down_field(const Bytes& b, const StoredObject& o, const palette_obj& loaded)
{
    Bytes field(b.begin() + long(o.at), b.begin() + long(o.at) + 76);
    put16(field, 2, kEditTextObject);
    put32(field, 4, loaded.flags);
    put_rect(field, 12, loaded.bounds);
    put_rect(field, 20, loaded.draw_rect);
    put_rect(field, 28, loaded.extra_hit_rect);
    const size_t payload = o.at + 76;
    const auto copy = [&](size_t from, size_t count) {
        field.insert(field.end(), b.begin() + long(payload + from), b.begin() + long(payload + from + count));
    };
    copy(22, 4);   // font and size
    copy(10, 2);   // the minimum's whole part
    copy(14, 2);   // the maximum's whole part
    copy(30, 192); // label, command and state names
    return field;
}

// Applies to the stored bytes of one object what loading changed.
void account_object(Bytes& b, const StoredObject& o, const StoredLevel& level, const palette_obj& loaded)
{
    if (loads_as_drop_down(o))
        return; // replaced whole once every offset has been used

    put32(b, o.at + 4, loaded_flags(o, level));
    // A name of one carriage return reads as no name and is written empty.
    if (b[o.at + 44] == 1 && b[o.at + 45] == 13) {
        b[o.at + 44] = 0;
        b[o.at + 45] = 0;
    }
    const size_t draw = o.at + 20, extra = o.at + 28;
    switch (o.type) {
    case kCheckBoxObject:
        // The draw rect is widened to the label measured in the interface
        // font, never narrowed.
        EXPECT_GE(loaded.draw_rect.right, palette_compiler_fixture::be16_at(b, draw + 6)) << o.id;
        put16(b, draw + 6, loaded.draw_rect.right);
        break;
    case kSliderObject: {
        // The slider control keeps the slider's own value within its range.
        const size_t payload = o.at + 76;
        const auto fixed = [&b](size_t at) {
            return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                           b[at + 3]);
        };
        put32(b, payload,
              uint32_t(std::clamp(fixed(payload), fixed(payload + 10),
                                  std::max(fixed(payload + 10), fixed(payload + 14)))));
        // The value box grows a pixel up and down, and the draw rect takes
        // its top and bottom.
        const int top = palette_compiler_fixture::be16_at(b, extra) - 1;
        const int bottom = palette_compiler_fixture::be16_at(b, extra + 4) + 1;
        put16(b, extra, top);
        put16(b, extra + 4, bottom);
        put16(b, draw, top);
        put16(b, draw + 4, bottom);
        break;
    }
    default:
        break;
    }
}

// The stored bytes with every change of the loader applied.
Bytes as_loaded(Bytes b, const PaletteRecord& loaded)
{
    const palette_walk::StoredPalette walked = palette_walk::walk_palette(b);
    EXPECT_TRUE(walked.whole);
    // Header: the reader clears the modified byte and the palette flags; the
    // run-time links, list heads, pointers and window go out as 0, the
    // resource file as -1.
    b[10] = 0;
    put32(b, 18, 0);
    for (auto [at, n] : {std::pair{0, 8}, {22, 12}, {36, 8}, {46, 8}, {58, 8}})
        std::memset(&b[size_t(at)], 0, size_t(n));
    put16(b, 144, -1);
    std::vector<palette_obj*> objects = loaded_objects(loaded);
    std::vector<std::pair<StoredObject, const palette_obj*>> drop_downs;
    size_t next = 0;
    // Each level's groups at `at`, then its objects; `at` ends past them.
    const auto level = [&](const StoredLevel& l, size_t& at) {
        // Groups: the selected member is a run-time pointer, written 0.
        for (size_t g = 0; g < l.groups.size(); ++g)
            put32(b, at + 154 * g + 16, 0);
        at += 154 * l.groups.size();
        for (const StoredObject& o : l.objects) {
            ASSERT_LT(next, objects.size());
            if (loads_as_drop_down(o))
                drop_downs.emplace_back(o, objects[next]);
            account_object(b, o, l, *objects[next++]);
            at = o.at + 76 + palette_walk::class_layouts().at(o.type).payload;
        }
    };
    size_t at = 146;
    level(walked.palette, at);
    for (const StoredLevel& s : walked.states) {
        b[at + 116] = 0; // closed: every state starts open
        at += 120;
        level(s, at);
    }
    EXPECT_EQ(next, objects.size());
    for (auto it = drop_downs.rbegin(); it != drop_downs.rend(); ++it) {
        const Bytes field = as_drop_down_field(b, it->first, *it->second);
        const auto first = b.begin() + long(it->first.at);
        b.erase(first, first + 76 + 222);
        b.insert(b.begin() + long(it->first.at), field.begin(), field.end());
    }
    return b;
}

using ShippedPalettes = PaletteCompilerTest;

TEST_F(ShippedPalettes, WrittenBackEqualTheirResourcesButForWhatTheLoaderChanges)
{
    const int16_t file = interface_res_file;
    OktUseResFile(file);
    const int16_t count = OktCount1Resources(kPaletteType);
    ASSERT_EQ(count, 4);
    for (int16_t index = 1; index <= count; ++index) {
        OktUseResFile(file);
        OktHandle resource = OktGet1IndResource(kPaletteType, index);
        ASSERT_NE(resource, nullptr);
        OktLoadResource(resource);
        const auto* data = reinterpret_cast<const uint8_t*>(*resource);
        const Bytes stored(data, data + OktSizeResource(resource));
        OktReleaseResource(resource);

        PaletteRecord* palette = load_palette_resource(file, index);
        ASSERT_NE(palette, nullptr) << index;
        const Bytes written = pack_palette(*palette, 1);
        const Bytes expected = as_loaded(stored, *palette);
        EXPECT_EQ(written.size(), expected.size()) << palette->palette_number;
        const auto differs = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
        EXPECT_TRUE(differs.first == written.end() && differs.second == expected.end())
            << "palette " << palette->palette_number << " differs from byte "
            << (differs.first - written.begin());
    }
}

} // namespace
} // namespace palette_compiler_shipped_test

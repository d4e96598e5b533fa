// The brush library the program ships, as the build lays it out beside the
// program: every definition reads without a problem and writes back to the
// same bytes, every category remembers a variant it holds and has its icon,
// the library reaches every dab type, method, stroke type and impasto depth
// method the engine paints with, and the tablet pointers' starting brushes
// (string list 29) name shipped variants.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/category_data.h"
#include "brush/variant_xml.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "tests/support/default_brushes.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_strstream.h"

namespace default_brushes_test {

namespace fs = std::filesystem;

const fs::path kLibrary = default_library_folder(LUMARTI_RUNTIME_DIR);

std::string written(BrushVariant variant)
{
    TQZstrstream stream;
    WriteXml(variant, stream);
    const int32_t length = stream.Position();
    char* bytes = stream.Freeze();
    std::string text(bytes, size_t(length));
    memmgr_free(bytes);
    return text;
}

// The first line where `a` and `b` differ, as "a-line | b-line"; empty
// when they are the same text.
std::string first_difference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return "";
    const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return a.substr(from, a.find('\n', at) - from) + " | " + b.substr(from, b.find('\n', at) - from);
}

std::vector<std::string> categories()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kLibrary))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(DefaultBrushes, EveryDefinitionReadsWithoutAProblemAndWritesBackTheSameBytes)
{
    const std::vector<ShippedVariant> variants = shipped_variants(kLibrary);
    ASSERT_FALSE(variants.empty()) << kLibrary;
    for (const ShippedVariant& v : variants) {
        const std::string where = v.category + "/" + v.name;
        EXPECT_TRUE(v.read) << where;
        EXPECT_TRUE(v.problems.empty())
            << where << ": message " << (v.problems.empty() ? 0 : v.problems[0].message);
        EXPECT_EQ(v.record.version_number, 8) << where;
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(v.record.variant_name + 1), v.record.variant_name[0]),
            v.name)
            << where;
        // Names the category data remembers whole (15 characters).
        EXPECT_LE(v.name.size(), 15u) << where;
        EXPECT_EQ(first_difference(written(v.record), v.text), "") << where;
    }
}

// The category data's value decoded: each letter pair (c1, c2) is the byte
// (c1 - 'a') x 16 + (c2 - 'a').
std::string decoded(const uint8_t* counted)
{
    std::string name;
    for (int i = 1; i + 1 <= counted[0]; i += 2)
        name += char(((counted[i] - 'a') * 16 + (counted[i + 1] - 'a')) & 0xFF);
    return name;
}

TEST(DefaultBrushes, EachCategoryRemembersOneOfItsVariantsAndHasAThirtyPixelIcon)
{
    const std::vector<ShippedVariant> variants = shipped_variants(kLibrary);
    std::set<std::string> present;
    for (const ShippedVariant& v : variants)
        present.insert(v.category + "/" + v.name);
    for (const std::string& category : categories()) {
        const fs::path data = kLibrary / category / "CategoryData.xml";
        QZRef<IQZFile> file;
        new_file_object(file.Address());
        ASSERT_NE(file.Get(), nullptr);
        ASSERT_EQ(file->SetFullPath(TQZDynamicString(data.c_str()), false), 0) << data;
        ASSERT_EQ(file->SetOpenMode(1), 0);
        ASSERT_EQ(file->Open(), 0) << data;
        uint8_t value[kCategoryValueMaxChars + 1] = {};
        ASSERT_TRUE(read_category_data(file.Get(), value, "CategoryData.xml")) << category;
        EXPECT_EQ(present.count(category + "/" + decoded(value)), 1u)
            << category << " remembers " << decoded(value);

        const fs::path icon = kLibrary / (category + ".jpg");
        int32_t width = 0, height = 0;
        uint32_t* pixels = nullptr;
        ASSERT_NE(jpeg_read_pixel_file(icon.c_str(), &height, &width, &pixels), nullptr) << icon;
        EXPECT_EQ(width, 30) << icon;
        EXPECT_EQ(height, 30) << icon;
        // Drawn in black on white: both show.
        bool dark = false, light = false;
        for (int i = 0; i < 900; ++i) {
            dark |= (pixels[i] & 0xFF) < 64;
            light |= (pixels[i] & 0xFF) > 192;
        }
        EXPECT_TRUE(dark && light) << icon;
        OktDisposePtr(pixels);
    }
}

// The methods of the method categories in their order (the mask methods
// have none; CloneDrop, 18, lays no paint of its own and is left out).
const std::set<int16_t> kCategoryMethods = {3,  6,  21, 9,  10, 1,  2,  4,  5,  7,  8,  15, 19, 20, 16,
                                            34, 17, 26, 25, 27, 13, 11, 14, 12, 22, 24, 23, 35, 37, 36};

TEST(DefaultBrushes, ReachesEveryDabTypeMethodStrokeTypeAndDepthMethod)
{
    std::set<int16_t> methods, strokes, depth_methods;
    std::set<int32_t> dab_types;
    for (const ShippedVariant& v : shipped_variants(kLibrary)) {
        dab_types.insert(v.record.dab_type);
        strokes.insert(v.record.stroke_type);
        depth_methods.insert(v.record.z_drawing_type);
        // The engines paint by their dab type; the methods are those of static dabs.
        if (v.record.dab_type <= kLastStaticDabType)
            methods.insert(v.record.pen_type);
    }
    for (int32_t type = 0; type < kDabTypeCount; ++type)
        EXPECT_EQ(dab_types.count(type), 1u) << "dab type " << type;
    for (int16_t m : kCategoryMethods)
        EXPECT_EQ(methods.count(m), 1u) << "method " << m;
    EXPECT_EQ(methods.count(kMethodCloneDrop), 0u);
    for (int16_t s : {kStrokeSingle, kStrokeMulti, kStrokeRake, kStrokeImageHose})
        EXPECT_EQ(strokes.count(s), 1u) << "stroke type " << s;
    for (int16_t d : {kDepthPen, kDepthPenLimit, kDepthPenGrain, kDepthPenOriginalLum, kDepthPenWeaving})
        EXPECT_EQ(depth_methods.count(d), 1u) << "impasto depth method " << d;
}

TEST(DefaultBrushes, EveryCapturedVariantHasItsCapturedDab)
{
    for (const ShippedVariant& v : shipped_variants(kLibrary)) {
        if (v.record.dab_type != kDabCaptured)
            continue;
        const fs::path image = kLibrary / v.category / (v.name + ".jpg");
        int32_t height = 0, width = 0;
        OktHandle pixels = nullptr;
        ASSERT_NE(jpeg_read_grey_file(image.c_str(), &height, &width, &pixels), nullptr) << image;
        // Coverage: some full paint, some none.
        const auto* bytes = reinterpret_cast<const uint8_t*>(*pixels);
        const auto [low, high] = std::minmax_element(bytes, bytes + height * width);
        EXPECT_LT(*low, 16) << image;
        EXPECT_GT(*high, 239) << image;
        OktDisposeHandle(pixels);
    }
}

TEST(DefaultBrushes, TabletPointerBrushesNameShippedVariants)
{
    const std::string intl = std::string(LUMARTI_RUNTIME_DIR) + "/LumartiIntl.rsr";
    const int16_t file = OktOpenResFile(intl.c_str(), kOktResReadOnly);
    ASSERT_GT(file, 0) << intl;
    const auto item = [](int16_t index) {
        uint8_t text[256] = {};
        OktGetIndString(text, 29, index);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    std::map<std::string, const ShippedVariant*> present;
    const std::vector<ShippedVariant> variants = shipped_variants(kLibrary);
    for (const ShippedVariant& v : variants)
        present[v.category + "/" + v.name] = &v;
    for (int16_t c = 2; c <= 12; c += 2)
        EXPECT_EQ(present.count(item(int16_t(c - 1)) + "/" + item(c)), 1u)
            << "items " << c - 1 << " and " << c << ": " << item(int16_t(c - 1)) << "/" << item(c);
    // The eraser end's brushes for water colour and liquid ink take paint
    // away in their medium: a water-colour eraser method, an erasing ink.
    if (const auto wet = present.find(item(9) + "/" + item(10)); wet != present.end()) {
        EXPECT_EQ(wet->second->record.pen_type, kMethodWetRemoveDensity);
        EXPECT_LE(wet->second->record.dab_type, kLastStaticDabType);
    }
    if (const auto ink = present.find(item(11) + "/" + item(12)); ink != present.end()) {
        EXPECT_GE(ink->second->record.dab_type, kDabLiquidInkCamelHair);
        EXPECT_LE(ink->second->record.dab_type, kDabLiquidInkAirbrush);
        EXPECT_EQ(ink->second->record.liquid_ink_type, kInkErase);
    }
    OktCloseResFile(file);
}

} // namespace default_brushes_test

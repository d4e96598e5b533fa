// Colour ramps as gradation resources: documented byte dumps read and
// written back byte-exact, counts checked against the data, and the round
// trip through a toolkit resource file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "raster/color_ramp.h"
#include "tests/support/temp_folder.h"
#include "toolkit/qz_file.h"
#include "toolkit/resource_file.h"

namespace {

using RampBytes = std::vector<uint8_t>;

// Writes the value high byte first. The cast to uint8_t keeps one byte per turn, so with bytes = 2
// the upper half of value is dropped, and 0x10000 in 4 bytes becomes 00 01 00 00.
void append_be(RampBytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// Header: kind, type 0, count, shape (16-bit each), angle 0, spirality
// 1.0 (16.16), 16 zero bytes.
RampBytes ramp_header(int16_t kind, int16_t count, int16_t shape)
{
    // The casts to uint16_t let negative fields through as two's complement: a count of -1 is
    // stored as FF FF.
    RampBytes out;
    append_be(out, uint16_t(kind), 2);
    append_be(out, 0, 2);
    append_be(out, uint16_t(count), 2);
    append_be(out, uint16_t(shape), 2);
    append_be(out, 0, 4);
    append_be(out, 0x10000, 4);
    // The fields above take 4 x 2 + 2 x 4 = 16 bytes, so growing to 32 adds the 16 zero bytes.
    // Colours or knots therefore start at byte 32, the base for the offsets in the tests below.
    out.resize(32, 0);
    return out;
}

// Three colours, twice over.
RampBytes colors_dump()
{
    RampBytes out = ramp_header(1, 3, 2);
    for (uint32_t c : {0x00000000u, 0x00FF0000u, 0x00FFFFFFu}) {
        append_be(out, c, 4);
    }
    return out;
}

// Two knots (red at 0 with slope 0.5, blue at 1 with slope 1), one smooth
// segment blending in HSL with rising hue, up and down.
RampBytes knots_dump()
{
    // Knot i starts at byte 32 + 16 x i: four zero bytes, then position, colour and slope of 4
    // bytes each. The 8-byte segment record follows the last knot, here at byte 64. Positions and
    // slopes are 16.16, so 0x8000 is 0.5 and 0x10000 is 1.0.
    RampBytes out = ramp_header(3, 2, 1);
    const uint32_t knots[2][3] = {{0, 0x00FF0000, 0x8000}, {0x10000, 0x000000FF, 0x10000}};
    for (const auto& k : knots) {
        append_be(out, 0, 4);
        append_be(out, k[0], 4);
        append_be(out, k[1], 4);
        append_be(out, k[2], 4);
    }
    append_be(out, 0, 2); // smooth
    append_be(out, 2, 2); // blend 1 + 1
    append_be(out, 0, 4);
    return out;
}

// Serialises the ramp into a buffer of exactly FileSize() bytes, so comparing the result with a
// dump checks the size as well as the content. The check inside is an EXPECT because ASSERT macros
// cannot be used in a function that returns a value.
RampBytes written(const ColorRamp& ramp)
{
    RampBytes out(ramp.FileSize());
    EXPECT_TRUE(ramp.WriteData(out));
    return out;
}

// Init gives each test a two-colour ramp from black to white with no table yet. Tests that need
// other content read a dump over it.
struct RampFileFixture : ::testing::Test {
    ColorRamp ramp{};
    void SetUp() override { ramp.Init(); }
    void TearDown() override { ramp.Free(); }
};

TEST_F(RampFileFixture, EvenColoursReadAndWriteBackByteExact)
{
    const RampBytes dump = colors_dump();
    ASSERT_EQ(ramp.ReadData(dump), kQZNoError);
    EXPECT_EQ(ramp.kind, kRampEvenColors);
    EXPECT_EQ(ramp.shape, kRampShapeTwice);
    ASSERT_EQ(ramp.count, 3);
    EXPECT_EQ(ramp.colors[1], 0x00FF0000u);
    ASSERT_NE(ramp.table, nullptr); // rebuilt with the new colours
    // Entry 2048 of 8192 steps is position 0.25. The shape runs the colours twice, so it maps to
    // 0.5, the middle of three colours, which is red.
    EXPECT_EQ(ramp.table[2048], 0x00FF0000u);
    EXPECT_EQ(written(ramp), dump);
}

TEST_F(RampFileFixture, KnotsReadAndWriteBackByteExact)
{
    const RampBytes dump = knots_dump();
    // 32 bytes of header + 2 x 16 of knots + 8 for the one segment between them.
    ASSERT_EQ(dump.size(), 72u);
    ASSERT_EQ(ramp.ReadData(dump), kQZNoError);
    EXPECT_EQ(ramp.kind, kRampKnots);
    EXPECT_EQ(ramp.shape, kRampShapeUpDown);
    ASSERT_EQ(ramp.count, 2);
    EXPECT_EQ(ramp.knots[0].slope, 0.5f);
    EXPECT_EQ(ramp.knots[0].smooth, 1);
    EXPECT_EQ(ramp.knots[0].blend, kRampBlendHslRising);
    EXPECT_EQ(ramp.knots[1].position, 1.0f);
    EXPECT_EQ(ramp.knots[1].color, 0x000000FFu);
    EXPECT_EQ(written(ramp), dump);
    // A segment that is not smooth is written with flags 2.
    ramp.knots[0].smooth = 0;
    // Bytes 64 and 65 hold the segment's 16-bit flags, high byte first. The smooth segment in the
    // dump has 0 there.
    EXPECT_EQ(written(ramp)[64], 0x00);
    EXPECT_EQ(written(ramp)[65], 0x02);
}

TEST_F(RampFileFixture, ExtremeFixedPointValuesWriteBackUnchanged)
{
    // The largest 16.16 slope reads as 32768.0, which must not wrap to the
    // smallest when it is written again.
    RampBytes dump = knots_dump();
    // Bytes 44 and 60 are the slopes of knots 0 and 1 (32 + 12 and 48 + 12). 0x7FFFFFFF has more
    // digits than a float holds and rounds up to 32768.0. Scaled by 65536 that is 2^31, one more
    // than a signed 32-bit value can take, so the writer has to limit it.
    for (size_t i : {44u, 60u}) {
        dump[i] = 0x7F;
        dump[i + 1] = dump[i + 2] = dump[i + 3] = 0xFF;
    }
    // The smallest position, 0x80000000, at knot 1's byte 4.
    dump[52] = 0x80;
    // Byte 53 held the 01 of position 1.0 (00 01 00 00). Clearing it leaves 0x80000000, which is
    // exactly -32768.0.
    dump[53] = 0x00;
    ASSERT_EQ(ramp.ReadData(dump), kQZNoError);
    EXPECT_EQ(written(ramp), dump);
}

TEST_F(RampFileFixture, BlackToWhiteIsStoredWithCountMinusOne)
{
    // The ramp is still as Init left it. Although the count is stored as -1, both colours follow
    // the header.
    RampBytes dump = ramp_header(1, -1, 0);
    append_be(dump, 0, 4);
    append_be(dump, 0x00FFFFFF, 4);
    EXPECT_EQ(written(ramp), dump);
    // The header alone makes the same ramp.
    ASSERT_EQ(ramp.ReadData(colors_dump()), kQZNoError);
    // The three-colour ramp read just before makes sure that black to white comes from this header
    // and is not left over from Init. With a count of -1 the read needs no colour bytes, and kind
    // 2 is accepted as well.
    ASSERT_EQ(ramp.ReadData(ramp_header(2, -1, 0)), kQZNoError);
    ASSERT_EQ(ramp.count, 2);
    EXPECT_EQ(ramp.colors[1], 0x00FFFFFFu);
}

TEST_F(RampFileFixture, CapturedColourListsReadAsEvenColours)
{
    // Byte 1 is the low byte of the kind, so the dump now says kind 2 with the same three colours.
    // The ramp holds it as kRampEvenColors, not as a kind of its own.
    RampBytes dump = colors_dump();
    dump[1] = 2;
    ASSERT_EQ(ramp.ReadData(dump), kQZNoError);
    EXPECT_EQ(ramp.count, 3);
    EXPECT_EQ(ramp.kind, kRampEvenColors);
}

struct BadRampCase {
    const char* name;
    RampBytes bytes;
};

class BadRampTest : public RampFileFixture, public ::testing::WithParamInterface<BadRampCase> {};

// A good ramp is loaded first and written out again after the refusal. This holds only if ReadData
// checks the counts against the data before it replaces the ramp's fields or arrays.
TEST_P(BadRampTest, IsRefusedAndLeavesTheRampAsItWas)
{
    ASSERT_EQ(ramp.ReadData(colors_dump()), kQZNoError);
    EXPECT_EQ(ramp.ReadData(GetParam().bytes), kQZFileSystemFailed);
    EXPECT_EQ(written(ramp), colors_dump());
}

// Takes the bytes by value, so the caller's dump stays whole. less must not exceed the size, or
// the unsigned subtraction wraps.
RampBytes truncated(RampBytes bytes, size_t less)
{
    bytes.resize(bytes.size() - less);
    return bytes;
}

// Cutting 20 of the 72 knot bytes leaves 52, which ends 4 bytes into the second knot; cutting 1
// damages just the segment record. HugeCount claims 32767 x 4 bytes of colours with none present.
// The count of 0 and the knot count of -2 must be refused as well.
INSTANTIATE_TEST_SUITE_P(Damaged, BadRampTest,
                         ::testing::Values(BadRampCase{"ShortHeader", truncated(ramp_header(1, -1, 0), 1)},
                                           BadRampCase{"ColoursBeyondTheData", truncated(colors_dump(), 1)},
                                           BadRampCase{"SegmentBeyondTheData", truncated(knots_dump(), 1)},
                                           BadRampCase{"KnotsBeyondTheData", truncated(knots_dump(), 20)},
                                           BadRampCase{"NoColours", ramp_header(1, 0, 0)},
                                           BadRampCase{"NegativeKnotCount", ramp_header(3, -2, 0)},
                                           BadRampCase{"HugeCount", ramp_header(1, 32767, 0)}),
                         [](const auto& test) { return std::string(test.param.name); });

// An unknown kind is no error: the read reports success but takes over neither the count 3 nor the
// shape 4 from the header.
TEST_F(RampFileFixture, UnknownKindLeavesTheRampAsItWas)
{
    ASSERT_EQ(ramp.ReadData(knots_dump()), kQZNoError);
    EXPECT_EQ(ramp.ReadData(ramp_header(7, 3, 4)), kQZNoError);
    EXPECT_EQ(written(ramp), knots_dump());
}

TEST_F(RampFileFixture, UnknownKindStillBuildsTheTable)
{
    // A new ramp has no table yet: the read builds it from black to white.
    ASSERT_EQ(ramp.table, nullptr);
    ASSERT_EQ(ramp.ReadData(ramp_header(7, 3, 4)), kQZNoError);
    ASSERT_NE(ramp.table, nullptr);
    EXPECT_EQ(ramp.table[0], 0x00000000u);
    EXPECT_EQ(ramp.table[kColorRampTableSize - 1], 0x00FFFFFFu);

    // A table that no longer matches the colours is built again from them.
    ramp.colors[0] = 0x00FF0000;
    // Kind 0 is unknown too, so the red set by hand stays and the table is all that the read
    // renews.
    ASSERT_EQ(ramp.ReadData(ramp_header(0, 3, 4)), kQZNoError);
    EXPECT_EQ(ramp.table[0], 0x00FF0000u);
    EXPECT_EQ(ramp.table[kColorRampTableSize - 1], 0x00FFFFFFu);
}

// A resource file in a temporary folder.
class RampResourceFile : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        reset_resource_file_chain();
        IQZFile* made = file_at(Path("ramps.rsr"));
        const uint32_t type = 0x72737263; // 'rsrc'
        ASSERT_EQ(create_resource_file(made, 0x51575637, &type), kQZNoError);
        made->Release();
        ramp.Init();
    }
    void TearDown() override
    {
        ramp.Free();
        reset_resource_file_chain();
        free_resource_file_names();
    }
    // Returns a file object with a reference that the caller owns and must Release.
    static IQZFile* file_at(const std::string& path)
    {
        IQZFile* file = nullptr;
        new_file_object(&file);
        EXPECT_EQ(file->SetFullPath(TQZDynamicString(path.c_str()), false), kQZNoError);
        return file;
    }
    std::unique_ptr<QZResourceFile> open(bool writable)
    {
        // The local reference is given up once the resource file is constructed, so the returned
        // object must not count on this function to keep the file alive.
        IQZFile* file = file_at(Path("ramps.rsr"));
        auto opened = std::make_unique<QZResourceFile>(file, writable, false);
        file->Release();
        EXPECT_EQ(opened->Result(), kQZNoError);
        return opened;
    }
    ColorRamp ramp{};
};

TEST_F(RampResourceFile, WrittenRampReadsBackFromTheFile)
{
    const TQZString255 name("Sunset");
    ASSERT_EQ(ramp.ReadData(colors_dump()), kQZNoError);
    {
        // The block destroys the writable file before the same path is opened for reading, so the
        // checks below go through a new file object.
        auto file = open(true);
        ASSERT_EQ(ramp.Write(name, file.get()), kQZNoError);
        // Writing again replaces the resource of that name.
        ASSERT_EQ(ramp.ReadData(knots_dump()), kQZNoError);
        ASSERT_EQ(ramp.Write(name, file.get()), kQZNoError);
        EXPECT_EQ(file->CountResources(kColorRampResourceType), 1);
    }
    auto file = open(false);
    QZResource* stored = nullptr;
    ASSERT_EQ(file->GetNamedResource(kColorRampResourceType, name, &stored, true), kQZNoError);
    // The stored resource is the ramp's bytes and nothing more. Finding the knots here also shows
    // that the second write won over the three colours.
    EXPECT_EQ(RampBytes(stored->Data(), stored->Data() + stored->Size()), knots_dump());
    stored->Release();

    // A second ramp, fresh from Init, takes the read, so a match cannot come from what ramp
    // already holds.
    ColorRamp back{};
    back.Init();
    ASSERT_EQ(back.Read(name, file.get()), kQZNoError);
    EXPECT_EQ(written(back), knots_dump());
    back.Free();
}

TEST_F(RampResourceFile, MissingNameLeavesTheRampAsItWas)
{
    auto file = open(false);
    // The failed lookup must leave the black to white ramp from Init in place, which the next two
    // checks confirm.
    EXPECT_EQ(ramp.Read(TQZString255("Nothing"), file.get()), kQZNoSuchResource);
    EXPECT_EQ(ramp.count, 2);
    EXPECT_EQ(ramp.colors[1], 0x00FFFFFFu);
}

} // namespace

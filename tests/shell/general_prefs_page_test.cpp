// The general page's working copy against the stored general preferences:
// which bytes each field comes from and goes back to, and what storing the
// option bits does.
#include "shell/general_prefs_page.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "toolkit/qz_volume.h"

namespace {

// Gives the tests the record as stored bytes, so that a field encoded at a wrong offset shows. The
// buffer is sized before the call because the encoder gets a bare pointer and no length.
std::vector<uint8_t> encoded(const GeneralPrefs& prefs)
{
    std::vector<uint8_t> bytes(kGeneralPrefsSize);
    encode_general_prefs(prefs, bytes.data());
    return bytes;
}

// Takes the bytes one at a time, highest first, so an odd offset such as 655 works too. The caller
// must keep offset + 3 inside the vector.
uint32_t be32_at(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
           uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

// A stored record whose every byte differs from its neighbours, so that a
// field written to the wrong place shows; the fields the page edits hold
// values it shows as they are (texts ended and zero-filled, a zoom step and
// brush-size step it takes back unchanged, the two bytes it reads as checks
// 0 or 1).
GeneralPrefs patterned_prefs()
{
    std::vector<uint8_t> bytes(kGeneralPrefsSize);
    // Steps by 7 and wraps at 256, so neighbours differ: byte 1 becomes 10 (0x0A) and byte 68
    // becomes 479 - 256 = 223 (0xDF).
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    bytes[0] = 9;
    // The zero fills must come before the copies below. They clear the 64 bytes of the paper
    // library at 4, then from 132 the 256-byte swap folder and four 64-byte texts, up to 643.
    // Pattern bytes left behind a text's end could differ from what storing writes there.
    std::memset(bytes.data() + 4, 0, 64);
    std::memset(bytes.data() + 132, 0, 256 + 4 * 64);
    const uint8_t zoom[4] = {0x00, 0x01, 0x40, 0x00}; // 1.25
    std::memcpy(bytes.data() + 644, zoom, 4);
    bytes[652] = 1;
    bytes[659] = 1;
    // Each count is the text's length plus its ending zero, here 10 + 1.
    std::memcpy(bytes.data() + 4, "Papers.pap", 11);
    std::memcpy(bytes.data() + 388, "Brushes", 8);
    std::memcpy(bytes.data() + 452, "Paths.frs", 10);
    std::memcpy(bytes.data() + 516, "Portfolio.pft", 14);
    std::memcpy(bytes.data() + 580, "Colors.txt", 11);
    // The swap folder starts with a length byte instead of ending in a zero: 6 at 132, then the
    // six characters of "/data/".
    bytes[132] = 6;
    std::memcpy(bytes.data() + 133, "/data/", 6);
    // The page holds this step as a whole number, so a fraction would be lost on the way back;
    // 3.0f survives. Its bits, 0x40400000, are shifted out highest byte first, which gives the
    // same bytes on any host.
    const float step = 3.0f;
    uint32_t word;
    std::memcpy(&word, &step, 4);
    for (int i = 0; i < 4; ++i)
        bytes[655 + size_t(i)] = uint8_t(word >> (24 - 8 * i));
    return decode_general_prefs(bytes.data());
}

// A whole percent as the page shows it and the 16.16 factor stored for it. Percent 1 is 1.01 *
// 65536 = 66191.36, stored as 66191; going back, about 100.9995 - 99.5 = 1.4995 is cut to 1 again.
struct ZoomCase {
    int16_t percent;
    int32_t factor;
};
// 1.0 + percent / 100 in 16.16, rounded; shown back as (100 v - 99.5) cut.
const ZoomCase kZoomCases[] = {
    {0, 0x10000}, {100, 0x20000}, {25, 81920}, {1, 66191}, {10, 72090}, {33, 87163}, {99, 130417},
};

TEST(GeneralPageRecord, ZoomStepMapsPercentToFactorAndBack)
{
    for (const ZoomCase& c : kZoomCases) {
        EXPECT_EQ(zoom_step_factor(c.percent), c.factor) << c.percent;
        EXPECT_EQ(zoom_step_percent(c.factor), c.percent) << c.percent;
    }
    // The stored default, 1.25, shows as 25; a factor far out of the field's
    // reach shows as the nearest 16-bit value.
    EXPECT_EQ(zoom_step_percent(GeneralPrefs{}.zoom_step), 25);
    // A hundred times either factor is outside 16 bits, so the percent has to be limited before it
    // is narrowed; narrowing alone could wrap to an unrelated number.
    EXPECT_EQ(zoom_step_percent(INT32_MAX), 32767);
    EXPECT_EQ(zoom_step_percent(INT32_MIN), -32768);
}

// The pattern holds 0x00014000 here, so neither wanted value is in place beforehand and a store
// that skipped the field would fail both rounds. A step of 0 percent is a factor of 1.0, not 0.
TEST(GeneralPageRecord, NumberThreeLandsAtOffset644)
{
    for (const auto& [percent, want] : {std::pair<int16_t, uint32_t>{0, 0x00010000}, {100, 0x00020000}}) {
        GeneralPrefs prefs = patterned_prefs();
        GeneralPageRecord record = general_page_record_from(prefs);
        record.number[kGeneralNumberZoomStep] = percent;
        general_page_record_to(record, prefs);
        EXPECT_EQ(be32_at(encoded(prefs), 644), want) << percent;
    }
}

TEST(GeneralPageRecord, FieldsComeFromTheirOffsets)
{
    GeneralPrefs prefs = patterned_prefs();
    // The fraction tells cutting from rounding: 3.75 must show as 3, where rounding would give 4.
    prefs.brush_size_step = 3.75f;
    const GeneralPageRecord record = general_page_record_from(prefs);
    const std::vector<uint8_t> bytes = encoded(prefs);
    // These are in the page's order, which is not the stored one: the brush library from offset
    // 388 comes first and the paper library from offset 4 second.
    const char* texts[5] = {"Brushes", "Papers.pap", "Paths.frs", "Portfolio.pft", "Colors.txt"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.text[i] + 1), record.text[i][0]), texts[i])
            << i;
    EXPECT_EQ(record.number[kGeneralNumberRecordingDays], int16_t(bytes[650] << 8 | bytes[651]));
    EXPECT_EQ(record.number[kGeneralNumberBrushSizeStep], 3) << "the float truncated";
    EXPECT_EQ(record.unit, int16_t(bytes[648] << 8 | bytes[649]));
    EXPECT_EQ(record.cursor_setting, int16_t(bytes[2] << 8 | bytes[3]));
    EXPECT_STREQ(record.volume_name, "/data/");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record.check[i], (bytes[1] & kGeneralCheckFlagBits[i]) ? 1 : 0) << i;
    EXPECT_EQ(record.check[3], bytes[652] ? 0 : 1) << "ask before committing is the byte inverted";
    EXPECT_EQ(record.check[4], bytes[659]);
    // Unlike the other two-byte fields read here, this one is stored low byte first: 0xDF at 68
    // and 0xE6 at 69 make 0xE6DF. That is negative as an int16_t, so both sides are compared
    // unsigned.
    EXPECT_EQ(uint16_t(record.option_bits), uint16_t(bytes[68] | bytes[69] << 8))
        << "the low byte is offset 68";
}

TEST(GeneralPageRecord, StoringChangesOnlyTheEditedBytes)
{
    const GeneralPrefs before = patterned_prefs();
    GeneralPrefs after = before;
    general_page_record_to(general_page_record_from(before), after);
    const std::vector<uint8_t> a = encoded(before), b = encoded(after);
    // Storing writes the version, keeps bits 0x01, 0x08, 0x10, 0x20 and 0x40
    // of byte 1 and clears the others; every other byte is the one read.
    EXPECT_EQ(b[0], 9);
    // The pattern's byte 1 is 0x0A, so 0x0A & 0x79 = 0x08 is wanted: bit 0x02 is set beforehand
    // and has to go.
    EXPECT_EQ(b[1], a[1] & 0x79);
    for (size_t i = 2; i < a.size(); ++i)
        EXPECT_EQ(b[i], a[i]) << "offset " << i;
}

TEST(GeneralPageRecord, EditsGoToTheirBytes)
{
    GeneralPrefs prefs = patterned_prefs();
    // Starting from all bits on, the wanted 0x68 shows each outcome: 0x01 and 0x10 go off with
    // checks 0 and 2, 0x08 stays on with check 1, 0x20 and 0x40 are carried over, and 0x02, 0x04
    // and 0x80 are dropped.
    prefs.flags = 0xFF;
    GeneralPageRecord record = general_page_record_from(prefs);
    record.check[0] = 0;
    record.check[1] = 1;
    record.check[2] = 0;
    record.check[3] = 0; // do not ask: the byte set
    record.check[4] = 0;
    record.number[kGeneralNumberRecordingDays] = 7;
    record.number[kGeneralNumberBrushSizeStep] = 9;
    record.unit = 3;
    record.cursor_setting = 5;
    // The high byte 0x12 shows that the upper option bits reach offset 69 as given, while the two
    // named bits go to 68.
    record.option_bits = int16_t(0x1200 | kOptionBitAllMemory | kOptionBit4);
    std::strcpy(record.volume_name, "/mnt/big/");
    general_page_record_to(record, prefs);
    const std::vector<uint8_t> bytes = encoded(prefs);
    EXPECT_EQ(bytes[1], 0x08 | 0x60);
    EXPECT_EQ(bytes[650] << 8 | bytes[651], 7);
    EXPECT_EQ(be32_at(bytes, 655), 0x41100000u) << "9.0f, unaligned";
    EXPECT_EQ(bytes[648] << 8 | bytes[649], 3);
    EXPECT_EQ(bytes[2] << 8 | bytes[3], 5);
    EXPECT_EQ(bytes[652], 1);
    EXPECT_EQ(bytes[659], 0);
    EXPECT_EQ(bytes[68], kOptionBitAllMemory | kOptionBit4);
    EXPECT_EQ(bytes[69], 0x12);
    // The all-memory bit and this field are one choice held in opposite senses, so setting the bit
    // has to turn the field to 0.
    EXPECT_EQ(prefs.smaller_tile_budget, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 133), bytes[132]), "/mnt/big/");
}

TEST(GeneralPageRecord, LongTextsAreCutTo63AndEnded)
{
    GeneralPrefs prefs = patterned_prefs();
    GeneralPageRecord record = general_page_record_from(prefs);
    for (int i = 0; i < 5; ++i) {
        // The length byte claims 255 characters, far more than a 64-byte field can take. Each text
        // gets its own letter, so two texts stored in each other's place would show.
        record.text[i][0] = 255;
        std::memset(record.text[i] + 1, 'a' + i, 255);
    }
    general_page_record_to(record, prefs);
    const std::vector<uint8_t> bytes = encoded(prefs);
    // Indexed like record.text, so the letters of text 1, all 'b', are looked for at offset 4.
    const size_t offsets[5] = {388, 4, 452, 516, 580};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + offsets[i])),
                  std::string(63, char('a' + i)))
            << offsets[i];
        EXPECT_EQ(bytes[offsets[i] + 63], 0) << offsets[i];
    }
    // The paper library covers offsets 4 to 67, so writing even one byte too many would change the
    // option bits at 68.
    EXPECT_EQ(bytes[68], encoded(patterned_prefs())[68]) << "the field after the paper library is untouched";
}

TEST(GeneralPageRecord, AStoredTextWithoutItsEndingShowsItsFirst63Characters)
{
    GeneralPrefs prefs = patterned_prefs();
    // Fills all 64 bytes and leaves no zero to stop at, so reading has to be bounded by the
    // field's size, not by the text's end.
    std::memset(prefs.path_library, 'p', sizeof prefs.path_library);
    const GeneralPageRecord record = general_page_record_from(prefs);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.text[kGeneralTextPathLibrary] + 1),
                          record.text[kGeneralTextPathLibrary][0]),
              std::string(63, 'p'));
    general_page_record_to(record, prefs);
    EXPECT_EQ(prefs.path_library[63], 0) << "stored back, it ends within its field";
}

// A step that an int16_t cannot hold shows as 0, not as the nearest limit the way the zoom percent
// does; 1e9f is finite but far above 32767. The range has to be tested before converting, because
// C++ leaves such a float-to-integer conversion undefined.
TEST(GeneralPageRecord, BrushSizeStepThatIsNotANumberShowsZero)
{
    for (float step :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f}) {
        GeneralPrefs prefs;
        prefs.brush_size_step = step;
        EXPECT_EQ(general_page_record_from(prefs).number[kGeneralNumberBrushSizeStep], 0) << step;
    }
}

TEST(GeneralPageRecord, CursorKindsAndSettings)
{
    // Kind 0 is setting 0; kinds 1 to 7 are 2 to 8; setting 1 is the
    // single-pixel mode, whose radios show kind 0.
    const int16_t settings[8] = {0, 2, 3, 4, 5, 6, 7, 8};
    for (int16_t kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(cursor_setting_for_kind(kind), settings[kind]);
        EXPECT_EQ(cursor_kind_for_setting(settings[kind]), kind);
    }
    // No kind gives setting 1, so it cannot survive a trip through the kinds: it becomes kind 0,
    // and kind 0 gives setting 0.
    EXPECT_EQ(cursor_kind_for_setting(1), 0);
}

// Both overrides report success and set nothing, so the swap rule sees just the fields a test
// assigns.
class TestVolume final : public TQZVolume {
  public:
    QZResult SetFromFile(IQZFile*) override { return kQZNoError; }
    QZResult SetFromPath(const TQZString&) override { return kQZNoError; }
};

// The size limit applies to removable volumes: a fixed one of 1024 bytes is offered, while a
// removable one needs 0x1400000 bytes (20 * 1024 * 1024) and is refused at 0x13FFFFF. The refused
// read-only, CD-ROM, remote and unwritable rows are all large, so size cannot be the cause.
TEST(GeneralPageRecord, VolumesOfferedForTheSwapFile)
{
    struct Case {
        const char* name;
        uint8_t read_only, cd_rom, remote, removable;
        uint64_t total;
        bool writable, offered;
    };
    const Case cases[] = {
        {"fixed_small", 0, 0, 0, 0, 1024, true, true},
        {"removable_large", 0, 0, 0, 1, 0x1400000, true, true},
        {"removable_20mb_exactly", 0, 0, 0, 1, 0x13FFFFF, true, false},
        {"read_only", 1, 0, 0, 0, 0x10000000, true, false},
        {"cd_rom", 0, 1, 0, 1, 0x10000000, true, false},
        {"remote", 0, 0, 1, 0, 0x10000000, true, false},
        {"root_not_writable", 0, 0, 0, 0, 0x10000000, false, false},
    };
    for (const Case& c : cases) {
        TestVolume v;
        v.readOnly = c.read_only;
        v.cdRom = c.cd_rom;
        v.remote = c.remote;
        v.removable = c.removable;
        v.totalBytes = c.total;
        EXPECT_EQ(volume_offered_for_swap(v, c.writable), c.offered) << c.name;
    }
}

// Storing applies the option bits: the vector switch only with the
// processor's support, framework option 4096, and the tile budget when its
// bit changed.
class StoreGeneral : public testing::Test {
  protected:
    void SetUp() override
    {
        // Storing changes process-wide state, so it is copied before the first change and put back
        // in TearDown. The slot array holds limit, maximum and base in that order, and TearDown
        // picks them out by index.
        saved_prefs_ = general_prefs();
        saved_mmx_ = {mmx_detected, mmx_available, g_mmx_available};
        saved_slots_ = {tile_slot_limit(), tile_slot_max(), tile_slot_base()};
        // The maximum and the base differ so that a test can tell which one the limit was taken
        // from. The limit starts at the base and the smaller budget is on, which agrees with an
        // all-memory bit that is off.
        set_tile_slot_max(40);
        set_tile_slot_base(24);
        set_tile_slot_limit(24);
        general_prefs().smaller_tile_budget = 1;
    }
    void TearDown() override
    {
        general_prefs() = saved_prefs_;
        mmx_detected = saved_mmx_[0];
        mmx_available = saved_mmx_[1];
        g_mmx_available = saved_mmx_[2];
        set_tile_slot_max(saved_slots_[1]);
        set_tile_slot_base(saved_slots_[2]);
        set_tile_slot_limit(saved_slots_[0]);
    }
    // Loads the current preferences first, so that the option bits are the only edit and a changed
    // result can be put down to them.
    static void store_bits(int16_t bits)
    {
        GeneralPageRecord record;
        preferences_load_general(&record);
        record.option_bits = bits;
        preferences_store_general(&record);
    }

  private:
    GeneralPrefs saved_prefs_;
    std::array<uint8_t, 3> saved_mmx_{};
    std::array<int16_t, 3> saved_slots_{};
};

TEST_F(StoreGeneral, SimdSwitchFollowsTheBitAndTheProcessor)
{
    for (uint8_t detected : {uint8_t(0), uint8_t(1)})
        for (int16_t bits : {int16_t(0), int16_t(kOptionBitSimd)}) {
            // The support flag must be in place before the store, which combines it with the bit.
            // Of the four rounds only detected 1 with the bit set wants 1.
            mmx_detected = detected;
            store_bits(bits);
            const uint8_t want = detected && bits ? 1 : 0;
            EXPECT_EQ(mmx_available, want) << int(detected) << " " << bits;
            EXPECT_EQ(g_mmx_available, want);
            EXPECT_EQ(general_prefs().option_bits & kOptionBitSimd, bits) << "the bit is kept either way";
        }
}

TEST_F(StoreGeneral, FrameworkOptionFollowsBit0x20)
{
    // Turning the option on first gives the second half its meaning: storing 0 has to clear a bit
    // that is really set.
    store_bits(kOptionBitFramework);
    EXPECT_NE(OktGetOptionBits(1) & kFrameworkOption4096, 0u);
    store_bits(0);
    EXPECT_EQ(OktGetOptionBits(1) & kFrameworkOption4096, 0u);
}

TEST_F(StoreGeneral, TileBudgetChangesOnlyWhenItsBitChanges)
{
    store_bits(0); // unchanged: the limit stays wherever it is
    EXPECT_EQ(tile_slot_limit(), 24);
    store_bits(kOptionBitAllMemory);
    EXPECT_EQ(tile_slot_limit(), 40);
    EXPECT_EQ(general_prefs().smaller_tile_budget, 0);
    // 33 is neither the base 24 nor the maximum 40, so a limit set again from an unchanged bit
    // would show.
    set_tile_slot_limit(33);
    store_bits(kOptionBitAllMemory);
    EXPECT_EQ(tile_slot_limit(), 33) << "the bit did not change";
    store_bits(0);
    EXPECT_EQ(tile_slot_limit(), 24);
    EXPECT_EQ(general_prefs().smaller_tile_budget, 1);
}

} // namespace

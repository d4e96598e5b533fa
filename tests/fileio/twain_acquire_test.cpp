// The acquisition against a scripted source manager: the identity and the
// containers as the manager receives them, the order of the requests, grey,
// chunky and planar blocks turned into pixels, and every way an acquisition
// ends (done, cancelled, closed by the source, refused).
#include "fileio/twain_acquire.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/acquired_document.h"
#include "platform/okt_files.h"
#include "platform/okt_native.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "tests/shell/document_window_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/temp_folder.h"

namespace {

struct Request {
    uint32_t group;
    uint16_t data_type, message;
    bool to_source;
};
// Lets a whole request list be compared with an expected one, so a test can fix the exact order of
// the calls and whether a destination identity was passed with them.
bool operator==(const Request& a, const Request& b)
{
    return a.group == b.group && a.data_type == b.data_type && a.message == b.message &&
           a.to_source == b.to_source;
}

// One answer to a request for image memory. The header fields are handed over as written, even
// when they disagree with the number of bytes, so a test can describe a short or an empty block.
struct ScriptedBlock {
    uint16_t answer = TWRC_SUCCESS;
    uint32_t columns = 0, rows = 0, x = 0, y = 0, bytes_per_row = 0;
    std::vector<uint8_t> bytes;
};

// What the scripted manager answers, and what it was asked.
struct Script {
    // The answers default to success, so a test sets just the one step it wants to see fail.
    uint16_t open_manager = TWRC_SUCCESS;
    uint16_t open_source = TWRC_SUCCESS;
    uint16_t enable = TWRC_SUCCESS;
    uint16_t user_select = TWRC_SUCCESS;
    uint16_t close_source = TWRC_SUCCESS;
    TW_IDENTITY selected;
    uint16_t source_event = MSG_XFERREADY; // posted when enabled
    TW_IMAGEINFO info;
    uint32_t min_buffer = 64, preferred_buffer = 256;
    std::vector<ScriptedBlock> blocks;
    // Index of the block the next memory request receives; afterwards it tells how many blocks
    // were asked for.
    size_t next_block = 0;

    std::vector<Request> requests;
    // Copied while the request is running, since the program owns the handle and may dispose of it
    // later. The entry at an index belongs to the capability at the same index below.
    std::vector<std::vector<uint8_t>> containers; // each MSG_SET's container bytes
    std::vector<TW_CAPABILITY> capabilities;
    TW_IDENTITY opened_with;
    bool source_enabled = false;
    // Follows the manager's side of the open and close requests, apart from the program's own
    // source_open, so that closing the manager too early can be refused.
    bool source_is_open = false;
};
// The manager's entry point is a plain function with no argument for a test's own data, so it
// finds the running test's script here.
Script* g_script = nullptr;

// Picks the answer by group, then data type, then message. Control requests it has no special case
// for succeed and leave the data untouched; outside the control group, only the image information
// and memory transfers are answered.
uint16_t scripted_entry(TW_IDENTITY*, TW_IDENTITY* destination, uint32_t group, uint16_t data_type,
                        uint16_t message, void* data)
{
    Script& s = *g_script;
    // Recorded before any answer is chosen, so refused requests appear in the list too.
    s.requests.push_back({group, data_type, message, destination != nullptr});
    if (group == DG_CONTROL) {
        switch (data_type) {
        case DAT_PARENT:
            if (message == MSG_CLOSEDSM) // a manager refuses to close under an open source
                return s.source_is_open ? TWRC_FAILURE : TWRC_SUCCESS;
            return s.open_manager;
        case DAT_IDENTITY:
            // The identity is written only when the selection succeeds. A cancelled dialog leaves
            // the caller's record alone, as the cancelling test needs.
            if (message == MSG_USERSELECT && s.user_select == TWRC_SUCCESS)
                std::memcpy(data, &s.selected, sizeof(TW_IDENTITY));
            if (message == MSG_USERSELECT)
                return s.user_select;
            if (message == MSG_CLOSEDS) {
                // The source remains open only if it was open and the close is refused; a failed
                // close is what later makes MSG_CLOSEDSM fail.
                s.source_is_open = s.source_is_open && s.close_source != TWRC_SUCCESS;
                return s.close_source;
            }
            if (message == MSG_OPENDS) {
                // Keeps the identity as it stood when the program asked for the source, before
                // anything could fill it in.
                std::memcpy(&s.opened_with, data, sizeof(TW_IDENTITY));
                s.source_is_open = s.open_source == TWRC_SUCCESS;
                return s.open_source;
            }
            return TWRC_SUCCESS;
        case DAT_CAPABILITY: {
            const auto* capability = static_cast<const TW_CAPABILITY*>(data);
            s.capabilities.push_back(*capability);
            // hContainer is a handle, a pointer to the pointer to the bytes, so one dereference
            // gives the start of the container.
            const char* bytes = *capability->hContainer;
            s.containers.emplace_back(bytes, bytes + OktGetHandleSize(capability->hContainer));
            return TWRC_SUCCESS;
        }
        case DAT_USERINTERFACE:
            if (message == MSG_ENABLEDS && s.enable == TWRC_SUCCESS) {
                s.source_enabled = true;
                // The event is queued with its code in wparam instead of being delivered here. The
                // program meets it in its message loop and hands it back through DAT_EVENT, where
                // the code is unpacked into TWMessage.
                OktPostNativeMessage(nullptr, kOktMsgTwainSource, s.source_event, 0);
            }
            return message == MSG_ENABLEDS ? s.enable : TWRC_SUCCESS;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            const auto* native = static_cast<const OktNativeMessage*>(event->pEvent);
            // Messages of another kind are not the source's, and this answer lets the program
            // handle them itself.
            if (native->message != kOktMsgTwainSource)
                return TWRC_NOTDSEVENT;
            event->TWMessage = uint16_t(native->wparam);
            return TWRC_DSEVENT;
        }
        case DAT_SETUPMEMXFER: {
            auto* sizes = static_cast<TW_SETUPMEMXFER*>(data);
            // The largest size equals the preferred one, so with the defaults the limits are 64
            // and 256 bytes.
            sizes->MinBufSize = s.min_buffer;
            sizes->Preferred = s.preferred_buffer;
            sizes->MaxBufSize = s.preferred_buffer;
            return TWRC_SUCCESS;
        }
        default:
            return TWRC_SUCCESS;
        }
    }
    if (data_type == DAT_IMAGEINFO) {
        std::memcpy(data, &s.info, sizeof s.info);
        return TWRC_SUCCESS;
    }
    if (data_type == DAT_IMAGEMEMXFER) {
        // Asking beyond the last scripted block fails, so a program that reads on after the end
        // gets an error instead of waiting or reading outside the vector.
        if (s.next_block >= s.blocks.size())
            return TWRC_FAILURE;
        const ScriptedBlock& b = s.blocks[s.next_block++];
        auto* block = static_cast<TW_IMAGEMEMXFER*>(data);
        EXPECT_EQ(uint32_t(block->Memory.Flags), 9u); // copies: the fields are packed
        // The buffer offered must hold the scripted bytes. The copy below is bounded by the
        // smaller size as well, so a failed check here does not write past the buffer.
        EXPECT_GE(uint32_t(block->Memory.Length), b.bytes.size());
        block->Columns = b.columns;
        block->Rows = b.rows;
        block->XOffset = b.x;
        block->YOffset = b.y;
        block->BytesPerRow = b.bytes_per_row;
        // A block with no bytes copies nothing (and has no bytes to copy from).
        std::copy_n(b.bytes.begin(), std::min<size_t>(b.bytes.size(), uint32_t(block->Memory.Length)),
                    static_cast<uint8_t*>(block->Memory.TheMem));
        return b.answer;
    }
    return TWRC_FAILURE;
}

// Builds the description of an uncompressed image; fields not set here keep the record's defaults.
// The 300 is the resolution that the pixel tests expect to find in the document.
TW_IMAGEINFO image(int32_t width, int32_t height, int16_t samples, int16_t bits, bool planar = false)
{
    TW_IMAGEINFO info;
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = samples;
    info.BitsPerPixel = bits;
    info.Planar = planar;
    info.XResolution.Whole = 300;
    return info;
}

// Shortens the common case of a block that starts at the left edge: XOffset is fixed at 0 and the
// offset argument is the row.
ScriptedBlock block(uint16_t answer, uint32_t columns, uint32_t rows, uint32_t y, uint32_t bytes_per_row,
                    std::vector<uint8_t> bytes)
{
    return ScriptedBlock{answer, columns, rows, 0, y, bytes_per_row, std::move(bytes)};
}

// Puts a fresh script behind the entry point for each test and resets the global TWAIN state, the
// message queue and the alert log, since these outlive a single test.
class TwainAcquire : public DocumentWindowTest {
  protected:
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        g_script = &script_;
        plat_twain_set_manager_for_testing(scripted_entry);
        twain_state() = TwainState{};
        OktResetNativeMessages();
        // A wait with nothing to come ends instead of hanging.
        OktHeadlessSetIdleHook([] { return kOktIdleStop; });
        clear_alert_log();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        // The entry point is removed before g_script is cleared, because scripted_entry
        // dereferences that pointer without a check.
        plat_twain_set_manager_for_testing(nullptr);
        g_script = nullptr;
        DocumentWindowTest::TearDown();
    }

    // The canvas of the acquired document: the front one.
    std::vector<uint32_t> acquired_pixels() const
    {
        DocumentRecord* document = front_document();
        // With no document the result is empty, so a comparison with expected pixels fails instead
        // of reading through a null pointer.
        if (document == nullptr)
            return {};
        // Rows lie one after the other without padding: pixel x of row y is at y * width + x.
        std::vector<uint32_t> pixels(size_t(document->width) * size_t(document->height));
        for (int16_t y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                          &pixels[size_t(y) * size_t(document->width)]));
        return pixels;
    }
    // Looks only at the data type and the message, not at the group, the position or how often it
    // was asked. Tests that care about order compare the whole list.
    bool asked(uint16_t data_type, uint16_t message) const
    {
        for (const Request& r : script_.requests)
            if (r.data_type == data_type && r.message == message)
                return true;
        return false;
    }
    // Everything is shut down after the acquisition.
    void expect_shut_down() const
    {
        const TwainState& state = twain_state();
        EXPECT_FALSE(state.scanning);
        EXPECT_FALSE(state.source_open);
        EXPECT_FALSE(state.manager_loaded);
        EXPECT_EQ(g_acquired_document, nullptr);
        // Closing the manager must be the very last request. This reads the last element, so at
        // least one request must have been made before the call.
        EXPECT_EQ(script_.requests.back(), (Request{DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, false}));
    }

    Script script_;
};

TEST(TwainRecords, HaveTheStandardSizes)
{
    // The records pass through the manager as raw bytes, so padding would shift the fields.
    // ProductName at 122 follows two 34-byte texts that start at 54, and its own 34 bytes end at
    // 156.
    EXPECT_EQ(sizeof(TW_IDENTITY), 156u);
    EXPECT_EQ(offsetof(TW_IDENTITY, Version), 4u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProtocolMajor), 46u);
    EXPECT_EQ(offsetof(TW_IDENTITY, Manufacturer), 54u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProductName), 122u);
    EXPECT_EQ(sizeof(TW_ONEVALUE), 6u);
    EXPECT_EQ(sizeof(TW_ENUMERATION), 14u);
}

TEST(TwainContainers, OneValueIsSixBytesWithTheValueInItsLowHalf)
{
    OktHandle handle = twain_build_onevalue(TWTY_UINT16, TWSX_MEMORY);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(OktGetHandleSize(handle), 6);
    TW_ONEVALUE value;
    std::memcpy(&value, *handle, 6);
    EXPECT_EQ(value.ItemType, TWTY_UINT16);
    EXPECT_EQ(uint32_t(value.Item), 2u); // copies: the fields are packed
    OktDisposeHandle(handle);
}

TEST(TwainContainers, EnumerationIsItsHeadItsItemsAndOneSpareByte)
{
    const uint16_t items[] = {TWPT_RGB, TWPT_GRAY};
    OktHandle handle = twain_build_enumeration(TWTY_UINT16, items, 2, 0, 0);
    ASSERT_NE(handle, nullptr);
    // A head of 14 bytes, two items of 2 bytes and the spare byte make 19, the size the acquire
    // test expects for its pixel type container.
    ASSERT_EQ(OktGetHandleSize(handle), 14 + 2 * 2 + 1);
    TW_ENUMERATION head;
    std::memcpy(&head, *handle, sizeof head);
    EXPECT_EQ(head.ItemType, TWTY_UINT16);
    EXPECT_EQ(uint32_t(head.NumItems), 2u);
    uint16_t stored[2];
    // The items begin directly behind the 14-byte head.
    std::memcpy(stored, *handle + 14, 4);
    EXPECT_EQ(stored[0], TWPT_RGB);
    EXPECT_EQ(stored[1], TWPT_GRAY);
    OktDisposeHandle(handle);
}

TEST(TwainFix32, WholeAndFractionMakeSixteenSixteen)
{
    // The whole part is signed and counts 65536 to the unit, while the fraction is added as it is.
    // So 72 with 0x8000 is 72.5, or 4751360.
    EXPECT_EQ(twain_fix32_to_fixed(TW_FIX32{300, 0}), 300 * 65536);
    EXPECT_EQ(twain_fix32_to_fixed(TW_FIX32{72, 0x8000}), 72 * 65536 + 0x8000);
    EXPECT_EQ(twain_fix32_to_fixed(TW_FIX32{-1, 0}), -65536);
}

TEST_F(TwainAcquire, IdentityIsFilledFromTheStringListAndTheManagerLoadedAndUnloaded)
{
    NotAvailableNotes resources; // the localized library, for string list 8
    twain_init_identity();
    const TW_IDENTITY& id = twain_state().application;
    EXPECT_EQ(id.Version.MajorNum, 1);
    EXPECT_EQ(id.Version.MinorNum, 0);
    EXPECT_EQ(id.Version.Language, 13);
    EXPECT_EQ(id.Version.Country, 1);
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 5);
    EXPECT_EQ(uint32_t(id.SupportedGroups), 3u);
    EXPECT_STREQ(id.Version.Info, "8.0");
    EXPECT_STREQ(id.Manufacturer, "Zemra");
    EXPECT_STREQ(id.ProductFamily, "Lumarti");
    EXPECT_STREQ(id.ProductName, "Lumarti8");
    // Filling the identity opens and closes the manager by itself, so a later command has to load
    // it again.
    EXPECT_EQ(script_.requests, (std::vector<Request>{{DG_CONTROL, DAT_PARENT, MSG_OPENDSM, false},
                                                      {DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, false}}));
    EXPECT_FALSE(twain_state().manager_loaded);
}

// The identity's texts are TW_STR32 fields: a longer text is cut to 33
// characters and ends in its zero.
TEST_F(TwainAcquire, IdentityTextsAreCutToThirtyThreeCharacters)
{
    NotAvailableNotes resources;
    TempFolder folder;
    int16_t saved_volume = 0;
    int32_t saved_folder = 0;
    // The current folder is shared by the whole process, so it is saved here and put back before
    // the texts are checked.
    ASSERT_EQ(OktHGetVol(nullptr, &saved_volume, &saved_folder), 0);
    // The path is a length byte followed by its characters, so it may have at most 255 of them.
    uint8_t path[256] = {uint8_t(folder.path().size())};
    std::memcpy(path + 1, folder.path().data(), folder.path().size());
    ASSERT_EQ(OktHSetVol(path, 0, 0), 0);
    OktFileSpec spec;
    ASSERT_EQ(OktHGetVol(nullptr, &spec.volume, &spec.parID), 0);
    // The eight bytes copied are the length 7 and the seven characters of the name, without the
    // terminating zero.
    std::memcpy(spec.name, "\x07ids.rsr", 8);
    OktFSpCreateResFile(&spec, 0, 0, 0);
    const int16_t file = OktOpenResFile((folder.path() + "/ids.rsr").c_str(), kOktResReadWrite);
    ASSERT_GT(file, 0);
    // 'STR#' 8: five items, the fifth of 40 characters.
    std::vector<uint8_t> list = {0, 5, 0, 0, 0, 0, 40};
    list.insert(list.end(), 40, 'L');
    OktHandle handle = OktNewHandle(int32_t(list.size()));
    std::memcpy(*handle, list.data(), list.size());
    OktAddResource(handle, OktFourCC("STR#"), kTwainIdentityList, nullptr);
    twain_init_identity();
    OktCloseResFile(file);
    ASSERT_EQ(OktHSetVol(nullptr, saved_volume, saved_folder), 0);
    EXPECT_EQ(std::string(twain_state().application.ProductName), std::string(33, 'L'));
    EXPECT_STREQ(twain_state().application.Manufacturer, "");
}

// While a source is open the filter hands it every message: the source's
// own events are swallowed, the others go on.
TEST_F(TwainAcquire, TheFilterSwallowsOnlyTheSourcesEvents)
{
    EXPECT_TRUE(twain_message_filter(nullptr, nullptr)); // no source open: not even asked
    EXPECT_TRUE(script_.requests.empty());
    // The manager and the source are opened by hand, without enabling, so no scripted event is in
    // the queue and the messages below are the only ones the filter sees.
    ASSERT_TRUE(twain_load_manager());
    ASSERT_TRUE(twain_open_source());
    const OktNativeMessage key{nullptr, kOktMsgKeyDown, 0, 0};
    EXPECT_TRUE(twain_message_filter(nullptr, &key));
    // An event of the source that asks for nothing is still swallowed: the filter returns false,
    // and the source stays open because no close was requested.
    const OktNativeMessage other_event{nullptr, kOktMsgTwainSource, MSG_NULL, 0};
    EXPECT_FALSE(twain_message_filter(nullptr, &other_event));
    EXPECT_TRUE(twain_state().source_open);
    twain_shutdown();
    expect_shut_down();
}

// A source that will not close stays open; the manager then cannot close
// either, and stays loaded for the next command.
TEST_F(TwainAcquire, ASourceThatWillNotCloseKeepsTheManagerLoaded)
{
    script_.close_source = TWRC_FAILURE;
    // The close request ends the acquisition without a transfer, which leads straight to the
    // refused close.
    script_.source_event = MSG_CLOSEDSREQ;
    twain_acquire();
    EXPECT_TRUE(twain_state().source_open);
    EXPECT_TRUE(twain_state().manager_loaded);
    // The manager was asked to close but refused, because the script still counts the source as
    // open. A second shutdown succeeds once the source agrees to close.
    EXPECT_EQ(script_.requests.back(), (Request{DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, false}));
    script_.close_source = TWRC_SUCCESS;
    twain_shutdown();
    expect_shut_down();
}

TEST_F(TwainAcquire, SelectSourceTakesTheChosenIdentityWhole)
{
    std::strcpy(script_.selected.ProductName, "flatbed:1");
    script_.selected.Id = 7;
    twain_select_source();
    // The records are compared byte for byte, so fields the test did not name must arrive as well.
    EXPECT_EQ(std::memcmp(&twain_state().source, &script_.selected, sizeof(TW_IDENTITY)), 0);
    EXPECT_EQ(script_.requests, (std::vector<Request>{{DG_CONTROL, DAT_PARENT, MSG_OPENDSM, false},
                                                      {DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, false},
                                                      {DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, false},
                                                      {DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, false}}));
}

TEST_F(TwainAcquire, CancellingSelectSourceLeavesTheSourceAsItWas)
{
    std::strcpy(twain_state().source.ProductName, "before");
    std::strcpy(script_.selected.ProductName, "after");
    script_.user_select = TWRC_CANCEL;
    twain_select_source();
    EXPECT_STREQ(twain_state().source.ProductName, "before");
}

TEST_F(TwainAcquire, AcquireAsksTheDefaultSourceForOneUncompressedImageInMemory)
{
    std::strcpy(twain_state().source.ProductName, "chosen");
    script_.info = image(2, 1, 1, 8);
    script_.blocks = {block(TWRC_XFERDONE, 2, 1, 0, 2, {1, 2})};
    twain_acquire();
    EXPECT_EQ(script_.opened_with.Id, 0u);
    EXPECT_STREQ(script_.opened_with.ProductName, "");
    // The capabilities in the order they must be set. The pixel type is the one sent as a list,
    // which is why index 2 has the larger container in the loop below.
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{CAP_XFERCOUNT, TWON_ONEVALUE},
                                                                 {ICAP_XFERMECH, TWON_ONEVALUE},
                                                                 {ICAP_PIXELTYPE, TWON_ENUMERATION},
                                                                 {ICAP_PIXELFLAVOR, TWON_ONEVALUE},
                                                                 {ICAP_COMPRESSION, TWON_ONEVALUE}};
    ASSERT_EQ(script_.capabilities.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script_.capabilities[i].Cap, expected[i].first) << i;
        EXPECT_EQ(script_.capabilities[i].ConType, expected[i].second) << i;
        EXPECT_EQ(script_.containers[i].size(), i == 2 ? 19u : 6u) << i;
    }
    // CAP_XFERCOUNT: a 16-bit integer 1.
    EXPECT_EQ(script_.containers[0], (std::vector<uint8_t>{1, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(script_.source_enabled);
    // The pending transfer has to be ended even though the one image arrived whole.
    EXPECT_TRUE(asked(DAT_PENDINGXFERS, MSG_ENDXFER));
    expect_shut_down();
}

// One image of 2 x 2 pixels: its layout, the bytes of both rows with their padding, and the pixels
// the document must hold.
struct PixelCase {
    const char* name;
    int16_t samples, bits;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels;
};
class TwainPixels : public TwainAcquire, public testing::WithParamInterface<PixelCase> {};

// Grey 0 and 255 give black and white with an opaque top byte; a chunky
// triple gives the pixel in that order. Each row's padding is skipped.
TEST_P(TwainPixels, BlocksBecomeTheDocumentsPixels)
{
    const PixelCase& c = GetParam();
    // Both rows have the same length, so half the bytes make one row. Grey has 6 bytes, giving 3
    // per row: two pixels and one byte of padding. Colour has 14, giving 7: two triples and one of
    // padding.
    const uint32_t row_bytes = uint32_t(c.bytes.size() / 2);
    script_.info = image(2, 2, c.samples, c.bits);
    // One row comes per block. TWRC_SUCCESS announces that more follows, and TWRC_XFERDONE marks
    // the block that completes the image.
    script_.blocks = {block(TWRC_SUCCESS, 2, 1, 0, row_bytes, {c.bytes.begin(), c.bytes.begin() + row_bytes}),
                      block(TWRC_XFERDONE, 2, 1, 1, row_bytes, {c.bytes.begin() + row_bytes, c.bytes.end()})};
    twain_acquire();
    EXPECT_EQ(acquired_pixels(), c.pixels);
    DocumentRecord* document = front_document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->resolution, 300.0f);
    EXPECT_EQ(document->changed, 1);
    EXPECT_EQ(name_of(document), "Untitled");
    expect_shut_down();
}
const PixelCase kPixelCases[] = {
    {"grey", 1, 8, {0, 255, 9, 0x80, 0x40, 7}, {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF404040}},
    {"rgb",
     3,
     24,
     {0x12, 0x34, 0x56, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 0},
     {0xFF123456, 0xFF010203, 0xFF040506, 0xFF070809}},
};
// The case's name becomes part of the test's name, where gtest accepts letters, digits and
// underscores and demands that no two are alike.
INSTANTIATE_TEST_SUITE_P(Kinds, TwainPixels, testing::ValuesIn(kPixelCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A 2 x 3 image in planes: a block that passes the red plane's end carries
// on in the green plane's first row, whether the source counts its row
// offsets per plane or across the planes; rows past the third plane are
// dropped.
class TwainPlanar : public TwainAcquire, public testing::WithParamInterface<bool> {};
TEST_P(TwainPlanar, ABlockSplitMidPlaneContinuesInTheNextPlane)
{
    const bool offsets_across_planes = GetParam();
    script_.info = image(2, 3, 3, 24, true);
    // Makes a two-pixel row from each value: 0x10 becomes 0x10, 0x11. The plane and the row can
    // then be read off the first value.
    auto rows = [](std::initializer_list<uint8_t> values) {
        std::vector<uint8_t> bytes;
        for (uint8_t v : values)
            bytes.insert(bytes.end(), {v, uint8_t(v + 1)});
        return bytes;
    };
    // Three planes of three rows make nine rows, and the blocks bring 2, 3, 4 and 1. The third
    // block starts at green row 2, which is offset 2 within its plane or 3 + 2 = 5 across the
    // planes. The first pixel collects 0x10, 0x20 and 0x30 into 0x102030.
    script_.blocks = {
        block(TWRC_SUCCESS, 2, 2, 0, 2, rows({0x10, 0x12})),
        block(TWRC_SUCCESS, 2, 3, 2, 2, rows({0x14, 0x20, 0x22})), // red row 2, green rows 0, 1
        block(TWRC_SUCCESS, 2, 4, offsets_across_planes ? 5 : 2, 2, rows({0x24, 0x30, 0x32, 0x34})),
        block(TWRC_XFERDONE, 2, 1, offsets_across_planes ? 9 : 3, 2, rows({0x99})), // past the blue plane
    };
    twain_acquire();
    // The new canvas is zero, so the top byte stays 0.
    EXPECT_EQ(acquired_pixels(),
              (std::vector<uint32_t>{0x102030, 0x112131, 0x122232, 0x132333, 0x142434, 0x152535}));
}
INSTANTIATE_TEST_SUITE_P(Offsets, TwainPlanar, testing::Bool());

TEST_F(TwainAcquire, ABlockAnsweredCheckStatusIsAskedAgainAndStoresNothing)
{
    script_.info = image(2, 1, 1, 8);
    // The closing block has no rows, so any 0x77 found in the canvas could only have come from the
    // block that must be ignored.
    script_.blocks = {block(TWRC_CHECKSTATUS, 2, 1, 0, 2, {0x77, 0x77}),
                      block(TWRC_XFERDONE, 2, 0, 0, 2, {})};
    twain_acquire();
    EXPECT_EQ(acquired_pixels(), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(script_.next_block, 2u);
}

TEST_F(TwainAcquire, CloseRequestBeforeAnyImageEndsWithNoDocument)
{
    script_.source_event = MSG_CLOSEDSREQ;
    twain_acquire();
    EXPECT_EQ(front_document(), nullptr);
    // The source asked to close before an image was ready, so the program must not even ask for
    // its description; disabling and closing still follow.
    EXPECT_FALSE(asked(DAT_IMAGEINFO, MSG_GET));
    EXPECT_TRUE(asked(DAT_USERINTERFACE, MSG_DISABLEDS));
    EXPECT_TRUE(asked(DAT_IDENTITY, MSG_CLOSEDS));
    expect_shut_down();
}

// An image description the program must turn down, with the name its test is given.
struct RefusedCase {
    const char* name;
    TW_IMAGEINFO info;
};
class TwainRefused : public TwainAcquire, public testing::WithParamInterface<RefusedCase> {};
TEST_P(TwainRefused, GivesAlert50AndNoDocument)
{
    script_.info = GetParam().info;
    twain_acquire();
    EXPECT_EQ(front_document(), nullptr);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertTwainBadImage);
    // The refusal comes from the description alone, before any pixels are requested. The transfer
    // the source had announced must still be ended.
    EXPECT_FALSE(asked(DAT_IMAGEMEMXFER, MSG_GET));
    EXPECT_TRUE(asked(DAT_PENDINGXFERS, MSG_ENDXFER));
    expect_shut_down();
}
// A 4 x 4 grey image would be accepted otherwise, so compression is the one reason left for
// refusing it.
TW_IMAGEINFO compressed()
{
    TW_IMAGEINFO info = image(4, 4, 1, 8);
    info.Compression = 1;
    return info;
}
const RefusedCase kRefusedCases[] = {
    {"width_minus_one", image(-1, 4, 1, 8)},
    {"height_minus_one", image(4, -1, 3, 24)},
    {"compressed", compressed()},
    {"one_bit", image(4, 4, 1, 1)},
    {"sixteen_bit_grey", image(4, 4, 1, 16)},
};
INSTANTIATE_TEST_SUITE_P(Images, TwainRefused, testing::ValuesIn(kRefusedCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TwainAcquire, FailureOrCancelDuringTheTransferDiscardsTheDocument)
{
    for (const uint16_t answer : {TWRC_FAILURE, TWRC_CANCEL}) {
        // Assigning in place keeps g_script pointing at the same object while clearing the
        // requests and the block index of the round before.
        script_ = Script{};
        script_.info = image(2, 2, 1, 8);
        // The first block stores a row, so the second answer arrives when a partly filled document
        // already exists.
        script_.blocks = {block(TWRC_SUCCESS, 2, 1, 0, 2, {1, 2}), block(answer, 0, 0, 0, 0, {})};
        twain_acquire();
        EXPECT_EQ(front_document(), nullptr) << answer;
        expect_shut_down();
    }
}

TEST_F(TwainAcquire, EnablingRefusedClosesTheSourceAndUnloadsTheManager)
{
    script_.enable = TWRC_FAILURE;
    twain_acquire();
    EXPECT_TRUE(asked(DAT_IDENTITY, MSG_CLOSEDS));
    // A source that refused to be enabled must not be disabled; it is only closed.
    EXPECT_FALSE(asked(DAT_USERINTERFACE, MSG_DISABLEDS));
    expect_shut_down();
}

TEST_F(TwainAcquire, WithoutAManagerBothCommandsSayNotAvailable)
{
    script_.open_manager = TWRC_FAILURE;
    NotAvailableNotes notes;
    // Both commands run under the same NotAvailableNotes object, so its texts stand in the order
    // of the commands.
    twain_acquire();
    twain_select_source();
    ASSERT_EQ(NotAvailableNotes::texts().size(), 2u);
    EXPECT_NE(NotAvailableNotes::texts()[0].find("no scanner interface"), std::string::npos);
    EXPECT_NE(NotAvailableNotes::texts()[1].find("no scanner interface"), std::string::npos);
    EXPECT_FALSE(asked(DAT_IDENTITY, MSG_OPENDS));
}

TEST_F(TwainAcquire, WithoutASourceAcquireSaysSoAndKeepsTheManager)
{
    script_.open_source = TWRC_FAILURE;
    NotAvailableNotes notes;
    twain_acquire();
    ASSERT_EQ(NotAvailableNotes::texts().size(), 1u);
    EXPECT_NE(NotAvailableNotes::texts()[0].find("no scanner or camera"), std::string::npos);
    EXPECT_TRUE(twain_state().manager_loaded);
    EXPECT_FALSE(asked(DAT_CAPABILITY, MSG_SET));
    // A missing source leaves the manager loaded, so the test unloads it itself.
    twain_unload_manager();
}

// Blocks that claim more than the buffer or the document holds store only
// what lies inside both (the sanitizers watch every byte read and written).
TEST_F(TwainAcquire, BlocksAreBoundedByTheBufferAndTheDocument)
{
    // The document is opened directly and no manager takes part, so the calls below exercise the
    // storing alone on a 3 x 2 grey canvas.
    ASSERT_TRUE(acquire_begin(3, 2, 0));
    const TW_IMAGEINFO grey = image(3, 2, 1, 8);
    const uint8_t buffer[6] = {1, 2, 3, 4, 5, 6};
    TwainPlanes planes;
    auto store = [&](uint32_t columns, uint32_t rows, uint32_t x, uint32_t y, uint32_t step, uint32_t bytes) {
        TW_IMAGEMEMXFER b;
        b.Columns = columns;
        b.Rows = rows;
        b.XOffset = x;
        b.YOffset = y;
        b.BytesPerRow = step;
        twain_store_block(grey, b, buffer, bytes, planes);
    };
    // Six bytes at three per row hold two rows, whatever the block claims, and they fill the whole
    // canvas.
    store(3, 100, 0, 0, 3, 6);         // rows past the buffer: two stored
    // Column 2 is the last of three, so just the first byte is stored. It replaces the 6 in the
    // lower right corner with 1, which explains the last expected pixel.
    store(5, 1, 2, 1, 5, 6);           // columns past the right edge: one stored
    store(3, 1, 0, 40000, 3, 6);       // a row below the document: nothing
    store(3, 2, 0, 0, 2, 6);           // a row longer than its bytes per row: nothing
    store(0x80000000u, 1, 0, 0, 3, 6); // a count past any size: nothing
    std::vector<uint32_t> pixels(6);
    for (int16_t y = 0; y < 2; ++y)
        ASSERT_TRUE(tile_grid_get_row(&g_acquired_document->color_plane, y, 0, 3, &pixels[size_t(y) * 3]));
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505,
                                             0xFF010101}));
    acquire_end(false);
}

} // namespace

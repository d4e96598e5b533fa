// The recording fan-out: which sessions get a recorded item, in which order,
// and what happens when one of them cannot take it.
#include "raster/picture.h"
#include "script/recording.h"

#include "script/script_token.h"
#include "script/session.h"

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/artist_name.h"
#include "shell/front_document.h"
#include "toolkit/random.h"

#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Collects what a stream session is handed.
class Collector : public SessionStream {
  public:
    // Appends instead of replacing, so a test that records several tokens sees them end to end in
    // the order they were sent. The last two arguments are ignored.
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.insert(got.end(), bytes, bytes + count);
    }
    Bytes got;
};

// Stream sessions linked into the session list stand for recording targets:
// the fan-out treats every kind alike.
class Fanout : public testing::Test {
  protected:
    void SetUp() override
    {
        session_list_reset();
        recording_state() = RecordingState{};
        net_recording_state() = NetRecordingState{};
        clear_alert_log();
    }
    void TearDown() override
    {
        // The list node is a member of the session itself, so each session is unlinked before it
        // is freed; otherwise the list would keep pointing into freed memory.
        for (Session* s : made_) {
            list_unlink(&s->links);
            session_free(s);
        }
        net_recording_state() = NetRecordingState{};
        recording_state() = RecordingState{};
    }
    // Opens a stream session and links it at the tail of the session list, so the fan-out meets
    // targets in the order a test creates them. The fixture keeps the pointer and frees the
    // session in TearDown.
    Session* target(Collector* c, uint16_t flags)
    {
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        EXPECT_TRUE(s);
        s->stream = c;
        s->flags = flags;
        list_insert_after(session_list()->previous, &s->links);
        made_.push_back(s);
        return s;
    }
    std::vector<Session*> made_;
};

// The layout is token number, aux value, 32-bit length and then data, all high byte first. The
// length counts the 8-byte header too: 8 + 2 = 10 here.
const Bytes kUseBrushGrid = {0, 6, 0, 55, 0, 0, 0, 10, 0, 1}; // record_param16(55, 1)

TEST_F(Fanout, EveryRecordingTargetGetsTheWholeTokenAndNoOtherSession)
{
    Collector a, open_only, b;
    // The flag words differ in bit 0x0040: 0x0042 and 0x0046 carry it and receive the token, while
    // 0x0002 lacks it and must stay empty.
    target(&a, 0x0042);
    target(&open_only, 0x0002);
    target(&b, 0x0046);
    record_param16(55, 1);
    EXPECT_EQ(a.got, kUseBrushGrid);
    EXPECT_EQ(b.got, kUseBrushGrid);
    EXPECT_TRUE(open_only.got.empty());
}

TEST_F(Fanout, TheWritersStoreTheDocumentedTokens)
{
    Collector c;
    target(&c, 0x0042);
    // A negative value shows that all 32 bits are stored: -2 becomes FF FF FF FE, and the length
    // is 8 + 4 = 12.
    record_param32(25, -2);
    record_token_aux(7, 1);
    // The length byte and four letters make 5 bytes, padded to 6 to keep the data even, so the
    // token's length is 8 + 6 = 14.
    record_pstring_token(47, reinterpret_cast<const uint8_t*>("\x04next"));
    record_script_version(8);
    record_reference_rectangle(nullptr, OktRect{1, 2, 3, 4});
    // Fixes the generator's state before recording, so that the token's first four data bytes are
    // known to be 1, 2, 3, 4.
    g_randomState = 0x01020304;
    g_randomSeeded = 1;
    record_start_random(0x7F000001);
    const Bytes rows[] = {
        {0, 5, 0, 25, 0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFE},     // token 5, 32-bit value
        {0, 7, 0, 1, 0, 0, 0, 8},                               // colour, aux 1
        {0, 47, 0, 0, 0, 0, 0, 14, 4, 'n', 'e', 'x', 't', 0},   // padded name
        {0x01, 0x07, 0, 0, 0, 0, 0, 10, 0, 8},                  // version 8
        {0, 54, 0, 0, 0, 0, 0, 16, 0, 1, 0, 2, 0, 3, 0, 4},     // top, left, bottom, right
        {0, 105, 0, 0, 0, 0, 0, 16, 1, 2, 3, 4, 0x7F, 0, 0, 1}, // random state, brush seed
    };
    Bytes want;
    for (const Bytes& row : rows)
        want.insert(want.end(), row.begin(), row.end());
    // Comparing the whole stream at once also checks the order of the tokens and that no stray
    // byte stands between them.
    EXPECT_EQ(c.got, want);
}

TEST_F(Fanout, ACompoundCommandRecordsOnlyItsOwnToken)
{
    Collector c;
    target(&c, 0x0042);
    // The call returns the previous setting and sets suppression. The caller keeps that value,
    // because an inner bracket must put back 1 and not switch recording on again.
    const uint8_t former = suppress_recording();
    EXPECT_EQ(former, 0);
    EXPECT_EQ(suppress_recording(), 1); // nested bracket sees it set
    record_token_aux(41, 0);            // the nested steps
    // Suppression is a flag and not a depth count: after two calls to suppress, this single
    // restore to 0 is enough for token 37 to be recorded.
    set_recording_suppressed(former);
    record_token_aux(37, 0); // the compound command itself
    EXPECT_EQ(c.got, (Bytes{0, 37, 0, 0, 0, 0, 0, 8}));
}

TEST_F(Fanout, NothingIsRecordedWhileAnotherSiteHoldsTheFloor)
{
    Collector c;
    target(&c, 0x0042);
    // The target keeps its recording flag; the floor state alone holds the token back.
    net_recording_state().other_site_holds_floor = true;
    record_param16(55, 1);
    EXPECT_TRUE(c.got.empty());
}

TEST_F(Fanout, APlaybackWhileHoldingTheFloorGoesToTheCollaborationAlone)
{
    Collector local, stream, reader_bytes;
    target(&local, 0x0042);
    Session* stream_session = target(&stream, 0x0046);
    // The reader and script sessions have no flags, so they are no targets. They serve as
    // identities to compare with the current player, which is why they can share one collector.
    Session* reader = target(&reader_bytes, 0);
    Session* script = target(&reader_bytes, 0);
    NetRecordingState& net = net_recording_state();
    net.streams_recording = true;
    net.stream_session = stream_session;
    net.reader_session = reader;
    recording_state().playback_running = 1;

    // The player is a script and not the collaboration's reader, so the token goes out on the
    // stream session, while the local target is passed over although its flag is set.
    recording_state().current_player_session = script;
    record_param16(55, 1);
    EXPECT_TRUE(local.got.empty());
    EXPECT_EQ(stream.got, kUseBrushGrid);

    // What the collaboration sent is replayed without being echoed.
    stream.got.clear();
    recording_state().current_player_session = reader;
    record_param16(55, 1);
    EXPECT_TRUE(stream.got.empty());
    EXPECT_TRUE(local.got.empty());
}

TEST_F(Fanout, ATargetThatCannotStoreStopsAndTheUserIsTold)
{
    Collector before, after;
    target(&before, 0x0042);
    // The failing session stands between two working ones, so the test covers both a target served
    // before the failure and one that comes after it.
    Session* broken = target(nullptr, 0x0042); // a stream with nowhere to go
    target(&after, 0x0042);
    record_param16(55, 1);
    // Losing the flag takes the session out of the fan-out. The next token is therefore not tried
    // on it, and the alert count stays at 1.
    EXPECT_FALSE(broken->flags & kSessionRecordingTarget);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertRecordingStopped);
    // The others go on recording, whole tokens each.
    record_token_aux(35, 0);
    Bytes want = kUseBrushGrid;
    want.insert(want.end(), {0, 35, 0, 0, 0, 0, 0, 8});
    EXPECT_EQ(before.got, want);
    EXPECT_EQ(after.got, want);
    EXPECT_EQ(alert_log().size(), 1u);
}

// A new recording in an empty resource-file library.
class StartRecording : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.made());
        Bytes empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "scripts.rsr", empty));
        ref_ = OktOpenResFile((dir_ / "scripts.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(ref_, 0);
        session_list_reset();
        // The library is the resource file just opened; -1 and null leave the remaining two slots
        // without a file.
        session_library_files() = {kSessionResourceChunks, ref_, -1, nullptr};
        recording_state() = RecordingState{};
    }
    void TearDown() override
    {
        session_library_files() = {};
        // TearDown runs even when an assertion in SetUp fails, and ref_ is then still 0 or an
        // error value, which must not be closed.
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    // The first `n` bytes of the library's first script; `all` tells whether
    // that was the whole script.
    Bytes stored(size_t n, bool* all)
    {
        *all = false;
        Session* r = session_open(kSessionResourceChunks, 0, 1, nullptr);
        if (r == nullptr)
            return {};
        Bytes got(n);
        EXPECT_EQ(session_get_bytes(r, got.data(), int32_t(got.size()), kItemBytes), kSessionReadDone);
        // One more byte is requested after the expected ones. If the session reports no more data,
        // the script is exactly `n` bytes long.
        uint8_t more;
        *all = session_get_bytes(r, &more, 1, kItemBytes) == kSessionNoMoreData;
        session_close(r);
        session_free(r);
        return got;
    }

    TempFolder dir_;
    int16_t ref_ = 0;
};

TEST_F(StartRecording, AScriptWithoutInitialStateBeginsWithVersionArtistAndTime)
{
    std::memcpy(recording_state().artist_name, "\x04Ruth", 5);

    Session* s = start_recording(false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->flags & 0x0042, 0x0042);
    record_token_aux(35, 0); // reaches the new recording through the fan-out
    // The last bytes must be in the library before stored() reads the script back through a
    // session of its own.
    session_flush(s);
    session_free(s);

    bool all = false;
    // Version 8 + 2, artist 8 + 6 (length byte, four letters, one pad byte), time 8 + 14 (seven
    // 16-bit fields) and token 35 with 8: 54 bytes together.
    const Bytes got = stored(8 + 2 + 14 + 8 + 14 + 8, &all);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(all);
    const Bytes head = {0x01, 0x07, 0, 0,   0,   0,   0,   10, 0, 8,  0, 13, 0, 0, 0, 0,
                        0,    14,   4, 'R', 'u', 't', 'h', 0,  0, 11, 0, 0,  0, 0, 0, 22};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
    // The head takes 32 bytes and ends with the time token's own header, so the year is at 32 and
    // the month at 34. They come from the clock and can only be checked for range.
    const int year = got[32] << 8 | got[33];
    const int month = got[34] << 8 | got[35];
    EXPECT_GE(year, 2024);
    EXPECT_TRUE(month >= 1 && month <= 12);
    EXPECT_EQ(Bytes(got.end() - 8, got.end()), (Bytes{0, 35, 0, 0, 0, 0, 0, 8}));
}

TEST_F(StartRecording, ARectangularSelectionAddsItsReferenceRectangle)
{
    DocumentRecord document;
    document.type = kFloaterImage;
    document.is_document = 1;
    document.has_selection = 1;
    document.rect_selection = 1;
    document.selection_rect = OktRect{10, 20, 110, 220};
    g_front_document = &document;

    Session* s = start_recording(false);
    // The document is a local variable, so the global pointer is cleared before the assertion,
    // which could leave the test early and let it dangle.
    g_front_document = nullptr;
    ASSERT_TRUE(s);
    session_flush(s);
    session_free(s);

    // 263, 13 (an empty name), 11, then 54 with top, left, bottom, right.
    bool all = false;
    // The empty name still takes 2 data bytes, its zero length byte and a pad. The total is 10 +
    // 10 + 22 + 16 = 58.
    const Bytes got = stored(8 + 2 + 8 + 2 + 8 + 14 + 16, &all);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(all);
    EXPECT_EQ(Bytes(got.end() - 16, got.end()),
              (Bytes{0, 54, 0, 0, 0, 0, 0, 16, 0, 10, 0, 20, 0, 110, 0, 220}));
}

} // namespace

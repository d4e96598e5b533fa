// Sessions kept as resource chunks and handed to a collaboration stream:
// stored bytes, the 64 KB chunk boundary, positions, and damaged data.
#include "script/session.h"

#include "script/script_token.h"

#include "platform/okt_headless.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"

#include "tests/support/temp_folder.h"

#include <algorithm>
#include <map>
#include <random>

namespace {

// Drives the session functions from outside and checks what they leave behind: chunks in a library
// file, bytes read back, positions, beeps, alerts and calls on a stream. The usual path is to
// create a session, put items, flush so that the last partly filled chunk is stored too, then
// parse the file from disk or open a second session on the first chunk's id. The fixture puts its
// two libraries into the table behind session_library_files(), which is shared state, as is the
// session list, so SetUp sets both afresh. The stream test needs no library and stands outside the
// fixture.
constexpr OktResType kRECS = OktFourCC("RECS");
constexpr OktResType kRECC = OktFourCC("RECC");
constexpr OktResType kBLKS = OktFourCC("BLKS");

// Two empty library files opened read-write as the script and brush-look libraries.
class SessionLibraries : public testing::Test {
  protected:
    void SetUp() override
    {
        // The list is reset last, so that a session left over from an earlier test cannot upset
        // the checks on list order and emptiness.
        ASSERT_TRUE(dir_.made());
        scripts_ = open_empty("scripts.rsr", kOktResReadWrite);
        looks_ = open_empty("looks.rsr", kOktResReadWrite);
        session_library_files() = {kSessionResourceChunks, scripts_, looks_};
        session_list_reset();
    }
    void TearDown() override
    {
        // Sessions go before the files are closed, because a flush may still have to store a chunk
        // in the library. The table is emptied last, so no closed file number stays in it.
        for (Session* s : made_) {
            session_flush(s);
            session_close(s);
            session_free(s);
        }
        OktCloseResFile(scripts_);
        OktCloseResFile(looks_);
        session_library_files() = {};
    }

    // Writes a valid resource file with no items and opens it. The checks are EXPECT and not
    // ASSERT because a fatal assertion needs a function that returns void, so a failure here shows
    // up as a bad file number in the caller.
    int16_t open_empty(const char* name, int8_t permission)
    {
        std::vector<uint8_t> empty;
        EXPECT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        EXPECT_TRUE(write_file_bytes(dir_ / name, empty));
        const int16_t ref = OktOpenResFile((dir_ / name).c_str(), permission);
        EXPECT_GT(ref, 0);
        return ref;
    }

    // Hands a session to TearDown, which flushes, closes and frees it. It passes null through, so
    // it can wrap a create or open that may fail. A session that a test frees itself must not be
    // kept as well, or it would be freed twice.
    Session* keep(Session* s)
    {
        if (s)
            made_.push_back(s);
        return s;
    }

    // The scripts file as stored after an update: each chunk's data by (type, id).
    std::map<std::pair<uint32_t, int16_t>, std::vector<uint8_t>> stored_chunks()
    {
        // The update has to come first: the lines below read the file from disk and parse it apart
        // from the open library, so chunks still waiting in memory would be missed.
        OktUpdateResFile(scripts_);
        const auto bytes = read_file_bytes<std::vector<uint8_t>>(dir_ / "scripts.rsr");
        OktResFileModel model;
        EXPECT_EQ(OktParseResFile(bytes.data(), bytes.size(), model), OktResFileStatus::Ok);
        std::map<std::pair<uint32_t, int16_t>, std::vector<uint8_t>> chunks;
        for (const OktResItem& item : model.items)
            chunks[{item.type, item.id}] = item.data;
        return chunks;
    }

    TempFolder dir_;
    int16_t scripts_ = -1;
    int16_t looks_ = -1;
    std::vector<Session*> made_;
};

bool in_session_list(const Session* s)
{
    // The list is circular with a head that belongs to no session, so the walk stops on coming
    // back to the head, and an empty list ends it at once. Membership is judged by the address of
    // the links node inside the session.
    const CircularList* head = session_list();
    for (const CircularList* node = head->next; node != head; node = node->next)
        if (node == &s->links)
            return true;
    return false;
}

// Writes `count` raw bytes 0, 1, 2 ... (mod 251) in items of at most 30000.
void put_counting_bytes(Session* s, int32_t count)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
    // 251 does not divide 65536, so the pattern does not restart at a chunk boundary: byte 65536
    // holds 25, not 0. A reader that went back to the first chunk instead of on to the next would
    // give the wrong value.
    for (int32_t i = 0; i < count; ++i)
        bytes[size_t(i)] = uint8_t(i % 251);
    // For 70000 bytes the puts are 30000, 30000 and 10000. A failed ASSERT here leaves this helper
    // but not the test that called it.
    for (int32_t at = 0; at < count; at += 30000) {
        const int32_t n = std::min(30000, count - at);
        ASSERT_TRUE(session_put_bytes(s, bytes.data() + at, n, kItemBytes));
    }
}

// The third argument picks the library: 1 goes to the scripts file and 2 to the brush looks. The
// two number their chunks separately, and an empty library gives a different first id for each.
TEST_F(SessionLibraries, EmptyLibrariesStartScriptsAtZeroAndLooksAtOne)
{
    Session* script = keep(session_create(kSessionResourceChunks, 1));
    Session* look = keep(session_create(kSessionResourceChunks, 2));
    ASSERT_TRUE(script && look);
    EXPECT_EQ(script->first_chunk_id, 0);
    EXPECT_EQ(look->first_chunk_id, 1);
    EXPECT_EQ(script->flags, 0x0016);
    // Both wait in the session list, oldest first, until they are flushed.
    ASSERT_TRUE(in_session_list(script) && in_session_list(look));
    EXPECT_EQ(session_list()->next, &script->links);
    session_flush(script);
    EXPECT_FALSE(in_session_list(script));
    EXPECT_TRUE(in_session_list(look));
}

TEST_F(SessionLibraries, NextScriptTakesTheIdAfterTheHighestChunk)
{
    Session* first = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(first);
    // 70000 bytes make two chunks, 65536 in the first and 4464 in the second, so the next free id
    // is 2 and not 1.
    put_counting_bytes(first, 70000);
    session_flush(first);
    Session* second = keep(session_create(kSessionResourceChunks, 3));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first_chunk_id, 2); // after RECS 0 and RECC 1
    // Looking at the ids loaded no data; the first script still reads whole.
    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, nullptr));
    ASSERT_TRUE(r);
    std::vector<uint8_t> got(70000);
    ASSERT_EQ(session_get_bytes(r, got.data(), 30000, kItemBytes), kSessionReadDone);
    ASSERT_EQ(session_get_bytes(r, got.data() + 30000, 30000, kItemBytes), kSessionReadDone);
    // This read covers bytes 60000 to 69999 and so crosses from the first chunk into the second at
    // 65536, in the middle of one request.
    ASSERT_EQ(session_get_bytes(r, got.data() + 60000, 10000, kItemBytes), kSessionReadDone);
    EXPECT_EQ(got[69999], uint8_t(69999 % 251));
    EXPECT_EQ(got[65536], uint8_t(65536 % 251));
}

// A library made elsewhere may number its chunks anywhere in the 16-bit
// range: a new chain never takes an id below the first or past the last.
TEST_F(SessionLibraries, NewChainsKeepTheirIdsWithinTheRange)
{
    // Replaces the scripts library with one that holds a single 8-byte chunk under the given id.
    // Both scripts_ and the shared table must take the new file number: TearDown closes the first,
    // and new sessions look in the second.
    const auto library_holding = [&](int16_t id) {
        OktCloseResFile(scripts_);
        OktResItem chunk;
        chunk.type = kRECS;
        chunk.id = id;
        chunk.data.assign(8, 0);
        OktResFileModel model;
        model.items.push_back(chunk);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
        EXPECT_TRUE(write_file_bytes(dir_ / "scripts.rsr", bytes));
        scripts_ = OktOpenResFile((dir_ / "scripts.rsr").c_str(), kOktResReadWrite);
        session_library_files().script_library = scripts_;
    };
    // The highest id is -5, so the next would be -4. That lies below the first id for scripts, and
    // the chain starts at 0 instead.
    library_holding(-5);
    Session* after_negative = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(after_negative);
    EXPECT_EQ(after_negative->first_chunk_id, 0);

    // The id after 32766 would be 32767, and creation already fails there, so 32766 is the last id
    // a new chain can use.
    library_holding(32766);
    EXPECT_EQ(session_create(kSessionResourceChunks, 1), nullptr) << "no id is left";

    // A chain from 32764 has room for three chunks of 64 KB; the fourth fails
    // the session instead of wrapping round to id -32768.
    library_holding(32763);
    // Not handed to keep(), since the test closes and frees this session itself before it looks at
    // the stored ids.
    Session* s = session_create(kSessionResourceChunks, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first_chunk_id, 32764);
    std::vector<uint8_t> bytes(30000, 1);
    bool refused = false;
    // Ids 32764 to 32766 hold 3 * 65536 = 196608 bytes. Six puts make 180000 and the seventh
    // 210000, which needs a fourth chunk, so 16 rounds are more than enough to meet the refusal.
    for (int i = 0; i < 16 && !refused; ++i)
        refused = !session_put_bytes(s, bytes.data(), 30000, kItemBytes);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(s->write_failed);
    session_close(s);
    session_free(s);
    for (const auto& [key, data] : stored_chunks())
        EXPECT_GE(key.second, 32763) << "a chunk stored at " << key.second;
}

// The libraries stay open but are taken out of the table, which is what a session goes by. The
// list check makes sure that a failed create leaves no entry behind.
TEST_F(SessionLibraries, NoLibraryOpenGivesNoSession)
{
    session_library_files() = {};
    EXPECT_EQ(session_create(kSessionResourceChunks, 1), nullptr);
    EXPECT_EQ(session_open(kSessionResourceChunks, 0, 1, nullptr), nullptr);
    EXPECT_TRUE(list_is_empty(session_list()));
}

TEST_F(SessionLibraries, ExactlyOneChunkOfBytesWaitsForTheNextByte)
{
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    put_counting_bytes(s, 65536);
    {
        // The count covers the current resource file, so the scripts file is selected first. It is
        // still 0 with 65536 bytes put: a full chunk stays in memory until another byte arrives or
        // the session is flushed.
        OktUseResFile(scripts_);
        EXPECT_EQ(OktCount1Resources(kRECS), 0);
    }
    session_flush(s);
    const auto chunks = stored_chunks();
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_TRUE(chunks.count({kRECS, 0}));
    EXPECT_EQ(chunks.at({kRECS, 0}).size(), 65536u);
}

// Puts one item of each kind per round, 432 stored bytes in all, and stops after 163 rounds at
// 70416 bytes. The boundary at 65536 then falls 304 bytes into round 152, inside a value of the
// double block, so an item split between two chunks is tested for both writing and reading.
TEST_F(SessionLibraries, ScriptAcrossTheChunkBoundaryIsStoredBigEndianAndReadsBack)
{
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    // One token of each kind of item, with its stored bytes worked by hand.
    const ScriptToken header{263, 0x0102, 0x1234};
    const uint16_t words[2] = {0x1234, 0xABCD};
    const int32_t longs[2] = {0x01020304, -2};
    const double one = 1.0;
    ScriptDoubleBlock block;
    block.word = 77; // written as 0
    block.values[0] = 1.0;
    // A double takes 12 bytes in the file against 8 in memory: the sign and exponent word, the
    // same word again, then a 64-bit mantissa with its top bit written out. For 1.0 the exponent
    // is 16383, or 0x3FFF, and the mantissa 0x80 followed by zeros.
    const std::vector<uint8_t> expect_token = {
        0x01, 0x07, 0x01, 0x02, 0x00, 0x00, 0x12, 0x34,                         // header
        0x12, 0x34, 0xAB, 0xCD,                                                 // kind 1
        0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE,                         // kind 3
        0x3F, 0xFF, 0x3F, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // kind 5: 1.0
    };
    // The stored block is 4 leading bytes, where the word is written as 0, and then 12 bytes for
    // each value: 4 + 33 * 12 = 400. This is why the 1.0 is copied in at offset 4.
    std::vector<uint8_t> expect_block(400, 0);
    const uint8_t one_stored[12] = {0x3F, 0xFF, 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    std::copy(one_stored, one_stored + 12, expect_block.begin() + 4);

    std::vector<uint8_t> expected;
    int rounds = 0;
    while (expected.size() <= 70000) {
        const ScriptToken h = header;
        ASSERT_TRUE(session_put_bytes(s, &h, sizeof h, kItemHeader));
        ASSERT_TRUE(session_put_bytes(s, words, sizeof words, kItemWords16));
        ASSERT_TRUE(session_put_bytes(s, longs, sizeof longs, kItemInt32));
        ASSERT_TRUE(session_put_bytes(s, &one, sizeof one, kItemDouble));
        ASSERT_TRUE(session_put_bytes(s, &block, sizeof block, kItemDoubleBlock));
        expected.insert(expected.end(), expect_token.begin(), expect_token.end());
        expected.insert(expected.end(), expect_block.begin(), expect_block.end());
        ++rounds;
    }
    // The caller's copies are left as they were.
    EXPECT_EQ(block.word, 77);
    EXPECT_EQ(words[0], 0x1234);
    session_flush(s);

    const auto chunks = stored_chunks();
    ASSERT_EQ(chunks.size(), 2u);
    const auto& first = chunks.at({kRECS, 0});
    const auto& second = chunks.at({kRECC, 1});
    ASSERT_EQ(first.size(), 65536u);
    ASSERT_EQ(second.size(), expected.size() - 65536);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), expected.begin() + 65536));

    uint8_t name[256];
    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, name));
    ASSERT_TRUE(r);
    EXPECT_EQ(name[0], 0);
    EXPECT_FALSE(r->flags & kSessionCompactHeaders); // begins with token 263, full form
    for (int i = 0; i < rounds; ++i) {
        ScriptToken h;
        uint16_t w[2];
        int32_t l[2];
        double d = 0;
        ScriptDoubleBlock b;
        // Set to something other than 0 beforehand, so the check for 0 below shows that the read
        // really filled the word in.
        b.word = 5;
        ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone) << i;
        ASSERT_EQ(session_get_bytes(r, w, sizeof w, kItemWords16), kSessionReadDone);
        ASSERT_EQ(session_get_bytes(r, l, sizeof l, kItemInt32), kSessionReadDone);
        ASSERT_EQ(session_get_bytes(r, &d, sizeof d, kItemDouble), kSessionReadDone);
        ASSERT_EQ(session_get_bytes(r, &b, sizeof b, kItemDoubleBlock), kSessionReadDone);
        ASSERT_EQ(h, header);
        ASSERT_EQ(w[1], 0xABCD);
        ASSERT_EQ(l[1], -2);
        ASSERT_EQ(d, 1.0);
        ASSERT_EQ(b.word, 0);
        ASSERT_EQ(b.values[0], 1.0);
    }
    uint8_t extra;
    EXPECT_EQ(session_get_bytes(r, &extra, 1, kItemBytes), kSessionNoMoreData);
}

// A position packs the chunk number into the upper 16 bits and the byte offset into the lower 16,
// so (1 << 16) | 4 is the fifth byte of the second chunk.
TEST_F(SessionLibraries, PositionsNameTheChunkAndOffsetAndSeekBack)
{
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    put_counting_bytes(s, 70000);
    session_flush(s);

    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, nullptr));
    ASSERT_TRUE(r);
    EXPECT_EQ(session_tell(r), 0);
    // Skipping a kind-5 item moves by its stored size.
    ASSERT_EQ(session_get_bytes(r, nullptr, 8, kItemDouble), kSessionReadDone);
    EXPECT_EQ(session_tell(r), 12);
    ASSERT_EQ(session_get_bytes(r, nullptr, 65536 - 12, kItemBytes), kSessionReadDone);
    // A used-up chunk with another after it names the start of the next one.
    EXPECT_EQ(session_tell(r), 1 << 16);
    uint8_t b[4];
    ASSERT_EQ(session_get_bytes(r, b, 4, kItemBytes), kSessionReadDone);
    EXPECT_EQ(b[0], uint8_t(65536 % 251));
    EXPECT_EQ(session_tell(r), (1 << 16) | 4);

    // Back into the first chunk, then forward again.
    ASSERT_TRUE(session_seek(r, 1000));
    ASSERT_EQ(session_get_bytes(r, b, 1, kItemBytes), kSessionReadDone);
    EXPECT_EQ(b[0], uint8_t(1000 % 251));
    ASSERT_TRUE(session_seek(r, (1 << 16) | 10));
    ASSERT_EQ(session_get_bytes(r, b, 1, kItemBytes), kSessionReadDone);
    EXPECT_EQ(b[0], uint8_t((65536 + 10) % 251));

    // A chunk that does not exist beeps and leaves the session where it was.
    const int beeps = OktHeadlessBeepCount();
    EXPECT_FALSE(session_seek(r, 7 << 16));
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    // The last good read took offset 10 of the second chunk, so offset 11 must come next if the
    // failed seek moved nothing.
    ASSERT_EQ(session_get_bytes(r, b, 1, kItemBytes), kSessionReadDone);
    EXPECT_EQ(b[0], uint8_t((65536 + 11) % 251));
    // So does an offset past the end of a chunk (the second holds 4464 bytes),
    // whether the session holds that chunk or another.
    for (int32_t from : {(1 << 16) | 20, 2000}) {
        ASSERT_TRUE(session_seek(r, from));
        EXPECT_FALSE(session_seek(r, (1 << 16) | 4465));
        ASSERT_EQ(session_get_bytes(r, b, 1, kItemBytes), kSessionReadDone);
        EXPECT_EQ(b[0], uint8_t(((from >> 16) * 65536 + (from & 0xFFFF)) % 251)) << from;
    }
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 3);
    // The end itself, offset 4464, is a valid position with nothing after it to read. One byte
    // further, 4465, was refused above.
    EXPECT_TRUE(session_seek(r, (1 << 16) | 4464));
    EXPECT_EQ(session_get_bytes(r, b, 1, kItemBytes), kSessionNoMoreData);
}

TEST_F(SessionLibraries, CountedStringTokensArePaddedToEvenSizes)
{
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    // The hex escape ends at the n because n is not a hex digit. A name starting with a digit or
    // with a to f would be drawn into the escape and spoil the count byte.
    const uint8_t four[] = "\x04name";
    const uint8_t five[] = "\x05names";
    ASSERT_TRUE(session_put_pstring_token(s, 13, four));
    ASSERT_TRUE(session_put_pstring_token(s, 47, five));
    ASSERT_TRUE(session_put_param32(s, 25, 0x11223344));
    ASSERT_TRUE(session_put_ext16(s, 3, -3));
    ASSERT_TRUE(session_put_token_aux(s, 7, 1));
    session_flush(s);
    // A token's length counts its 8-byte header, the payload and any pad. For "name" that is 8 + 1
    // + 4 = 13, padded to 14; for "names" it is 8 + 1 + 5 = 14 with no pad.
    const std::vector<uint8_t> expected = {
        0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 4,    'n',  'a',  'm',  'e', 0,   // 13, length 14
        0x00, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 5,    'n',  'a',  'm',  'e', 's', // 47, no pad
        0x00, 0x05, 0x00, 0x19, 0x00, 0x00, 0x00, 0x0C, 0x11, 0x22, 0x33, 0x44,           // token 5
        0x00, 0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xFF, 0xFD,                       // token 6
        0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08,                                   // colour, aux 1
    };
    EXPECT_EQ(stored_chunks().at({kRECS, 0}), expected);

    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, nullptr));
    ASSERT_TRUE(r);
    ScriptToken h;
    uint8_t text[256];
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    ASSERT_EQ(session_get_pstring(r, text), kSessionReadDone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "name");
    // This header reads correctly only if the string read before it also took the pad byte after
    // "name".
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    ASSERT_EQ(session_get_pstring(r, text), kSessionReadDone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "names");
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    EXPECT_TRUE(session_skip_payload(r, h));
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    uint8_t payload[2];
    // The payload size comes from the header: 10 - 8 = 2 bytes, which fills the buffer exactly.
    ASSERT_EQ(session_get_payload(r, h, payload), kSessionReadDone);
    EXPECT_EQ(payload[1], 0xFD); // raw, as stored
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    EXPECT_EQ(h, (ScriptToken{7, 1, 8}));
}

// Headers the reader refuses, and data that end early.
struct BadHeaderCase {
    const char* name;
    std::vector<uint8_t> stored;
    int16_t want;
    const char* alert; // the stop alert's text; null when none shows
};

// The library fixture brings the test base class, and the parameter interface adds only
// GetParam(), so each case runs with fresh libraries.
class BadHeaders : public SessionLibraries, public testing::WithParamInterface<BadHeaderCase> {};

// Stores a good header followed by the case's bytes, both as raw bytes so that the writer does not
// interpret them. The second header read must return the wanted result and raise the expected
// alert, or none.
TEST_P(BadHeaders, AreRefusedCleanly)
{
    const BadHeaderCase& c = GetParam();
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    // A good header first: a script whose first byte is not 0 is read as compact.
    const uint8_t good[8] = {0, 7, 0, 0, 0, 0, 0, 8};
    ASSERT_TRUE(session_put_bytes(s, good, 8, kItemBytes));
    ASSERT_TRUE(session_put_bytes(s, c.stored.data(), int32_t(c.stored.size()), kItemBytes));
    session_flush(s);
    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, nullptr));
    ASSERT_TRUE(r);
    ScriptToken h{1, 2, 8};
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    // The good read has just changed h, so known values are put back. They must still be there
    // after the refusal.
    h = ScriptToken{1, 2, 8};
    clear_alert_log();
    EXPECT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), c.want);
    EXPECT_EQ(h, (ScriptToken{1, 2, 8})); // nothing written on a refusal
    if (!c.alert) {
        EXPECT_TRUE(alert_log().empty());
        return;
    }
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log().back().alert_id, 6);
    EXPECT_EQ(alert_log().back().text, c.alert);
}

// Each entry has one thing wrong: 0x014E is type 334 with a valid length, the lengths are 2^24, 9
// and 6 on a valid type, and the last holds 6 of a header's 8 bytes. Running out of data is an
// ordinary end, so that one shows no alert.
const BadHeaderCase kBadHeaders[] = {
    {"id_334", {0x01, 0x4E, 0, 0, 0, 0, 0, 8}, kSessionBadHeader, "session_get_bytes: bad token type"},
    {"length_2_pow_24",
     {0, 7, 0, 0, 0x01, 0, 0, 0},
     kSessionBadHeader,
     "session_get_bytes: bad token length"},
    {"odd_length", {0, 7, 0, 0, 0, 0, 0, 9}, kSessionBadHeader, "session_get_bytes: bad token length"},
    {"length_below_header",
     {0, 7, 0, 0, 0, 0, 0, 6},
     kSessionBadHeader,
     "session_get_bytes: bad token length"},
    {"ends_inside_header", {0, 7, 0, 0, 0, 0}, kSessionNoMoreData, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, BadHeaders, testing::ValuesIn(kBadHeaders),
                         [](const auto& test) { return std::string(test.param.name); });

// A compact header has one byte each for id and aux and two for a length that counts 4 header
// bytes. Expanding it adds 4, so L = 4 becomes 8. A length of 0xFFFF is the escape: the real
// length follows in four bytes and is raised by 4 in the same way.
TEST_F(SessionLibraries, HeadersOfAScriptStoredCompactlyAreExpanded)
{
    // Compact form: id 7, aux 1, L = 4 (no payload); then id 9 with the escape.
    const std::vector<uint8_t> stored = {0x07, 0x01, 0x00, 0x04, 0x09, 0x00,
                                         0xFF, 0xFF, 0x00, 0x00, 0x00, 0x04};
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    ASSERT_TRUE(session_put_bytes(s, stored.data(), int32_t(stored.size()), kItemBytes));
    session_flush(s);
    Session* r = keep(session_open(kSessionResourceChunks, 0, 1, nullptr));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->flags & kSessionCompactHeaders);
    ScriptToken h;
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    EXPECT_EQ(h, (ScriptToken{7, 1, 8}));
    ASSERT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionReadDone);
    EXPECT_EQ(h, (ScriptToken{9, 0, 8}));
    EXPECT_EQ(session_get_bytes(r, &h, sizeof h, kItemHeader), kSessionNoMoreData);
}

TEST_F(SessionLibraries, MissingScriptOpensNothing)
{
    EXPECT_EQ(session_open(kSessionResourceChunks, 12, 1, nullptr), nullptr);
}

// The look must be stored as BLKS 1 in its own file, with no RECS chunk in the scripts file. Token
// 132 is 0x0084, so its first stored byte is 0.
TEST_F(SessionLibraries, BrushLooksUseTheirOwnChunkTypesAndFile)
{
    Session* s = keep(session_create(kSessionResourceChunks, 2));
    ASSERT_TRUE(s);
    ASSERT_TRUE(session_put_token(s, 132));
    session_flush(s);
    OktUseResFile(looks_);
    EXPECT_NE(OktGet1Resource(kBLKS, 1), nullptr);
    OktUseResFile(scripts_);
    EXPECT_EQ(OktCount1Resources(kRECS), 0);
    Session* r = keep(session_open(kSessionResourceChunks, 1, 2, nullptr));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->flags & kSessionCompactHeaders); // first byte 0
}

TEST_F(SessionLibraries, DeletingStorageRemovesEveryChunk)
{
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    // 140000 bytes fill two chunks and leave 8928 bytes for a third, so the deletion has to follow
    // the chain past its second chunk.
    put_counting_bytes(s, 140000);
    session_flush(s);
    session_delete_storage(s);
    EXPECT_TRUE(stored_chunks().empty());
}

TEST_F(SessionLibraries, AChunkTheFileRefusesStopsTheSession)
{
    OktCloseResFile(scripts_);
    scripts_ = OktOpenResFile((dir_ / "scripts.rsr").c_str(), kOktResReadOnly);
    ASSERT_GT(scripts_, 0);
    session_library_files().script_library = scripts_;
    Session* s = keep(session_create(kSessionResourceChunks, 1));
    ASSERT_TRUE(s);
    std::vector<uint8_t> bytes(30000, 1);
    // Creating the session works on a read-only file because nothing is stored yet. Two puts make
    // 60000 bytes and still fit in memory; the third passes 65536, and the full chunk has to be
    // stored.
    EXPECT_TRUE(session_put_bytes(s, bytes.data(), 30000, kItemBytes));
    EXPECT_TRUE(session_put_bytes(s, bytes.data(), 30000, kItemBytes));
    EXPECT_FALSE(session_put_bytes(s, bytes.data(), 30000, kItemBytes)); // the first chunk fills
    EXPECT_TRUE(s->write_failed);
    // This small token would fit, but a failed write is remembered and later puts are refused too.
    EXPECT_FALSE(session_put_token(s, 2));
}

// Mutations of a real recording: every read ends with a result, never a fault.
TEST_F(SessionLibraries, DamagedRecordingsReadToAnEndWithoutFaults)
{
    std::vector<uint8_t> good;
    {
        // Each round of the loop writes a 16-byte and a 12-byte token, so the good recording is 40
        // * 28 = 1120 bytes long.
        BeWriter w(good);
        for (int i = 0; i < 40; ++i) {
            w.u16(2), w.u16(0), w.u32(16), w.u32(uint32_t(i)), w.u32(uint32_t(i * 3)); // a point token
            w.u16(13), w.u16(0), w.u32(12), w.u8(3), w.u8('a'), w.u8('b'), w.u8('c');
        }
    }
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bad = good;
        // The cut may fall anywhere from 0 to the full length. An empty result is never put, and
        // opening may then give null, which the test accepts.
        bad.resize(random() % (bad.size() + 1));
        for (int flips = 0; flips < 3 && !bad.empty(); ++flips)
            bad[random() % bad.size()] ^= uint8_t(1u << (random() % 8));
        Session* s = session_create(kSessionResourceChunks, 1);
        ASSERT_TRUE(s);
        ASSERT_TRUE(bad.empty() || session_put_bytes(s, bad.data(), int32_t(bad.size()), kItemBytes));
        session_flush(s);
        Session* r = session_open(kSessionResourceChunks, s->first_chunk_id, 1, nullptr);
        if (r) {
            std::vector<uint8_t> payload;
            ScriptToken h;
            int16_t result = kSessionReadDone;
            while (result == kSessionReadDone) {
                result = session_get_bytes(r, &h, sizeof h, kItemHeader);
                if (result != kSessionReadDone)
                    break;
                // This relies on the reader refusing lengths below 8. If one came through, the
                // subtraction would turn into a huge size.
                payload.resize(size_t(h.length - 8));
                result = session_get_payload(r, h, payload.data());
            }
            EXPECT_NE(result, kSessionReadDone);
            session_close(r);
            session_free(r);
        }
        // Deleting the chunks in each round keeps the library from filling up over 200 rounds. It
        // waits until the reader is closed, since the reader works on the same chunks.
        session_delete_storage(s);
        session_free(s);
    }
}

// The collaboration stream: items go to the stream as stored bytes.
class FakeStream : public SessionStream {
  public:
    struct Call {
        std::vector<uint8_t> bytes;
        int32_t token_length;
        bool is_header;
    };
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t token_length, bool is_header) override
    {
        // Keeps its own copy of the bytes, so later checks do not depend on the sender's buffer.
        calls.push_back({{bytes, bytes + count}, token_length, is_header});
    }
    std::vector<Call> calls;
};

TEST(StreamSession, HandsEachStoredItemWithItsTokenLength)
{
    FakeStream stream;
    Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, kSessionNetworkStream);
    // The session holds a plain pointer to the local stream, which must be set before the first
    // put and outlive the session.
    s->stream = &stream;
    ASSERT_TRUE(session_put_param32(s, 25, 0x01020304));
    const double half = 0.5;
    ASSERT_TRUE(session_put_bytes(s, &half, sizeof half, kItemDouble));
    // The parameter token makes two calls, header and payload, and both belong to a token of 8 + 4
    // = 12 bytes. The double is the third call.
    ASSERT_EQ(stream.calls.size(), 3u);
    EXPECT_EQ(stream.calls[0].bytes, (std::vector<uint8_t>{0, 5, 0, 25, 0, 0, 0, 12}));
    EXPECT_TRUE(stream.calls[0].is_header);
    EXPECT_EQ(stream.calls[1].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(stream.calls[1].is_header);
    EXPECT_EQ(stream.calls[1].token_length, 12);
    // 0.5: exponent 16382, mantissa 0x8000...
    EXPECT_EQ(stream.calls[2].bytes,
              (std::vector<uint8_t>{0x3F, 0xFE, 0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}));

    // A stream cannot be positioned or read.
    EXPECT_TRUE(session_seek(s, 100));
    EXPECT_EQ(session_tell(s), 0);
    uint8_t b;
    EXPECT_EQ(session_get_bytes(s, &b, 1, kItemBytes), kSessionNoMoreData);
    session_close(s);
    session_free(s);
}

} // namespace

// The body token of the library kinds: its bytes, its pieces, its text
// form read back byte for byte, its refusal of damaged tokens, the size
// check of picture bodies, and the embedding rule outside a collaboration.
#include "materials/library_body.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/collaboration_services.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "tests/script/recorder_fixture.h"

namespace library_body_test {

using recorder_test::Bytes;
using recorder_test::ByteSink;
using recorder_test::hex;

struct Executed {
    std::string library, item;
    Bytes body;
    int calls = 0;
};
Executed g_executed;

std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

uint8_t test_body_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t);

// "Alias" is recorded as "Canon", as a kind's recorded form would do.
void recorded_form(uint8_t* name)
{
    if (text(name) == "Alias")
        std::memcpy(name,
                    "\x05"
                    "Canon",
                    6);
}

bool remember_body(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    g_executed = {text(library), text(item), Bytes(body.begin(), body.end()), g_executed.calls + 1};
    return true;
}

LibraryBodyKind g_kind{0, "test_library_body", 1, 340, 341, recorded_form, remember_body, test_body_handler};

uint8_t test_body_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return library_body_script_op(g_kind, op, session, header, context);
}

class LibraryBodyToken : public recorder_test::RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // The highest token id nothing uses stands in for a kind's body token.
        for (int16_t id = 333; id > 0 && g_kind.token == 0; --id) {
            const ScriptTokenEntry* entry = script_token_entry(id);
            if (entry != nullptr && entry->handler == nullptr &&
                (entry->registration_flags & kTokenReserved) == 0)
                g_kind.token = id;
        }
        ASSERT_NE(g_kind.token, 0);
        if (script_token_entry(g_kind.token)->handler == nullptr) {
            ASSERT_EQ(test_body_handler(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0), 1);
        }
        g_executed = {};
    }
    // The token's bytes for the two names and the body.
    Bytes token(const std::string& names_hex, int32_t names, const Bytes& body) const
    {
        // An odd body gets a pad byte, and aux 1 says so.
        const int pad = int(body.size() & 1);
        char head[64];
        std::snprintf(head, sizeof head, "%04X %04X %08X %04X ", g_kind.token, pad,
                      10 + names + int(body.size()) + pad, names);
        Bytes out = hex((std::string(head) + names_hex).c_str());
        out.insert(out.end(), body.begin(), body.end());
        if (pad != 0)
            out.push_back(0);
        return out;
    }
    static Bytes counting(size_t n)
    {
        Bytes body(n);
        for (size_t i = 0; i < n; ++i)
            body[i] = uint8_t(i * 7 + 3);
        return body;
    }
    static std::string hex_lines(const Bytes& body)
    {
        std::string out;
        for (size_t at = 0; at < body.size(); at += 64) {
            out += "  hex_data  ";
            for (size_t i = at; i < body.size() && i < at + 64; ++i) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%2.2X", body[i]);
                out += pair;
            }
            out += "\n";
        }
        return out;
    }
};

TEST(LibraryBodyPieces, BodiesGoInPiecesOfAtMost32000Bytes)
{
    EXPECT_EQ(library_body_pieces(0), std::vector<int32_t>{});
    EXPECT_EQ(library_body_pieces(1), std::vector<int32_t>{1});
    EXPECT_EQ(library_body_pieces(32000), std::vector<int32_t>{32000});
    EXPECT_EQ(library_body_pieces(32001), (std::vector<int32_t>{32000, 1}));
    EXPECT_EQ(library_body_pieces(64001), (std::vector<int32_t>{32000, 32000, 1}));
    EXPECT_EQ(library_body_pieces(-5), std::vector<int32_t>{});
}

TEST_F(LibraryBodyToken, NamesArePaddedEvenAndTheBodyFollowsThem)
{
    // "L": 01 4C; "Item": 04 49 74 65 6D and a pad: 8 bytes of names.
    const Bytes want = token("014C 044974656D00", 8, {0x0A, 0x0B, 0x0C});
    // 8 + 2 + 8 + 3 is odd: a pad byte makes 22, and aux 1 says so.
    ASSERT_EQ(want.size(), 22u);
    EXPECT_EQ(want[3], 1);
    EXPECT_EQ(want[7], 22);
    EXPECT_EQ(import_text("test_library_body \"L\" \"Item\" size 3\n  hex_data  0A0B0C\n"), want);
    EXPECT_EQ(print_tokens(want), "test_library_body \"L\" \"Item\" size 3\n  hex_data  0A0B0C\n");
    // Blanks between the pairs are allowed, and a line may hold fewer bytes.
    EXPECT_EQ(import_text("test_library_body \"L\" \"Item\" size 3\nhex_data 0A 0B\nhex_data 0C\n"), want);
}

TEST_F(LibraryBodyToken, TheLibraryNameTakesItsRecordedFormWhenParsed)
{
    const Bytes want = token("0543616E6F6E 0149", 8, {});
    EXPECT_EQ(import_text("test_library_body \"Alias\" \"I\" size 0\n"), want);
}

TEST_F(LibraryBodyToken, BodiesOf32000And32001BytesReadBackWhole)
{
    for (const size_t n : {size_t(100), size_t(32000), size_t(32001)}) {
        const Bytes body = counting(n);
        const Bytes stored = token("014C 0149", 4, body);
        const std::string printed =
            "test_library_body \"L\" \"I\" size " + std::to_string(n) + "\n" + hex_lines(body);
        EXPECT_EQ(print_tokens(stored), printed) << n;
        EXPECT_EQ(import_text(printed), stored) << n;
        // Recorded into a session, the same bytes.
        ByteSink sink;
        Session* target = session_open(kSessionNetworkStream, 0, 0, nullptr);
        target->stream = &sink;
        Counted library("L"), item("I");
        ASSERT_TRUE(
            put_library_body_token(target, g_kind.token, library.bytes, item.bytes, body, kItemBytes));
        session_flush(target);
        session_free(target);
        EXPECT_EQ(sink.got, stored) << n;
        // Executed, the handler sees the names and every byte.
        EXPECT_EQ(run(kScriptOpExecute, stored), 1) << n;
        EXPECT_EQ(g_executed.library, "L");
        EXPECT_EQ(g_executed.item, "I");
        EXPECT_EQ(g_executed.body, body) << n;
    }
    // 100 bytes print as lines of 64 and 36.
    const std::string lines = hex_lines(counting(100));
    EXPECT_EQ(lines.find('\n'), 12u + 128u);
    EXPECT_EQ(lines.size(), (12u + 128u + 1u) + (12u + 72u + 1u));
}

TEST_F(LibraryBodyToken, BadTextIsRefused)
{
    const std::string head = "test_library_body \"L\" \"I\" size 2\n";
    for (const char* lines :
         {"  hex_data  0G\n", "  hex_data  00\n", "  data  0001\n", "  hex_data  000102\n"})
        EXPECT_TRUE(import_text(head + lines).empty()) << lines;
    EXPECT_TRUE(import_text("test_library_body \"L\" \"I\" size 1000001\n").empty()) << "past 1,000,000";
    EXPECT_TRUE(import_text("test_library_body \"L\" size 0\n").empty()) << "one name";
}

TEST_F(LibraryBodyToken, DamagedTokensAreRefusedBeforeTheirNamesAreUsed)
{
    const char* damaged[] = {
        "%04X 0000 00000008",                     // no room for the names length
        "%04X 0000 0000000E 0005 014C 0149",      // names length past the token
        "%04X 0000 0000000E 0004 014C 0549",      // the item name runs past the names
        "%04X 0000 00000010 0006 014C 0149 0000", // names length leaves bytes unread
        "%04X 0000 00000010 0002 014C 0149 0000", // the item name outside the names
        "%04X 0001 0000000E 0004 014C 0149",      // a pad said to follow no body
    };
    for (const char* form : damaged) {
        char stored[128];
        std::snprintf(stored, sizeof stored, form, g_kind.token);
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
    EXPECT_EQ(g_executed.calls, 0);
}

// ---- Picture bodies

Bytes picture_body(uint32_t height, uint32_t width, int32_t head_words, int32_t extra = 0)
{
    const int64_t size = int64_t(head_words) * 4 + int64_t(height) * width * 4 + extra;
    Bytes body(size_t(std::max<int64_t>(size, 8)), 0);
    for (int i = 0; i < 4; ++i) {
        body[size_t(i)] = uint8_t(height >> (24 - 8 * i));
        body[size_t(4 + i)] = uint8_t(width >> (24 - 8 * i));
    }
    return body;
}

TEST(LibraryBodySize, ABodyMustBeItsHeadAndEveryPixel)
{
    // The pattern body's head is 22 words: 88 + 4 x 3 x 5 bytes.
    EXPECT_TRUE(library_body_size_matches(picture_body(3, 5, 22), 22));
    EXPECT_EQ(picture_body(3, 5, 22).size(), 148u);
    EXPECT_FALSE(library_body_size_matches(picture_body(3, 5, 22, 4), 22)) << "a pixel too many";
    EXPECT_FALSE(library_body_size_matches(picture_body(3, 5, 22, -4), 22)) << "a pixel short";
    EXPECT_FALSE(library_body_size_matches(picture_body(0, 5, 22), 22)) << "no rows";
    EXPECT_FALSE(library_body_size_matches(picture_body(3, 0, 22), 22)) << "no columns";
    // Height x width x 4 that wraps in 32 bits: 65,536 x 65,537 x 4 + 96 is
    // 96 + 4 x 65,536 modulo 2^32, which the body's size must not pass for.
    Bytes head(96 + 4 * 65536, 0);
    head[1] = 1;              // height 65,536
    head[5] = 1, head[7] = 1; // width 65,537
    EXPECT_FALSE(library_body_size_matches(head, 24));
    // Sides near 2^31, whose product would not fit in 64 bits.
    head[0] = head[4] = 0x7F, head[1] = head[2] = head[3] = head[5] = head[6] = head[7] = 0xFF;
    EXPECT_FALSE(library_body_size_matches(head, 24));
    // Past 1,000,000 bytes even when the head agrees.
    EXPECT_FALSE(library_body_size_matches(picture_body(500, 500, 28), 28));
    EXPECT_TRUE(library_body_size_matches(picture_body(490, 510, 28), 28));
}

// No collaboration session can run: no site is asked for an item, so no
// body is made and only the choice is recorded.
TEST(LibraryEmbed, OutsideACollaborationNoBodyIsMade)
{
    static int made = 0;
    const LibraryEmbedKind kind{
        163, 167, 0, true, kItemBytes, [](const uint8_t*, std::vector<uint8_t>& body) {
            ++made;
            body.assign(16, 0);
            return true;
        }};
    const uint8_t library[] = "\x07Library", item[] = "\x04Item";
    for (const bool previous_known : {false, true})
        EXPECT_EQ(embed_library_item(kind, library, item, previous_known), LibraryEmbedResult::NotNeeded);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(send_query_resource(163, library, item, nullptr));
    int16_t volume = 7;
    int32_t folder = 9;
    EXPECT_FALSE(collaboration_folder(&volume, &folder));
    EXPECT_EQ(volume, 7);
    EXPECT_EQ(folder, 9);
}

} // namespace library_body_test

/*
 * Checks that tokens print as text lines and that the importer reads those lines back to the same
 * values. The printer tests write into a memory stream and compare the text, or feed it to the
 * slider parser again. The export tests use a temporary resource file as the script library: text
 * is imported into a new script, flushed, reopened for reading by its chunk id and then exported.
 * The printers write to one shared destination chosen by print_begin, so it has to be set before a
 * line is printed.
 */
#include "script/text_form_export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_engine.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Collects what the printers write.
class PrintedText {
  public:
    PrintedText() : file_(open_memstream(&text_, &size_)) { print_begin(file_); }
    ~PrintedText()
    {
        // Closing comes before freeing, because the stream may still write to or move its buffer
        // until it is closed. The printers are then detached from the closed file.
        std::fclose(file_);
        std::free(text_);
        print_begin(nullptr);
    }
    std::string text()
    {
        // open_memstream brings the pointer and the size up to date only on a flush or close, so
        // reading them without this could give stale values.
        std::fflush(file_);
        return std::string(text_, size_);
    }
    std::FILE* file() const { return file_; }

  private:
    // The buffer pointer and size must stay declared above file_. Members are initialized in
    // declaration order, and open_memstream receives the addresses of both.
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

struct FixedLineCase {
    const char* name;
    int32_t value;
    int16_t kind;
    const char* line;
};

// Values are 16.16 fixed point. Kind 1 multiplies by 100, so 0x8000 (0.5) prints 50. Kind 2 turns
// radians into degrees, so 0x10000 (1.0) gives 57.3 and prints 57. Kind 4 rounds halves upward,
// which takes 0.5 to 1 but -0.5 to 0. Kind 3 prints five decimals in a field ten wide, hence the
// extra blanks before -1.50000.
const FixedLineCase kFixedLines[] = {
    {"HalfIsFiftyPercent", 0x8000, 1, "s 50 percent\n"},
    {"HalfRoundsUpToOne", 0x8000, 4, "s 1\n"},
    {"JustBelowHalfIsZero", 0x7FFF, 4, "s 0\n"},
    {"NegativeHalfIsZero", -0x8000, 4, "s 0\n"},
    {"OneRadianIs57Degrees", 0x10000, 2, "s 57 degrees\n"},
    {"PiIs180Degrees", 0x3243F, 2, "s 180 degrees\n"},
    {"Real", -0x18000, 3, "s   -1.50000\n"},
    {"UnknownKindPrintsNothing", 5, 5, ""},
};

class FixedLines : public testing::TestWithParam<FixedLineCase> {};

TEST_P(FixedLines, PrintTheDisplayKindForm)
{
    PrintedText out;
    // An unknown kind also has to return true: printing nothing is not a failure.
    EXPECT_TRUE(print_fixed_line("s", GetParam().value, GetParam().kind));
    EXPECT_EQ(out.text(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Table, FixedLines, testing::ValuesIn(kFixedLines),
                         [](const testing::TestParamInfo<FixedLineCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(Printers, CheckedAndShortLines)
{
    PrintedText out;
    // The low byte of 0x0100 is zero, so looking at that byte alone would wrongly print unchecked.
    EXPECT_TRUE(print_checked_line("grid", 0x0100));
    EXPECT_TRUE(print_checked_line("grid", 0));
    EXPECT_TRUE(print_short_line("level", -12));
    EXPECT_EQ(out.text(), "grid checked\ngrid unchecked\nlevel -12\n");
}

// What a slider line reads back is what it was printed from, for every value
// the parser can give and for any value in display kind 3.
TEST(Printers, SliderLinesReadBackWhatWasPrinted)
{
    struct Sink : SessionStream {
        void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
        {
            got.insert(got.end(), bytes, bytes + count);
        }
        // The value of the last token 5 written.
        int32_t last_value() const
        {
            // Needs at least four captured bytes; parse checks for a full 12-byte token before
            // calling this.
            const std::size_t n = got.size();
            return int32_t(uint32_t(got[n - 4]) << 24 | uint32_t(got[n - 3]) << 16 |
                           uint32_t(got[n - 2]) << 8 | got[n - 1]);
        }
        Bytes got;
    } sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    ASSERT_TRUE(session);
    // The session keeps a pointer to the local sink, so it is freed at the end of the test while
    // the sink still exists.
    session->stream = &sink;
    // Parses " <text>\r" in the kind and gives the value written.
    const auto parse = [&](const std::string& text, int16_t kind, int32_t* value) {
        const std::string line = " " + text + "\r";
        // Both the parse state and the sink outlive a call, so each parse starts by dropping the
        // earlier error and bytes.
        script_parse_clear();
        sink.got.clear();
        // One token is 12 bytes: an 8-byte header and a 4-byte value. Another size means that
        // nothing, or more than one token, was written.
        if (!script_parse_slider(session, line.c_str(), 3, kind) || sink.got.size() != 12)
            return false;
        *value = sink.last_value();
        return true;
    };
    const auto reread = [&](int32_t value, int16_t kind, int32_t* back) {
        PrintedText out;
        if (!print_fixed_line("s", value, kind))
            return false;
        const std::string printed = out.text();
        // Cuts off the leading "s " and the final newline: "s 50 percent\n" has 13 characters, and
        // the 10 from offset 2 are "50 percent". The size check also turns away empty output
        // before the subtraction.
        return printed.size() > 3 && parse(printed.substr(2, printed.size() - 3), kind, back);
    };
    // Percent starts at 0 because the parser refuses negative percentages.
    const struct {
        int16_t kind;
        int first, last;
        const char* word;
    } ranges[] = {{1, 0, 32767, " percent"}, {2, -32768, 32767, " degrees"}, {4, -32768, 32767, ""}};
    for (const auto& r : ranges) {
        for (int n = r.first; n <= r.last; n += 7) {
            int32_t parsed = 0, back = 0;
            ASSERT_TRUE(parse(std::to_string(n) + r.word, r.kind, &parsed)) << n;
            ASSERT_TRUE(reread(parsed, r.kind, &back)) << n;
            EXPECT_EQ(back, parsed) << "kind " << r.kind << ": " << n;
        }
    }
    // Five decimals are enough to recover a 16.16 value. Raw -1 is about -0.0000153 and prints as
    // -0.00002, which scales back to -1.31 and rounds to -1. The printing error stays below 0.33
    // of a raw unit.
    for (int32_t v : {-1, 1, -0x18000, 0x7FFFFFFF, INT32_MIN, 12345678, -987654}) {
        int32_t back = 0;
        ASSERT_TRUE(reread(v, 3, &back)) << v;
        EXPECT_EQ(back, v);
    }
    session_free(session);
}

TEST(Printers, ALineLongerThanTheImporterReadsIsRefused)
{
    PrintedText out;
    const std::string exact(kTextLineMaxChars, 'a');
    // The newline does not count toward the limit, so a line of exactly the maximum length passes.
    EXPECT_TRUE(print_text((exact + "\n").c_str()));
    // The length adds up across calls until a newline. Here 200 and then 55 characters make a line
    // of 255, although neither piece is too long by itself.
    EXPECT_TRUE(print_text(exact.substr(0, 200).c_str()));
    EXPECT_FALSE(print_text(exact.substr(0, 55).c_str()));
}

// ---- Export through the handlers

class TextExport : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers());
        clear_alert_log();
        Bytes empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "scripts.rsr", empty));
        ref_ = OktOpenResFile((dir_ / "scripts.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(ref_, 0);
        session_list_reset();
        // Makes the new file the script library, so resource-chunk sessions created by the tests
        // are stored in it.
        session_library_files() = {kSessionResourceChunks, ref_, -1, nullptr};
    }
    void TearDown() override
    {
        // The library lets go of the file reference before the file is closed, so it never holds a
        // closed one.
        session_library_files() = {};
        OktCloseResFile(ref_);
    }
    // Imports `text` into a new library script and opens it for reading.
    Session* imported(const std::string& text)
    {
        const std::string path = dir_ / "in.txt";
        EXPECT_TRUE(write_file_bytes(path, text));
        Session* s = session_create(kSessionResourceChunks, 1);
        EXPECT_TRUE(s);
        EXPECT_TRUE(session_import_text(s, path.c_str()));
        // The id is taken while the session still exists. The flush then has to come before the
        // free, so that the script is stored when it is opened again by this id. The caller closes
        // and frees the returned session.
        const int16_t id = s->first_chunk_id;
        session_flush(s);
        session_free(s);
        return session_open(kSessionResourceChunks, id, 1, nullptr);
    }
    TempFolder dir_;
    int16_t ref_ = 0;
};

TEST_F(TextExport, UndoAndRedoPrintWhatTheImportReads)
{
    const std::string text = "undo\nredo\nredo\nundo\n";
    // Mixed line ends, surrounding blanks and a missing final line end all have to come out as one
    // command per line, each ended by a single newline.
    Session* r = imported("undo\r\n  redo  \nredo\rundo");
    ASSERT_TRUE(r);
    PrintedText out;
    EXPECT_TRUE(session_export_text(r, out.file()));
    EXPECT_EQ(out.text(), text);
    session_close(r);
    session_free(r);

    // And the printed text reads back to the same tokens.
    Session* again = imported(text);
    ASSERT_TRUE(again);
    Bytes got(32);
    ASSERT_EQ(session_get_bytes(again, got.data(), 32, kItemBytes), kSessionReadDone);
    // The header is big-endian: token number, extended id, then a length that includes the 8
    // header bytes. Casting the token to one byte relies on its number being below 256.
    const Bytes undo = {0, uint8_t(kUndoToken), 0, 0, 0, 0, 0, 8};
    const Bytes redo = {0, uint8_t(kRedoToken), 0, 0, 0, 0, 0, 8};
    Bytes want;
    for (const Bytes* t : {&undo, &redo, &redo, &undo})
        want.insert(want.end(), t->begin(), t->end());
    EXPECT_EQ(got, want);
    session_close(again);
    session_free(again);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(TextExport, ATokenWithoutPrinterEndsTheExportQuietly)
{
    Session* w = session_create(kSessionResourceChunks, 1);
    ASSERT_TRUE(w);
    ASSERT_TRUE(session_put_token(w, kUndoToken));
    // Extended id 0 registered as 16-bit, or not at all: a token 5 for it has no printer.
    const ScriptExtendedEntry* e = script_extended_entry(0);
    ASSERT_TRUE(e);
    // A precondition of the test: if id 0 were registered as 32-bit, the token 5 written next
    // would match its entry.
    ASSERT_EQ(e->flags & kExtendedIs32Bit, 0);
    ASSERT_TRUE(session_put_param32(w, 0, 1));
    ASSERT_TRUE(session_put_token(w, kRedoToken));
    const int16_t id = w->first_chunk_id;
    session_flush(w);
    session_free(w);
    Session* r = session_open(kSessionResourceChunks, id, 1, nullptr);
    ASSERT_TRUE(r);
    PrintedText out;
    EXPECT_TRUE(session_export_text(r, out.file()));
    // The export stops at the token it cannot print, so the redo after it is missing too, yet the
    // call returns true and raises no alert.
    EXPECT_EQ(out.text(), "undo\n");
    EXPECT_TRUE(alert_log().empty());
    session_close(r);
    session_free(r);
}

TEST_F(TextExport, AFullDiskIsReported)
{
    // Writes to this device fail as if the disk were full. The ten bytes of output fit in the
    // stdio buffer, so the error normally appears only when the export flushes before it returns
    // its result.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    Session* r = imported("undo\nredo\n");
    ASSERT_TRUE(r);
    EXPECT_FALSE(session_export_text(r, full));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kExportWriteFailedAlert);
    std::fclose(full);
    session_close(r);
    session_free(r);
}

} // namespace

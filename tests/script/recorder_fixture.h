// tests/script/recorder_fixture.h: a resource-file script library in a
// temporary folder, the handlers registered, and helpers that store token
// bytes as a script, read them back, parse text lines and print tokens.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "tests/support/temp_folder.h"

namespace recorder_test {

using Bytes = std::vector<uint8_t>;

inline Bytes hex(const char* text)
{
    Bytes out;
    for (const char* p = text; p[0] != '\0';) {
        if (p[0] == ' ') {
            ++p;
            continue;
        }
        out.push_back(uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

// What a collaboration stream session is handed: the stored bytes.
struct ByteSink : SessionStream {
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.insert(got.end(), bytes, bytes + count);
    }
    Bytes got;
};

// Collects what the printers write.
class PrintedText {
  public:
    PrintedText() : file_(open_memstream(&text_, &size_)) { print_begin(file_); }
    ~PrintedText()
    {
        std::fclose(file_);
        std::free(text_);
        print_begin(nullptr);
    }
    std::string text()
    {
        std::fflush(file_);
        return std::string(text_, size_);
    }
    std::FILE* file() const { return file_; }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// A line of the text form, the token bytes it parses to (hex) and the line
// printed back from them.
struct TextCase {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};
inline std::string text_case_name(const testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class RecorderTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers());
        clear_alert_log();
        script_parse_clear();
        Bytes empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "scripts.rsr", empty.data(), empty.size()));
        ref_ = OktOpenResFile((dir_ / "scripts.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(ref_, 0);
        session_list_reset();
        session_library_files() = {kSessionResourceChunks, ref_, ref_, nullptr};
    }
    void TearDown() override
    {
        while (playback_state().current_player != nullptr)
            player_close(true);
        session_list_reset();
        session_library_files() = {};
        OktCloseResFile(ref_);
        clear_alert_log();
    }

    // Stores `bytes` (stored tokens) as a new script; its first chunk id.
    int16_t store_script(const Bytes& bytes, const uint8_t* name = nullptr)
    {
        Session* s = session_create(kSessionResourceChunks, kPlayerScript);
        EXPECT_TRUE(s);
        EXPECT_TRUE(session_put_bytes(s, bytes.data(), int32_t(bytes.size()), kItemBytes));
        const int16_t id = s->first_chunk_id;
        session_flush(s);
        session_free(s);
        if (name != nullptr) {
            OktHandle chunk = OktGet1Resource(OktFourCC("RECS"), id);
            OktSetResInfo(chunk, id, name);
            OktReleaseResource(chunk);
        }
        return id;
    }
    // A stored script of `bytes`, open for reading.
    Session* reading(const Bytes& bytes)
    {
        return session_open(kSessionResourceChunks, store_script(bytes), kPlayerScript, nullptr);
    }
    // Every byte of a stored script.
    Bytes stored_bytes(int16_t id)
    {
        Session* s = session_open(kSessionResourceChunks, id, kPlayerScript, nullptr);
        EXPECT_TRUE(s);
        Bytes out;
        uint8_t byte = 0;
        while (s != nullptr && session_get_bytes(s, &byte, 1, kItemBytes) == kSessionReadDone)
            out.push_back(byte);
        if (s != nullptr) {
            session_close(s);
            session_free(s);
        }
        return out;
    }
    // The bytes the keyword's handler writes for the rest of `line` (after
    // the keyword); empty when the parse failed.
    static Bytes parse_line(const std::string& line)
    {
        const size_t blank = line.find(' ');
        const std::string keyword = line.substr(0, blank);
        const std::string rest = (blank == std::string::npos ? std::string() : line.substr(blank)) + "\r";
        ScriptHandler handler = nullptr;
        int16_t flag = 0;
        for (int i = 0; i < script_keyword_count() && handler == nullptr; ++i)
            if (keyword == script_keyword_name(i)) {
                handler = script_keyword(i).handler;
                flag = script_keyword(i).flag;
            }
        if (handler == nullptr)
            return {};
        ByteSink sink;
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        s->stream = &sink;
        const char* cursor = rest.c_str();
        const bool ok = handler(kScriptOpParseText, s, nullptr, ScriptContext{&cursor, nullptr}, flag) != 0;
        session_free(s);
        return ok ? sink.got : Bytes{};
    }
    // The line parses to the bytes, the bytes print as the printed line, and
    // that line parses to the same bytes again.
    void expect_text_round_trip(const TextCase& c)
    {
        const Bytes stored = hex(c.stored);
        EXPECT_EQ(parse_line(c.line), stored);
        const std::string printed = print_tokens(stored);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), stored);
    }
    // The bytes the import makes of a whole text file; empty when it refused it.
    Bytes import_text(const std::string& text)
    {
        const std::string path = dir_ / "script.txt";
        EXPECT_TRUE(write_file_bytes(path, text));
        ByteSink sink;
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        s->stream = &sink;
        const bool ok = session_import_text(s, path.c_str());
        session_free(s);
        return ok ? sink.got : Bytes{};
    }
    // Runs `op` of its handler on the one token of `stored`.
    uint8_t run(ScriptOp op, const Bytes& stored)
    {
        Session* s = reading(stored);
        ScriptToken header;
        EXPECT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        EXPECT_EQ(session_get_bytes(s, skipped, 8, kItemBytes), kSessionReadDone);
        const ScriptTokenEntry* entry = script_token_entry(header.id);
        const uint8_t result = entry->handler(op, s, &header, ScriptContext{}, 0);
        session_close(s);
        session_free(s);
        return result;
    }
    // The text form of stored tokens.
    std::string print_tokens(const Bytes& bytes)
    {
        Session* s = reading(bytes);
        PrintedText out;
        EXPECT_TRUE(session_export_text(s, out.file()));
        session_close(s);
        session_free(s);
        return out.text();
    }

    TempFolder dir_;
    int16_t ref_ = 0;
};

// A recording target that collects into `sink` what the handlers record,
// at the end of the session list; null when no session could be opened.
inline Session* open_recording_target(ByteSink* sink)
{
    Session* target = session_open(kSessionNetworkStream, 0, 0, nullptr);
    if (target == nullptr)
        return nullptr;
    target->stream = sink;
    target->flags |= kSessionWriting | kSessionRecordingTarget;
    list_insert_after(session_list()->previous, &target->links);
    return target;
}
// Takes `target` off the session list and frees it.
inline void close_recording_target(Session* target)
{
    list_unlink(&target->links);
    session_free(target);
}

// With a recording target that collects what the handlers record.
class RecordingTest : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        target_ = open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        close_recording_target(target_);
        RecorderTest::TearDown();
    }

    Session* target_ = nullptr;
    ByteSink recorded_;
};

} // namespace recorder_test

// Scripts of the library by name: sizes, deletion (chunks, icons, entries),
// the information read from a script's first tokens, and the text form in
// and out of the library.
#include "script/script_library_scripts.h"

#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "raster/undo/undo_engine.h"
#include "script/playback_library.h"
#include "script/recording.h"
#include "script/script_library_info.h"
#include "script/script_library_text.h"
#include "script/script_manager_dialog_list.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "tests/script/script_library_fixture.h"

#include <filesystem>

namespace script_library_test {
namespace {

using ResourceScripts = LibraryTest;

TEST_F(ResourceScripts, SizeIsTheSumOfTheChunks)
{
    open_resource_library();
    const int16_t id = write_script("Long", 70000);
    // The first script in an empty library gets id 0, so 0 is a valid id and -1 has to stand for
    // "none".
    ASSERT_EQ(id, 0);
    // 70000 bytes do not fit in one chunk: the first is a RECS resource with id 0, and the rest
    // continues in a RECC resource with the next id.
    EXPECT_TRUE(has_resource(kRECC, 1));
    EXPECT_EQ(script_size(id), 70000);
    // An id without a script has size 0 and is not reported as an error.
    EXPECT_EQ(script_size(5), 0);
    EXPECT_EQ(find_script_by_name(Counted("Long")), id);
    // The whole name must match; a leading part of it does not count.
    EXPECT_EQ(find_script_by_name(Counted("Lon")), -1);
}

TEST_F(ResourceScripts, DeletingRemovesIconAndChunksUpToTheFirstMissingId)
{
    open_resource_library();
    // Ids: A 0 and 1, B 2 and 3.
    const int16_t a = write_script("A", 70000);
    const int16_t b = write_script("B", 70000);
    ASSERT_EQ(a, 0);
    // The ids of B follow directly on those of A, so a deletion that ran past the end of A's chain
    // would reach B. The checks on ids 2 and 3 guard against that.
    ASSERT_EQ(b, 2);
    ASSERT_TRUE(delete_script_by_name(Counted("A")));
    EXPECT_FALSE(has_resource(kRECS, 0));
    EXPECT_FALSE(has_resource(kRECC, 1));
    EXPECT_FALSE(has_resource(kScriptIconType, 0));
    EXPECT_TRUE(has_resource(kRECS, 2));
    EXPECT_TRUE(has_resource(kRECC, 3));
    EXPECT_TRUE(has_resource(kScriptIconType, 2));
    EXPECT_EQ(script_size(b), 70000);
    EXPECT_FALSE(delete_script_by_name(Counted("A")));
    // An id that is no script's first chunk deletes nothing, not even what follows it.
    EXPECT_FALSE(delete_script(3));
    EXPECT_FALSE(delete_script(1));
    EXPECT_TRUE(has_resource(kRECC, 3));

    // The deletion is in the file, not only in the open map.
    close_script_library();
    const int16_t again = OktOpenResFile((root_ + "/scripts.ssk").c_str(), kOktResReadOnly);
    ASSERT_GT(again, 0);
    // With loading off, the lookups consult the resource map without reading the data. The setting
    // is global, so it is switched on again before the test ends.
    OktSetResLoad(false);
    EXPECT_EQ(OktGet1Resource(kRECC, 1), nullptr);
    EXPECT_NE(OktGet1Resource(kRECC, 3), nullptr);
    OktSetResLoad(true);
    OktCloseResFile(again);
}

// A library made elsewhere may number first chunks below 0, where -1 means
// "no script" to every caller: such a chain is neither listed, found nor
// started, and a script of the same name numbered from 0 up is the one
// the name gives.
// A library file of these resources, each filled with its size as its bytes.
struct StoredChunk {
    OktResType type;
    int16_t id;
    const char* name; // null: unnamed
    size_t size;
    uint8_t attributes = 0;
};

void write_library(const std::string& path, std::initializer_list<StoredChunk> chunks)
{
    OktResFileModel model;
    for (const StoredChunk& chunk : chunks) {
        OktResItem item;
        item.type = chunk.type;
        item.id = chunk.id;
        // Keeps an unnamed resource apart from one whose name is the empty string; both have "" in
        // `name`.
        item.named = chunk.name != nullptr;
        item.name = chunk.name ? chunk.name : "";
        item.attributes = chunk.attributes;
        item.data.assign(chunk.size, uint8_t(chunk.size));
        model.items.push_back(item);
    }
    std::vector<uint8_t> bytes;
    // A failed assertion here returns from this helper and not from the calling test, which goes
    // on to its own check that the library opens.
    ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(path, bytes));
}

TEST_F(ResourceScripts, FirstChunksNumberedBelowZeroAreNoScripts)
{
    // The chain at -1 has the same name as the script at 4 and comes first in the file, so a
    // lookup that took the first match would return -1, the value for "not found".
    write_library(root_ + "/odd.ssk", {{kRECS, -1, "A", 10},
                                       {kRECS, 4, "A", 20},
                                       {kRECC, 5, nullptr, 7},
                                       {kRECS, -3, "Neg\\Q", 5},
                                       {kRECC, -2, nullptr, 3}});
    ASSERT_TRUE(open_library("odd.ssk", false));

    const std::vector<LibraryScript> rows = collect_library_scripts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 4);
    EXPECT_EQ(find_script_by_name(Counted("A")), 4);
    // The chain is RECS 4 with 20 bytes and RECC 5 with 7, together 27.
    EXPECT_EQ(script_size(4), 27);
    EXPECT_EQ(find_script_by_name(Counted("Neg\\Q")), -1);
    // The chain at -3 is found neither by its full name nor by the character after the backslash.
    EXPECT_EQ(find_script_by_key('Q'), -1);
    ASSERT_TRUE(delete_script_by_name(Counted("A")));
    EXPECT_FALSE(has_resource(kRECS, 4));
    EXPECT_FALSE(has_resource(kRECC, 5));
    EXPECT_TRUE(has_resource(kRECS, -1)) << "what is no script is left as it is";
    EXPECT_TRUE(has_resource(kRECS, -3));
    // The other resource named "A" is still in the file at -1, but it is no script, so there is
    // nothing left to delete by that name.
    EXPECT_FALSE(delete_script_by_name(Counted("A")));
}

// What the file protects it keeps: a protected first chunk keeps its script
// (the deletion says so), a protected continuation or icon stays behind
// when the rest of its script goes, and an icon is not stored over a
// protected one.
TEST_F(ResourceScripts, ProtectedChunksAreKept)
{
    // Script 0 has a protected first chunk and an unprotected icon. Script 3 is the reverse case:
    // its first chunk may go, while its continuation 4 and its icon are protected.
    write_library(root_ + "/locked.ssk", {{kRECS, 0, "Locked", 10, kOktResProtected},
                                          {kScriptIconType, 0, "Locked", 8},
                                          {kRECS, 3, "Tail", 20},
                                          {kRECC, 4, nullptr, 7, kOktResProtected},
                                          {kRECC, 5, nullptr, 9},
                                          {kScriptIconType, 3, "Tail", 8, kOktResProtected}});
    ASSERT_TRUE(open_library("locked.ssk", false));
    EXPECT_FALSE(delete_script_by_name(Counted("Locked")));
    EXPECT_TRUE(has_resource(kRECS, 0));
    // The icon is not protected itself, so its survival shows that the first chunk is tested
    // before anything is removed.
    EXPECT_TRUE(has_resource(kScriptIconType, 0)) << "nothing of a kept script goes";
    EXPECT_EQ(script_size(0), 10);

    // The deletion counts as done once the first chunk is gone, even though protected parts stay.
    ASSERT_TRUE(delete_script_by_name(Counted("Tail")));
    EXPECT_FALSE(has_resource(kRECS, 3));
    EXPECT_TRUE(has_resource(kRECC, 4));
    // A protected continuation does not end the walk along the chain: 4 is kept, and 5 behind it
    // is still removed.
    EXPECT_FALSE(has_resource(kRECC, 5));
    EXPECT_TRUE(has_resource(kScriptIconType, 3));

    // The first chunk of script 3 no longer exists, so the session is filled in by hand with its
    // kind, file and first chunk id instead of being opened.
    Session session;
    session.kind = kSessionResourceChunks;
    session.resource_file = get_script_library_file();
    session.first_chunk_id = 3;
    EXPECT_FALSE(store_blank_session_icon(&session, Counted("Tail")));
    const int16_t saved = OktCurResFile();
    OktUseResFile(get_script_library_file());
    OktHandle icon = OktGet1Resource(kScriptIconType, 3);
    ASSERT_NE(icon, nullptr);
    // The icon still has the 8 bytes written by write_library, so it was neither replaced nor
    // hidden by a second resource with the same id.
    EXPECT_EQ(OktGetHandleSize(icon), 8) << "the protected icon is the one of its id";
    OktUseResFile(saved);

    // The deletions are in the file.
    close_script_library();
    const int16_t again = OktOpenResFile((root_ + "/locked.ssk").c_str(), kOktResReadOnly);
    ASSERT_GT(again, 0);
    OktSetResLoad(false);
    EXPECT_NE(OktGet1Resource(kRECS, 0), nullptr);
    EXPECT_EQ(OktGet1Resource(kRECS, 3), nullptr);
    EXPECT_NE(OktGet1Resource(kRECC, 4), nullptr);
    EXPECT_EQ(OktGet1Resource(kRECC, 5), nullptr);
    OktSetResLoad(true);
    OktCloseResFile(again);
}

TEST_F(ResourceScripts, BrushLooksAreDeletedByTheirOwnChunks)
{
    open_resource_library();
    make_resource_file("looks.rsr");
    const int16_t looks = OktOpenResFile((root_ + "/looks.rsr").c_str(), kOktResReadWrite);
    ASSERT_GT(looks, 0);
    // Sessions of type 2 are stored in this file as BLKS and BLKC chunks, whereas type 1 goes to
    // the script library as RECS and RECC.
    session_library_files().brush_look_library = looks;
    // The script has the same name as the look, so a deletion that searched the wrong library or
    // the wrong type would remove it.
    const int16_t script = write_script("Look", 100);
    Session* look = session_create(kSessionResourceChunks, 2);
    ASSERT_NE(look, nullptr);
    std::vector<uint8_t> bytes(70000, 5);
    // The 70000 bytes go in as 30000, 30000 and 10000, and are enough to need a continuation
    // chunk, so the deletion has a chain to follow.
    ASSERT_TRUE(session_put_bytes(look, bytes.data(), 30000, kItemBytes));
    ASSERT_TRUE(session_put_bytes(look, bytes.data(), 30000, kItemBytes));
    ASSERT_TRUE(session_put_bytes(look, bytes.data(), 10000, kItemBytes));
    session_flush(look);
    const int16_t first = look->first_chunk_id;
    const int16_t saved = OktCurResFile();
    OktUseResFile(looks);
    OktSetResLoad(false);
    // Naming needs the resource's map entry and not its data, so loading is off. The looks file
    // has to be current, or the lookup would search another file.
    OktSetResInfo(OktGet1Resource(OktFourCC("BLKS"), first), first, Counted("Look"));
    OktSetResLoad(true);
    OktUseResFile(saved);
    session_free(look);

    ASSERT_TRUE(delete_brush_look_by_name(Counted("Look")));
    OktUseResFile(looks);
    // Counting both types shows that the continuation went along with the named first chunk.
    EXPECT_EQ(OktCount1Resources(OktFourCC("BLKS")), 0);
    EXPECT_EQ(OktCount1Resources(OktFourCC("BLKC")), 0);
    OktUseResFile(saved);
    EXPECT_EQ(find_script_by_name(Counted("Look")), script) << "the script of that name stays";
    // The library entry is reset before the file is closed, so it does not keep a reference number
    // that is no longer open.
    session_library_files().brush_look_library = -1;
    OktCloseResFile(looks);
}

using SessionFileScripts = LibraryTest;

TEST_F(SessionFileScripts, SizeIsTheEntrysLengthAndDeletionFreesTheEntry)
{
    open_session_library();
    const int16_t id = write_script("Entry", 70000);
    ASSERT_GE(id, 0);
    EXPECT_EQ(script_size(id), 70000);
    SessionFile* file = session_library_files().session_file;
    ASSERT_TRUE(delete_script_by_name(Counted("Entry")));
    // No entry is left in use, so the deletion gave the entry back and did not merely clear its
    // name.
    EXPECT_EQ(session_file_used_count(file), 0);
    EXPECT_EQ(find_script_by_name(Counted("Entry")), -1);
}

TEST_F(SessionFileScripts, AnEntryStillBeingWrittenIsNotDeleted)
{
    open_session_library();
    Session* writer = session_create(kSessionFileEntry, 1);
    ASSERT_NE(writer, nullptr);
    SessionFile* file = session_library_files().session_file;
    // The entry gets its name while the writer still has it open, so the lookup by name can find
    // it and the refusal comes from its being written.
    session_file_rename_entry(file, writer->entry, Counted("Busy"));
    EXPECT_FALSE(delete_script_by_name(Counted("Busy")));
    EXPECT_EQ(session_file_used_count(file), 1);
    // The writer is still valid after the refused deletion and is finished in the usual way.
    session_flush(writer);
    session_free(writer);
}

// The info read from a script the recorder started.
class ScriptInfo : public LibraryTest {
  protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The length is written in octal because a hexadecimal escape would take in the A that
        // follows as another digit. The four bytes are the length and three letters.
        std::memcpy(recording_state().artist_name, "\003Ann", 4);
    }
    void TearDown() override
    {
        // The recording state is global and outlives the test, so the name is emptied by setting
        // its length to 0.
        recording_state().artist_name[0] = 0;
        LibraryTest::TearDown();
    }
    // Records one undo token behind the opening tokens and names the result. The id is read after
    // the flush, from the entry for a session file and from the first chunk id for resources.
    int16_t recorded(const char* name)
    {
        Session* session = start_recording(false);
        EXPECT_NE(session, nullptr);
        if (!session)
            return -1;
        EXPECT_TRUE(session_put_token(session, kUndoToken));
        session_flush(session);
        const int16_t id = session->kind == kSessionFileEntry ? session->entry : session->first_chunk_id;
        EXPECT_TRUE(name_library_script(session, Counted(name)));
        session_free(session);
        return id;
    }
};

TEST_F(ScriptInfo, ArtistAndStartTimeComeFromTheFirstTokens)
{
    open_session_library();
    const int16_t id = recorded("Mine");
    ASSERT_GE(id, 0);
    const std::array<int16_t, 7> now = recording_time_record();
    ScriptHeaderInfo info;
    ASSERT_TRUE(read_script_header_info(id, &info));
    ASSERT_TRUE(info.has_artist);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.artist + 1), info.artist[0]), "Ann");
    ASSERT_TRUE(info.has_start_time);
    // The clock moves on between the recording and `now`, so the comparison stops at the year and
    // the month.
    EXPECT_EQ(info.start_time[0], now[0]);
    EXPECT_EQ(info.start_time[1], now[1]);
}

TEST(ScriptStartTime, IsTheDateTextABlankAndTheTimeText)
{
    uint8_t text[256];
    // The fields are year, month, day, hour, minute, second and weekday, with Sunday as 1, so 2 is
    // Monday. Minutes and seconds are padded to two digits; the day is not.
    script_start_time_text({2004, 1, 5, 14, 5, 9, 2}, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Mon, Jan 5, 2004 14:05:09");
}

TEST_F(ScriptInfo, AScriptWithoutArtistBeepsInsteadOfTheDialog)
{
    open_resource_library();
    // Only the undo token: neither artist nor start time.
    Session* session = session_create(kSessionResourceChunks, 1);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session_put_token(session, kUndoToken));
    session_flush(session);
    ASSERT_TRUE(name_library_script(session, Counted("Bare2")));
    session_free(session);
    ScriptHeaderInfo info;
    // Reading succeeds although neither token is there: the result says that the script could be
    // read, and the two flags say what was found.
    ASSERT_TRUE(read_script_header_info(find_script_by_name(Counted("Bare2")), &info));
    EXPECT_FALSE(info.has_artist);
    EXPECT_FALSE(info.has_start_time);
    // The counter runs on across tests, so the checks compare with its value at this point and not
    // with 0.
    const int32_t beeps = OktHeadlessBeepCount();
    script_info_dialog(Counted("Bare2"));
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    script_info_dialog(Counted("Nobody"));
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1) << "a missing script is no beep";
}

// The text form in and out of both kinds of library.
class LibraryText : public LibraryTest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (GetParam())
            open_session_library();
        else
            open_resource_library();
    }
    OktFileSpec spec(const std::string& name) const
    {
        OktFileSpec file;
        file.volume = volume_;
        file.parID = dir_;
        // Copies the length byte and the characters, hence size + 1.
        std::memcpy(file.name, Counted(name).bytes, name.size() + 1);
        return file;
    }
    // The library holds no chunk and no entry at all.
    static bool library_empty()
    {
        const SessionLibraryFiles& files = session_library_files();
        if (files.kind == kSessionFileEntry)
            return session_file_used_count(files.session_file) == 0;
        const int16_t saved = OktCurResFile();
        OktUseResFile(files.script_library);
        const bool empty = OktCount1Resources(kRECS) == 0 && OktCount1Resources(kRECC) == 0 &&
                           OktCount1Resources(kScriptIconType) == 0;
        OktUseResFile(saved);
        return empty;
    }
};

TEST_P(LibraryText, ImportThenExportGivesTheSameText)
{
    const std::string text = "undo\nredo\nredo\n";
    ASSERT_TRUE(write_file_bytes(root_ + "/in.txt", text));
    ASSERT_TRUE(import_script_from_text(spec("in.txt"), Counted("Imported")));
    const int16_t id = find_script_by_name(Counted("Imported"));
    ASSERT_GE(id, 0);
    // Each of the three commands is a bare 8-byte token, so the script holds 3 * 8 = 24 bytes.
    EXPECT_EQ(script_size(id), 24);
    ASSERT_TRUE(export_script_as_text(id, spec("out.txt")));
    EXPECT_EQ(read_file_bytes(root_ + "/out.txt"), text);
    EXPECT_TRUE(alert_log().empty());
}

TEST_P(LibraryText, AFailedImportDeletesWhatItStoredAndKeepsTheOldScript)
{
    // Two good commands come before the bad one, so the import has already produced tokens when it
    // fails and must leave none of them in the library.
    ASSERT_TRUE(write_file_bytes(root_ + "/bad.txt", "undo\nredo\nnot_a_command\n"));
    EXPECT_FALSE(import_script_from_text(spec("bad.txt"), Counted("Bad")));
    EXPECT_TRUE(library_empty());
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kImportErrorAlert);

    // A script of the name the user chose to replace stays when the import fails,
    // and goes when it succeeds.
    const int16_t old = write_script("Kept", 10);
    EXPECT_FALSE(import_script_from_text(spec("bad.txt"), Counted("Kept")));
    // The same id as before shows that the old script was never touched, not that it was deleted
    // and stored anew.
    EXPECT_EQ(find_script_by_name(Counted("Kept")), old);
    ASSERT_TRUE(write_file_bytes(root_ + "/good.txt", "undo\n"));
    ASSERT_TRUE(import_script_from_text(spec("good.txt"), Counted("Kept")));
    const int16_t replaced = find_script_by_name(Counted("Kept"));
    ASSERT_GE(replaced, 0);
    // The size tells the scripts apart: one undo token takes 8 bytes, while the old script had 10.
    EXPECT_EQ(script_size(replaced), 8);
    // The replaced script is gone, and neither failed import has left a row in the list.
    EXPECT_EQ(collect_library_scripts().size(), 1u);
}

TEST_P(LibraryText, ANameLeadingOutOfItsFolderIsNotWritten)
{
    ASSERT_TRUE(write_file_bytes(root_ + "/in.txt", "undo\n"));
    ASSERT_TRUE(import_script_from_text(spec("in.txt"), Counted("S")));
    std::filesystem::create_directory(root_ + "/inner");
    // Joined to the folder's path, this name would place the file in the parent of root_, so the
    // export has to refuse it because of the name itself.
    OktFileSpec escape = spec("../escaped.txt");
    EXPECT_FALSE(export_script_as_text(find_script_by_name(Counted("S")), escape));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/../escaped.txt"));
    // Asserted and not merely expected, because back() on an empty log is undefined.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kExportWriteFailedAlert);
}

// Runs every LibraryText test once for each kind of library, with the kind in the test's name so
// that a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Kinds, LibraryText, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param_info) {
                             return std::string(param_info.param ? "SessionFile" : "ResourceFile");
                         });

} // namespace
} // namespace script_library_test

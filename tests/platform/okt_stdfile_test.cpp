/*
 * Tests the open and save dialogs on three levels: the folder functions beneath them, answers
 * queued ahead of the call, and mouse and key input on a headless screen. The fixtures build a
 * small folder tree and make it the place where the dialogs start. The queue, the start folder,
 * the type menu and the type table are shared by the whole process, so state left by one test can
 * change the next. On screen, a Script is made before the dialog call, and its steps play while
 * that call waits for input; the reply is checked once it returns.
 */
#include "platform/okt_stdfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_files_internal.h"
#include "platform/okt_fonts.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile_internal.h"
#include "platform/okt_windows.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

// Named apart from the other tests' helpers, which share unity builds.
namespace stdfile_test {

using okt_stdfile_internal::enter_folder;
using okt_stdfile_internal::Entry;
using okt_stdfile_internal::FileTypes;
using okt_stdfile_internal::fill_reply;
using okt_stdfile_internal::folder_chain;
using okt_stdfile_internal::judge_save_name;
using okt_stdfile_internal::list_folder;
using okt_stdfile_internal::parent_folder;
using okt_stdfile_internal::Place;
using okt_stdfile_internal::place_path;
using okt_stdfile_internal::SaveVerdict;
using okt_stdfile_internal::split_typed_path;
using okt_stdfile_internal::start_place;
using okt_stdfile_internal::Step;

const uint32_t kText = OktFourCC("TEXT");
const uint32_t kTiff = OktFourCC("TIFF");

// A folder with folders, files of two known types, one of no known type and
// hidden names; the default folder for the test, with a small type table.
class StdFileFolder : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // The type table belongs to the whole process; the one found here is put back by TearDown.
        previousTable_ = OktGetFileTypeTable();
        OktSetFileTypeTable(kTable, nullptr);
        // mkdir makes one level at a time, so alpha has to come before alpha/inner.
        for (const char* folder : {"Beta", "alpha", ".hidden", "alpha/inner"})
            ASSERT_EQ(mkdir((folder_ / folder).c_str(), 0777), 0) << folder;
        for (const char* file : {"b.txt", "A.TXT", "c.tif", "readme", ".dot.txt", "alpha/inside.txt"})
            ASSERT_TRUE(write_file_bytes(folder_ / file, "x")) << file;
        OktStdFileClearQueue();
        const uint32_t reset = 0xFFFFFFFF;
        // Drops a type menu left by an earlier test. With such a menu in force, a saved file would
        // take its type from the menu and not from the extension.
        OktSetFileDialogTypes(1, 0, &reset);
    }
    void TearDown() override
    {
        // An answer left unused would otherwise be taken by the first dialog of the next test.
        OktStdFileClearQueue();
        OktSetFileTypeTable(previousTable_, nullptr);
    }

    // The fixture's volume_ and dir_ may name the folder through a working-directory number. They
    // are resolved to the real volume and directory ID, so that the result can be compared with
    // places reached by enter_folder and parent_folder.
    Place root() const
    {
        okt_files_internal::FolderLoc loc;
        EXPECT_EQ(okt_files_internal::resolve_folder(volume_, dir_, &loc), kOktNoErr);
        return Place{loc.volume, loc.dirID};
    }
    // The prefix puts the kind of an entry into the compared text, so a folder listed as a file
    // fails the comparison even though its name is right.
    static std::vector<std::string> names(const std::vector<Entry>& entries)
    {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back((e.folder ? "folder " : "") + e.name);
        return out;
    }
    // The name is a counted string: byte 0 holds the length and the text starts at byte 1. For
    // b.txt, fName[0] is 5.
    static std::string reply_name(const OktFileReply& reply)
    {
        return std::string(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]);
    }
    // The folder of a reply's working-directory number.
    static std::string reply_folder(const OktFileReply& reply)
    {
        int16_t volume = 0;
        int32_t dirID = 0;
        int32_t proc = 0;
        EXPECT_EQ(OktGetWDInfo(reply.vRefNum, &volume, &dirID, &proc), kOktNoErr);
        return place_path(Place{volume, dirID});
    }

    // The extensions are in capitals, yet b.txt and A.TXT both become TEXT and c.tif becomes TIFF,
    // so the lookup ignores case. The name readme has no extension and ends as kOktUnknownType.
    static inline const OktFileTypeEntry kTable[] = {
        {OktFourCC("TEXT"), "TXT", "", "", {}},
        {OktFourCC("TIFF"), "TIF", "TIFF", "", {}},
        {0, "???", "", "", {}},
    };
    const OktFileTypeEntry* previousTable_ = nullptr;
};

// A true result hides the entry. The name is a counted string, so this asks for a length of 5 and
// a first letter 'b', which fits b.txt; an entry without a name is kept.
bool hides_b(const OktCatInfo* entry)
{
    return entry->name && entry->name[0] == 5 && entry->name[1] == 'b';
}

TEST_F(StdFileFolder, ListsFoldersFirstThenTheFilesOfTheTypesAlphabetically)
{
    std::vector<Entry> entries;
    ASSERT_EQ(list_folder(root(), FileTypes{1, &kText, nullptr}, &entries), kOktNoErr);
    // A plain byte order would put Beta before alpha, as 'B' is 0x42 and 'a' is 0x61; the expected
    // order ignores case. The names that begin with a dot do not appear.
    EXPECT_EQ(names(entries), (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "b.txt"}));
    EXPECT_EQ(entries[2].type, kText);

    // A count of -1 stands for all types, so no type list is needed and readme is listed although
    // its type is unknown.
    ASSERT_EQ(list_folder(root(), FileTypes{-1, nullptr, nullptr}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "b.txt", "c.tif", "readme"}));
    EXPECT_EQ(entries[4].type, kTiff);
    EXPECT_EQ(entries[5].type, kOktUnknownType);

    // The caller's filter hides files only, never folders.
    ASSERT_EQ(list_folder(root(), FileTypes{-1, nullptr, &hides_b}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "c.tif", "readme"}));

    // No type of the list: the folders alone.
    const uint32_t jpeg = OktFourCC("JPEG");
    ASSERT_EQ(list_folder(root(), FileTypes{1, &jpeg, nullptr}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"folder alpha", "folder Beta"}));
}

TEST_F(StdFileFolder, AnUnreadableFolderIsAnErrorAndAnEmptyOneAnEmptyList)
{
    // The stale entry shows that list_folder replaces what the vector held and does not add to it.
    std::vector<Entry> entries{Entry{"stale", false, 0}};
    Place empty;
    ASSERT_EQ(enter_folder(root(), "alpha", &empty), kOktNoErr);
    // The folder entered and the result are the same variable, so enter_folder has to be done with
    // the old place before it writes the new one.
    ASSERT_EQ(enter_folder(empty, "inner", &empty), kOktNoErr);
    ASSERT_EQ(list_folder(empty, FileTypes{}, &entries), kOktNoErr);
    EXPECT_TRUE(entries.empty());

    ASSERT_EQ(chmod((folder_ / "Beta").c_str(), 0), 0);
    Place locked;
    // Entering a folder works without the right to read it; only listing it fails.
    ASSERT_EQ(enter_folder(root(), "Beta", &locked), kOktNoErr);
    // Root reads a folder whatever its mode bits say, so the refusal can be expected of other
    // users only.
    if (geteuid() != 0) {
        EXPECT_NE(list_folder(locked, FileTypes{}, &entries), kOktNoErr);
    }
}

TEST_F(StdFileFolder, MovesDownIntoFoldersAndUpToTheTopOfTheFileSystem)
{
    Place alpha, inner, up;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    EXPECT_EQ(place_path(alpha), root_ + "/alpha");
    ASSERT_EQ(enter_folder(alpha, "inner", &inner), kOktNoErr);
    ASSERT_EQ(parent_folder(inner, &up), kOktNoErr);
    EXPECT_EQ(up, alpha);
    ASSERT_EQ(parent_folder(alpha, &up), kOktNoErr);
    EXPECT_EQ(up, root());

    // A file or a missing name is no folder; a name with "/" is no name.
    EXPECT_EQ(enter_folder(root(), "b.txt", &up), kOktFolderNotFound);
    EXPECT_EQ(enter_folder(root(), "gone", &up), kOktFolderNotFound);
    EXPECT_EQ(enter_folder(root(), "alpha/inner", &up), kOktBadName);

    std::vector<Step> chain;
    ASSERT_EQ(folder_chain(inner, &chain), kOktNoErr);
    // How deep the temporary folder lies is not known, so only the ends of the chain are checked
    // by name. The top, alpha and inner make at least three steps, which the index size() - 2
    // below relies on.
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain.front().name, "/");
    EXPECT_EQ(place_path(chain.front().place), "/");
    EXPECT_EQ(chain.back().name, "inner");
    EXPECT_EQ(chain.back().place, inner);
    EXPECT_EQ(chain[chain.size() - 2].place, alpha);
    // Each step is the parent of the next.
    for (size_t i = 1; i < chain.size(); ++i) {
        ASSERT_EQ(parent_folder(chain[i].place, &up), kOktNoErr);
        EXPECT_EQ(up, chain[i - 1].place) << chain[i].name;
    }
    // The top has no parent and answers with an error, not with itself, so a loop that climbs by
    // parent_folder comes to an end.
    EXPECT_EQ(parent_folder(chain.front().place, &up), kOktFolderNotFound);
}

TEST_F(StdFileFolder, StartsInTheFolderSetElseTheDefaultFolder)
{
    Place alpha;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    OktSetFileDialogFolder(alpha.volume, alpha.dirID);
    EXPECT_EQ(start_place(), alpha);
    // A working-directory number names the folder as well.
    OktSetFileDialogFolder(volume_, dir_);
    EXPECT_EQ(start_place(), root());

    // A folder that is gone gives way to the default folder.
    Place inner;
    ASSERT_EQ(enter_folder(alpha, "inner", &inner), kOktNoErr);
    OktSetFileDialogFolder(inner.volume, inner.dirID);
    // The folder goes after it was set, so start_place has to look whether it still exists each
    // time it is asked.
    ASSERT_EQ(rmdir((folder_ / "alpha/inner").c_str()), 0);
    EXPECT_EQ(start_place(), root());
}

TEST_F(StdFileFolder, FillsTheReplyWithTheFoldersWorkingDirectory)
{
    Place alpha;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    OktFileReply reply;
    // The reply names the folder by vRefNum alone. That is a working-directory number, which
    // reply_folder turns back into a volume and a directory ID.
    ASSERT_TRUE(fill_reply(alpha, "inside.txt", kText, &reply));
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(reply.fType, kText);
    EXPECT_EQ(reply_name(reply), "inside.txt");
    EXPECT_EQ(reply_folder(reply), root_ + "/alpha");
}

// One name judged in the test's root folder. The label becomes part of the test's name, so it may
// hold only letters and digits.
struct SaveCase {
    const char* label;
    std::string name;
    SaveVerdict verdict;
};

class SaveNames : public StdFileFolder, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveNames, LeadToTheirVerdict)
{
    EXPECT_EQ(judge_save_name(root(), GetParam().name), GetParam().verdict);
}

// The verdict depends on what the name meets in the folder: nothing, a file, or a folder, which is
// entered and not replaced. The last two rows are equally long as typed and differ only on disk,
// where 255 times 'e' stays at 255 bytes and still fits.
INSTANTIATE_TEST_SUITE_P(
    StdFile, SaveNames,
    testing::Values(SaveCase{"New", "new.txt", SaveVerdict::kSave},
                    SaveCase{"ExistingFile", "A.TXT", SaveVerdict::kAskToReplace},
                    SaveCase{"ExistingFolder", "alpha", SaveVerdict::kEnterFolder},
                    SaveCase{"Empty", "", SaveVerdict::kRefuse}, SaveCase{"Dot", ".", SaveVerdict::kRefuse},
                    SaveCase{"Slash", "a/b", SaveVerdict::kRefuse},
                    // 255 system-set bytes that need 510 bytes as a file system name.
                    SaveCase{"TooLongOnDisk", std::string(255, '\xE9'), SaveVerdict::kRefuse},
                    SaveCase{"LongestOnDisk", std::string(255, 'e'), SaveVerdict::kSave}),
    [](const testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.label); });

struct TypedPathCase {
    const char* label;
    std::string typed; // "@" stands for the test folder's full path
    OktErr result;
    std::string folder; // under the test folder ("" for itself)
    std::string name;
};

class TypedPaths : public StdFileFolder, public testing::WithParamInterface<TypedPathCase> {};

// A name typed with a '/' in the save dialog, taken from the folder shown
// (alpha/inner).
TEST_P(TypedPaths, SplitIntoTheirFolderAndName)
{
    const TypedPathCase& c = GetParam();
    std::string typed = c.typed;
    // The rows are built before any fixture exists, so they cannot hold the temporary folder's
    // path; '@' is exchanged for it here.
    if (typed[0] == '@')
        typed.replace(0, 1, root_);
    Place inner;
    ASSERT_EQ(enter_folder(root(), "alpha", &inner), kOktNoErr);
    ASSERT_EQ(enter_folder(inner, "inner", &inner), kOktNoErr);
    // These values cannot come from a successful split. Finding them again after an error shows
    // that split_typed_path writes its results only when it succeeds.
    Place folder{-1, -1};
    std::string name = "unchanged";
    EXPECT_EQ(split_typed_path(inner, typed, &folder, &name), c.result);
    if (c.result != kOktNoErr) {
        EXPECT_EQ(folder, (Place{-1, -1}));
        EXPECT_EQ(name, "unchanged");
        return;
    }
    EXPECT_EQ(place_path(folder), c.folder.empty() ? root_ : root_ + "/" + c.folder);
    EXPECT_EQ(name, c.name);
}

// From alpha/inner, the path ../../Beta/new.txt climbs to alpha, then to the test folder, and goes
// down into Beta. A path that ends in a slash gives the folder and an empty name. A name without a
// slash is not a path at all and is refused as kOktBadName.
INSTANTIATE_TEST_SUITE_P(
    StdFile, TypedPaths,
    testing::Values(TypedPathCase{"Absolute", "@/alpha/new.txt", kOktNoErr, "alpha", "new.txt"},
                    TypedPathCase{"AbsoluteToTheTop", "@/new.txt", kOktNoErr, "", "new.txt"},
                    TypedPathCase{"RelativeToTheFolderShown", "../../Beta/new.txt", kOktNoErr, "Beta",
                                  "new.txt"},
                    TypedPathCase{"EndingInASlash", "@/Beta/", kOktNoErr, "Beta", ""},
                    TypedPathCase{"MissingFolder", "@/gamma/new.txt", kOktFolderNotFound, "", ""},
                    TypedPathCase{"ThroughAFile", "@/b.txt/new.txt", kOktFolderNotFound, "", ""},
                    TypedPathCase{"NoSlash", "new.txt", kOktBadName, "", ""}),
    [](const testing::TestParamInfo<TypedPathCase>& row) { return std::string(row.param.label); });

TEST_F(StdFileFolder, QueuedAnswersAreTakenInOrderAndAnEmptyQueueCancels)
{
    OktStdFileQueueReply(root_ + "/b.txt");
    OktStdFileQueueCancel();
    OktFileReply reply;
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "b.txt");
    EXPECT_EQ(reply_folder(reply), root_);
    // The reply still holds good = 1 from the first call, so a cancel has to write the 0 itself.
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
    // Headless, with nothing queued, nobody can answer: cancel.
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
}

TEST_F(StdFileFolder, QueuedOpenAnswersAreRefusedLikeTheListWouldHideThem)
{
    // Each row fails for one reason. b.txt has the wanted type, so only the filter can refuse it,
    // and alpha exists but is a folder. For nowhere/b.txt the missing folder is named, not the
    // missing file.
    const struct {
        std::string path;
        const char* why;
        OktFileFilterProc filter;
    } cases[] = {
        {root_ + "/c.tif", "'TIFF'", nullptr},
        {root_ + "/gone.txt", "not an existing file", nullptr},
        {root_ + "/alpha", "not an existing file", nullptr},
        {root_ + "/b.txt", "filter", &hides_b},
        {"b.txt", "not a full path", nullptr},
        {root_ + "/nowhere/b.txt", "folder does not exist", nullptr},
    };
    for (const auto& c : cases) {
        OktStdFileQueueReply(c.path);
        OktFileReply reply;
        OktSFGetFile(OktPoint{}, nullptr, c.filter, 1, &kText, nullptr, &reply);
        // A refused answer looks like a cancel in the reply; only OktStdFileLastRefusal tells the
        // reason.
        EXPECT_EQ(reply.good, 0) << c.path;
        EXPECT_NE(OktStdFileLastRefusal().find(c.why), std::string::npos) << OktStdFileLastRefusal();
    }
}

TEST_F(StdFileFolder, QueuedSavesTakeTheTypeMenusChoiceElseTheTablesType)
{
    OktFileReply reply;
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply.fType, kTiff);

    const uint32_t menu[2] = {OktFourCC("JPEG"), OktFourCC("BMP ")};
    // The choice counts from 0, so 1 picks the second type. The menu wins over the name: new.tif
    // is saved as 'BMP ', not as TIFF.
    OktSetFileDialogTypes(2, 1, menu);
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.fType, OktFourCC("BMP "));
    // A choice past the menu takes the first type.
    OktSetFileDialogTypes(2, 5, menu);
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.fType, OktFourCC("JPEG"));

    // A folder of the name cannot be saved over.
    OktStdFileQueueReply(root_ + "/alpha");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
}

TEST_F(StdFileFolder, TheNextDialogStartsWhereTheLastEnded)
{
    OktStdFileQueueReply(root_ + "/alpha/inside.txt");
    OktFileReply reply;
    OktSFGetFile(OktPoint{}, nullptr, nullptr, -1, nullptr, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(place_path(start_place()), root_ + "/alpha");
}

using window_test::Script;

// Where the dialogs open (content top-left) and their standard items.
constexpr OktPoint kWhere{60, 100};
constexpr OktRect kOpenButton{56, 276, 76, 376};
constexpr OktRect kFolderPopUp{30, 12, 50, 260};
constexpr OktRect kOpenList{56, 12, 236, 260};
constexpr OktRect kTypeMenu{234, 12, 254, 260};

// Turns a position within the dialog into one on the screen. Points hold the vertical part first,
// whereas the headless mouse calls take the horizontal part first.
OktPoint at(int v, int h)
{
    return OktPoint{int16_t(kWhere.v + v), int16_t(kWhere.h + h)};
}
// For the Open button the middle is (56 + 76) / 2 = 66 down and (276 + 376) / 2 = 326 across; with
// kWhere added, that is 126 and 426 on the screen.
OktPoint centre(const OktRect& r)
{
    return at((r.top + r.bottom) / 2, (r.left + r.right) / 2);
}

void click(OktPoint p)
{
    OktHeadlessPostMouse(p.h, p.v, 1, true);
    OktHeadlessPostMouse(p.h, p.v, 1, false);
}

void press(uint8_t keycode, uint8_t character, uint16_t modifiers = 0)
{
    OktHeadlessPostKey(keycode, character, modifiers, true);
    OktHeadlessPostKey(keycode, character, modifiers, false);
}

// Types letters, digits, '.' and '/' as the keyboard gives them.
void type(const std::string& text)
{
    // A character that is not in this table is skipped without a word: "c.txt" would arrive as
    // ".txt". A test that types a new letter has to add it here.
    static const std::pair<char, uint8_t> kKeys[] = {
        {'a', kOktKeyA}, {'b', kOktKeyB}, {'e', kOktKeyE},      {'f', kOktKeyF}, {'h', kOktKeyH},
        {'i', kOktKeyI}, {'l', kOktKeyL}, {'n', kOktKeyN},      {'p', kOktKeyP}, {'t', kOktKeyT},
        {'w', kOktKeyW}, {'x', kOktKeyX}, {'.', kOktKeyPeriod}, {'g', kOktKeyG}, {'/', kOktKeySlash},
        {'o', kOktKeyO}, {'m', kOktKeyM},
    };
    for (char c : text)
        for (const auto& [ch, key] : kKeys)
            if (ch == c)
                press(key, uint8_t(c));
}

// The system font's metrics, as windows start with it.
OktFontInfo system_font()
{
    // The steps call this while a dialog is open. Measuring with no port set keeps the font and
    // size away from the dialog's port, and the port that was current is put back at the end.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(nullptr);
    OktTextFont(0);
    OktTextSize(0);
    OktFontInfo info;
    OktGetFontInfo(&info);
    OktSetPort(saved);
    return info;
}

// The middle of row `row` of a file list whose item is `list`.
OktPoint row_point(const OktRect& list, int row)
{
    // Rows count from 0 and begin one pixel below the list's top. If a line were 16 pixels high,
    // the middle of row 2 in kOpenList would lie at 56 + 1 + 32 + 8 = 97.
    const OktFontInfo f = system_font();
    const int height = f.ascent + f.descent + f.leading;
    return at(list.top + 1 + row * height + height / 2, list.left + 40);
}

// Item `item` of a pop-up whose field is `field`, as the pop-up menu opens
// with its current (first) item over the field.
OktPoint popup_item(const OktRect& field, int item)
{
    // Items count from 1, and their height is reckoned with 4 extra pixels in place of the
    // leading. At a height of 16, item 2 of the folder pop-up would have its middle at 30 + 1 + 16
    // + 8 = 55.
    const OktFontInfo f = system_font();
    const int height = f.ascent + f.descent + 4;
    return at(field.top + 1 + (item - 1) * height + height / 2, field.left + 80);
}

// A pop-up chosen by the user: pressed on its field, moved to the item and
// released there, one step each.
std::vector<std::function<void()>> choose_from_popup(const OktRect& field, int item)
{
    const OktPoint press = at(field.top + 5, field.left + 80);
    const OktPoint to = popup_item(field, item);
    // The steps run after this function has returned, so they capture the two points by value.
    return {
        [=] { OktHeadlessPostMouse(press.h, press.v, 1, true); },
        [=] { OktHeadlessPostMove(to.h, to.v); },
        [=] { OktHeadlessPostMouse(to.h, to.v, 1, false); },
    };
}

// Whether the screen shows only white across the cell row (the list's
// empty background).
bool blank_row(const OktRect& list, int row)
{
    // Letters cross the middle of their row, so one line of pixels is enough to find a name. The
    // point p already includes kWhere, while the loop has to add it to the list's edges itself.
    const OktPoint p = row_point(list, row);
    for (int h = kWhere.h + list.left + 2; h < kWhere.h + list.right - 18; ++h)
        if (window_test::pixel(h, p.v) != window_test::kWhite)
            return false;
    return true;
}

// The folder tests' files and the layer's resources on a small headless
// screen; the dialogs start in the test's folder and are answered on screen.
class StdFileOnScreen : public StdFileFolder {
  protected:
    void SetUp() override
    {
        StdFileFolder::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        // The dialogs' templates come from the layer's real resource file, so it has to be open
        // before a dialog is asked for.
        layerFile_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        ASSERT_GT(layerFile_, 0);
        OktSetFileDialogFolder(volume_, dir_);
        // On the headless backend an empty queue cancels a dialog at once. This entry lets one
        // dialog run on the screen; a test that opens more has to queue one for each.
        OktStdFileQueueOnScreen();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no
        // open file to close.
        if (layerFile_ > 0)
            OktCloseResFile(layerFile_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        StdFileFolder::TearDown();
    }

    // Returns only when the dialog has been answered, so the Script with the input has to exist
    // before the call.
    OktFileReply open_text_files(OktDlgHookProc hook = nullptr)
    {
        OktFileReply reply;
        OktSFGetFile(kWhere, Counted("Open a text"), nullptr, 1, &kText, hook, &reply);
        return reply;
    }

    OktFileReply save(const char* defaultName)
    {
        OktFileReply reply;
        OktSFPutFile(kWhere, Counted("Save as"), Counted(defaultName), nullptr, &reply);
        return reply;
    }

    int16_t layerFile_ = 0;
};

// A hook receives nothing but the item and the dialog, so it can report to its test only through
// globals. Each test clears those it uses, as they keep the values of the last one.
std::vector<std::string> g_selections;
std::vector<int16_t> g_hookCalls;
OktWindowRecord* g_file_dialog = nullptr;

// A hook that only notes the file dialog's window.
int16_t remember_dialog(int16_t item, OktDialogRecord* dialog)
{
    if (item == kOktSFHookFirstCall)
        g_file_dialog = dialog;
    // The returned item is what the dialog acts on; handing it back unchanged leaves the dialog's
    // behaviour as it is.
    return item;
}

int16_t record_selection(int16_t item, OktDialogRecord* dialog)
{
    g_hookCalls.push_back(item);
    if (item == kOktSFHookSelection) {
        OktFileSpec spec;
        // OktSFGetSelection answers false when no file is selected, also when the selection is a
        // folder; "-" records that case.
        g_selections.push_back(OktSFGetSelection(dialog, &spec)
                                   ? std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0])
                                   : std::string("-"));
    }
    return item;
}

TEST_F(StdFileOnScreen, OpenGoesIntoAFolderByDoubleClickAndChoosesAFileOfAListedType)
{
    g_selections.clear();
    g_hookCalls.clear();
    bool onlyListed = false;
    Script script({
        [&] {
            // alpha, Beta, A.TXT, b.txt: c.tif and readme are not listed.
            onlyListed = !blank_row(kOpenList, 3) && blank_row(kOpenList, 4);
            click(centre(kOpenButton)); // nothing selected: Open does nothing
            // Both clicks are posted in one step and on the same row, so they reach the dialog as
            // a double-click and open alpha before the next step plays.
            click(row_point(kOpenList, 0));
            click(row_point(kOpenList, 0));
        },
        [&] { click(row_point(kOpenList, 1)); }, // inner, inside.txt
        [&] { click(centre(kOpenButton)); },
    });
    const OktFileReply reply = open_text_files(&record_selection);
    EXPECT_TRUE(onlyListed);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "inside.txt");
    EXPECT_EQ(reply_folder(reply), root_ + "/alpha");
    EXPECT_EQ(reply.fType, kText);
    // The hook saw the dialog start, alpha selected (a folder: no file), the
    // selection go with the move into alpha, and inside.txt selected.
    ASSERT_FALSE(g_hookCalls.empty());
    EXPECT_EQ(g_hookCalls.front(), kOktSFHookFirstCall);
    EXPECT_EQ(g_selections, (std::vector<std::string>{"-", "-", "inside.txt"}));
    // The next dialog starts where this one ended.
    EXPECT_EQ(place_path(start_place()), root_ + "/alpha");
}

// The folder each hook call saw the dialog show ("-" when it could not tell).
std::vector<std::string> g_shown_folders;
OktDialogRecord* g_folder_dialog = nullptr;

int16_t record_shown_folder(int16_t item, OktDialogRecord* dialog)
{
    // Noting only the first call and Cancel gives two entries, the folder at the start and the one
    // at the end, however many other items the hook sees.
    if (item == kOktSFHookFirstCall || item == kOktSFCancelItem) {
        g_folder_dialog = dialog;
        int16_t volume = -1;
        int32_t dir = -1;
        g_shown_folders.push_back(OktSFGetFolder(dialog, &volume, &dir) ? place_path(Place{volume, dir})
                                                                        : std::string("-"));
    }
    return item;
}

TEST_F(StdFileOnScreen, AHookLearnsTheFolderShownWithNothingSelected)
{
    g_shown_folders.clear();
    g_folder_dialog = nullptr;
    Script script({
        [&] {
            click(row_point(kOpenList, 0)); // alpha, a folder: no file selected
            click(row_point(kOpenList, 0));
        },
        [&] { press(kOktKeyEscape, kOktCharEscape); },
    });
    const OktFileReply reply = open_text_files(&record_shown_folder);
    EXPECT_EQ(reply.good, 0);
    // The start folder at the first call, alpha when cancelled from it.
    EXPECT_EQ(g_shown_folders, (std::vector<std::string>{root_, root_ + "/alpha"}));
    // Nothing answers for a dialog that is gone, nor for none.
    int16_t volume = 5;
    int32_t dir = 6;
    // The kept pointer outlives its dialog, so OktSFGetFolder has to tell that it is no longer
    // open without relying on what it points to. On failure both outputs keep their values, 5 and
    // 6.
    EXPECT_FALSE(OktSFGetFolder(g_folder_dialog, &volume, &dir));
    EXPECT_FALSE(OktSFGetFolder(nullptr, &volume, &dir));
    EXPECT_EQ(volume, 5);
    EXPECT_EQ(dir, 6);
}

TEST_F(StdFileOnScreen, TheFolderPopUpGoesUpAndCancelLeavesTheReply)
{
    Place alpha;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    OktSetFileDialogFolder(alpha.volume, alpha.dirID);
    // The pop-up begins with the folder shown and goes on with its parents, so item 2 leads from
    // alpha to the test folder.
    std::vector<std::function<void()>> steps = choose_from_popup(kFolderPopUp, 2);
    bool rootShown = false;
    steps.push_back([&] {
        rootShown = !blank_row(kOpenList, 3); // alpha's list has two rows
        press(kOktKeyEscape, kOktCharEscape);
    });
    Script script(std::move(steps));
    OktFileReply reply;
    reply.fType = 77;
    OktSFGetFile(kWhere, nullptr, nullptr, 1, &kText, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
    // The 77 set before the call is still there: a cancel clears good and leaves the type alone.
    EXPECT_EQ(reply.fType, 77u);
    EXPECT_TRUE(rootShown);
    // The folder reached is remembered even though the dialog was cancelled.
    EXPECT_EQ(start_place(), root());
}

TEST_F(StdFileOnScreen, SaveAsksBeforeReplacingAFileAndTakesTheConfirmation)
{
    OktWindowRecord* fileDialog = nullptr;
    OktWindowRecord* alert = nullptr;
    Script script({
        [&] {
            // The windows exist only while the dialog runs, so their addresses are noted in the
            // steps; afterwards they are compared but not used.
            fileDialog = OktFrontWindow();
            type("b.txt"); // the default name is selected: typing replaces it
            press(kOktKeyReturn, kOktCharReturn);
        },
        [&] {
            alert = OktFrontWindow();
            press(kOktKeyReturn, kOktCharReturn); // the alert's default: Replace
        },
    });
    const OktFileReply reply = save("untitled.txt");
    EXPECT_NE(alert, fileDialog);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "b.txt");
    EXPECT_EQ(reply_folder(reply), root_);
    EXPECT_EQ(reply.fType, kText);
}

TEST_F(StdFileOnScreen, SaveGoesBackToTheDialogWhenTheReplaceIsDeclined)
{
    int fileDialogs = 0;
    Script script({
        [&] {
            type("b.txt");
            press(kOktKeyReturn, kOktCharReturn);
        },
        [&] { press(kOktKeyEscape, kOktCharEscape); }, // the alert: Cancel
        [&] {
            fileDialogs += OktGetWindowKind(OktFrontWindow()) == kOktDialogKind;
            type("new.txt"); // the name is selected again
            press(kOktKeyReturn, kOktCharReturn);
        },
    });
    const OktFileReply reply = save("untitled.txt");
    EXPECT_EQ(fileDialogs, 1);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "new.txt");
    // All three steps were needed: declining the replacement did not end the save, and the name
    // typed afterwards did.
    EXPECT_EQ(Script::played(), 3u);
}

TEST_F(StdFileOnScreen, SaveIntoAFolderNamedAndOfTheTypeChosen)
{
    // The first type, TIFF, is the choice at the start, and it is also what the extension of
    // new.tif would give. TEXT in the reply can therefore only come from the pop-up's item 2,
    // which is menu[1].
    const uint32_t menu[2] = {kTiff, kText};
    OktSetFileDialogTypes(2, 0, menu);
    std::vector<std::function<void()>> steps = {[&] {
        type("alpha"); // a folder: Save shows it
        press(kOktKeyReturn, kOktCharReturn);
    }};
    // The pop-up takes three steps, placed after the move into alpha and before the file's name,
    // so the choice has to survive until the save.
    for (auto& step : choose_from_popup(kTypeMenu, 2))
        steps.push_back(step);
    steps.push_back([&] {
        type("new.tif");
        press(kOktKeyReturn, kOktCharReturn);
    });
    Script script(std::move(steps));
    const OktFileReply reply = save("untitled");
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "new.tif");
    EXPECT_EQ(reply_folder(reply), root_ + "/alpha");
    EXPECT_EQ(reply.fType, kText); // the menu's choice, not the name's
}

TEST_F(StdFileOnScreen, SaveTakesAPathTypedAndSaysWhyItRefusesOne)
{
    bool refusalShown = false;
    Script script({
        [&] {
            type("gamma/new.txt"); // no folder gamma
            press(kOktKeyReturn, kOktCharReturn);
        },
        [&] {
            // The refusal is a dialog too, so its kind alone would not tell it from the file
            // dialog. The window noted by remember_dialog at the hook's first call makes the
            // difference.
            refusalShown =
                OktGetWindowKind(OktFrontWindow()) == kOktDialogKind && OktFrontWindow() != g_file_dialog;
            press(kOktKeyReturn, kOktCharReturn); // OK
        },
        [&] {
            type("alpha/new.txt"); // the name is selected again: typing replaces it
            press(kOktKeyReturn, kOktCharReturn);
        },
    });
    g_file_dialog = nullptr;
    OktFileReply reply;
    OktSFPutFile(kWhere, Counted("Save as"), Counted("untitled.txt"), &remember_dialog, &reply);
    EXPECT_TRUE(refusalShown);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "new.txt");
    EXPECT_EQ(reply_folder(reply), root_ + "/alpha");
    EXPECT_EQ(reply.fType, kText);
    // The dialog ended in the folder typed, where the next one starts.
    EXPECT_EQ(place_path(start_place()), root_ + "/alpha");
}

// Returning another item than the one received makes the dialog act on that one: a click on item 6
// ends it as Cancel would.
int16_t cancel_on_new(int16_t item, OktDialogRecord*)
{
    g_hookCalls.push_back(item);
    return item == 6 ? int16_t(kOktSFCancelItem) : item;
}

TEST_F(StdFileOnScreen, ACallersTemplateSendsItsOwnItemsToItsHook)
{
    g_hookCalls.clear();
    // The form with a New button (item 6) right below Cancel.
    const OktRect newButton{112, 276, 132, 376};
    Script script({[&] { click(centre(newButton)); }});
    OktFileReply reply;
    OktSFPGetFile(kWhere, nullptr, nullptr, 1, &kText, &cancel_on_new, &reply, 1623, nullptr);
    EXPECT_EQ(reply.good, 0);
    // The hook is not called again for the Cancel item it returned; the list ends with 6.
    EXPECT_EQ(g_hookCalls, (std::vector<int16_t>{kOktSFHookFirstCall, 6}));
}

TEST_F(StdFileOnScreen, ATemplateMissingOrWithoutTheStandardItemsCancelsAtOnce)
{
    // Takes away the entry queued by SetUp, so that each pass of the loop meets only the one it
    // queues itself.
    OktStdFileClearQueue();
    // 1640 is a dialog of the layer's, but no file dialog; 1699 is none.
    for (const int16_t id : {int16_t(1640), int16_t(1699)}) {
        OktStdFileQueueOnScreen();
        OktFileReply reply;
        OktSFPGetFile(kWhere, nullptr, nullptr, -1, nullptr, nullptr, &reply, id, nullptr);
        EXPECT_EQ(reply.good, 0) << id;
        EXPECT_EQ(OktFrontWindow(), nullptr) << "nothing is left on the screen by " << id;
    }
}

TEST_F(StdFileOnScreen, AFileShownWithAQuestionMarkCannotBeChosen)
{
    // A name the system set cannot write lists as "?.txt", before A.TXT.
    ASSERT_TRUE(write_file_bytes(folder_ / "\xD0\xB6.txt", "x"));
    int32_t beeps = 0;
    Script script({
        [&] {
            // The beep count runs on from earlier use, so the number before the clicks is kept and
            // taken off in the next step.
            beeps = OktHeadlessBeepCount();
            // Rows 0 and 1 are the folders alpha and Beta, which makes ?.txt row 2, as '?' (0x3F)
            // sorts before 'A' (0x41).
            click(row_point(kOpenList, 2));
            click(row_point(kOpenList, 2));
        },
        [&] {
            beeps = OktHeadlessBeepCount() - beeps;
            press(kOktKeyEscape, kOktCharEscape);
        },
    });
    const OktFileReply reply = open_text_files();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(reply.good, 0);
    // The second step was played, so the double-click had left the dialog open and it took Escape
    // to end it.
    EXPECT_EQ(Script::played(), 2u);
}

} // namespace stdfile_test

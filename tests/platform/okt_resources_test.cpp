/*
 * Exercises the resource manager against real files in a scratch folder: the items are serialized
 * to disk, opened into a chain of files, and read, edited and written back through handles. Most
 * tests drive the manager and then check its answers, its last error, or the bytes on disk parsed
 * straight from the file. The open chain, the current file and the load switch belong to the whole
 * process, so fixtures put them back after each test. Order matters throughout, since the newest
 * file opened is searched first and the error code describes the latest call. The last tests open
 * the program's own compiled resources through an environment variable that names their folder.
 */
#include "platform/okt_resources.h"

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_text.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/heap_in_use.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/raw_res_file.h"
#include "tests/support/temp_folder.h"

namespace {

using ResourceBytes = std::vector<uint8_t>;

constexpr OktResType kTest = OktFourCC("TEST");
// Lists of this type start with a big-endian 16-bit count, followed by strings that each carry a
// length byte.
constexpr OktResType kStringListType = OktFourCC("STR#");

// Reads a counted string: byte 0 is the length and the text follows without a terminator, so {2,
// 'h', 'i'} gives "hi".
std::string resource_text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Takes the length from the handle, so zero bytes inside the data survive. The handle must be
// non-null and loaded, because its master pointer is read here.
std::string resource_text_of(OktHandle h)
{
    return std::string(*h, size_t(OktGetHandleSize(h)));
}

// A null name makes an unnamed resource, while "" would make a named one whose name is empty. The
// data is copied by length, so embedded zero bytes are kept.
OktResItem item(OktResType type, int16_t id, const char* name, const std::string& data, uint8_t attrs = 0)
{
    OktResItem r;
    r.type = type;
    r.id = id;
    r.attributes = attrs;
    r.named = name != nullptr;
    r.name = name ? name : "";
    r.data.assign(data.begin(), data.end());
    return r;
}

// A file that cannot be opened gives an empty vector rather than a failure, so callers notice it
// through the size or content they compare.
ResourceBytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string t = s.str();
    return ResourceBytes(t.begin(), t.end());
}

// A scratch folder of resource files; every file the test opened is closed
// again so that the process-wide chain starts empty for the next test.
class OktResources : public TempFolderTest {
  protected:
    // The load switch is put back to on here because a fatal assertion can leave a test body while
    // loading is off, and the next test would then get empty handles.
    void TearDown() override
    {
        close_open_resource_files();
        OktSetResLoad(true);
    }

    // Serializes the items as the manager's own writer does and returns the full path. The checks
    // are EXPECT because fatal ASSERT macros cannot be used in a function that returns a value.
    std::string write(const char* name, const std::vector<OktResItem>& items)
    {
        OktResFileModel m;
        m.items = items;
        ResourceBytes bytes;
        EXPECT_EQ(OktSerializeResFile(m, bytes), OktResFileStatus::Ok);
        return write_bytes(name, bytes);
    }

    // Stores the bytes unexamined, which lets tests plant files that the serializer would not
    // produce.
    std::string write_bytes(const char* name, const ResourceBytes& bytes)
    {
        const std::string path = Path(name);
        EXPECT_EQ(plat_atomic_write(path, bytes.data(), bytes.size()), 0);
        return path;
    }

    // Opens the file, which also makes it the current one if it was not open already. A valid
    // reference is above zero; -1 reports failure, and the message then carries the manager's
    // error.
    int16_t open(const std::string& path, int8_t permission = kOktResReadOnly)
    {
        const int16_t ref = OktOpenResFile(path.c_str(), permission);
        EXPECT_GT(ref, 0) << path << " error " << OktResError();
        return ref;
    }

    // Lists names in whatever order readdir gives, so a caller expecting more than one entry has
    // to compare as a set. A folder that cannot be opened gives an empty list.
    std::vector<std::string> folder_entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_F(OktResources, ChainSearchOrderOfGetAndGet1)
{
    // Both files hold id 1 but only a.rsr holds id 2, so the text returned tells which file
    // answered.
    const int16_t a = open(write("a.rsr", {item(kTest, 1, nullptr, "A1"), item(kTest, 2, nullptr, "A2")}));
    const int16_t b = open(write("b.rsr", {item(kTest, 1, nullptr, "B1")}));
    EXPECT_NE(a, b);
    EXPECT_EQ(OktCurResFile(), b);

    OktHandle h1 = OktGetResource(kTest, 1);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(resource_text_of(h1), "B1");
    EXPECT_EQ(OktGetResource(kTest, 1), h1) << "one resource, one handle";
    OktHandle h2 = OktGetResource(kTest, 2);
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(resource_text_of(h2), "A2") << "found further down the chain";
    // The one-file call looks in b alone, so id 2 is missing here although the full search has
    // just found it in a.
    EXPECT_EQ(OktGet1Resource(kTest, 2), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);

    OktUseResFile(a);
    EXPECT_EQ(OktCurResFile(), a);
    EXPECT_EQ(resource_text_of(OktGetResource(kTest, 1)), "A1")
        << "files above the current one are not searched";
    // The handle fetched earlier through the chain comes back, so both kinds of lookup share one
    // handle per resource.
    EXPECT_EQ(OktGet1Resource(kTest, 2), h2);
    EXPECT_EQ(OktCount1Resources(kTest), 2);
    EXPECT_EQ(resource_text_of(OktGet1IndResource(kTest, 2)), "A2");
    // Indexes start at 1, so with two resources 3 is the first one past the end.
    EXPECT_EQ(OktGet1IndResource(kTest, 3), nullptr);

    EXPECT_EQ(OktOpenResFile((dir_ + "/b.rsr").c_str(), kOktResReadOnly), b) << "open twice: same file";
    // Opening a file that is open already returns its reference without moving the current file,
    // which stays a from the earlier call.
    EXPECT_EQ(OktCurResFile(), a);
    // An unknown reference sets the error and leaves the current file as it was.
    OktUseResFile(999);
    EXPECT_EQ(OktResError(), kOktResFileNotFound);
    EXPECT_EQ(OktCurResFile(), a);

    OktUseResFile(b);
    OktCloseResFile(b);
    EXPECT_EQ(OktCurResFile(), a) << "the next file down becomes current";
}

TEST_F(OktResources, NamedLookupComparesTheWholeName)
{
    // One name is a prefix of the other and the shorter is stored first, so a comparison that
    // stopped at the shorter length would return "x" for "brushes".
    open(write("n.rsr", {item(kTest, 5, "brush", "x"), item(kTest, 6, "brushes", "y")}));
    EXPECT_EQ(resource_text_of(OktGet1NamedResource(kTest, Counted("brushes"))), "y");
    EXPECT_EQ(resource_text_of(OktGetNamedResource(kTest, Counted("brush"))), "x");
    // The capital B makes this a different name, as matching is case-sensitive.
    EXPECT_EQ(OktGetNamedResource(kTest, Counted("Brush")), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);
}

TEST_F(OktResources, ResLoadOffGivesAnEmptyMasterPointerWithItsSize)
{
    open(write("l.rsr", {item(kTest, 1, nullptr, "twelve bytes")}));
    // With loading off, a fetch gives a handle whose master pointer is null. The switch goes back
    // on at once because it affects later fetches too.
    OktSetResLoad(false);
    OktHandle h = OktGetResource(kTest, 1);
    OktSetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    // No data is in memory yet, so the 12 comes from the length stored in the file.
    EXPECT_EQ(OktSizeResource(h), 12);
    OktLoadResource(h);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(resource_text_of(h), "twelve bytes");
    EXPECT_EQ(OktSizeResource(h), 12);

    // Unloaded and never loaded: release must still free cleanly.
    OktSetResLoad(false);
    // Turning loading off does not empty a handle that is already loaded; it only keeps new data
    // from being read.
    OktHandle again = OktGetResource(kTest, 1);
    EXPECT_EQ(again, h) << "the loaded handle is given again";
    OktSetResLoad(true);
    // The release must come first: while the loaded handle exists, a fetch returns it, and the
    // never-loaded case could not be reached.
    OktReleaseResource(h);
    OktSetResLoad(false);
    OktHandle fresh = OktGetResource(kTest, 1);
    OktSetResLoad(true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*fresh, nullptr);
    OktReleaseResource(fresh);
    EXPECT_EQ(OktResError(), kOktNoErr);
}

TEST_F(OktResources, EmptiedHandlesReloadAndUnloadedOnesDetachEmpty)
{
    open(write("e.rsr", {item(kTest, 1, nullptr, "twelve bytes"), item(kTest, 2, nullptr, "two")}));
    OktHandle h = OktGetResource(kTest, 1);
    ASSERT_NE(h, nullptr);
    OktEmptyHandle(h); // as a purge would
    EXPECT_EQ(OktSizeResource(h), 12) << "the stored size, while empty";
    EXPECT_EQ(OktGetResource(kTest, 1), h);
    ASSERT_NE(*h, nullptr) << "fetching fills it again";
    EXPECT_EQ(resource_text_of(h), "twelve bytes");

    OktSetResLoad(false);
    OktHandle unloaded = OktGetResource(kTest, 2);
    OktSetResLoad(true);
    ASSERT_NE(unloaded, nullptr);
    // Detaching does not read the data in. The caller gets a handle of size 0, and the size call
    // then answers -1 because the handle no longer belongs to a resource.
    OktDetachResource(unloaded);
    EXPECT_EQ(OktResError(), kOktNoErr);
    EXPECT_EQ(*unloaded, nullptr) << "an empty handle, the caller's";
    EXPECT_EQ(OktGetHandleSize(unloaded), 0);
    EXPECT_EQ(OktSizeResource(unloaded), -1);
    OktDisposeHandle(unloaded);
    // Detaching cut the link to the handle but left the resource in the file, so a new fetch reads
    // "two" again.
    EXPECT_EQ(resource_text_of(OktGetResource(kTest, 2)), "two");
}

TEST_F(OktResources, ReleaseAndDetach)
{
    open(write("r.rsr", {item(kTest, 1, "one", "data")}));
    OktHandle h = OktGetResource(kTest, 1);
    ASSERT_NE(h, nullptr);
    OktReleaseResource(h);
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktHandle reloaded = OktGetResource(kTest, 1);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(resource_text_of(reloaded), "data");

    OktDetachResource(reloaded);
    EXPECT_EQ(OktResError(), kOktNoErr);
    int16_t id = 0;
    // Output pointers may be null for values the caller does not want.
    OktGetResInfo(reloaded, &id, nullptr, nullptr);
    EXPECT_NE(OktResError(), kOktNoErr) << "a detached handle is no resource";
    EXPECT_EQ(OktSizeResource(reloaded), -1);
    EXPECT_EQ(resource_text_of(reloaded), "data") << "the caller keeps the data";
    // Fetched while the detached copy still exists. Disposing of that copy and then reading this
    // one shows that the two do not share memory.
    OktHandle other = OktGetResource(kTest, 1);
    EXPECT_NE(other, nullptr);
    OktDisposeHandle(reloaded);
    EXPECT_EQ(resource_text_of(other), "data");
}

TEST_F(OktResources, AddChangeRenameRemoveAndUpdateRoundTripThroughTheDisk)
{
    const std::string path =
        write("w.rsr", {item(kTest, 1, "keep", "kept", 0x20), item(kTest, 2, nullptr, "gone"),
                        item(kTest, 3, "old", "renamed")});
    const int16_t ref = open(path, kOktResReadWrite);

    OktHandle added = OktNewHandle(5);
    std::memcpy(*added, "fresh", 5);
    // From here the handle belongs to the open file, so the test does not dispose of it. A second
    // add is refused even under another id.
    OktAddResource(added, OktFourCC("NEWR"), 300, Counted("new one"));
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktAddResource(added, OktFourCC("NEWR"), 301, nullptr);
    EXPECT_EQ(OktResError(), kOktAddResFailed) << "already a resource";

    OktHandle changed = OktGetResource(kTest, 1);
    OktSetHandleSize(changed, 6);
    std::memcpy(*changed, "edited", 6);
    // Marking is what makes the edit count: the update writes it out, and until then a release is
    // refused so that the new data is not lost.
    OktChangedResource(changed);
    OktReleaseResource(changed);
    EXPECT_EQ(OktResError(), kOktResAttrErr) << "a changed resource is not thrown away";

    OktHandle renamed = OktGetResource(kTest, 3);
    // Changes id and name together. The new name is longer than "old", so the stored name list has
    // to be rebuilt with room for it.
    OktSetResInfo(renamed, 33, Counted("a longer new name"));
    OktHandle removed = OktGetResource(kTest, 2);
    // Removal takes the entry out of the map but does not free the memory, so the handle is the
    // caller's to dispose of.
    OktRemoveResource(removed);
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktDisposeHandle(removed);

    const ResourceBytes before = read_file(path);
    OktUpdateResFile(ref);
    EXPECT_EQ(OktResError(), kOktNoErr);
    EXPECT_NE(read_file(path), before);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"w.rsr"}) << "no temporary file left";
    OktCloseResFile(ref);

    // Read the disk form directly: every type, id, name, attribute and datum.
    const ResourceBytes bytes = read_file(path);
    OktResFileModel m;
    ASSERT_EQ(OktParseResFile(bytes.data(), bytes.size(), m), OktResFileStatus::Ok);
    ASSERT_EQ(m.items.size(), 3u);
    struct Want {
        OktResType type;
        int16_t id;
        bool named;
        const char* name;
        uint8_t attrs;
        const char* data;
    };
    // Types keep the order in which they entered the map, so the added one comes last. The exact
    // attribute values also show that the in-memory changed mark is not written: the edited item
    // has 0x20 and nothing more.
    const Want want[] = {{kTest, 1, true, "keep", 0x20, "edited"},
                         {kTest, 33, true, "a longer new name", 0, "renamed"},
                         {OktFourCC("NEWR"), 300, true, "new one", 0, "fresh"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.items[i].type, want[i].type) << i;
        EXPECT_EQ(m.items[i].id, want[i].id) << i;
        EXPECT_EQ(m.items[i].named, want[i].named) << i;
        EXPECT_EQ(m.items[i].name, want[i].name) << i;
        EXPECT_EQ(m.items[i].attributes, want[i].attrs) << i;
        EXPECT_EQ(std::string(m.items[i].data.begin(), m.items[i].data.end()), want[i].data) << i;
    }

    // And through the manager again.
    open(path);
    OktHandle back = OktGet1NamedResource(OktFourCC("NEWR"), Counted("new one"));
    ASSERT_NE(back, nullptr);
    int16_t id = 0;
    OktResType type = 0;
    // Room for the longest counted string: one length byte and 255 characters.
    uint8_t name[256];
    OktGetResInfo(back, &id, &type, name);
    EXPECT_EQ(id, 300);
    EXPECT_EQ(type, OktFourCC("NEWR"));
    EXPECT_EQ(resource_text_of(name), "new one");
    EXPECT_EQ(resource_text_of(back), "fresh");
}

TEST_F(OktResources, WriteResourceAndRenameReachTheFileOnClose)
{
    const std::string path = write("c.rsr", {item(kTest, 7, "seven", "abc")});
    const int16_t ref = open(path, kOktResReadWrite);
    OktHandle h = OktGetResource(kTest, 7);
    std::memcpy(*h, "xyz", 3);
    OktChangedResource(h);
    // Writes this one resource now and clears its changed mark, which is why the release that
    // follows is accepted.
    OktWriteResource(h);
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktReleaseResource(h);
    EXPECT_EQ(OktResError(), kOktNoErr) << "written, so no longer changed";
    OktSetResInfo(OktGetResource(kTest, 7), 8, nullptr);
    // No update is asked for; closing a file with pending changes writes the new id by itself.
    OktCloseResFile(ref);

    open(path);
    EXPECT_EQ(OktGetResource(kTest, 7), nullptr);
    OktHandle moved = OktGetResource(kTest, 8);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(resource_text_of(moved), "xyz");
    uint8_t name[256];
    OktGetResInfo(moved, nullptr, nullptr, name);
    EXPECT_EQ(resource_text_of(name), "seven") << "a null name keeps the old one";
}

TEST_F(OktResources, ProtectedResourcesAndReadOnlyFilesRefuseChanges)
{
    // Attribute 0x08 protects the resource, so marking, renumbering and removing are each refused
    // even though the file is open for writing.
    const std::string path = write("p.rsr", {item(kTest, 1, nullptr, "p", 0x08)});
    open(path, kOktResReadWrite);
    OktHandle h = OktGetResource(kTest, 1);
    OktChangedResource(h);
    EXPECT_EQ(OktResError(), kOktResAttrErr);
    OktSetResInfo(h, 2, nullptr);
    EXPECT_EQ(OktResError(), kOktResAttrErr);
    OktRemoveResource(h);
    EXPECT_EQ(OktResError(), kOktRemoveResFailed);
    OktCloseResFile(OktCurResFile());

    open(write("ro.rsr", {item(kTest, 1, nullptr, "r")}));
    OktHandle plain = OktNewHandle(1);
    OktAddResource(plain, kTest, 2, nullptr);
    EXPECT_EQ(OktResError(), kOktAddResFailed);
    // The add failed, so the handle never passed to the file and must be freed here.
    OktDisposeHandle(plain);
    OktHandle stored = OktGetResource(kTest, 1);
    OktChangedResource(stored);
    // The write is refused for lack of permission and the changed mark stays, so the release below
    // fails as well.
    OktWriteResource(stored);
    EXPECT_EQ(OktResError(), kOktPermission);
    OktReleaseResource(stored);
    EXPECT_EQ(OktResError(), kOktResAttrErr) << "still changed";
}

TEST_F(OktResources, RemovingAndDisposingKeepsAProtectedResourceReadable)
{
    const std::string path =
        write("rd.rsr", {item(kTest, 1, nullptr, "kept", 0x08), item(kTest, 2, nullptr, "gone")});
    open(path, kOktResReadWrite);
    // False means the resource was not removed and its handle was not freed. Disposing of it
    // anyway would leave the map pointing at freed memory, which the fetch of id 1 further down
    // would expose.
    EXPECT_FALSE(OktRemoveAndDisposeResource(OktGetResource(kTest, 1)));
    EXPECT_EQ(OktResError(), kOktRemoveResFailed);
    EXPECT_TRUE(OktRemoveAndDisposeResource(OktGetResource(kTest, 2)));
    OktHandle again = OktGetResource(kTest, 1);
    ASSERT_NE(again, nullptr) << "a protected resource stays";
    EXPECT_EQ(resource_text_of(again), "kept") << "and its handle is a live one";
    EXPECT_EQ(OktGetResource(kTest, 2), nullptr);
    OktCloseResFile(OktCurResFile());
}

TEST_F(OktResources, OpenReportsMissingAndDamagedFiles)
{
    EXPECT_EQ(OktOpenResFile((dir_ + "/none.rsr").c_str(), kOktResReadOnly), -1);
    EXPECT_EQ(OktResError(), kOktFileNotFound);
    // At 300 bytes the junk is longer than a valid empty file, which takes 286, so it is not
    // refused merely for being short.
    const ResourceBytes junk(300, 0xEE);
    ASSERT_EQ(plat_atomic_write(dir_ + "/junk.rsr", junk.data(), junk.size()), 0);
    EXPECT_EQ(OktOpenResFile((dir_ + "/junk.rsr").c_str(), kOktResReadOnly), -1);
    EXPECT_EQ(OktResError(), kOktResFileNotFound);
    const std::string bomb = write_bytes("bomb.rsr", raw_res_file_shared_list_bomb());
    EXPECT_EQ(OktOpenResFile(bomb.c_str(), kOktResReadOnly), -1);
    EXPECT_EQ(OktResError(), kOktResFileNotFound);
    // Zero means no file is current: none of the failed opens joined the chain.
    EXPECT_EQ(OktCurResFile(), 0);
}

// The default folder of the file calls, set for a test and put back after.
class DefaultFolder {
  public:
    // The steps run in order and stop at the first failure: save the old default, switch to the
    // path, then read back the numbers that stand for it. Callers must check ok() before using
    // those numbers.
    explicit DefaultFolder(const std::string& path)
    {
        ok_ = OktHGetVol(nullptr, &savedVolume_, &savedDir_) == kOktNoErr &&
              OktHSetVol(Counted(path.c_str()), 0, 0) == kOktNoErr &&
              OktHGetVol(nullptr, &volume, &dirID) == kOktNoErr;
    }
    ~DefaultFolder() { OktHSetVol(nullptr, savedVolume_, savedDir_); }
    bool ok() const { return ok_; }

    // The new default folder as the volume and folder numbers that the open and create calls take.
    int16_t volume = 0;
    int32_t dirID = 0;

  private:
    // What the destructor restores.
    int16_t savedVolume_ = 0;
    int32_t savedDir_ = 0;
    bool ok_ = false;
};

TEST_F(OktResources, OpenByFolderAndSystemSetName)
{
    // On disk the name is UTF-8; the caller spells it in the system set (0xE9 is e-acute).
    const std::string path = write("caf\xC3\xA9.rsr", {item(kTest, 1, nullptr, "by name")});
    write("other.rsr", {item(kTest, 1, nullptr, "other")});
    const DefaultFolder folder(dir_);
    ASSERT_TRUE(folder.ok());

    const int16_t ref = OktHOpenResFile(folder.volume, folder.dirID, Counted("caf\xE9.rsr"), kOktResReadOnly);
    ASSERT_GT(ref, 0) << OktResError();
    EXPECT_EQ(OktResError(), kOktNoErr);
    EXPECT_EQ(OktCurResFile(), ref);
    EXPECT_EQ(resource_text_of(OktGet1Resource(kTest, 1)), "by name");
    // A file is recognised by what it is on disk and not by the spelling used, so the path and the
    // system-set name lead to one reference.
    EXPECT_EQ(OktOpenResFile(path.c_str(), kOktResReadOnly), ref) << "the same file by its path";

    OktFileSpec spec; // volume 0, folder 0: the default folder
    OktCToPascal("other.rsr", spec.name);
    const int16_t other = OktFSpOpenResFile(&spec, kOktResReadWrite);
    ASSERT_GT(other, 0) << OktResError();
    EXPECT_NE(other, ref);
    EXPECT_EQ(OktCurResFile(), other);
    EXPECT_EQ(resource_text_of(OktGet1Resource(kTest, 1)), "other");

    OktCToPascal("caf\xE9.rsr", spec.name);
    EXPECT_EQ(OktFSpOpenResFile(&spec, kOktResReadOnly), ref) << "open already: its reference again";
    EXPECT_EQ(OktCurResFile(), other) << "and it does not become current";

    // One refused open: where to look, the name, and the error expected.
    struct Case {
        int16_t volume;
        int32_t dirID;
        const char* name;
        OktErr want;
    };
    // Each row breaks one thing: no such file, an empty name, a name with a folder separator, a
    // byte with no character, an unknown folder, an unknown volume.
    const Case cases[] = {
        {folder.volume, folder.dirID, "none.rsr", kOktFileNotFound},
        {folder.volume, folder.dirID, "", kOktBadName},
        {folder.volume, folder.dirID, "sub/a.rsr", kOktBadName},
        {folder.volume, folder.dirID, "\x81.rsr", kOktBadName}, // a byte the system set leaves undefined
        {folder.volume, 999999, "other.rsr", kOktFolderNotFound},
        {-300, 0, "other.rsr", kOktNoVolume},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OktHOpenResFile(c.volume, c.dirID, Counted(c.name), kOktResReadOnly), -1) << c.name;
        EXPECT_EQ(OktResError(), c.want) << c.name;
    }
    EXPECT_EQ(OktHOpenResFile(folder.volume, folder.dirID, nullptr, kOktResReadOnly), -1);
    EXPECT_EQ(OktResError(), kOktBadName);
    // None of the refused opens moved the current file.
    EXPECT_EQ(OktCurResFile(), other);
}

TEST_F(OktResources, CreateResFileWritesAnEmptyMapAndNeverReplacesAFile)
{
    const DefaultFolder folder(dir_);
    ASSERT_TRUE(folder.ok());
    OktFileSpec spec;
    spec.volume = folder.volume;
    spec.parID = folder.dirID;
    OktCToPascal("new.rsr", spec.name);
    OktFSpCreateResFile(&spec, OktFourCC("QWV7"), OktFourCC("rsrc"), -1);
    ASSERT_EQ(OktResError(), kOktNoErr);
    ResourceBytes empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    EXPECT_EQ(read_file(Path("new.rsr")), empty);
    // The 286 bytes are a 256-byte header area plus a 30-byte map that lists no types. The type
    // codes passed to the create call do not appear in the content.
    EXPECT_EQ(empty.size(), 286u);

    const int16_t ref = OktFSpOpenResFile(&spec, kOktResReadWrite);
    ASSERT_GT(ref, 0) << OktResError();
    EXPECT_EQ(OktCount1Resources(kTest), 0);
    OktHandle h = OktNewHandle(2);
    std::memcpy(*h, "hi", 2);
    OktAddResource(h, kTest, 1, nullptr);
    // Closing writes the added resource without an explicit update, and reopening proves it
    // reached the disk.
    OktCloseResFile(ref);
    EXPECT_EQ(OktResError(), kOktNoErr);
    open(Path("new.rsr"));
    EXPECT_EQ(resource_text_of(OktGet1Resource(kTest, 1)), "hi");

    Put("old.rsr", "keep");
    OktCToPascal("old.rsr", spec.name);
    OktFSpCreateResFile(&spec, 0, 0, -1);
    EXPECT_EQ(OktResError(), kOktDuplicateName);
    EXPECT_EQ(Get("old.rsr"), "keep");

    // A zero length byte makes the name empty.
    spec.name[0] = 0;
    OktFSpCreateResFile(&spec, 0, 0, -1);
    EXPECT_EQ(OktResError(), kOktBadName);
    OktCToPascal("x.rsr", spec.name);
    spec.parID = 999999;
    OktFSpCreateResFile(&spec, 0, 0, -1);
    EXPECT_EQ(OktResError(), kOktFolderNotFound);
}

// A type can hold up to 65535 references, more than a 16-bit count shows.
TEST_F(OktResources, CountOfAHugeTypeIsClampedToWhatAnIndexCanReach)
{
    open(write_bytes("huge.rsr", raw_res_file_one_type(kTest, 40000)));
    EXPECT_EQ(OktCount1Resources(kTest), 32767);
    // Loading is off because this test needs the map entry and not the data.
    OktSetResLoad(false);
    OktHandle last = OktGet1IndResource(kTest, 32767);
    OktSetResLoad(true);
    ASSERT_NE(last, nullptr);
    int16_t id = 0;
    OktGetResInfo(last, &id, nullptr, nullptr);
    // Ids in this file start at 0 while indexes start at 1, so index 32767 gives id 32766.
    EXPECT_EQ(id, 32766);
    EXPECT_EQ(OktGet1IndResource(kTest, -1), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);
}

// A changed bit found in a file is no edit of this session: the file opens
// read-only, its resources release and detach, and closing writes nothing.
TEST_F(OktResources, AStoredChangedBitIsNoPendingChange)
{
    const std::string path =
        write_bytes("changed.rsr",
                    raw_res_file({{kTest, 1, 10}}, {{1, 0xFFFF, 0x22FFFFFF}, {2, 0xFFFF, 0x02FFFFFF}}, {}));
    const ResourceBytes before = read_file(path);
    open(path);
    OktHandle released = OktGet1Resource(kTest, 1);
    ASSERT_NE(released, nullptr);
    // If the stored bit, 0x02 in the top byte of both entries, counted as an edit, this release
    // would fail with the attribute error as it does for a resource marked changed.
    OktReleaseResource(released);
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktHandle detached = OktGet1Resource(kTest, 2);
    ASSERT_NE(detached, nullptr);
    OktDetachResource(detached);
    EXPECT_EQ(OktResError(), kOktNoErr);
    OktDisposeHandle(detached);
    OktCloseResFile(OktCurResFile());
    EXPECT_EQ(OktResError(), kOktNoErr);
    EXPECT_EQ(read_file(path), before);
}

// Only the map stays in memory: handles fetched with loading off hold no data.
TEST_F(OktResources, OpeningAndWalkingATypeKeepsOnlyTheMap)
{
    // 64 resources of 65536 bytes make 4194304 bytes of data, and the limit checked below is a
    // sixteenth of that, 262144.
    constexpr int kCount = 64, kSize = 65536;
    std::vector<OktResItem> items;
    for (int i = 0; i < kCount; ++i)
        items.push_back(item(kTest, int16_t(i + 1), nullptr, std::string(kSize, char('a' + i % 26))));
    const std::string path = write("big.rsr", items);
    // Measured after the items and the file are built, so the difference counts what opening and
    // walking add.
    const int64_t before = heap_bytes_in_use();
    if (before < 0)
        GTEST_SKIP() << "this build's allocator does not report what it hands out";

    open(path);
    OktSetResLoad(false);
    std::vector<OktHandle> handles;
    for (int16_t i = 1; i <= OktCount1Resources(kTest); ++i) {
        handles.push_back(OktGet1IndResource(kTest, i));
        ASSERT_NE(handles.back(), nullptr);
        EXPECT_EQ(*handles.back(), nullptr);
        EXPECT_EQ(OktSizeResource(handles.back()), kSize);
    }
    OktSetResLoad(true);
    EXPECT_LT(heap_bytes_in_use() - before, int64_t(kCount) * kSize / 16) << "a 4 MB file";

    // Index 30 is id 31, filled with 'e' because 30 % 26 is 4. Loading it after the walk shows
    // that an empty handle still knows where its data lies.
    OktLoadResource(handles[30]);
    ASSERT_NE(*handles[30], nullptr);
    EXPECT_EQ(resource_text_of(handles[30]), std::string(kSize, char('a' + 30 % 26)));
}

TEST_F(OktResources, UnloadedResourcesLoadFromTheirNewPlacesAfterAnUpdate)
{
    const std::string path =
        write("m.rsr", {item(kTest, 1, "first", "first resource"), item(kTest, 2, nullptr, "second"),
                        item(kTest, 3, nullptr, "third")});
    const int16_t ref = open(path, kOktResReadWrite);
    OktSetResLoad(false);
    // Fetched unloaded before the update, so its data has to be found again after the rewrite.
    // Dropping the first resource frees 18 bytes, a 4-byte length and 14 of text, and the later
    // data moves.
    OktHandle second = OktGetResource(kTest, 2);
    OktSetResLoad(true);
    ASSERT_NE(second, nullptr);
    OktHandle first = OktGetResource(kTest, 1);
    OktRemoveResource(first);
    OktDisposeHandle(first);
    OktUpdateResFile(ref);
    ASSERT_EQ(OktResError(), kOktNoErr);
    // Header area, two data entries with their 4-byte lengths, map header, one type entry and two
    // 12-byte references: 256 + 10 + 9 + 30 + 8 + 24 = 337. The removed resource's name is gone
    // too.
    EXPECT_EQ(read_file(path).size(), 256u + (4 + 6) + (4 + 5) + 30 + 8 + 24) << "compacted";

    OktLoadResource(second);
    EXPECT_EQ(resource_text_of(second), "second");
    EXPECT_EQ(resource_text_of(OktGetResource(kTest, 3)), "third");
    EXPECT_EQ(OktOpenResFile(path.c_str(), kOktResReadOnly), ref) << "the rewritten file is still this one";
    EXPECT_EQ(OktCurResFile(), ref);
}

TEST_F(OktResources, WriteResourceAppendsAndLeavesTheFileWholeUntilTheUpdate)
{
    const std::string path = write("a.rsr", {item(kTest, 7, "seven", "abc")});
    const ResourceBytes before = read_file(path);
    const int16_t ref = open(path, kOktResReadWrite);
    OktHandle h = OktGetResource(kTest, 7);
    // Growing from 3 to 11 bytes means the new data cannot fit in the old place.
    OktSetHandleSize(h, 11);
    std::memcpy(*h, "longer data", 11);
    OktChangedResource(h);
    OktWriteResource(h);
    ASSERT_EQ(OktResError(), kOktNoErr);

    const ResourceBytes appended = read_file(path);
    // The write adds a 4-byte length and 11 bytes of data at the end, 15 in all, and leaves the
    // stored map alone. A reader of the file therefore still sees "abc" until the update.
    ASSERT_EQ(appended.size(), before.size() + 4 + 11);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), appended.begin())) << "nothing stored was touched";
    OktResFileModel onDisk;
    ASSERT_EQ(OktParseResFile(appended.data(), appended.size(), onDisk), OktResFileStatus::Ok);
    EXPECT_EQ(onDisk.items[0].data, (ResourceBytes{'a', 'b', 'c'})) << "the old map still stands";

    OktReleaseResource(h);
    EXPECT_EQ(OktResError(), kOktNoErr) << "written, so no longer changed";
    // The handle was released, so this is read from disk: the map in memory already points to the
    // appended copy.
    EXPECT_EQ(resource_text_of(OktGetResource(kTest, 7)), "longer data");
    OktUpdateResFile(ref);
    ASSERT_EQ(OktResError(), kOktNoErr);
    const ResourceBytes compacted = read_file(path);
    // Compacting drops the old copy, leaving just the difference between the two texts: 11 - 3 = 8
    // bytes.
    EXPECT_EQ(compacted.size(), before.size() + 8);
    ASSERT_EQ(OktParseResFile(compacted.data(), compacted.size(), onDisk), OktResFileStatus::Ok);
    EXPECT_EQ(std::string(onDisk.items[0].data.begin(), onDisk.items[0].data.end()), "longer data");
}

TEST_F(OktResources, UniqueIdsAreFreshAndDiffer)
{
    std::vector<OktResItem> items;
    // Takes ids 128 to 1127, so a fresh id from the range checked below cannot clash with a stored
    // one.
    for (int16_t id = 128; id < 1128; ++id)
        items.push_back(item(kTest, id, nullptr, ""));
    open(write("u.rsr", items));
    int16_t previous = 0;
    std::set<int16_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int16_t id = (i % 2) ? OktUniqueID(kTest) : OktUnique1ID(kTest);
        EXPECT_GE(id, 1128);
        EXPECT_NE(id, previous);
        previous = id;
        seen.insert(id);
    }
    // The ids are not added to the file, so a later call may repeat an earlier one; the test asks
    // for more than 150 different values in 200 calls and for no immediate repeat.
    EXPECT_GT(seen.size(), 150u);
}

TEST_F(OktResources, IndexedStringsAndDamagedLists)
{
    // Count 2, then "one" and "two", each after its length byte.
    const std::string good = {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
    const std::string lying = {0, 5, 1, 'a', 9, 'b'}; // count 5, and item 2 runs past the end
    open(
        write("s.rsr", {item(kStringListType, 100, nullptr, good), item(kStringListType, 101, nullptr, lying),
                        item(OktFourCC("STR "), 4, nullptr, std::string("\x02hi", 3))}));
    uint8_t out[256];
    struct Case {
        int16_t list, index;
        const char* want;
    };
    const Case cases[] = {{100, 1, "one"}, {100, 2, "two"}, {100, 0, ""}, {100, 3, ""},
                          {101, 1, "a"},   {101, 2, ""},    {101, 5, ""}, {999, 1, ""}};
    for (const Case& c : cases) {
        // The filler makes a skipped write visible: an untouched buffer would read as a string of
        // 85 characters, so an empty result has to come from a length byte set to 0.
        std::memset(out, 0x55, sizeof out);
        OktGetIndString(out, c.list, c.index);
        EXPECT_EQ(resource_text_of(out), c.want) << c.list << "/" << c.index;
    }
    OktHandle s = OktGetString(4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(resource_text_of(reinterpret_cast<uint8_t*>(*s)), "hi");
}

TEST_F(OktResources, AtomicWriteLeavesTheOldFileWhenItFails)
{
    const std::string path = dir_ + "/t.bin";
    ASSERT_EQ(plat_atomic_write(path, "old", 3), 0);
    // An unusual mode, so that matching permissions after the rewrite cannot come from a default.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(plat_atomic_write(path, "newer", 5), 0);
    EXPECT_EQ(read_file(path), (ResourceBytes{'n', 'e', 'w', 'e', 'r'}));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "permissions kept";

    // Renaming over a folder fails: the folder stays and no temporary is left.
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
    EXPECT_NE(plat_atomic_write(dir_ + "/sub", "x", 1), 0);
    // The return value is an errno code, and the missing parent folder is not created.
    EXPECT_EQ(plat_atomic_write(dir_ + "/missing/f", "x", 1), ENOENT);
    {
        // Data is written but never committed, so the destructor has to discard the temporary file
        // and leave the target alone.
        PlatAtomicWriter w;
        ASSERT_EQ(w.open(path), 0);
        ASSERT_EQ(w.write("abandoned", 9), 0);
    } // destroyed uncommitted
    EXPECT_EQ(read_file(path), (ResourceBytes{'n', 'e', 'w', 'e', 'r'}));
    std::set<std::string> names;
    for (const std::string& n : folder_entries())
        names.insert(n);
    // Compared as a set because the listing has no fixed order. A leftover temporary from any of
    // the failed writes would show up as an extra name.
    EXPECT_EQ(names, (std::set<std::string>{"t.bin", "sub"}));
}

TEST(OktProgramFolder, EnvironmentOverridesTheExecutableFolder)
{
    // The variable takes precedence, so it must be cleared before the executable's folder can be
    // tested.
    ASSERT_EQ(unsetenv("LUMARTI_RESOURCE_DIR"), 0);
    char exe[4096];
    // readlink adds no terminator, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string path(exe, size_t(n));
    EXPECT_EQ(plat_program_folder(), path.substr(0, path.rfind('/')));
    setenv("LUMARTI_RESOURCE_DIR", "/some/where/", 1);
    // The trailing slash is removed, so both sources give a folder in the same form.
    EXPECT_EQ(plat_program_folder(), "/some/where");
    unsetenv("LUMARTI_RESOURCE_DIR");
}

// The compiled files of the runtime folder, opened as the program opens them.
class StandardResources : public testing::Test {
  protected:
    void SetUp() override
    {
        // Must be set before the open, which looks for the files in this folder. If the open
        // fails, the test body is skipped but TearDown still runs.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    }
    void TearDown() override
    {
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }
};

TEST_F(StandardResources, InterfaceFontSettingsAndSwapFileName)
{
    uint8_t out[256];
    // Lists 16031 and 31 have to agree at these places: a font name at 1 and 10, and its size as
    // text right after it.
    const struct {
        int16_t list, index;
        const char* want;
    } cases[] = {
        {16031, 1, "geneva"}, {16031, 2, "9"}, {16031, 10, "monaco"}, {16031, 11, "9"},
        {31, 1, "geneva"},    {31, 2, "9"},    {31, 10, "monaco"},    {31, 11, "9"},
    };
    for (const auto& c : cases) {
        OktGetIndString(out, c.list, c.index);
        EXPECT_EQ(resource_text_of(out), c.want) << c.list << "/" << c.index;
    }
    OktGetIndString(out, 3, 17);
    EXPECT_GT(out[0], 0) << "the swap file needs a name";
}

TEST_F(StandardResources, EveryFileTypeHasADisplayName)
{
    // Covers 49 odd ids, from 4097 to 4193 in steps of 2.
    for (int i = 0; i < 49; ++i) {
        OktHandle h = OktGetString(int16_t(4097 + 2 * i));
        ASSERT_NE(h, nullptr) << 4097 + 2 * i;
        const auto* s = reinterpret_cast<const uint8_t*>(*h);
        EXPECT_GT(s[0], 0) << 4097 + 2 * i;
        EXPECT_LE(s[0], 32) << 4097 + 2 * i;
        // The resource is exactly the length byte and its text, with no padding: a 5-letter name
        // takes 6 bytes.
        EXPECT_EQ(OktSizeResource(h), 1 + s[0]);
    }
}

TEST_F(StandardResources, ProgramFileIsOnTopWithItsTables)
{
    OktHandle undo = OktGet1Resource(OktFourCC("UNPR"), 0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(OktSizeResource(undo), 1);
    EXPECT_EQ(int8_t((*undo)[0]), 5);
    EXPECT_NE(OktGet1Resource(OktFourCC("TRSL"), 10000), nullptr);
    // The one-file search misses this list, while the indexed-string call finds it because that
    // call goes on down the chain.
    EXPECT_EQ(OktGet1Resource(kStringListType, 16031), nullptr) << "the interface lists are one file down";
}

} // namespace

/*
 * Exercises resource files from creation to reopening: adding, renaming, purging and detaching
 * resources, writing them back, and reading string lists. Tests start from a file made by
 * create_resource_file or from a serialized OktResFileModel, and open it as a QZResourceFile. Open
 * files join a program-wide chain that lookups search from the newest, and their names go into a
 * table that outlives them, so the fixture clears both around a test. Fetched resources are
 * counted uses that the caller releases, while a changed resource stays with its file until it is
 * written.
 */
#include "toolkit/resource_file.h"

#include "platform/okt_resfile.h"
#include "toolkit/qz_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/heap_in_use.h"
#include "tests/support/raw_res_file.h"
#include "tests/support/temp_folder.h"

namespace {

using FileBytes = std::vector<uint8_t>;

constexpr uint32_t kTest = 0x54455354;  // 'TEST'
constexpr uint32_t kOther = 0x4F544852; // 'OTHR'
constexpr uint32_t kList = 0x53545223;  // 'STR#'

std::string text(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

// A file object on `path`, held for the test.
struct File {
    explicit File(const std::string& path)
    {
        new_file_object(ref.Address());
        // A constructor can't use ASSERT, since that returns a value on failure, so a bad path is
        // reported here and the test goes on.
        EXPECT_EQ(ref->SetFullPath(TQZDynamicString(path.c_str()), false), kQZNoError);
    }
    IQZFile* get() const { return ref.Get(); }
    QZRef<IQZFile> ref;
};

class ResourceFile : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Clearing before the test as well as after it keeps it independent of what ran earlier:
        // some tests expect an empty chain or look up entry 0 of the name table.
        reset_resource_file_chain();
    }
    void TearDown() override
    {
        reset_resource_file_chain();
        free_resource_file_names();
    }

    // A new, empty resource file at `name`.
    std::string make_empty(const char* name)
    {
        File f(Path(name));
        const uint32_t type = 0x72737263; // 'rsrc'
        EXPECT_EQ(create_resource_file(f.get(), 0x51575637, &type), kQZNoError);
        return Path(name);
    }

    std::unique_ptr<QZResourceFile> open(const std::string& p, bool writable)
    {
        // This file object drops its reference on return, while the resource file built from it is
        // used long afterwards.
        File f(p);
        auto rf = std::make_unique<QZResourceFile>(f.get(), writable, false);
        EXPECT_EQ(rf->Result(), kQZNoError) << p;
        return rf;
    }

    static QZResource* make(uint32_t type, int32_t id, const char* name, const std::string& data)
    {
        QZResource* r = nullptr;
        TQZString255 n(name ? name : "");
        // A null name is passed on as a null pointer, meaning no name at all, which differs from a
        // name of length zero. The new resource belongs to no file yet, and the caller has to
        // release it.
        EXPECT_EQ(QZResource::Make(data.data(), uint32_t(data.size()), id, type, name ? &n : nullptr, &r),
                  kQZNoError);
        return r;
    }
};

TEST_F(ResourceFile, NewFileIs286BytesAndTheFirstResourceGrowsTheMapBy20PlusName)
{
    const std::string p = make_empty("new.rsr");
    FileBytes empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    EXPECT_EQ(read_file_bytes<FileBytes>(p).size(), 286u);
    // Creating a file must give the same bytes as serializing an empty model: a 256-byte header
    // and a 30-byte map, 286 in all.
    EXPECT_EQ(read_file_bytes<FileBytes>(p), empty);

    auto rf = open(p, true);
    EXPECT_EQ(rf->CountTypes(), 0);
    QZResource* r = make(kTest, 128, "ab", "xyz");
    ASSERT_EQ(rf->AddResource(r), kQZNoError);
    // A resource can be in a file only once, so adding the same one again is refused.
    EXPECT_EQ(rf->AddResource(r), kQZResourceInFile);
    ASSERT_EQ(rf->UpdateFile(nullptr), kQZNoError);
    const FileBytes b = read_file_bytes<FileBytes>(p);
    // header 256, data 4 + 3, map 30 + 8 + 12 + 3.
    ASSERT_EQ(b.size(), 256u + 7 + 53);
    // Byte 15 is the low byte of the map length, stored high byte first. The sum is 30 for the
    // empty map, 8 for the type, 12 for the resource and 3 for the name "ab" with its length byte.
    EXPECT_EQ(b[15], 53);
    r->Release();
    rf.reset();
    // ls -A also lists names that begin with a dot, so a leftover temporary file of that kind
    // would make the comparison fail too.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + dir_ + "')\" = new.rsr").c_str()), 0)
        << "the temporary file is gone";
}

TEST_F(ResourceFile, WriteReopenAndReadBackEverything)
{
    const std::string p = make_empty("all.rsr");
    {
        auto rf = open(p, true);
        const struct {
            uint32_t type;
            int32_t id;
            const char* name;
            const char* data;
            uint8_t attrs;
        } items[] = {
            {kTest, 1, "one", "first", kQZResPurgeable},
            {kOther, -7, nullptr, "", 0},
            {kTest, 2, "two", "second", kQZResProtected},
        };
        for (const auto& it : items) {
            QZResource* r = make(it.type, it.id, it.name, it.data);
            ASSERT_EQ(rf->AddResource(r), kQZNoError);
            if (it.attrs) {
                // The changed bit is passed along with the new attribute so that the resource
                // stays marked for writing when the file closes.
                ASSERT_EQ(r->SetAttrs(uint8_t(kQZResChanged | it.attrs)), kQZNoError);
            }
            r->Release(); // changed: stays until written
        }
    } // destruction writes

    auto rf = open(p, false);
    EXPECT_EQ(rf->CountTypes(), 2);
    uint32_t type = 0;
    // Type indexes start at 1 and follow the order in which the types were added: kTest comes
    // first although its code is the larger number. An index past the end also sets the type to 0.
    EXPECT_EQ(rf->GetIndType(type, 1), kQZNoError);
    EXPECT_EQ(type, kTest);
    EXPECT_EQ(rf->GetIndType(type, 2), kQZNoError);
    EXPECT_EQ(type, kOther);
    EXPECT_EQ(rf->GetIndType(type, 3), kQZNoSuchResource);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(rf->CountResources(kTest), 2);

    QZResource* one = nullptr;
    ASSERT_EQ(rf->GetNamedResource(kTest, TQZString255("one"), &one, true), kQZNoError);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(one->Data()), one->Size()), "first");
    EXPECT_EQ(one->GetAttrs(), kQZResPurgeable) << "changed bit cleared by the write";
    int32_t id = 0;
    TQZString255 name;
    one->GetInfo(id, type, &name);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(type, kTest);
    EXPECT_EQ(text(name), "one");
    QZResource* again = nullptr;
    ASSERT_EQ(rf->GetResource(kTest, 1, &again, true), kQZNoError);
    // A second fetch gives the same record with one more use, not a copy. That is why this
    // resource is released twice at the end of the test.
    EXPECT_EQ(again, one);
    EXPECT_EQ(one->UseCount(), 2);

    QZResource* two = nullptr;
    // The index counts within the type, so 2 finds the resource that was added third. With loading
    // off, the record knows its size on disk but holds no data.
    ASSERT_EQ(rf->GetIndResource(kTest, 2, &two, false), kQZNoError);
    EXPECT_EQ(two->Data(), nullptr) << "not loaded";
    uint32_t size = 0;
    EXPECT_EQ(rf->GetResourceSizeOnDisk(two, size), kQZNoError);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(two->GetAttrs(), kQZResProtected);

    QZResource* other = nullptr;
    ASSERT_EQ(rf->GetResource(kOther, -7, &other, true), kQZNoError);
    EXPECT_EQ(other->Size(), 0u);
    // The failed lookup gets the pointer that is released below, so the test counts on it being
    // left as it was.
    EXPECT_EQ(rf->GetResource(kOther, 9, &other, true), kQZNoSuchResource);

    two->Release();
    other->Release();
    one->Release();
    one->Release();
}

// Purging frees only copies nobody holds; a caller's resource keeps its use,
// record and data, however purgeable the file says it is.
TEST_F(ResourceFile, PurgeFreesOnlyUnusedCopiesOfPurgeableResources)
{
    OktResFileModel m;
    const struct {
        int16_t id;
        uint8_t attrs;
        const char* data;
    } items[] = {
        {1, kQZResPurgeable | kQZResPreload, "first"},
        {2, kQZResPreload, "second"},
        {3, kQZResPurgeable | kQZResPreload, "third"},
    };
    for (const auto& it : items) {
        OktResItem item;
        item.type = kTest;
        item.id = it.id;
        item.attributes = it.attrs;
        item.data.assign(it.data, it.data + std::strlen(it.data));
        m.items.push_back(item);
    }
    FileBytes b;
    ASSERT_EQ(OktSerializeResFile(m, b), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(Path("purge.rsr"), b));
    File f(Path("purge.rsr"));
    // Preloading brings the data in without adding a use, so the fetch of resource 3 below makes
    // its use count exactly 1.
    QZResourceFile rf(f.get(), false, true); // preloading: every copy in memory, unused
    ASSERT_EQ(rf.Result(), kQZNoError);

    QZResource* held = nullptr;
    ASSERT_EQ(rf.GetResource(kTest, 3, &held, true), kQZNoError);
    // The result counts the data and the record together: 5 bytes of "first" plus the size of a
    // QZResource. The request is for one byte, but a resource is freed whole.
    EXPECT_EQ(rf.PurgeResources(1), 5u + sizeof(QZResource)) << "resource 1 only: enough was freed";
    QZResource* first = nullptr;
    // Loading is off for this fetch, so data could only come from the preloaded copy. A null
    // pointer therefore proves that the copy is gone.
    ASSERT_EQ(rf.GetResource(kTest, 1, &first, false), kQZNoError);
    EXPECT_EQ(first->Data(), nullptr) << "a fresh record: the old copy was freed";
    first->Release();

    // Zero also shows that the fresh record of resource 1, released just above, left nothing to
    // free.
    EXPECT_EQ(rf.PurgeResources(1000000), 0u) << "2 is not purgeable and 3 is held";
    EXPECT_EQ(held->UseCount(), 1);
    ASSERT_NE(held->Data(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(held->Data()), held->Size()), "third");
    held->Release();
}

TEST_F(ResourceFile, ProtectionChangesAndRemoval)
{
    const std::string p = make_empty("prot.rsr");
    auto rf = open(p, true);
    QZResource* kept = make(kTest, 1, nullptr, "k");
    QZResource* gone = make(kOther, 5, "gone", "g");
    ASSERT_EQ(rf->AddResource(kept), kQZNoError);
    ASSERT_EQ(rf->AddResource(gone), kQZNoError);
    // A new resource counts as changed until it is written, and letting it go now would lose its
    // data. After the update the bit is clear, and a request to write it is refused instead.
    EXPECT_EQ(rf->ReleaseResource(kept), kQZChangeRefused) << "changed, so kept";
    ASSERT_EQ(rf->UpdateFile(nullptr), kQZNoError);
    EXPECT_EQ(rf->WriteResourceData(kept), kQZChangeRefused) << "not changed";

    // Protection blocks changing, renaming and removing, but removal reports its own code,
    // kQZProtectedResource.
    ASSERT_EQ(kept->SetAttrs(kQZResProtected), kQZNoError);
    EXPECT_EQ(kept->Changed(), kQZChangeRefused);
    EXPECT_EQ(kept->SetInfo(2, nullptr), kQZChangeRefused);
    EXPECT_EQ(rf->RemoveResource(kept), kQZProtectedResource);

    // Removing the last of a type removes the type; the resource lives on detached.
    ASSERT_EQ(gone->Detach(), kQZNoError);
    EXPECT_EQ(gone->File(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gone->Data()), gone->Size()), "g");
    EXPECT_EQ(rf->CountTypes(), 1);
    EXPECT_EQ(gone->Write(), kQZNoSuchResource);
    gone->Release();
    // The removal has only happened in memory so far; this update carries it to the disk, where
    // the reopened file is checked for it.
    ASSERT_EQ(rf->UpdateFile(nullptr), kQZNoError);
    kept->Release();
    rf.reset();

    auto back = open(p, false);
    EXPECT_EQ(back->CountTypes(), 1);
    EXPECT_EQ(back->CountResources(kOther), 0);
}

TEST_F(ResourceFile, RenameAndWriteResourceDataReachTheDisk)
{
    const std::string p = make_empty("ren.rsr");
    {
        auto rf = open(p, true);
        QZResource* r = make(kTest, 10, "abc", "12345");
        ASSERT_EQ(rf->AddResource(r), kQZNoError);
        ASSERT_EQ(rf->UpdateFile(nullptr), kQZNoError);
        TQZString255 longer("a much longer name");
        ASSERT_EQ(r->SetInfo(11, &longer), kQZNoError);
        r->Data()[0] = '9';
        // Storing through the data pointer can't mark the resource by itself, so Changed has to
        // follow. The text goes from "12345" to "92345".
        ASSERT_EQ(r->Changed(), kQZNoError);
        ASSERT_EQ(r->Write(), kQZNoError);
        EXPECT_EQ(r->GetAttrs() & kQZResChanged, 0);

        // The writer is still open here, so whatever the reader finds was put on disk by Write and
        // not by closing the file.
        auto reader = open(p, false); // a second object sees the disk now
        QZResource* seen = nullptr;
        ASSERT_EQ(reader->GetResource(kTest, 11, &seen, true), kQZNoError);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(seen->Data()), seen->Size()), "92345");
        int32_t id = 0;
        uint32_t type = 0;
        TQZString255 name;
        seen->GetInfo(id, type, &name);
        EXPECT_EQ(text(name), "a much longer name");
        seen->Release();
        r->Release();
    }
    FileBytes b = read_file_bytes<FileBytes>(p);
    OktResFileModel m;
    ASSERT_EQ(OktParseResFile(b.data(), b.size(), m), OktResFileStatus::Ok);
    // Changing the id from 10 to 11 must rename the one entry; a second entry would show up in
    // this count.
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].id, 11);
}

TEST_F(ResourceFile, StringListsThroughTheChain)
{
    OktResFileModel m;
    OktResItem list;
    list.type = kList;
    list.id = 12001;
    // A list is a two-byte count, high byte first, then the strings, each behind a length byte.
    // Here 0, 2 means two strings, of 5 and 6 characters.
    list.data = {0, 2, 5, 'f', 'i', 'r', 's', 't', 6, 's', 'e', 'c', 'o', 'n', 'd'};
    m.items.push_back(list);
    list.id = 12002;
    list.data = {0, 9, 1, 'x'}; // claims nine strings, holds one
    m.items.push_back(list);
    FileBytes b;
    ASSERT_EQ(OktSerializeResFile(m, b), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(Path("lists.rsr"), b));

    TQZString255 out;
    int32_t count = 0;
    EXPECT_EQ(get_ind_string(out, 12001, 1), kQZNoSuchResource) << "empty chain";
    EXPECT_EQ(count_ind_strings(count, 12001), kQZNoSuchResource);

    auto lists = open(Path("lists.rsr"), false);
    auto top = open(make_empty("top.rsr"), false); // newest: searched first, holds nothing
    EXPECT_EQ(get_ind_string(out, 12001, 1), kQZNoError);
    EXPECT_EQ(text(out), "first");
    EXPECT_EQ(get_ind_string(out, 12001, 2), kQZNoError);
    EXPECT_EQ(text(out), "second");
    EXPECT_EQ(get_ind_string(out, 12001, 0), kQZNoSuchResource);
    EXPECT_EQ(get_ind_string(out, 12001, 3), kQZNoSuchResource);
    EXPECT_EQ(get_ind_string(out, 12002, 2), kQZNoSuchResource) << "runs past the data";
    EXPECT_EQ(count_ind_strings(count, 12001), kQZNoError);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(top->GetIndString(out, 12001, 1, true), kQZNoSuchResource) << "this file only";

    QZResource* r = nullptr;
    EXPECT_EQ(get_resource(kList, 12001, &r, true), kQZNoSuchResource) << "first file only";
    // Unlike get_resource, this goes on past the newest file, which holds nothing, and finds the
    // list in the older one.
    ASSERT_EQ(get_resource_any(kList, 12001, &r, true), kQZNoError);
    r->Release();

    // Counts how often it is asked. It is called once, for a list that no open file has, and its
    // answer becomes the result of the search.
    struct Finder : TQZLostResourceHandler {
        int asked = 0;
        QZResult FindResource(uint32_t, int32_t, QZResource**, bool) override
        {
            ++asked;
            return kQZNoSuchResource;
        }
    } finder;
    g_lostResourceHandler = &finder;
    EXPECT_EQ(get_resource_any(kList, 1, &r, true), kQZNoSuchResource);
    // The handler is a local object behind a global pointer, so the pointer is cleared before the
    // object goes away. The check in between is an EXPECT, which doesn't leave the test, so this
    // line is reached even if it fails.
    g_lostResourceHandler = nullptr;
    EXPECT_EQ(finder.asked, 1);
}

// Lists cut short anywhere: no count or string from bytes that are not there,
// and the outputs keep their values.
TEST_F(ResourceFile, DamagedStringListsAreRefused)
{
    struct Case {
        int16_t id;
        FileBytes data;
        int32_t count;                    // -1: no count can be read
        std::vector<const char*> strings; // index 1...; null: refused
    };
    // A string is found by stepping over those before it. In case 4 the first claims 5 characters
    // where 2 are left, so the second can't be reached either. In case 3 the first string ends
    // with the data, and the count of 3 can still be read.
    const Case cases[] = {
        {1, {}, -1, {nullptr}},
        {2, {0}, -1, {nullptr}},                          // half a count
        {3, {0, 3, 1, 'a'}, 3, {"a", nullptr, nullptr}},  // no length byte for 2 and 3
        {4, {0, 2, 5, 'a', 'b'}, 2, {nullptr, nullptr}},  // the first runs past the data
        {5, {0, 2, 1, 'a', 5, 'b'}, 2, {"a", nullptr}},   // the second is cut
        {6, {0, 2, 3, 'a', 'b', 'c', 0}, 2, {"abc", ""}}, // an empty last string is whole
    };
    OktResFileModel m;
    for (const Case& c : cases) {
        OktResItem list;
        list.type = kList;
        list.id = c.id;
        list.data = c.data;
        m.items.push_back(list);
    }
    FileBytes b;
    ASSERT_EQ(OktSerializeResFile(m, b), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(Path("damaged.rsr"), b));
    auto rf = open(Path("damaged.rsr"), false);

    for (const Case& c : cases) {
        // -7 is neither a count nor the -1 used in the table, so finding it afterwards shows that
        // the failed call didn't write to the output.
        int32_t count = -7;
        EXPECT_EQ(rf->CountStrings(count, c.id, true), c.count < 0 ? kQZNoSuchResource : kQZNoError) << c.id;
        EXPECT_EQ(count, c.count < 0 ? -7 : c.count) << c.id;
        for (size_t i = 0; i < c.strings.size(); ++i) {
            TQZString255 out("kept");
            // Only a null pointer stands for a refusal. The empty string in case 6 is a non-null
            // pointer, so that call is expected to succeed with a text of length zero.
            const char* want = c.strings[i];
            EXPECT_EQ(rf->GetIndString(out, c.id, int32_t(i + 1), true),
                      want ? kQZNoError : kQZNoSuchResource)
                << c.id << " string " << i + 1;
            EXPECT_EQ(text(out), want ? want : "kept") << c.id << " string " << i + 1;
        }
    }
}

TEST_F(ResourceFile, DamagedFileIsRefusedAndStaysOutOfTheChain)
{
    FileBytes b(300, 0);
    b[3] = 1;   // data offset 256
    b[7] = 1;   // map offset 256
    b[15] = 20; // map length 20: below the minimum
    ASSERT_TRUE(write_file_bytes(Path("bad.rsr"), b));
    File f(Path("bad.rsr"));
    QZResourceFile rf(f.get(), false, false);
    // A constructor can't return an error, so the outcome is asked for here. After a failure the
    // object can still be queried, and it reports no types.
    EXPECT_EQ(rf.Result(), kQZFileSystemFailed);
    QZResource* r = nullptr;
    EXPECT_EQ(get_resource(kTest, 1, &r, true), kQZNoSuchResource);
    EXPECT_EQ(rf.CountTypes(), 0);

    ASSERT_TRUE(write_file_bytes(Path("bomb.rsr"), raw_res_file_shared_list_bomb()));
    File bomb(Path("bomb.rsr"));
    QZResourceFile refused(bomb.get(), false, false);
    EXPECT_EQ(refused.Result(), kQZFileSystemFailed);
    EXPECT_EQ(refused.CountTypes(), 0);
}

// The caller's file object still names the file it asked for, so it can be
// opened as a resource file at once.
TEST_F(ResourceFile, CreatedFileKeepsTheCallersPathAndOpensAtOnce)
{
    File f(Path("kept.rsr"));
    const uint32_t type = 0x72737263; // 'rsrc'
    ASSERT_EQ(create_resource_file(f.get(), 0x51575637, &type), kQZNoError);
    TQZDynamicString path;
    f.get()->GetPath(path);
    EXPECT_EQ(text(path), Path("kept.rsr"));
    QZResourceFile rf(f.get(), true, false);
    ASSERT_EQ(rf.Result(), kQZNoError);
    EXPECT_EQ(rf.CountTypes(), 0);
    // The resource file is still open for writing at this point, so the listing also shows that
    // merely having it open puts no second file in the folder.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + dir_ + "')\" = kept.rsr").c_str()), 0)
        << "one file, under the caller's name";
}

// Only the map stays in memory: records fetched without loading hold no data.
TEST_F(ResourceFile, OpeningAndWalkingATypeKeepsOnlyTheMap)
{
    constexpr int kCount = 64, kSize = 65536;
    OktResFileModel m;
    for (int i = 0; i < kCount; ++i) {
        OktResItem item;
        item.type = kTest;
        item.id = int16_t(i + 1);
        item.data.assign(kSize, uint8_t('a' + i % 26));
        m.items.push_back(item);
    }
    FileBytes b;
    ASSERT_EQ(OktSerializeResFile(m, b), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(Path("big.rsr"), b));
    // The model and its bytes are already allocated and stay alive, so the later difference counts
    // only what opening the file and walking the type add.
    const int64_t before = heap_bytes_in_use();
    if (before < 0)
        GTEST_SKIP() << "this build's allocator does not report what it hands out";

    auto rf = open(Path("big.rsr"), false);
    std::vector<QZResource*> held;
    for (int32_t i = 1; i <= rf->CountResources(kTest); ++i) {
        QZResource* r = nullptr;
        ASSERT_EQ(rf->GetIndResource(kTest, i, &r, false), kQZNoError);
        EXPECT_EQ(r->Data(), nullptr);
        EXPECT_EQ(r->Size(), uint32_t(kSize));
        // Keeping each record in use means that all 64 are in memory when the heap is measured.
        held.push_back(r);
    }
    // The data comes to 64 x 65536 = 4194304 bytes, and a sixteenth of that is 262144, the size of
    // just four resources. Loading even four of them would break the limit.
    EXPECT_LT(heap_bytes_in_use() - before, int64_t(kCount) * kSize / 16) << "a 4 MB file";

    QZResource* loaded = nullptr;
    ASSERT_EQ(rf->GetResource(kTest, 31, &loaded, true), kQZNoError);
    // Ids start at 1, so id 31 is entry 30 of the list. Loading fills the record already held, and
    // its bytes are 'a' + 30 % 26 = 'a' + 4, the letter e.
    EXPECT_EQ(loaded, held[30]);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loaded->Data()), loaded->Size()),
              std::string(kSize, 'a' + 30 % 26));
    loaded->Release();
    for (QZResource* r : held)
        r->Release();
}

TEST_F(ResourceFile, UnloadedResourcesLoadFromTheirNewPlacesAfterAnUpdate)
{
    OktResFileModel m;
    for (const auto& [id, data] :
         {std::pair<int16_t, std::string>{1, "first resource"}, {2, "second"}, {3, "third"}}) {
        OktResItem item;
        item.type = kTest;
        item.id = id;
        item.data.assign(data.begin(), data.end());
        m.items.push_back(item);
    }
    FileBytes b;
    ASSERT_EQ(OktSerializeResFile(m, b), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(Path("moves.rsr"), b));
    auto rf = open(Path("moves.rsr"), true);
    QZResource* second = nullptr;
    // This record is held without its data across the update, so what it knows about its place in
    // the file has to be brought up to date.
    ASSERT_EQ(rf->GetResource(kTest, 2, &second, false), kQZNoError);
    QZResource* first = nullptr;
    ASSERT_EQ(rf->GetResource(kTest, 1, &first, false), kQZNoError);
    // The first resource takes 4 + 14 = 18 bytes of the data area. Once it is gone, data stored
    // behind it moves down by that much, and an old offset would read the wrong bytes.
    ASSERT_EQ(first->Detach(), kQZNoError);
    first->Release();
    ASSERT_EQ(rf->UpdateFile(nullptr), kQZNoError);
    // What remains is the header, two resources with their 4-byte lengths, and a map with one type
    // and two nameless entries: 256 + 10 + 9 + 30 + 8 + 24 = 337.
    EXPECT_EQ(read_file_bytes<FileBytes>(Path("moves.rsr")).size(), 256u + (4 + 6) + (4 + 5) + 30 + 8 + 24)
        << "compacted";

    QZResource* again = nullptr;
    ASSERT_EQ(rf->GetResource(kTest, 2, &again, true), kQZNoError);
    EXPECT_EQ(again, second);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(second->Data()), second->Size()), "second");
    QZResource* third = nullptr;
    ASSERT_EQ(rf->GetResource(kTest, 3, &third, true), kQZNoError);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(third->Data()), third->Size()), "third");
    third->Release();
    again->Release();
    second->Release();
}

TEST_F(ResourceFile, NameTableReopensAClosedFileReadOnly)
{
    const std::string p = make_empty("named.rsr");
    bool wasOpen = true;
    // Creating a file doesn't put it in the name table; opening it as a resource file does.
    EXPECT_EQ(resource_file_at(0, wasOpen), nullptr);
    auto rf = open(p, true);
    QZResourceFile* same = resource_file_at(0, wasOpen);
    EXPECT_EQ(same, rf.get());
    EXPECT_TRUE(wasOpen);
    rf.reset();
    // The entry outlives the closed file, so the lookup opens it again and reports that it wasn't
    // open. The next lookup finds this same object, now open.
    QZResourceFile* reopened = resource_file_at(0, wasOpen);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(wasOpen);
    EXPECT_EQ(resource_file_at(0, wasOpen), reopened);
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(resource_file_at(1, wasOpen), nullptr);
    // The reopened object belongs to the caller, so the test deletes it itself.
    delete reopened;
}

TEST_F(ResourceFile, ReadOnlyFilesAreNotWritten)
{
    const std::string p = make_empty("ro.rsr");
    auto rf = open(p, false);
    QZResource* r = make(kTest, 1, nullptr, "x");
    // Adding works in memory even when the file is read-only; the refusal comes only when the
    // change is to be written.
    ASSERT_EQ(rf->AddResource(r), kQZNoError);
    EXPECT_EQ(rf->UpdateFile(nullptr), kQZAccessRefused);
    EXPECT_EQ(read_file_bytes<FileBytes>(p).size(), 286u);
    // A changed resource would stay with its file after the release, waiting for a write that
    // can't happen here, so it is detached first.
    EXPECT_EQ(r->Detach(), kQZNoError);
    r->Release();
}

TEST_F(ResourceFile, UniqueIdStartsFromRandAndSkipsUsedIds)
{
    const std::string p = make_empty("u.rsr");
    auto rf = open(p, true);
    for (int32_t id = 100; id < 200; ++id) {
        QZResource* r = make(kTest, id, nullptr, "");
        ASSERT_EQ(rf->AddResource(r), kQZNoError);
        r->Release();
    }
    unsigned seed = 1;
    // The sequence behind rand differs between C libraries, so the seed is searched for instead of
    // being fixed.
    for (;; ++seed) { // a seed whose first draw is 150
        std::srand(seed);
        if ((std::rand() & 0x3FFF) == 150)
            break;
    }
    // The search used up the draw of 150, so the same seed is set again for UniqueID to get it.
    // From 150 it passes the used ids up to 199 and stops at 200.
    std::srand(seed);
    EXPECT_EQ(rf->UniqueID(kTest), 200);
    // No id of this type is taken, so the result is the masked draw itself, from 0 to 0x3FFF.
    for (int i = 0; i < 20; ++i) {
        const int32_t id = rf->UniqueID(kOther);
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 0x3FFF);
    }
}

} // namespace

/*
 * Exercises the reference-counted file objects made by new_file_object, first on path text alone,
 * then on real files in a temporary folder, and last through folder iterators. FileRef creates an
 * object, sets its path and holds the reference for the scope of a test. Casts to TQZFile reach
 * calls such as MoveTo, and qualified calls pick that class's own version of a method. The filter
 * tests share the global g_fileFilters, which a scope object swaps and restores. An iterator is
 * used as First, HasMore, Next and then delete, and its folder counts as active until the delete.
 */
#include "toolkit/qz_file.h"

#include "toolkit/file_filters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Copies by explicit length instead of stopping at a zero byte.
std::string text_of(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

// A file object for a path, released at the end of the scope.
struct FileRef {
    // Uses EXPECT and not ASSERT because a fatal assertion returns from the function, which
    // GoogleTest does not support in a constructor.
    explicit FileRef(const std::string& path, bool folder = false)
    {
        new_file_object(ref.Address());
        EXPECT_NE(ref.Get(), nullptr);
        EXPECT_EQ(ref->SetPath(TQZDynamicString(path.c_str()), folder), kQZNoError);
    }
    IQZFile* operator->() const { return ref.Get(); }
    IQZFile* get() const { return ref.Get(); }
    std::string Path() const
    {
        TQZDynamicString s;
        ref->GetPath(s);
        return text_of(s);
    }
    QZRef<IQZFile> ref;
};

std::string name_of(IQZFile* f)
{
    TQZDynamicString s;
    f->GetName(s);
    return text_of(s);
}

class QZFileTest : public TempFolderTest {};

// ---- names, types and path forms ----

struct TypeCase {
    const char* path;
    // Up to four upper-cased extension characters, the first in the highest byte and unused low
    // bytes zero: 'T', 'I', 'F' are 54, 49, 46 in hex, hence 0x54494600. Zero means no type.
    uint32_t code;
};
const TypeCase kTypeCases[] = {
    {"C:\\A\\pic.tif", 0x54494600},    // 'TIF' and a zero byte
    {"C:\\A.b\\x", 0},                 // the dot is in a folder name
    {"C:\\A\\.x", 0x58000000},         // 'X' and three zero bytes
    {"/art/picture.jpeg", 0x4A504547}, // 'JPEG'
    {"/art/scan.Tiff5", 0x54494646},   // four characters at most, upper-cased
    {"/art/noext", 0},
    {"/art/trailing.", 0}, // nothing follows the dot
    {".x", 0},             // the dot is the first character
    {"", 0},
};

TEST(QZFileNames, TypeCodesFromPaths)
{
    for (const TypeCase& c : kTypeCases)
        EXPECT_EQ(type_code_for_path(TQZDynamicString(c.path)), c.code) << c.path;
    // This variant takes the bare extension without a dot and yields the same code as a full path
    // ending in it.
    EXPECT_EQ(type_code_from_extension(TQZDynamicString("tif")), 0x54494600u);
}

TEST(QZFileNames, SeparatorsNormalised)
{
    // Backslashes and colons both become slashes. The colon exception goes by position alone, so
    // "a:b:c" keeps its first colon although no path from a drive root follows.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\A\\B", "C:/A/B"}, // a drive colon at index 1 stays
        {"Disk:Folder:file", "Disk/Folder/file"},
        {"a:b:c", "a:b/c"},
        {"/already/fine", "/already/fine"},
        {"mixed\\and/both", "mixed/and/both"},
    };
    for (const auto& [in, want] : cases) {
        TQZDynamicString s(in);
        normalize_path_separators(s);
        EXPECT_EQ(text_of(s), want) << in;
    }
}

TEST(QZFileNames, FolderPathNameAndParent)
{
    // The folder flag adds the trailing slash. The name is still the last element without it.
    FileRef f("C:\\A\\B", true);
    EXPECT_EQ(f.Path(), "C:/A/B/");
    EXPECT_TRUE(f->IsFolder());
    // Starts at 1 so that the 0 expected for a folder shows the call wrote it.
    uint32_t type = 1;
    f->GetType(type);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(name_of(f.get()), "B");
    TQZDynamicString parent;
    // For a folder the parent path is the folder's own path, not C:/A/. For the file further down
    // it is the folder that holds it.
    f->GetParentPath(parent);
    EXPECT_EQ(text_of(parent), "C:/A/B/");

    FileRef g("/a/b/pic.tif");
    g->GetParentPath(parent);
    EXPECT_EQ(text_of(parent), "/a/b/");
    EXPECT_EQ(name_of(g.get()), "pic.tif");
    TQZDynamicString base;
    g->GetBaseName(base);
    EXPECT_EQ(text_of(base), "pic");
    TQZFileInfo info;
    // The type is filled in from the path alone; RefreshInfo has not been called.
    g->GetInfo(info);
    EXPECT_EQ(info.type, 0x54494600u);
}

TEST(QZFileNames, SetTypeAndExtension)
{
    FileRef f("C:\\A\\pic.tif");
    const uint32_t jpeg = 0x4A504547;
    // The four code bytes become the new extension as they stand, so the result is upper case
    // whatever the old extension looked like.
    EXPECT_EQ(f->SetType(&jpeg), kQZNoError);
    EXPECT_EQ(f.Path(), "C:/A/pic.JPEG");
    FileRef g("C:\\A\\readme");
    // With no extension to replace, the dot and the text are appended.
    EXPECT_EQ(g->SetExtension(TQZDynamicString("txt")), kQZNoError);
    EXPECT_EQ(g.Path(), "C:/A/readme.txt");
    // An extension is no place for a path.
    EXPECT_EQ(g->SetExtension(TQZDynamicString("x/../y")), kQZBadParameter);
    EXPECT_EQ(g.Path(), "C:/A/readme.txt");
    TQZDynamicString ext;
    static_cast<TQZFile*>(g.get())->GetExtension(ext);
    EXPECT_EQ(text_of(ext), "txt");
}

TEST(QZFileNames, SetBaseNameKeepsExtensionAndRefusesPaths)
{
    FileRef f("C:\\A\\old.tif");
    EXPECT_EQ(f->SetBaseName(TQZDynamicString("new")), kQZNoError);
    EXPECT_EQ(f.Path(), "C:/A/new.tif");
    FileRef g("C:\\A\\old");
    EXPECT_EQ(g->SetBaseName(TQZDynamicString("new")), kQZNoError);
    EXPECT_EQ(g.Path(), "C:/A/new");
    // Refused are the empty name, the two dot names and names holding any of the three separators.
    // The path stays as it was after each refusal.
    for (const char* bad : {"", ".", "..", "a/b", "..\\up", "c:x"})
        EXPECT_EQ(g->SetBaseName(TQZDynamicString(bad)), kQZBadParameter) << bad;
    EXPECT_EQ(g.Path(), "C:/A/new");
    // The platform-free form replaces the whole last element.
    FileRef h("/a/old.tif");
    // The qualified name bypasses virtual dispatch, which would otherwise reach the override
    // tested above that keeps the extension.
    EXPECT_EQ(static_cast<TQZFile*>(h.get())->TQZFile::SetBaseName(TQZDynamicString("new")), kQZNoError);
    EXPECT_EQ(h.Path(), "/a/new");
}

TEST(QZFileNames, RelativePaths)
{
    FileRef f("C:\\Art\\Brushes\\x.txt");
    TQZDynamicString rel;
    // The base matches without regard to case, and its backslashes count as slashes. The result
    // keeps a leading slash, the form SetRelativePath accepts below.
    f->GetRelativePath(rel, TQZDynamicString("C:\\ART\\"));
    EXPECT_EQ(text_of(rel), "/Brushes/x.txt");
    // When the file is not under the base, the whole path comes back instead of an error.
    f->GetRelativePath(rel, TQZDynamicString("/elsewhere/"));
    EXPECT_EQ(text_of(rel), "C:/Art/Brushes/x.txt");

    FileRef g("/art/unused");
    // The trailing slash of the base and the leading backslash of the relative path merge into one
    // separator. The path the object had before plays no part.
    EXPECT_EQ(g->SetRelativePath(TQZDynamicString("\\Brushes\\x.txt"), TQZDynamicString("/base/"), false),
              kQZNoError);
    EXPECT_EQ(g.Path(), "/base/Brushes/x.txt");
}

TEST(QZFileNames, FullPathAgainstTheCurrentFolder)
{
    const std::string cwd = fs::current_path().string();
    FileRef f("/x");
    EXPECT_EQ(f->SetFullPath(TQZDynamicString("sub\\..\\y.tif"), false), kQZNoError);
    // When the current folder is the root, cwd already is a slash, and prefixing it would make the
    // expected text start with two.
    EXPECT_EQ(f.Path(), (cwd == "/" ? "" : cwd) + "/y.tif");
    EXPECT_EQ(f->SetFullPath(TQZDynamicString("./d"), true), kQZNoError);
    EXPECT_EQ(f.Path(), (cwd == "/" ? "" : cwd) + "/d/");
    EXPECT_EQ(f->SetFullPath(TQZDynamicString("/abs/./kept"), false), kQZNoError);
    EXPECT_EQ(f.Path(), "/abs/./kept"); // absolute paths are stored as given
}

// Puts a filter list in the global for one scope.
class GlobalFiltersScope {
  public:
    // Stores only the pointer and does not own the list, so the list must outlive this object.
    explicit GlobalFiltersScope(FileFilterList* list) : saved_(g_fileFilters) { g_fileFilters = list; }
    ~GlobalFiltersScope() { g_fileFilters = saved_; }
    // A copy would restore the global a second time, possibly after another scope had set it.
    GlobalFiltersScope(const GlobalFiltersScope&) = delete;
    GlobalFiltersScope& operator=(const GlobalFiltersScope&) = delete;

  private:
    FileFilterList* saved_;
};

TEST(QZFileFilters, FilterIdAndFilterType)
{
    FileRef f("/a/pic.tif");
    uint32_t id = 0;
    ASSERT_EQ(g_fileFilters, nullptr); // the program never makes the global list
    // Without a global list there is nothing to search, so both filter calls fail rather than
    // crash.
    EXPECT_EQ(f->GetFilterId(id), kQZFileSystemFailed);
    EXPECT_EQ(f->ApplyFilterType(0x54494646), kQZFileSystemFailed);

    FileFilterList list;
    FileFilter* tiff = list.Add();
    ASSERT_NE(tiff, nullptr);
    tiff->SetId(0x54494646); // 'TIFF'
    tiff->AddType(0x54494600);
    // Declared after the list, so it is destroyed first and the global never points at a dead
    // list.
    GlobalFiltersScope global(&list);
    // The lookup finds the filter that lists the file's type, 0x54494600, and returns the filter's
    // id, which is a different number here.
    EXPECT_EQ(f->GetFilterId(id), kQZNoError);
    EXPECT_EQ(id, 0x54494646u);
    EXPECT_EQ(f->ApplyFilterType(0x54494646), kQZNoError); // its type is listed: unchanged
    EXPECT_EQ(f.Path(), "/a/pic.tif");
    EXPECT_EQ(f->ApplyFilterType(0x4A504547), kQZFileSystemFailed); // no such filter
    FileRef g("/a/pic.gif");
    EXPECT_EQ(g->GetFilterId(id), kQZFileSystemFailed);
}

TEST(QZFileFilters, ApplyFilterTypeGivesTheFirstListedType)
{
    FileFilterList list;
    FileFilter* tiff = list.Add();
    ASSERT_NE(tiff, nullptr);
    // An id that is not a type code shows that the new extension comes from the filter's type list
    // and not from the id.
    tiff->SetId(7);
    tiff->AddType(0x54494600); // 'TIF' and a zero byte: the first
    tiff->AddType(0x54494646); // 'TIFF'
    FileFilter* empty = list.Add();
    ASSERT_NE(empty, nullptr);
    empty->SetId(8);
    GlobalFiltersScope global(&list);

    FileRef f("/a/pic.gif");
    EXPECT_EQ(f->ApplyFilterType(7), kQZNoError);
    // The zero byte of the type is dropped, leaving a three-letter extension that reads back as
    // the same code.
    EXPECT_EQ(f.Path(), "/a/pic.TIF");
    uint32_t type = 0;
    EXPECT_EQ(f->GetType(type), kQZNoError);
    EXPECT_EQ(type, 0x54494600u);

    FileRef g("/a/scan.tiff"); // 'TIFF' is listed too, though not first: unchanged
    EXPECT_EQ(g->ApplyFilterType(7), kQZNoError);
    EXPECT_EQ(g.Path(), "/a/scan.tiff");

    FileRef h("/a/noext"); // no extension: the type is appended
    EXPECT_EQ(h->ApplyFilterType(7), kQZNoError);
    EXPECT_EQ(h.Path(), "/a/noext.TIF");

    FileRef e("/a/pic.gif"); // a filter without types leaves the file alone
    EXPECT_EQ(e->ApplyFilterType(8), kQZNoError);
    EXPECT_EQ(e.Path(), "/a/pic.gif");
}

TEST(QZFileObject, CountingAndFactory)
{
    // Must be null or a valid object before the call, because the factory releases whatever the
    // pointer already holds.
    IQZFile* f = nullptr;
    new_file_object(&f);
    ASSERT_NE(f, nullptr);
    // Preset to a known address, so the check after the failed query shows that the output was
    // left alone.
    void* out = &f;
    EXPECT_EQ(f->QueryInterface(QZInterfaceId{}, &out), kQZNoInterface);
    EXPECT_EQ(out, &f);
    EXPECT_EQ(f->AddRef(), 2);
    EXPECT_EQ(f->Release(), 1);
    uint32_t mode = 0;
    f->GetOpenMode(mode);
    // A new object can both read and write: 1 stands for reading, 2 for writing, and 3 for both.
    EXPECT_EQ(mode, 3u);
    EXPECT_FALSE(f->IsOpen());
    IQZFile* first = f;
    // This extra reference keeps the first object alive through the factory's release. Its count
    // goes from 1 to 2 and back to 1, so the Release below must return 0.
    first->AddRef();
    new_file_object(&f); // releases the held reference, makes a new object
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(first->Release(), 0);
    // The holder takes over the one reference that f has, without adding another, and Reset gives
    // it up. Releasing f as well would be one release too many.
    QZRef<IQZFile> ref;
    *ref.Address() = f;
    ref.Reset();
    EXPECT_EQ(ref.Get(), nullptr);
}

// ---- operations on real files ----

TEST_F(QZFileTest, CreateOpenReadWriteSeekLength)
{
    FileRef f(Path("data.bin"));
    // Open never creates a file; Create does, and it leaves the file closed until Open is called.
    EXPECT_EQ(f->Open(), kQZCannotOpen);
    EXPECT_FALSE(f->IsOpen());
    EXPECT_FALSE(f->Exists());
    ASSERT_EQ(f->Create(), kQZNoError);
    EXPECT_EQ(f->Create(), kQZFileSystemFailed); // exists already
    EXPECT_TRUE(f->Exists());
    ASSERT_EQ(f->Open(), kQZNoError);
    EXPECT_EQ(f->Open(), kQZNoError); // already open

    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    uint32_t count = 0;
    ASSERT_EQ(f->Write(bytes.data(), 100, &count), kQZNoError);
    EXPECT_EQ(count, 100u);
    uint64_t size = 0, pos = 0;
    ASSERT_EQ(f->GetSize(size), kQZNoError);
    EXPECT_EQ(size, 100u);

    // The second argument picks the origin: 0 is the start, 1 the current position and 2 the end.
    // Other values fail, as does a target before the start.
    ASSERT_EQ(f->Seek(60, 0), kQZNoError);
    uint8_t in[100] = {};
    // A read that meets the end still delivers the bytes it got and their count, so the caller
    // must look at the count and not only at the error.
    EXPECT_EQ(f->Read(in, 100, &count), kQZShortTransfer); // 40 left
    EXPECT_EQ(count, 40u);
    EXPECT_EQ(in[0], 60);
    EXPECT_EQ(in[39], 99);

    // From the end, 100 − 4 = 96; the next seek is from there, 96 − 6 = 90.
    ASSERT_EQ(f->Seek(-4, 2), kQZNoError);
    f->GetPosition(pos);
    EXPECT_EQ(pos, 96u);
    ASSERT_EQ(f->Seek(-6, 1), kQZNoError);
    f->GetPosition(pos);
    EXPECT_EQ(pos, 90u);
    EXPECT_EQ(f->Seek(-1, 0), kQZFileSystemFailed);
    EXPECT_EQ(f->Seek(0, 3), kQZFileSystemFailed);

    // The position was 90, beyond the new end, and is expected to come down to 10.
    ASSERT_EQ(f->SetLength(10), kQZNoError);
    f->GetPosition(pos);
    EXPECT_EQ(pos, 10u); // the pointer stays at the new end
    f->GetSize(size);
    EXPECT_EQ(size, 10u);

    // A null buffer is refused even when the count is zero.
    EXPECT_EQ(f->Read(nullptr, 1, nullptr), kQZFileSystemFailed);
    EXPECT_EQ(f->Write(nullptr, 0, nullptr), kQZFileSystemFailed);
    EXPECT_EQ(f->Flush(), kQZNoError);
    EXPECT_EQ(f->Close(), kQZNoError);
    EXPECT_EQ(f->Close(), kQZNoError); // not open
    // The escapes are octal, so \10 and \11 are the bytes 8 and 9. The explicit length is needed
    // because the first byte is zero.
    EXPECT_EQ(Get("data.bin"), std::string("\0\1\2\3\4\5\6\7\10\11", 10));

    // Closed: every transfer fails, the size reads 0.
    EXPECT_EQ(f->Read(in, 1, nullptr), kQZFileSystemFailed);
    EXPECT_EQ(f->Write(in, 1, nullptr), kQZFileSystemFailed);
    EXPECT_EQ(f->Seek(0, 0), kQZFileSystemFailed);
    EXPECT_EQ(f->SetLength(0), kQZFileSystemFailed);
    // Set to a nonzero value before each call to show that both write 0. They differ in the
    // result: GetSize reports a failure on a closed file, while GetSizeChecked reports none.
    size = 7;
    EXPECT_EQ(f->GetSize(size), kQZFileSystemFailed);
    EXPECT_EQ(size, 0u);
    size = 7;
    EXPECT_EQ(f->GetSizeChecked(size), kQZNoError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(f->GetPosition(pos), kQZFileSystemFailed);
}

TEST_F(QZFileTest, OpenModesLimitTransfers)
{
    Put("m", "abc");
    FileRef f(Path("m"));
    // The mode is chosen while the file is closed and takes effect at the next Open, so each
    // change here follows a Close.
    ASSERT_EQ(f->SetOpenMode(1), kQZNoError);
    ASSERT_EQ(f->Open(), kQZNoError);
    EXPECT_EQ(f->Write("x", 1, nullptr), kQZFileSystemFailed);
    f->Close();
    ASSERT_EQ(f->SetOpenMode(2), kQZNoError);
    ASSERT_EQ(f->Open(), kQZNoError);
    char c = 0;
    EXPECT_EQ(f->Read(&c, 1, nullptr), kQZFileSystemFailed);
    EXPECT_EQ(f->Write("X", 1, nullptr), kQZNoError);
    f->Close();
    EXPECT_EQ(Get("m"), "Xbc"); // opening for writing does not truncate

    // A missing file takes any mode unchecked; a folder cannot be opened.
    FileRef g(Path("absent"));
    EXPECT_EQ(g->SetOpenMode(7), kQZNoError);
    uint32_t mode = 0;
    g->GetOpenMode(mode);
    EXPECT_EQ(mode, 7u);
    FileRef d(dir_, true);
    EXPECT_EQ(d->Open(), kQZCannotOpen);
    EXPECT_FALSE(d->IsOpen());
}

TEST_F(QZFileTest, ReadOnlyFileRefusesWriteModes)
{
    Put("ro", "abc");
    FileRef f(Path("ro"));
    TQZFileInfo info;
    // Fills every field first, so that SetInfo changes the read-only flag and hands the other
    // values back as they were.
    ASSERT_EQ(f->RefreshInfo(info), 0u);
    info.readOnly = 1;
    ASSERT_EQ(f->SetInfo(info), 0u);
    ASSERT_EQ(f->RefreshInfo(info), 0u);
    EXPECT_EQ(info.readOnly, 1);
    // Moves the mode from its default 3 to 1, so the last check can tell a refused change from an
    // accepted one.
    EXPECT_EQ(f->SetOpenMode(1), kQZNoError);
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not refuse access";
    EXPECT_EQ(f->SetOpenMode(2), kQZAccessRefused);
    EXPECT_EQ(f->SetOpenMode(3), kQZAccessRefused);
    uint32_t mode = 0;
    f->GetOpenMode(mode);
    EXPECT_EQ(mode, 1u); // unchanged by a refusal
}

TEST_F(QZFileTest, DeleteAndRename)
{
    Put("a", "A");
    Put("b", "B");
    FileRef f(Path("a"));
    ASSERT_EQ(f->Open(), kQZNoError);
    // Rename closes an open file even when it then fails, and it never overwrites an existing
    // target.
    EXPECT_EQ(f->Rename(TQZDynamicString(Path("b").c_str())), kQZFileSystemFailed); // target exists
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(Get("a"), "A");
    EXPECT_EQ(Get("b"), "B");
    // On success the object follows the file: its path and its type code are those of the new
    // name. MoveTo, tested further down, leaves the path alone.
    ASSERT_EQ(f->Rename(TQZDynamicString(Path("c.tif").c_str())), kQZNoError);
    EXPECT_EQ(f.Path(), Path("c.tif"));
    uint32_t type = 0;
    f->GetType(type);
    EXPECT_EQ(type, 0x54494600u);
    EXPECT_EQ(Get("c.tif"), "A");
    EXPECT_FALSE(fs::exists(Path("a")));

    ASSERT_EQ(f->Open(), kQZNoError);
    // The open file is closed as part of the deletion. The second call fails because nothing is
    // left to delete.
    EXPECT_EQ(f->Delete(), kQZNoError);
    EXPECT_FALSE(f->IsOpen());
    EXPECT_FALSE(fs::exists(Path("c.tif")));
    EXPECT_EQ(f->Delete(), kQZFileSystemFailed);
    FileRef d(dir_, true);
    EXPECT_EQ(d->Delete(), kQZFileSystemFailed); // folders are not removed
    EXPECT_TRUE(fs::exists(dir_));
}

TEST_F(QZFileTest, CreateFolder)
{
    FileRef d(Path("new"), true);
    EXPECT_EQ(d.Path(), Path("new/"));
    // The folder flag given with the path makes Create produce a directory instead of an empty
    // file.
    ASSERT_EQ(d->Create(), kQZNoError);
    EXPECT_TRUE(fs::is_directory(Path("new")));
    TQZFileInfo info;
    ASSERT_EQ(d->RefreshInfo(info), 0u);
    EXPECT_EQ(info.folder, 1);
    EXPECT_EQ(info.size, 0u);
}

TEST_F(QZFileTest, CopyToCarriesContentAndTimeAndReopens)
{
    Put("src.tif", "new content");
    // At 25 bytes this is longer than the 11-byte source, so leftover bytes would show in both the
    // content and the size.
    Put("dst.tif", "a much longer old content");
    FileRef src(Path("src.tif")), dst(Path("dst.tif"));
    TQZFileInfo info;
    ASSERT_EQ(src->RefreshInfo(info), 0u);
    // 2001-09-09 01:46:40 UTC: 10^9 s after 1970, which is 11644473600 s after 1601.
    const uint64_t filetime = (1000000000ull + 11644473600ull) * 10000000ull;
    // The count of 100-nanosecond steps, 126444736000000000, does not fit in 32 bits and is split
    // in two. The high half is 29440209.
    info.modificationTimeHigh = uint32_t(filetime >> 32);
    info.modificationTimeLow = uint32_t(filetime);
    ASSERT_EQ(src->SetInfo(info), 0u);

    ASSERT_EQ(src->Open(), kQZNoError);
    // The source was open and is open again after the copy, while the destination stays closed as
    // it was.
    ASSERT_EQ(src->CopyTo(dst.get()), 0u);
    EXPECT_TRUE(src->IsOpen());
    EXPECT_FALSE(dst->IsOpen());
    EXPECT_EQ(Get("dst.tif"), "new content");
    TQZFileInfo copied;
    ASSERT_EQ(dst->RefreshInfo(copied), 0u);
    EXPECT_EQ(copied.modificationTimeHigh, info.modificationTimeHigh);
    EXPECT_EQ(copied.modificationTimeLow, info.modificationTimeLow);
    EXPECT_EQ(copied.size, 11u);

    FileRef missing(Path("none"));
    EXPECT_EQ(missing->CopyTo(dst.get()), uint32_t(ENOENT)); // the system's error number
    EXPECT_EQ(Get("dst.tif"), "new content");
}

TEST_F(QZFileTest, GenericCopyRewritesTheWholeDestination)
{
    // The 26-letter cycle divides no power-of-two buffer size, so a buffer repeated or swapped
    // during the copy would change the text.
    std::string big(40000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    Put("src", big);
    Put("dst", std::string(50000, '#'));
    FileRef src(Path("src")), dst(Path("dst")), fresh(Path("fresh"));
    // The destination is limited to reading here. The copy must still write to it, and afterwards
    // give back this mode instead of leaving its own.
    ASSERT_EQ(dst->SetOpenMode(1), kQZNoError);
    ASSERT_EQ(static_cast<TQZFile*>(src.get())->TQZFile::CopyTo(dst.get()), kQZNoError);
    EXPECT_EQ(Get("dst"), big); // no stale tail from the longer old file
    uint32_t mode = 0;
    dst->GetOpenMode(mode);
    EXPECT_EQ(mode, 1u);
    src->GetOpenMode(mode);
    EXPECT_EQ(mode, 3u);
    EXPECT_FALSE(src->IsOpen());
    EXPECT_FALSE(dst->IsOpen());
    ASSERT_EQ(static_cast<TQZFile*>(src.get())->TQZFile::CopyTo(fresh.get()), kQZNoError); // created
    EXPECT_EQ(Get("fresh"), big);
}

TEST_F(QZFileTest, MoveToReplacesAndKeepsTheOldPath)
{
    Put("from", "F");
    Put("to", "T");
    FileRef from(Path("from")), to(Path("to"));
    // The existing destination is replaced, unlike with Rename. The source object keeps a path at
    // which no file remains.
    ASSERT_EQ(static_cast<TQZFile*>(from.get())->MoveTo(to.get()), 0u);
    EXPECT_EQ(Get("to"), "F");
    EXPECT_FALSE(fs::exists(Path("from")));
    EXPECT_EQ(from.Path(), Path("from"));
}

// A move that cannot happen leaves the destination alone, whatever the reason.
TEST_F(QZFileTest, FailedMoveKeepsTheDestination)
{
    Put("to", "keep me");
    ASSERT_TRUE(fs::create_directory(Path("folder")));
    // The second case fails with ENOTDIR because a directory cannot be renamed over a plain file.
    const std::pair<const char*, int> cases[] = {{"missing", ENOENT}, {"folder", ENOTDIR}};
    for (const auto& [source, err] : cases) {
        FileRef from(Path(source)), to(Path("to"));
        EXPECT_EQ(static_cast<TQZFile*>(from.get())->MoveTo(to.get()), uint32_t(err)) << source;
        EXPECT_EQ(Get("to"), "keep me") << source;
    }
}

// The destination is replaced in one step: a reader that has the old file
// open keeps reading the old bytes, and the new name holds the whole source.
void expect_replaced_whole(const std::string& from, const std::string& to, const std::string& content)
{
    // Opened before the move so that it holds the old file itself, not its name. Had the
    // destination been rewritten in place, the last check would read new bytes.
    std::ifstream old(to, std::ios::binary);
    // A fatal failure here leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(old);
    FileRef source(from), destination(to);
    ASSERT_EQ(static_cast<TQZFile*>(source.get())->MoveTo(destination.get()), 0u);
    EXPECT_EQ(read_file_bytes(to), content);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old destination");
}

TEST_F(QZFileTest, MoveAcrossFoldersReplacesTheDestinationWhole)
{
    ASSERT_TRUE(fs::create_directory(Path("a")) && fs::create_directory(Path("b")));
    const std::string content(100000, 'n');
    Put("a/src", content);
    Put("b/dst", "old destination");
    expect_replaced_whole(Path("a/src"), Path("b/dst"), content);
}

// A folder for one test on the RAM file system, which is a file system of
// its own wherever the temporary folder is on disk.
class RamFolder {
  public:
    RamFolder()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. If it fails,
        // path_ stays empty and the test is skipped.
        std::string pattern = "/dev/shm/lumarti_test_XXXXXX";
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~RamFolder()
    {
        // The error_code overload of remove_all reports failure without a filesystem exception,
        // which must not leave a destructor.
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still used it.
    RamFolder(const RamFolder&) = delete;
    RamFolder& operator=(const RamFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

bool same_file_system(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // A failed stat yields false, so a path that cannot be examined counts as being on another
    // file system.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

TEST_F(QZFileTest, MoveAcrossFileSystemsCopiesThenRenamesOver)
{
    RamFolder ram;
    if (ram.path().empty() || same_file_system(ram.path(), dir_))
        GTEST_SKIP() << "no second file system beside the temporary folder";
    const std::string content(300000, 'x');
    ASSERT_TRUE(write_file_bytes(ram.path() + "/src", content));
    Put("dst", "old destination");
    expect_replaced_whole(ram.path() + "/src", Path("dst"), content);
    // Only the destination is left: no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // Failures on the way keep the destination.
    ASSERT_TRUE(fs::create_directory(ram.path() + "/folder"));
    for (const char* source : {"missing", "folder"}) {
        FileRef from(ram.path() + "/" + source), to(Path("dst"));
        // Any nonzero error will do here, whereas the test within one file system names the exact
        // codes.
        EXPECT_NE(static_cast<TQZFile*>(from.get())->MoveTo(to.get()), 0u) << source;
        EXPECT_EQ(Get("dst"), content) << source;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(QZFileTest, RefreshInfoReportsSystemErrorsAndHiddenNames)
{
    FileRef missing(Path("none"));
    TQZFileInfo info;
    info.size = 99;
    EXPECT_EQ(missing->RefreshInfo(info), uint32_t(ENOENT));
    EXPECT_EQ(info.size, 99u); // untouched
    EXPECT_EQ(missing->SetInfo(info), uint32_t(ENOENT));
    Put(".dot", "1234");
    FileRef f(Path(".dot"));
    ASSERT_EQ(f->RefreshInfo(info), 0u);
    EXPECT_EQ(info.hidden, 1);
    EXPECT_EQ(info.size, 4u);
    EXPECT_EQ(info.folder, 0);
}

TEST_F(QZFileTest, VolumeInfoOfAFile)
{
    Put("v", "x");
    FileRef f(Path("v"));
    uint32_t low = 0, high = 0;
    ASSERT_EQ(f->GetVolumeInfo(low, high), kQZNoError);
    // The two words form one number and are joined before the check, since the low word alone may
    // be 0: a high word of 1 with a low word of 0 is 4294967296.
    EXPECT_GT((uint64_t(high) << 32) | low, 0u);
}

TEST(QZFileApplication, PathIsTheTestProgram)
{
    TQZDynamicString a, b;
    ASSERT_EQ(get_application_path(a), kQZNoError);
    ASSERT_EQ(get_application_path(b), kQZNoError);
    // Ties the test to the name of its executable; renaming the program means changing this text.
    EXPECT_EQ(fs::path(text_of(a)).filename(), "toolkit_tests");
    EXPECT_TRUE(a.IsEqual(b));
}

// ---- folder listings ----

std::vector<std::string> list_names(const std::string& folder, FileFilter* filter, bool resolve)
{
    std::vector<std::string> names;
    TQZFileIterator* it = new_file_iterator(TQZDynamicString(folder.c_str()), filter, resolve);
    EXPECT_NE(it, nullptr);
    // One object receives every entry in turn, so its name must be read before the next call to
    // Next. The initial path is only a placeholder.
    FileRef file("/");
    // First succeeds even for a missing or empty folder; HasMore is what tells whether the object
    // holds an entry.
    EXPECT_EQ(it->First(file.get()), kQZNoError);
    for (; it->HasMore(); it->Next(file.get()))
        names.push_back(name_of(file.get()) + (file->IsFolder() ? "/" : ""));
    delete it;
    return names;
}

TEST_F(QZFileTest, ListingIsSortedAndFiltered)
{
    for (const char* name : {"b.tif", "a.txt", "C.tif", "noext"})
        Put(name, "x");
    fs::create_directory(Path("sub"));
    // The order is by character code, so the capital C comes before the small a.
    EXPECT_EQ(list_names(dir_, nullptr, false),
              (std::vector<std::string>{"C.tif", "a.txt", "b.tif", "noext", "sub/"}));
    // C.tif and b.tif both match because type codes are built from upper-cased letters. The file
    // without an extension is dropped.
    FileFilter tif;
    tif.AddType(0x54494600);
    // Folders pass any filter.
    EXPECT_EQ(list_names(dir_ + "/", &tif, false), (std::vector<std::string>{"C.tif", "b.tif", "sub/"}));
    EXPECT_TRUE(list_names(Path("missing"), nullptr, false).empty());
    EXPECT_TRUE(list_names("", nullptr, false).empty());
}

TEST_F(QZFileTest, ListedEntriesCarryTheirInformation)
{
    Put("f.tif", "12345");
    TQZFileIterator* it = new_file_iterator(TQZDynamicString(dir_.c_str()), nullptr, false);
    FileRef file("/");
    it->First(file.get());
    ASSERT_TRUE(it->HasMore());
    EXPECT_EQ(file.Path(), Path("f.tif"));
    TQZFileInfo info;
    // The size and time come with the listing itself, without a call to RefreshInfo.
    file->GetInfo(info);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.type, 0x54494600u);
    EXPECT_NE(info.modificationTimeHigh, 0u);
    it->Next(file.get());
    EXPECT_FALSE(it->HasMore());
    delete it;
}

TEST_F(QZFileTest, SecondListingOfAnActiveFolderYieldsNothing)
{
    Put("x", "");
    // The link lies inside the folder it points to, so it is also an entry of the listing at the
    // end.
    fs::create_directory_symlink(dir_, Path("alias"));
    TQZFileIterator* outer = new_file_iterator(TQZDynamicString(dir_.c_str()), nullptr, false);
    FileRef file("/");
    outer->First(file.get());
    EXPECT_TRUE(outer->HasMore());
    std::string upper = dir_;
    // The cast to uint8_t matters because toupper is undefined for negative values other than EOF,
    // which a plain char can hold.
    for (char& c : upper)
        c = char(std::toupper(uint8_t(c)));
    EXPECT_TRUE(list_names(dir_, nullptr, false).empty());
    EXPECT_TRUE(list_names(upper, nullptr, false).empty());         // paths compare without case
    EXPECT_TRUE(list_names(Path("alias"), nullptr, false).empty()); // the same folder by identity
    // Deleting the iterator ends the active state, and the same folder can then be listed in full.
    delete outer;
    EXPECT_EQ(list_names(dir_, nullptr, false), (std::vector<std::string>{"alias/", "x"}));
}

// Walks a tree the way the folder scans do, one listing per level.
void walk(const std::string& folder, bool resolve, int& visits)
{
    TQZFileIterator* it = new_file_iterator(TQZDynamicString(folder.c_str()), nullptr, resolve);
    FileRef file("/");
    // The iterator stays alive during the recursion, which keeps every ancestor folder active and
    // so cuts cycles. The cap of 100000 visits lets a broken cycle check fail the count instead of
    // running on.
    for (it->First(file.get()); it->HasMore() && visits < 100000; it->Next(file.get())) {
        ++visits;
        if (file->IsFolder())
            walk(file.Path(), resolve, visits);
    }
    delete it;
}

TEST_F(QZFileTest, LinkCyclesEndTheScan)
{
    fs::create_directories(Path("top/mid"));
    Put("top/mid/pic.tif", "p");
    fs::create_directory_symlink(Path("top"), Path("top/mid/up")); // back to an ancestor
    int visits = 0;
    walk(Path("top"), false, visits);
    // top: mid; mid: pic.tif, up (its listing is of an active folder, so empty).
    EXPECT_EQ(visits, 3);

    // Resolving links skips a link to the listed folder or one of its ancestors.
    EXPECT_EQ(list_names(Path("top/mid"), nullptr, true), (std::vector<std::string>{"pic.tif"}));
    visits = 0;
    // With links resolved, up is left out of the listing as well: top gives mid, and mid gives
    // pic.tif, making 2.
    walk(Path("top"), true, visits);
    EXPECT_EQ(visits, 2);
}

TEST_F(QZFileTest, ResolvedLinksNameTheirTargets)
{
    fs::create_directory(Path("real"));
    Put("real/pic.tif", "p");
    fs::create_directory(Path("list"));
    fs::create_symlink(Path("real/pic.tif"), Path("list/shortcut"));
    // Its target is never created. The link is missing from the unresolved listing below too, not
    // just from the resolved one.
    fs::create_symlink(Path("real/gone"), Path("list/dangling"));
    TQZFileIterator* it = new_file_iterator(TQZDynamicString(Path("list").c_str()), nullptr, true);
    FileRef file("/");
    it->First(file.get());
    ASSERT_TRUE(it->HasMore());
    EXPECT_EQ(file.Path(), Path("real/pic.tif"));
    it->Next(file.get());
    EXPECT_FALSE(it->HasMore()); // the dangling link was passed over
    delete it;
    // Unresolved, the link keeps its own path and describes its target.
    EXPECT_EQ(list_names(Path("list"), nullptr, false), (std::vector<std::string>{"shortcut"}));
    // The name shortcut has no extension and could not pass this filter by itself.
    FileFilter tif;
    tif.AddType(0x54494600);
    // Resolved, the filter judges the target's name.
    EXPECT_EQ(list_names(Path("list"), &tif, true), (std::vector<std::string>{"pic.tif"}));
}

TEST_F(QZFileTest, ListingDepthIsBounded)
{
    // Each iterator lists a folder of its own, so the rule against listing an active folder twice
    // plays no part. All stay open until the end, and the 65th, at index 64, is the first to yield
    // nothing.
    std::vector<TQZFileIterator*> open;
    FileRef file("/");
    for (int i = 0; i < 65; ++i) {
        const std::string folder = Path("d" + std::to_string(i));
        fs::create_directory(folder);
        Put("d" + std::to_string(i) + "/f", "");
        open.push_back(new_file_iterator(TQZDynamicString(folder.c_str()), nullptr, false));
        open.back()->First(file.get());
        EXPECT_EQ(open.back()->HasMore(), i < 64) << i;
    }
    for (TQZFileIterator* it : open)
        delete it;
}

} // namespace

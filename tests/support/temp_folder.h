// tests/support/temp_folder.h: a temporary folder for one test, removed with
// everything in it at the end, and the small file helpers the tests share.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// A fresh folder under $TMPDIR (or /tmp), named by its resolved path so that
// paths the code under test gives back compare equal to it.
class TempFolder {
  public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarti_test_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        char resolved[PATH_MAX];
        path_ = realpath(pattern.c_str(), resolved) ? resolved : pattern;
    }
    ~TempFolder()
    {
        if (path_.empty())
            return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // A test may have taken its own rights away from what it made.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  private:
    std::string path_;
};

// Writes `bytes` as the whole content of the file at `path`.
inline bool write_file_bytes(const std::string& path, const void* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    return bool(out);
}
inline bool write_file_bytes(const std::string& path, std::string_view bytes)
{
    return write_file_bytes(path, bytes.data(), bytes.size());
}
inline bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return write_file_bytes(path, bytes.data(), bytes.size());
}

// The whole content of the file at `path` (empty when it cannot be read), as a
// std::string or a std::vector<uint8_t>.
template <class Bytes = std::string> Bytes read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A counted (length-byte first) copy of `text`, for the calls that take one.
struct Counted {
    uint8_t bytes[256] = {};
    explicit Counted(std::string_view text)
    {
        const size_t n = text.size() < 255 ? text.size() : 255;
        bytes[0] = uint8_t(n);
        std::memcpy(bytes + 1, text.data(), n);
    }
    operator const uint8_t*() const { return bytes; }
};

// A test whose files live in a fresh temporary folder.
class TempFolderTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.made()); }
    std::string Path(const std::string& name) const { return folder_ / name; }
    void Put(const std::string& name, const std::string& bytes) const
    {
        ASSERT_TRUE(write_file_bytes(Path(name), bytes));
    }
    std::string Get(const std::string& name) const { return read_file_bytes(Path(name)); }

    TempFolder folder_;
    const std::string dir_{folder_.path()};
};

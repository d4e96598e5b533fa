/*
 * Puts fuzz input where the framework can reach it: in a temporary file, a one-resource file or an
 * offscreen port. Asking for any path creates the private folder and makes it the default one, so
 * a FuzzFile's counted name resolves as soon as it is constructed. FuzzResFile builds on FuzzFile
 * and reopens it by spec. The objects undo their own set-up in their destructors, while a failed
 * expectation aborts at once.
 */
#include "fuzz/fuzz_support.h"

#include "platform/okt_regions.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"

namespace {

// The process's private folder, made the default folder on first use.
class FuzzFolder {
  public:
    static const std::string& Path()
    {
        // Built on the first call and destroyed at normal exit, so one folder serves every input
        // of the run.
        static FuzzFolder folder;
        return folder.path_;
    }

  private:
    FuzzFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumarti_fuzz_XXXXXX";
        // mkdtemp replaces the X's within pattern itself, so pattern names the real folder
        // afterwards.
        fuzz_check(mkdtemp(pattern.data()) != nullptr, "a private temporary folder can be made");
        char resolved[PATH_MAX];
        path_ = realpath(pattern.c_str(), resolved) ? resolved : pattern;
        uint8_t counted[256] = {};
        // Checked before the length is narrowed to a byte; 255 characters and the length byte just
        // fill the 256 bytes of counted.
        fuzz_check(path_.size() <= 255, "the temporary folder's path fits a counted string");
        counted[0] = uint8_t(path_.size());
        std::memcpy(counted + 1, path_.data(), path_.size());
        fuzz_check(OktHSetVol(counted, 0, 0) == kOktNoErr, "the temporary folder becomes the default folder");
    }
    ~FuzzFolder()
    {
        std::error_code ec;
        // With an error code, a failed removal is not thrown out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }

    std::string path_;
};

} // namespace

uint8_t FuzzInput::Byte()
{
    return used_ < size_ ? data_[used_++] : 0;
}

uint16_t FuzzInput::Word()
{
    // Read in a statement of its own, because the operands of | have no fixed order of evaluation.
    // Bytes 0x12 0x34 give 0x1234; a lone last 0x12 gives 0x1200.
    const uint8_t high = Byte();
    return uint16_t(high << 8 | Byte());
}

void fuzz_check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // abort runs no destructors, so a failed run leaves its folder and input file on disk.
    std::abort();
}

std::string fuzz_folder_path(const char* name)
{
    return FuzzFolder::Path() + "/" + name;
}

FuzzFile::FuzzFile(const uint8_t* data, size_t size) : path_(fuzz_folder_path("input"))
{
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz_check(fd >= 0, "the input file can be created");
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An empty
    // input skips it and leaves an empty file.
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        fuzz_check(n > 0, "the input file can be written");
        done += size_t(n);
    }
    close(fd);
}

FuzzFile::~FuzzFile()
{
    unlink(path_.c_str());
}

OktFileSpec FuzzFile::Spec() const
{
    OktFileSpec spec;
    fuzz_check(OktHGetVol(nullptr, &spec.volume, &spec.parID) == kOktNoErr, "the default folder is known");
    // Six bytes: the length and the five letters.
    std::memcpy(spec.name, kName, sizeof kName);
    return spec;
}

FuzzResFile::FuzzResFile(uint32_t type, int16_t id, const uint8_t* data, size_t size, int8_t permission)
    : permission_(permission)
{
    OktResFileModel model;
    OktResItem item;
    item.type = type;
    item.id = id;
    item.data.assign(data, data + size);
    model.items.push_back(std::move(item));
    std::vector<uint8_t> bytes;
    fuzz_check(OktSerializeResFile(model, bytes) == OktResFileStatus::Ok,
               "a file of one resource can be laid out");
    // The constructor writes the bytes to disk, so the local buffer need not outlive this call.
    file_ = std::make_unique<FuzzFile>(bytes.data(), bytes.size());
    Reopen();
}

FuzzResFile::~FuzzResFile()
{
    // Runs before file_ is destroyed, so the resource file is closed before its path is unlinked.
    OktCloseResFile(ref_);
}

void FuzzResFile::Reopen()
{
    // ref_ starts at -1, so the call from the constructor closes nothing.
    if (ref_ > 0)
        OktCloseResFile(ref_);
    const OktFileSpec spec = file_->Spec();
    ref_ = OktFSpOpenResFile(&spec, permission_);
    fuzz_check(ref_ > 0, "the resource file opens");
}

std::vector<uint8_t> FuzzResFile::Stored(uint32_t type, int16_t id, bool* found)
{
    const int16_t current = OktCurResFile();
    OktUseResFile(ref_);
    const OktHandle h = OktGet1Resource(type, id);
    // The earlier current file is put back before either return, so a lookup does not disturb the
    // caller.
    OktUseResFile(current);
    if (found)
        *found = h != nullptr;
    if (!h)
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    // Copied out before the release, after which the handle must not be read.
    std::vector<uint8_t> stored(bytes, bytes + OktSizeResource(h));
    OktReleaseResource(h);
    return stored;
}

FuzzPort::FuzzPort(int16_t width, int16_t height, uint32_t fill)
    : width_(width), pixels_(size_t(width) * size_t(height), fill)
{
    const OktRect bounds{0, 0, height, width};
    // pixels_ is sized once and never resized, so this address holds for the object's life.
    map_.baseAddr = pixels_.data();
    // The flag shares the field with the row length in bytes: a width of 16 gives 64 plus the
    // flag.
    map_.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
    map_.bounds = bounds;
    opened_ = OktOpenPort(&port_);
    if (!opened_)
        return;
    port_.portPixMap = &map_;
    port_.portRect = bounds;
    OktRectRgn(port_.visRgn, &bounds);
}

FuzzPort::~FuzzPort()
{
    if (opened_)
        OktClosePort(&port_);
    // Done even when the port did not open, so that no current port is left pointing into this
    // object.
    OktSetPort(nullptr);
}

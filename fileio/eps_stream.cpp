/*
 * Sends a caller's bytes to one of three places, looked for in this order: a memory string, an
 * attached file, or a plate's temporary file. Only a plate uses the buffer here: write() and
 * claim() fill it, flush() hands it to the atomic writer, and commit() or discard() ends the
 * plate. Once a plate write has failed, later bytes are dropped and the first error is kept for
 * commit().
 */
#include "fileio/eps_stream.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/plat_atomic_write.h"
#include "toolkit/buffered_file.h"

namespace {

// A plate's buffer: a few hex rows of a wide picture at once.
constexpr size_t kPlateBufferSize = 256 * 1024;

} // namespace

// The constructor and destructor are defined here because the header only declares
// PlatAtomicWriter, and unique_ptr needs the complete type to delete it.
EpsStream::EpsStream() = default;

EpsStream::~EpsStream()
{
    discard();
}

void EpsStream::attach(BufferedFile* file)
{
    file_ = file;
}

int EpsStream::open_plate(const std::string& path)
{
    writer_ = std::make_unique<PlatAtomicWriter>();
    if (const int err = writer_->open(path)) {
        writer_.reset();
        return err;
    }
    // A folder in the plate's place could not be renamed over at the end,
    // after other files of the set were: refused before anything is written.
    struct stat existing {};
    if (::stat(writer_->target().c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        discard();
        return EISDIR;
    }
    buffer_.resize(kPlateBufferSize);
    used_ = 0;
    error_ = 0;
    return 0;
}

void EpsStream::attach_memory(std::string* memory)
{
    memory_ = memory;
}

void EpsStream::write(const void* bytes, size_t count)
{
    if (count == 0)
        return;
    if (memory_ != nullptr) {
        memory_->append(static_cast<const char*>(bytes), count);
        return;
    }
    if (file_ != nullptr) {
        file_->Write(bytes, int32_t(count));
        return;
    }
    if (writer_ == nullptr)
        return;
    if (used_ + count > buffer_.size())
        flush();
    // A block as large as the buffer goes straight to the writer. The pending bytes were flushed
    // just above, so the order holds.
    if (count >= buffer_.size()) {
        if (error_ == 0)
            error_ = writer_->write(bytes, count);
        return;
    }
    std::memcpy(buffer_.data() + used_, bytes, count);
    used_ += count;
}

char* EpsStream::claim(size_t count)
{
    if (memory_ != nullptr) {
        const size_t at = memory_->size();
        memory_->resize(at + count);
        return memory_->data() + at;
    }
    if (file_ != nullptr)
        return count <= 0x7FFFFFFF ? file_->Claim(int32_t(count)) : nullptr;
    if (writer_ == nullptr || count > buffer_.size())
        return nullptr;
    if (used_ + count > buffer_.size())
        flush();
    char* room = buffer_.data() + used_;
    // The room counts as used before the caller has filled it, so a flush in between would write
    // unfinished bytes.
    used_ += count;
    return room;
}

bool EpsStream::ok() const
{
    if (file_ != nullptr)
        return file_->stickyError == 0;
    return error_ == 0;
}

void EpsStream::flush()
{
    if (writer_ == nullptr || used_ == 0)
        return;
    if (error_ == 0)
        error_ = writer_->write(buffer_.data(), used_);
    used_ = 0;
}

int EpsStream::commit()
{
    if (writer_ == nullptr)
        return EBADF;
    flush();
    // An error from any earlier write is returned in place of the rename, so an incomplete plate
    // does not replace its target.
    const int err = error_ != 0 ? error_ : writer_->commit();
    writer_.reset();
    return err;
}

void EpsStream::discard()
{
    if (writer_ != nullptr)
        writer_->discard();
    writer_.reset();
    used_ = 0;
}

// Copying and moving files: the generic copy through two file objects and
// this target's whole-file copy and move.
#include "toolkit/qz_file.h"

#include "platform/plat_file.h"

#include <cerrno>
#include <new>

namespace {

constexpr uint32_t kCopyBufferSize = 16384;
constexpr uint32_t kSmallestCopyBuffer = 512;

// Opens the file unless it is open; remembers whether this did it.
QZResult open_here(IQZFile* file, bool& opened)
{
    opened = false;
    if (file->IsOpen())
        return kQZNoError;
    const QZResult result = file->Open();
    opened = result == kQZNoError;
    return result;
}

// Source to destination through a buffer, from offset 0 to the source's size.
QZResult copy_bytes(IQZFile* source, IQZFile* destination, uint8_t* buffer, uint32_t bufferSize,
                    uint64_t& copied)
{
    copied = 0;
    uint64_t remaining = 0;
    QZResult result = source->GetSize(remaining);
    if (result == kQZNoError)
        result = source->Seek(0, 0);
    if (result == kQZNoError)
        result = destination->Seek(0, 0);
    while (result == kQZNoError && remaining > 0) {
        const uint32_t want = remaining < bufferSize ? uint32_t(remaining) : bufferSize;
        uint32_t got = 0;
        result = source->Read(buffer, want, &got);
        if (result == kQZNoError || (result == kQZShortTransfer && got > 0)) {
            const QZResult written = destination->Write(buffer, got, nullptr);
            if (written != kQZNoError)
                result = written;
        }
        copied += got;
        remaining -= got;
    }
    return result;
}

} // namespace

QZResult TQZFile::CopyTo(IQZFile* destination)
{
    if (!destination)
        return kQZBadParameter;
    uint32_t sourceMode = openMode_, destinationMode = 3;
    destination->GetOpenMode(destinationMode);
    QZResult result = destination->SetOpenMode(2);
    if (result == kQZNoError)
        result = SetOpenMode(1);
    if (result != kQZNoError) {
        openMode_ = sourceMode;
        destination->SetOpenMode(destinationMode);
        return result;
    }
    if (!destination->Exists())
        result = destination->Create();
    bool openedSource = false, openedDestination = false;
    if (result == kQZNoError)
        result = open_here(this, openedSource);
    if (result == kQZNoError)
        result = open_here(destination, openedDestination);

    uint8_t* buffer = nullptr;
    uint32_t bufferSize = kCopyBufferSize;
    if (result == kQZNoError) {
        while (!(buffer = new (std::nothrow) uint8_t[bufferSize]) && bufferSize > kSmallestCopyBuffer)
            bufferSize /= 2;
        if (!buffer)
            result = kQZOutOfMemory;
    }
    if (result == kQZNoError) {
        uint64_t copied = 0;
        result = copy_bytes(this, destination, buffer, bufferSize, copied);
        // A longer old destination must not keep its tail after the copy.
        if (result == kQZNoError)
            result = destination->SetLength(copied);
    }
    delete[] buffer;
    if (openedSource)
        Close();
    if (openedDestination)
        destination->Close();
    openMode_ = sourceMode;
    destination->SetOpenMode(destinationMode);

    uint32_t filterId = 0;
    if (GetFilterId(filterId) == kQZNoError)
        destination->ApplyFilterType(filterId);
    return result;
}

QZResult TWIN_QZFile::CopyTo(IQZFile* destination)
{
    if (!destination)
        return kQZBadParameter;
    const bool sourceWasOpen = IsOpen(), destinationWasOpen = destination->IsOpen();
    Close();
    destination->Close();
    TQZDynamicString target;
    destination->GetPath(target);
    QZResult result = QZResult(plat_file_copy(path_.Text(), target.Text()));
    const QZResult reopenedSource = sourceWasOpen ? Open() : kQZNoError;
    const QZResult reopenedDestination = destinationWasOpen ? destination->Open() : kQZNoError;
    if (result == kQZNoError)
        result = reopenedSource != kQZNoError ? reopenedSource : reopenedDestination;
    return result;
}

QZResult TWIN_QZFile::MoveTo(IQZFile* destination)
{
    if (!destination)
        return kQZBadParameter;
    TQZDynamicString target;
    destination->GetPath(target);
    // rename replaces the destination in one step, so a move that fails
    // leaves it as it was; nothing here ever removes it beforehand.
    int err = plat_file_rename_over(path_.Text(), target.Text());
    if (err == EXDEV) {
        // Another file system: the copy goes to a temporary file beside the
        // destination and is renamed over it once whole; only then does the
        // source go.
        err = plat_file_copy(path_.Text(), target.Text());
        if (err == 0)
            err = plat_file_delete(path_.Text());
    }
    return QZResult(err);
}

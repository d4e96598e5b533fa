// brush/brush_library_files.cpp: the variant listing of a category and the
// variant and category data files of the current library.
#include "brush/brush_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "brush/brush_library_internal.h"
#include "brush/category_data.h"
#include "brush/variant_record.h"
#include "brush/variant_xml.h"
#include "color/current_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_strstream.h"

namespace {

// A file object at `path`, or null when none can be had.
bool file_at(QZRef<IQZFile>& file, const TQZString& path, bool folder)
{
    new_file_object(file.Address());
    return file.Get() && path.ByteLength() > 0 && file->SetFullPath(path, folder) == kQZNoError;
}

// The file at `path`, opened read-write: the framework's default mode, so a
// file that cannot be written is not read either.
bool open_read_write(QZRef<IQZFile>& file, const TQZString& path)
{
    return file_at(file, path, false) && file->SetOpenMode(3) == kQZNoError && file->Open() == kQZNoError;
}

// The category's variant names in folder order, into `names` (at most
// `room`) when it is not null; false when memory ran out.
bool collect_variant_names(const uint8_t* category, uint8_t** names, int16_t* count, int16_t room)
{
    *count = 0;
    TQZString1023 folder;
    if (!category_folder_path(category, folder))
        return true;
    bool ok = true;
    const bool listed = for_each_folder_entry(folder, [&](IQZFile* entry) {
        TQZString255 name;
        entry->GetName(name);
        if (entry->IsFolder() || !is_variant_file_name(name.Text()))
            return true;
        uint8_t listed_name[256];
        name.Truncate(name.CharCount() - 4);
        name.CopyToPString(listed_name);
        OktWinToMacText(listed_name);
        // A file the program did not make may have a name no path can take back.
        if (!confine_item_name(listed_name, kLibraryNameMaxChars))
            return true;
        if (names) {
            if (*count >= room)
                return false;
            auto* copy = reinterpret_cast<uint8_t*>(OktNewPtr(listed_name[0] + 1));
            if (!copy) {
                ok = false;
                return false;
            }
            std::memcpy(copy, listed_name, size_t(listed_name[0]) + 1);
            names[*count] = copy;
        }
        return ++*count < INT16_MAX;
    });
    return ok && listed;
}

} // namespace

bool library_path_exists(const TQZString& path, bool folder)
{
    QZRef<IQZFile> file;
    if (!file_at(file, path, folder) || !file->Exists())
        return false;
    TQZFileInfo info;
    return file->RefreshInfo(info) == kQZNoError && (info.folder != 0) == folder;
}

bool make_library_folder(const TQZString& path)
{
    if (library_path_exists(path, true))
        return true;
    QZRef<IQZFile> folder;
    return file_at(folder, path, true) && folder->Create() == kQZNoError;
}

namespace {

// Whether the file at `native` holds exactly `size` bytes equal to `bytes`.
bool file_holds(const std::string& native, const char* bytes, size_t size)
{
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == size;
    char chunk[4096];
    for (size_t at = 0; same && at < size;) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, size - at));
        if (n < 0 && errno == EINTR)
            continue;
        same = n > 0 && std::memcmp(chunk, bytes + at, size_t(n)) == 0;
        at += n > 0 ? size_t(n) : 0;
    }
    close(fd);
    return same;
}

} // namespace

bool replace_library_file(const TQZString& path, TQZstrstream& text)
{
    if (text.Failed())
        return false;
    const int32_t length = text.Position();
    std::unique_ptr<char, void (*)(void*)> bytes(text.Freeze(), [](void* p) { memmgr_free(p); });
    std::string native;
    if (path.ByteLength() == 0 || !plat_system_to_utf8(path.Text(), path.ByteLength(), &native))
        return false;
    // Selecting a variant saves its changes and the category's current
    // variant each time, mostly unchanged: a file that already holds these
    // bytes is left alone rather than replaced and flushed to disk again.
    return file_holds(native, bytes.get(), size_t(length)) ||
           plat_atomic_write(native, bytes.get(), size_t(length)) == 0;
}

bool is_variant_file_name(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && std::strcmp(dot + 1, kVariantExtension) == 0 &&
           std::strncmp(name, kChangedPrefix, std::strlen(kChangedPrefix)) != 0 &&
           std::strcmp(name, kCategoryDataName) != 0;
}

uint8_t** list_category_variants(const uint8_t* category, int16_t* count)
{
    *count = 0;
    int16_t total = 0;
    if (!collect_variant_names(category, nullptr, &total, 0) || total == 0)
        return nullptr;
    auto** names = reinterpret_cast<uint8_t**>(OktNewPtrClear(int32_t(total) * int32_t(sizeof(uint8_t*))));
    if (!names)
        return nullptr;
    int16_t filled = 0;
    // The folder may change between the two scans: only what both saw counts.
    if (!collect_variant_names(category, names, &filled, total) || filled == 0) {
        free_variant_list(names, filled);
        return nullptr;
    }
    std::sort(names, names + filled,
              [](const uint8_t* a, const uint8_t* b) { return OktCompareString(a, b) < 0; });
    *count = filled;
    return names;
}

void free_variant_list(uint8_t** names, int16_t count)
{
    if (!names)
        return;
    for (int16_t i = 0; i < count; ++i)
        OktDisposePtr(names[i]);
    OktDisposePtr(names);
}

bool variant_file_exists(const uint8_t* library, const uint8_t* category, const uint8_t* variant)
{
    TQZString1023 path;
    return variant_file_path(library, category, variant, path) && library_path_exists(path, false);
}

bool read_variant_file(const uint8_t* category, const uint8_t* variant_name, BrushVariant& variant)
{
    TQZString1023 path;
    QZRef<IQZFile> file;
    if (!changed_variant_file_path(category, variant_name, path) || !open_read_write(file, path)) {
        file.Reset();
        if (!variant_file_path(category, variant_name, path) || !open_read_write(file, path))
            return false;
    }
    char name[256];
    OktPascalToC(variant_name, name);
    BrushVariant read = variant;
    const bool ok = read_variant_xml(read, file.Get(), name);
    (void)file->Close();
    if (ok)
        variant = read;
    return ok;
}

bool write_variant_file(BrushVariant& variant, const TQZString& path)
{
    if (variant.pen_control_flags & kPenControlSaveColors) {
        variant.foreground_color = primary_slot.rgb;
        variant.background_color = secondary_slot.rgb;
    }
    TQZstrstream text;
    WriteXml(variant, text);
    return replace_library_file(path, text);
}

bool read_category_current_variant(const uint8_t* category, uint8_t* name)
{
    TQZString1023 path;
    QZRef<IQZFile> file;
    if (!category_data_path(category, path) || !open_read_write(file, path))
        return false;
    uint8_t encoded[kCategoryValueMaxChars + 1];
    const bool found = read_category_data(file.Get(), encoded, kCategoryDataName);
    (void)file->Close();
    if (!found)
        return false;
    uint8_t decoded[256];
    decode_category_variant_name(encoded, decoded);
    // The file is outside input: what it names must be a plain name.
    if (!confine_item_name(decoded, kLoadedNameMaxChars))
        return false;
    std::memcpy(name, decoded, size_t(decoded[0]) + 1);
    return true;
}

bool write_category_current_variant(const uint8_t* category, const uint8_t* name)
{
    return write_category_current_variant_in(current_library_name, category, name);
}

bool write_category_current_variant_in(const uint8_t* library, const uint8_t* category, const uint8_t* name)
{
    TQZString1023 path;
    if (!category_data_path(library, category, path))
        return false;
    uint8_t encoded[256];
    encode_category_variant_name(name, encoded);
    TQZstrstream text;
    return write_category_data(text, encoded) && replace_library_file(path, text);
}

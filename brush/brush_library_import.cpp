// brush/brush_library_import.cpp: making a library folder of an old
// single-file brush library (a resource file of type 'QWPB').
#include "brush/brush_library.h"

#include <cstring>
#include <vector>

#include "brush/brush_library_internal.h"
#include "brush/old_variant.h"
#include "brush/variant_record.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/qz_string.h"

namespace {

// Turns an old single-file library into a folder of variant, category and image files. The file is
// opened read-only, a new library folder is made, then variants and category icons are copied
// across. Each resource is copied out, converted to machine byte order and checked against its
// expected size before its fields are used. An entry that fails a check is skipped and the rest go
// on, so a true result means the folder was made, not that each entry arrived.
constexpr OktResType kOldLibraryType = OktFourCC("QWPB");
constexpr OktResType kOldVariantType = OktFourCC("QWVG");
constexpr OktResType kOldChangedVariantType = OktFourCC("BCVG");
constexpr OktResType kOldCapturedDabType = OktFourCC("PPIC");
constexpr OktResType kOldCategoryIconType = OktFourCC("QWBI");

constexpr int16_t kTitlesList = 400;
constexpr int16_t kImportPromptItem = 137;

// Byte offsets into a variant record. The name is a counted string: its length is at 452 and its
// characters start at 453.
constexpr size_t kVariantNameOffset = 452;
constexpr size_t kCurrentFlagOffset = 450;
constexpr size_t kCapturedPixelsOffset = 20;
constexpr size_t kIconPixelsOffset = 8;

// Restores the resource file that was current, and closes the old library.
class OldLibraryFile {
  public:
    explicit OldLibraryFile(const OktFileSpec& spec)
        : previous_(OktCurResFile()), ref_(OktFSpOpenResFile(&spec, kOktResReadOnly))
    {
    }
    ~OldLibraryFile()
    {
        // The old library is closed before the earlier file is made current again, so closing
        // cannot disturb that choice.
        if (ref_ != -1)
            OktCloseResFile(ref_);
        OktUseResFile(previous_);
    }
    // A copy would close the same reference a second time.
    OldLibraryFile(const OldLibraryFile&) = delete;
    OldLibraryFile& operator=(const OldLibraryFile&) = delete;
    bool open() const { return ref_ != -1; }
    void use() const { OktUseResFile(ref_); }

  private:
    // Declared ahead of `ref_` so that it is initialised first: it has to note the current file
    // before the open can change it.
    int16_t previous_;
    int16_t ref_;
};

// One resource's data in machine order, with its id and name; false when it
// is missing or its layout does not fit its length.
struct OldResource {
    int16_t id = 0;
    uint8_t name[256] = {};
    std::vector<uint8_t> data;
};

// Copies the resource out and releases the handle, so `out` stays valid whatever happens to the
// resource file later.
bool take_resource(OktHandle handle, OktResType type, OldResource& out)
{
    if (!handle)
        return false;
    OktResType got = 0;
    OktGetResInfo(handle, &out.id, &got, out.name);
    OktLoadResource(handle);
    const int32_t size = OktGetHandleSize(handle);
    if (OktResError() != 0 || size < 0 || !*handle)
        return false;
    out.data.assign(reinterpret_cast<const uint8_t*>(*handle),
                    reinterpret_cast<const uint8_t*>(*handle) + size);
    OktReleaseResource(handle);
    // Converts the copy in place, leaving the old file's data alone; any answer but 1 counts as a
    // bad layout.
    return convert_resource_byte_order(kToMachineOrder, resource_type_index(type), size, out.data.data()) ==
           1;
}

// Writing the new files may use other resource files: the old library is
// made current again before each look into it.
int16_t count_resources(const OldLibraryFile& file, OktResType type)
{
    file.use();
    return OktCount1Resources(type);
}

bool indexed_resource(const OldLibraryFile& file, OktResType type, int16_t index, OldResource& out)
{
    file.use();
    return take_resource(OktGet1IndResource(type, index), type, out);
}

bool resource_by_id(const OldLibraryFile& file, OktResType type, int16_t id, OldResource& out)
{
    file.use();
    return take_resource(OktGet1Resource(type, id), type, out);
}

template <class T> T native_at(const std::vector<uint8_t>& data, size_t offset)
{
    // Copied rather than cast, because the offset need not be aligned for T. The caller must have
    // checked that the bytes are there.
    T value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

// A name from the old file: '/' becomes '-', at most 23 characters, and it
// must be a plain name.
bool old_item_name(const uint8_t* from, uint8_t* name)
{
    // Copies up to 255 characters and the length byte before cutting, so `name` needs 256 bytes.
    std::memcpy(name, from, size_t(from[0]) + 1);
    cut_item_name(name);
    return item_name_is_confined(name);
}

bool write_old_variant(const OldResource& record, const uint8_t* variant_name, const TQZString& path)
{
    BrushVariant variant;
    // The span has a fixed length whatever the record holds, so callers must pass at least
    // kOldVariantRecordBytes bytes.
    return variant_from_old_record(variant, std::span(record.data.data(), kOldVariantRecordBytes),
                                   variant_name) &&
           write_variant_file(variant, path);
}

// The variant's captured dab: s16 height, s16 width, then grey rows from byte 20.
void import_captured_dab(const OldResource& picture, const uint8_t* library, const uint8_t* category,
                         const uint8_t* variant)
{
    // The two sizes can be read only once the header is known to be present. A dab of 10 by 12
    // then needs 20 + 120 = 140 bytes.
    if (picture.data.size() < kCapturedPixelsOffset)
        return;
    const int64_t height = native_at<int16_t>(picture.data, 0);
    const int64_t width = native_at<int16_t>(picture.data, 2);
    TQZString1023 path;
    if (height <= 0 || width <= 0 ||
        int64_t(picture.data.size()) < int64_t(kCapturedPixelsOffset) + height * width ||
        !captured_dab_image_path(library, category, variant, path))
        return;
    (void)write_grey_jpeg_file(path, picture.data.data() + kCapturedPixelsOffset, int32_t(height),
                               int32_t(width));
}

void import_variants(const OldLibraryFile& file, const uint8_t* library)
{
    const int16_t count = count_resources(file, kOldVariantType);
    // Resource indexes run from 1 to the count.
    for (int16_t index = 1; index <= count; ++index) {
        OldResource record;
        if (!indexed_resource(file, kOldVariantType, index, record))
            continue;
        // The length byte has to exist before it can be used: a name of 5 characters needs 452 + 1
        // + 5 = 458 bytes.
        const size_t size = record.data.size();
        // The category comes from the resource's name, the variant from the name inside its data.
        uint8_t category[256];
        uint8_t variant[256];
        // The record's own name follows it: both must be there.
        if (size <= kVariantNameOffset || size < kVariantNameOffset + 1 + record.data[kVariantNameOffset] ||
            !old_item_name(record.name, category) ||
            !old_item_name(record.data.data() + kVariantNameOffset, variant))
            continue;
        TQZString1023 path;
        // Variants of one category share a folder; a folder that already exists counts as success.
        if (!category_folder_path(library, category, path) || !make_library_folder(path))
            continue;
        // Bit 0 marks the category's current variant. If several records of a category have it,
        // the last one written stands.
        if ((record.data[kCurrentFlagOffset] & 1) != 0)
            (void)write_category_current_variant_in(library, category, variant);
        if (!variant_file_path(library, category, variant, path) || !write_old_variant(record, variant, path))
            continue;
        // The changed version and the captured dab carry the same resource id as the variant. Both
        // are optional, and neither is looked for when the variant itself could not be written.
        OldResource changed;
        if (resource_by_id(file, kOldChangedVariantType, record.id, changed) &&
            changed.data.size() >= kOldVariantRecordBytes &&
            changed_variant_file_path(library, category, variant, path))
            (void)write_old_variant(changed, variant, path);
        OldResource picture;
        if (resource_by_id(file, kOldCapturedDabType, record.id, picture))
            import_captured_dab(picture, library, category, variant);
    }
}

// Category icons: an OktRect (top, left, bottom, right), then 32-bit pixels.
void import_category_icons(const OldLibraryFile& file, const uint8_t* library)
{
    const int16_t count = count_resources(file, kOldCategoryIconType);
    for (int16_t index = 1; index <= count; ++index) {
        OldResource icon;
        uint8_t category[256];
        if (!indexed_resource(file, kOldCategoryIconType, index, icon) ||
            icon.data.size() < kIconPixelsOffset || !old_item_name(icon.name, category))
            continue;
        // Bottom less top: 10 and 42 give a height of 32. The sums are 64-bit because a side can
        // reach 65535, and 4 * 65535 * 65535 does not fit in 32 bits.
        const int64_t height = int64_t(native_at<int16_t>(icon.data, 4)) - native_at<int16_t>(icon.data, 0);
        const int64_t width = int64_t(native_at<int16_t>(icon.data, 6)) - native_at<int16_t>(icon.data, 2);
        TQZString1023 path;
        if (height <= 0 || width <= 0 ||
            int64_t(icon.data.size()) < int64_t(kIconPixelsOffset) + 4 * width * height ||
            !category_icon_path(library, category, path))
            continue;
        // The size test above guarantees that this many 4-byte pixels follow the rectangle.
        std::vector<uint32_t> pixels(size_t(width * height));
        std::memcpy(pixels.data(), icon.data.data() + kIconPixelsOffset, pixels.size() * 4);
        (void)write_pixels_jpeg_file(path, pixels.data(), int32_t(height), int32_t(width));
    }
}

// A new library folder named after the file: " 1" to " 9" are tried after
// the plain name; false when all ten are taken or the folder cannot be made.
bool make_new_library_folder(const uint8_t* file_name, uint8_t* library)
{
    normalize_library_name(file_name, library);
    const uint8_t base = library[0];
    TQZString1023 path;
    // Runs through 0 for the plain name, then '1' to '9'.
    for (char digit = 0; digit <= '9'; digit = digit == 0 ? '1' : char(digit + 1)) {
        // Going back to the plain length makes each suffix replace the last: "Oils" of length 4
        // becomes "Oils 1" of length 6, then "Oils 2".
        library[0] = base;
        if (digit != 0) {
            library[++library[0]] = ' ';
            library[++library[0]] = uint8_t(digit);
        }
        if (!library_folder_path(library, path))
            return false;
        // The first free name settles it: if its folder cannot be made, no further digit is tried.
        if (!library_path_exists(path, true))
            return make_library_folder(path);
    }
    return false;
}

} // namespace

bool import_old_brush_library(uint8_t* out_name)
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kTitlesList, kImportPromptItem);
    OktFileSpec spec;
    uint32_t type = 0;
    // Cancelling the file dialog gives false before anything is opened or made.
    return get_file_dialog(&spec, &type, prompt, 1, &kOldLibraryType, nullptr, nullptr, nullptr, nullptr) &&
           import_old_brush_library_file(spec, out_name);
}

bool import_old_brush_library_file(const OktFileSpec& spec, uint8_t* out_name)
{
    // Opened before any folder is made, so a file that cannot be read leaves no empty library
    // behind.
    OldLibraryFile file(spec);
    if (!file.open())
        return false;
    TQZString1023 brushes;
    uint8_t library[64];
    if (!brushes_folder_path(brushes) || !make_library_folder(brushes) ||
        !make_new_library_folder(spec.name, library))
        return false;
    import_variants(file, library);
    import_category_icons(file, library);
    // Written only on success, with any digit that was added. The caller's buffer must hold the
    // length byte and the whole name.
    if (out_name)
        std::memcpy(out_name, library, size_t(library[0]) + 1);
    return true;
}

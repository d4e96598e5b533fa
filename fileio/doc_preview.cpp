/*
 * Renders a reduced picture of a whole document and keeps it as a named resource in a file beside
 * that document. store_document_preview opens or creates that file and makes it current, because
 * the storing code further down works on whichever resource file is current. make_preview_picture
 * then chooses the size, composites into a 32-bit buffer, encodes the buffer as picture bytes and
 * replaces the resource of the same name. The functions that store return nothing, so a failure on
 * that path just ends it without a preview. native_file_probe is independent of all this and reads
 * only a file's header.
 */
#include "fileio/doc_preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "layers/row_compositor.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shell/dialog_files.h"
#include "toolkit/be_io.h"
#include "toolkit/counted_string.h"
#include "toolkit/fixed_point.h"
#include "toolkit/system_services.h"

namespace {

// The divisors of 240, the reduction factors a preview may use.
constexpr int16_t kReductionFactors[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 24, 30, 40, 60, 80, 120, 240};

bool preview_wanted = false;
// The preview file's own type: a resource file of the program.
constexpr uint32_t kPreviewFileType = 0x72737263; // 'rsrc'

// A version-2 picture of one unpacked 32-bit DirectBitsRect.
class PictureWriter {
  public:
    // Writes the high byte first whatever the machine's byte order; u32 and rect build on this.
    void u16(uint16_t v)
    {
        bytes_.push_back(uint8_t(v >> 8));
        bytes_.push_back(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    // Top and left are written as 0, so a rectangle takes 8 bytes in the order top, left, bottom,
    // right.
    void rect(int16_t bottom, int16_t right)
    {
        u16(0);
        u16(0);
        u16(uint16_t(bottom));
        u16(uint16_t(right));
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

constexpr uint16_t kPreviewVersionOpcode = 0x0011, kVersion2 = 0x02FF, kDirectBitsRect = 0x009A,
                   kEndOpcode = 0x00FF;
constexpr uint16_t kPreviewUnpackedWords = 1;
constexpr uint32_t kSeventyTwoDpi = 72u << 16;

// `pixels` must hold height * width values, row after row without padding.
std::vector<uint8_t> encode_preview_picture(const uint32_t* pixels, int16_t height, int16_t width)
{
    PictureWriter out;
    out.u16(0); // the size: the handle's length says it
    out.rect(height, width);
    out.u16(kPreviewVersionOpcode);
    out.u16(kVersion2);
    out.u16(kDirectBitsRect);
    out.u32(0x000000FF); // the base address, a placeholder
    // The high bit marks a pixel map rather than a bitmap. A width of 120 gives 480 bytes a row,
    // written as 0x81E0.
    out.u16(uint16_t(0x8000 | (width * 4)));
    out.rect(height, width);
    out.u16(0); // version
    out.u16(kPreviewUnpackedWords);
    out.u32(0); // packSize
    out.u32(kSeventyTwoDpi);
    out.u32(kSeventyTwoDpi);
    out.u16(uint16_t(kOktDirectPixels));
    out.u16(32);
    out.u16(3);
    out.u16(8);
    out.u32(0); // planeBytes
    out.u32(0); // pmTable
    out.u32(0); // pmReserved
    // The source and destination rectangles are equal, so the picture's own frame implies no
    // scaling.
    out.rect(height, width);
    out.rect(height, width);
    out.u16(0); // copy mode
    for (int32_t i = 0; i < int32_t(height) * width; ++i)
        out.u32(pixels[i] & 0x00FFFFFFu);
    if (out.bytes().size() % 2 != 0)
        out.bytes().push_back(0);
    out.u16(kEndOpcode);
    // The size word can be filled in only now that the length is known, and it holds just the low
    // 16 bits. A 120 x 120 picture has 84 bytes before its pixels, 57600 of pixels and 2 of end
    // opcode: 57686, or 0xE156.
    out.bytes()[0] = uint8_t(out.bytes().size() >> 8);
    out.bytes()[1] = uint8_t(out.bytes().size());
    return std::move(out.bytes());
}

// The name the preview is stored under: the file's name, case-folded.
void preview_name_of(const uint8_t* file_name, uint8_t* out)
{
    // Copies the count byte and the characters, so `out` needs room for up to 256 bytes.
    // draw_named_preview_picture folds names the same way; the two must agree or stored pictures
    // are not found.
    std::memcpy(out, file_name, size_t(file_name[0]) + 1);
    ascii_upper_in_place(reinterpret_cast<char*>(out + 1), out[0]);
}

void store_preview_picture(const std::vector<uint8_t>& picture, const uint8_t* file_name)
{
    uint8_t name[256];
    preview_name_of(file_name, name);
    // A protected preview stays, and no second one of its name is added.
    if (OktHandle old = OktGet1NamedResource(kPreviewPictType, name);
        old != nullptr && !remove_and_dispose_resource(old))
        return;
    OktHandle handle = OktNewHandle(int32_t(picture.size()));
    if (handle == nullptr)
        return;
    std::memcpy(*handle, picture.data(), picture.size());
    // Until the add succeeds the handle belongs to this function, which disposes of it on an
    // error. Afterwards it is a resource, so it is written and then released instead.
    OktAddResource(handle, kPreviewPictType, OktUnique1ID(kPreviewPictType), name);
    if (OktResError() != kOktNoErr) {
        OktDisposeHandle(handle);
        return;
    }
    OktWriteResource(handle);
    OktReleaseResource(handle);
}

} // namespace

// A document 300 high and 400 wide gives 90 x 120. The products are formed in 32 bits because a
// side times 120 can exceed 16. A very thin document, such as 1 x 200, truncates to a zero side,
// which make_preview_picture turns away.
OktPoint preview_size(int16_t height, int16_t width)
{
    if (height <= 0 || width <= 0)
        return OktPoint{0, 0};
    if (height > width)
        return OktPoint{kPreviewSide, int16_t(int32_t(width) * kPreviewSide / height)};
    return OktPoint{int16_t(int32_t(height) * kPreviewSide / width), kPreviewSide};
}

int16_t reduction_factor(int32_t scale)
{
    if (scale > kFixedOne)
        return 1;
    // The table must stay in ascending order, since the first match wins. A scale of 0.3 (19660)
    // fails 65536 / 3 = 21845 and takes 4, whose reciprocal is 16384.
    for (int16_t factor : kReductionFactors)
        if (kFixedOne / factor <= scale)
            return factor;
    return 1;
}

bool render_reduced_composite(DocumentRecord* document, const OktRect& rect, OktPixMap* pixmap, int32_t scale)
{
    const int16_t e = reduction_factor(scale);
    const int32_t reduced_height = document->height / e, reduced_width = document->width / e;
    const int32_t rect_height = int32_t(rect.bottom) - rect.top, rect_width = int32_t(rect.right) - rect.left;
    int32_t top = rect.top, left = rect.left;
    // Only a rectangle starting at the origin is centred; the clamp to 0 keeps a picture larger
    // than it at the corner.
    if (rect.top == 0 && rect.left == 0) {
        top += std::max<int32_t>(0, (rect_height - reduced_height) / 2);
        left += std::max<int32_t>(0, (rect_width - reduced_width) / 2);
    }
    const int32_t rows = std::min<int32_t>(reduced_height, rect.bottom - top);
    const int32_t columns = std::min<int32_t>(reduced_width, rect.right - left);
    // Having nothing to draw counts as success; false is kept for a failed allocation.
    if (rows <= 0 || columns <= 0)
        return true;
    // The buffer holds a full unreduced row, because reduction happens only after compositing.
    auto* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(document->width) * 4));
    if (row == nullptr)
        return false;
    const int32_t row_bytes = pixmap->rowBytes & kOktRowBytesMask;
    (void)composite_reset_row_cache();
    for (int32_t r = 0; r < rows; ++r) {
        // Takes one row in every e, and below one pixel in every e, without averaging. r * e stays
        // below the height because the reduced height was rounded down.
        composite_row(document, int16_t(r * e), 0, document->width, row, 0);
        // Offsets are taken from the pixmap's bounds, which need not start at (0, 0).
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixmap->baseAddr) +
                                                (top + r - pixmap->bounds.top) * row_bytes) +
                    (left - pixmap->bounds.left);
        for (int32_t c = 0; c < columns; ++c)
            out[c] = row[c * e] & 0x00FFFFFFu;
    }
    composite_end();
    OktDisposePtr(reinterpret_cast<char*>(row));
    return true;
}

bool preview_file_wanted()
{
    return preview_wanted;
}

void set_preview_file_wanted(bool wanted)
{
    preview_wanted = wanted;
}

void store_document_preview(DocumentRecord* document)
{
    if (!preview_wanted)
        return;
    uint8_t name[256];
    OktGetIndString(name, kPreviewFileNameList, kPreviewFileNameItem);
    if (name[0] == 0)
        return;
    const int16_t saved = OktCurResFile();
    int16_t previews = OktHOpenResFile(document->file_volume, document->file_parent, name, kOktResReadWrite);
    // A failed open is taken to mean the file may not exist yet: it is created, then opened once
    // more.
    if (previews == -1 && create_resource_file_at(name, document->file_volume, document->file_parent,
                                                  kPreviewFileType, kOktCreatorProgram) == kOktNoErr)
        previews = OktHOpenResFile(document->file_volume, document->file_parent, name, kOktResReadWrite);
    if (previews != -1) {
        OktUseResFile(previews);
        make_preview_picture(document);
        OktCloseResFile(previews);
    }
    // Runs whether or not the preview file could be opened, so the caller's resource file is
    // current again either way.
    OktUseResFile(saved);
}

void make_preview_picture(DocumentRecord* document)
{
    const OktPoint size = preview_size(document->height, document->width);
    if (size.v <= 0 || size.h <= 0)
        return;
    // Starts out white, because the reduced composite may not fill the buffer and its margins stay
    // as they are here.
    std::vector<uint32_t> pixels(size_t(size.v) * size_t(size.h), 0x00FFFFFFu);
    OktPixMap map;
    map.baseAddr = pixels.data();
    map.rowBytes = int16_t(kOktPixMapFlag | (size.h * 4));
    map.bounds = OktRect{0, 0, size.v, size.h};
    // The scale follows the longer side. For 600 high by 800 wide it is 120 / 800, or 9830 in
    // 16.16, which selects factor 8; the resulting 75 x 100 image is centred in the 90 x 120
    // buffer.
    const int32_t scale = document->width > document->height
                              ? int32_t((int64_t(size.h) << 16) / document->width)
                              : int32_t((int64_t(size.v) << 16) / document->height);
    if (!render_reduced_composite(document, map.bounds, &map, scale))
        return;
    store_preview_picture(encode_preview_picture(pixels.data(), size.v, size.h), document->file_name);
}

// Moves the file position to the start and past the header. A short read counts as a failure, and
// the outputs are set only after a full one.
bool native_file_probe(int16_t file, int16_t* height, int16_t* width)
{
    uint8_t header[64];
    int32_t count = sizeof header;
    if (OktSetFPos(file, kOktFromStart, 0) != kOktNoErr || OktFSRead(file, &count, header) != kOktNoErr ||
        count != int32_t(sizeof header))
        return false;
    *height = int16_t(load_be16(header + 4));
    *width = int16_t(load_be16(header + 6));
    return true;
}

/*
 * Stores pictures as resources of the current file and hands out their ids. A picture map is first
 * turned into its big-endian stored form, then added under a given id or the next one from a
 * shared counter, written, and taken out of the file's keeping so that the temporary handle can be
 * freed. Compiled pictures take this path only while a writing scope is alive. The counter must be
 * set before numbered pictures are written, as it starts at 0.
 */
#include "palettes/palette_compiler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"

namespace {

int16_t g_next_picture_id = 0;
bool g_writing_pictures = false;

// The resource (type, id) of the current file, its data left on disk, or null.
OktHandle find_unloaded(OktResType type, int16_t id)
{
    OktSetResLoad(false);
    OktHandle found = OktGet1Resource(type, id);
    // Loading is switched on again before returning, so that later lookups get their data.
    OktSetResLoad(true);
    return found;
}

} // namespace

// Tries with the name, then once more without it, and alerts only when both fail. On false the
// handle still belongs to the caller.
bool add_resource_checked(OktHandle handle, OktResType type, int16_t id, const uint8_t* name)
{
    OktAddResource(handle, type, id, name);
    if (OktResError() == kOktNoErr)
        return true;
    OktAddResource(handle, type, id, nullptr);
    const OktErr error = OktResError();
    if (error == kOktNoErr)
        return true;
    char text[80];
    std::snprintf(text, sizeof text, "AddResource error %d\n type '%c%c%c%c', id %d", int(error),
                  char(type >> 24), char(type >> 16), char(type >> 8), char(type), int(id));
    (void)alert_text(text);
    return false;
}

void set_palette_picture_counter(int16_t next_id)
{
    g_next_picture_id = next_id;
}

int16_t palette_picture_counter()
{
    return g_next_picture_id;
}

void remove_resource_of(OktResType type, int16_t id)
{
    OktHandle old = find_unloaded(type, id);
    if (old == nullptr)
        return;
    (void)OktRemoveAndDisposeResource(old);
}

// The stored form of a picture (raster/pixmap.h map): the bounds and then
// the pixels, big-endian; an 8-bit map stays one byte a pixel.
OktHandle stored_picture(PixelMapHandle picture)
{
    if (picture == nullptr || OktGetHandleSize(picture) < int32_t(sizeof(PixelMapHeader)))
        return nullptr;
    PixelMapHeader header;
    std::memcpy(&header, *picture, sizeof header);
    const int64_t pixels = int64_t(header.bottom - header.top) * (header.right - header.left);
    const int64_t size = OktGetHandleSize(picture);
    // Even the smaller form needs one byte a pixel; a block shorter than that is refused before
    // anything is read.
    if (pixels < 0 || size < int64_t(sizeof header) + pixels)
        return nullptr;
    // The block size alone tells the depth: a 10 x 10 map with 400 bytes after its header is
    // 32-bit, one with 100 to 399 is 8-bit. A map without pixels stores just its bounds.
    const bool deep = size >= int64_t(sizeof header) + 4 * pixels;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(sizeof header + (deep ? 4 : 1) * pixels));
    PaletteWriteCursor out{bytes, 1};
    out.rect(OktRect{header.top, header.left, header.bottom, header.right});
    const auto* in = reinterpret_cast<const uint8_t*>(*picture) + sizeof header;
    if (deep) {
        for (int64_t i = 0; i < pixels; ++i, in += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            out.u32(pixel);
        }
    } else {
        bytes.insert(bytes.end(), in, in + pixels);
    }
    OktHandle stored = OktNewHandle(int32_t(bytes.size()));
    if (stored != nullptr)
        std::memcpy(*stored, bytes.data(), bytes.size());
    return stored;
}

int16_t write_picture_resource(OktResType type, PixelMapHandle picture, int16_t id, const uint8_t* name)
{
    // Converted before any old resource is removed, so a picture that cannot be stored leaves the
    // old one in place.
    OktHandle stored = stored_picture(picture);
    if (stored == nullptr)
        return -1;
    // With the counter at 300, a call with id -1 uses 300 and leaves 301, even if adding then
    // fails. Any other id replaces the resource that has it.
    if (id == -1)
        id = g_next_picture_id++;
    else
        remove_resource_of(type, id);
    if (!add_resource_checked(stored, type, id, name)) {
        OktDisposeHandle(stored);
        return -1;
    }
    OktWriteResource(stored);
    const bool written = OktResError() == kOktNoErr;
    // Out of the file's keeping either way: written, its data are on disk.
    if (written)
        OktDetachResource(stored);
    else
        OktRemoveResource(stored);
    // Freed only after the detach or removal above, because until then the file's resource map
    // still refers to this handle.
    OktDisposeHandle(stored);
    return written ? id : -1;
}

int16_t write_palette_picture(OktHandle picture, int16_t id, const uint8_t* name)
{
    return write_picture_resource(kPalettePictureResType, picture, id, name);
}

PictureWritingScope::PictureWritingScope()
{
    g_writing_pictures = true;
}

PictureWritingScope::~PictureWritingScope()
{
    // A plain flag, not a count: the end of an inner scope also ends writing for an outer one.
    g_writing_pictures = false;
}

// Without a map the stored id passes through unchanged. With one, the result is a freshly numbered
// resource inside a writing scope, and -1 with nothing written outside it.
int16_t CompiledPicture::id_for_writing(int16_t stored_id, const uint8_t* name) const
{
    if (map_ == nullptr)
        return stored_id;
    return g_writing_pictures ? write_picture_resource(type_, map_, -1, name) : int16_t(-1);
}

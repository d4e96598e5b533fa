// brush/brush_library_jpeg.cpp: the JPEG images of a library (captured dabs,
// icons, previews), read and written with room made in the tile cache first.
#include "brush/brush_library.h"

#include "brush/brush_library_internal.h"
#include "fileio/jpeg_file.h"
#include "platform/plat_file.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "toolkit/qz_string.h"

namespace {

bool make_jpeg_room()
{
    if (tile_cache_make_room(kJpegRoomBytes))
        return true;
    (void)alert_message(kMessageNoMemory);
    return false;
}

// The writers replace the file through a temporary one beside it, so the
// folder must take a new file; message 21 when it cannot.
bool folder_takes_file(const TQZString& path)
{
    TQZString1023 folder(path);
    const uint32_t slash = folder.FindCharReverse('/', int32_t(folder.CharCount()));
    if (slash != kQZStringNotFound)
        folder.Truncate(slash + 1);
    if (slash != kQZStringNotFound && path.ByteLength() > slash + 1 &&
        plat_file_check_access(folder.Text(), 2) == 0)
        return true;
    (void)alert_message(kMessageCannotCreateFile);
    return false;
}

} // namespace

bool read_captured_dab_image(const TQZString& path, int32_t* height, int32_t* width, OktHandle* pixels)
{
    return make_jpeg_room() && jpeg_read_grey_file(path.Text(), height, width, pixels) != nullptr;
}

bool write_grey_jpeg_file(const TQZString& path, const uint8_t* pixels, int32_t height, int32_t width)
{
    return make_jpeg_room() && folder_takes_file(path) &&
           jpeg_write_grey_file(path.Text(), width, height, pixels) == kJpegWriteDone;
}

bool write_pixels_jpeg_file(const TQZString& path, const uint32_t* pixels, int32_t height, int32_t width)
{
    return make_jpeg_room() && folder_takes_file(path) &&
           jpeg_write_pixel_file(path.Text(), width, height, pixels) == kJpegWriteDone;
}

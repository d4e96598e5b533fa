// fuzz/jpeg_reader_fuzz.cpp: a JPEG file read by every reader of the JPEG
// unit: the brush library's pixel and grey readers, the open dialog's probe
// and the document reader. Whatever the bytes, nothing is read or written
// outside the file and the blocks, a refused file leaves the outputs alone,
// the readers agree on whether and at what sides the file reads, and a
// picture that reads writes out and reads back at the same sides.
//
// Input: the file's bytes. A picture the probe finds larger than
// kMaxPixelsRead is only probed.
#include <cstdint>
#include <cstring>
#include <string>

#include "fileio/image_formats.h"
#include "fileio/jpeg_file.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"

namespace {

// The brush library's readers: true when the file read; both must agree.
bool read_as_brush_image(const std::string& path, int32_t* width, int32_t* height)
{
    int32_t w = -1, h = -1;
    uint32_t* pixels = nullptr;
    const uint32_t* block = jpeg_read_pixel_file(path.c_str(), &h, &w, &pixels);
    int32_t grey_width = -1, grey_height = -1;
    OktHandle grey = nullptr;
    const OktHandle grey_block = jpeg_read_grey_file(path.c_str(), &grey_height, &grey_width, &grey);
    fuzz_check((grey_block != nullptr) == (block != nullptr), "both brush readers take the same files");
    if (block == nullptr) {
        fuzz_check(w == -1 && h == -1 && pixels == nullptr, "a refused file leaves the outputs alone");
        fuzz_check(grey == nullptr && grey_width == -1, "a refused file leaves the grey outputs alone");
        return false;
    }
    fuzz_check(block == pixels && grey_block == grey, "the blocks are returned and stored");
    fuzz_check(w >= 1 && h >= 1 && w <= kJpegMaxSide && h <= kJpegMaxSide && int64_t(w) * h <= kJpegMaxPixels,
               "the sides are within the bounds");
    fuzz_check(grey_width == w && grey_height == h, "both readers give the same sides");
    fuzz_check(OktGetHandleSize(grey) == w * h, "the grey handle holds the picture");
    uint32_t top = 0;
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        top |= pixels[i] >> 24;
    fuzz_check(top == 0, "the top byte of every pixel is clear");

    const std::string copy = fuzz_folder_path("copy.jpg");
    fuzz_check(jpeg_write_pixel_file(copy.c_str(), w, h, pixels) == kJpegWriteDone,
               "a picture that read writes");
    int32_t again_width = 0, again_height = 0;
    uint32_t* again = jpeg_read_pixel_file(copy.c_str(), &again_height, &again_width, nullptr, false);
    fuzz_check(again != nullptr, "a written picture reads back");
    fuzz_check(again_width == w && again_height == h, "the written picture keeps its sides");
    OktDisposePtr(again);
    OktDisposePtr(pixels);
    OktDisposeHandle(grey);
    *width = w;
    *height = h;
    return true;
}

// The largest picture read whole, in pixels. A few header bytes can announce
// a picture of millions of pixels whose every row the readers then decode
// from nothing; past this only the probe runs, so that each input stays
// quick. The readers' own limits (kJpegMaxSide, kJpegMaxPixels) are far
// above it.
constexpr int32_t kMaxPixelsRead = 1 << 18;

// The sides the probe finds, with whether it found them.
bool probe_file(const uint8_t* name, int16_t* height, int16_t* width)
{
    FuzzOpenedFile opened(name);
    fuzz_check(opened.Opened(), "the input opens");
    return jpeg_probe(opened.Ref(), height, width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    const FuzzFile input(data, size);
    int16_t probe_height = -1, probe_width = -1;
    const bool probed = probe_file(input.Name(), &probe_height, &probe_width);
    if (!probed)
        fuzz_check(probe_height == -1 && probe_width == -1, "a failed probe leaves the outputs alone");
    else if (int32_t(probe_height) * probe_width > kMaxPixelsRead)
        return 0;
    int32_t width = 0, height = 0;
    const bool brush_read = read_as_brush_image(input.Path(), &width, &height);

    // The document reader by the file's place.
    DocumentRecord* document = fuzz_read_document(jpeg_read_document, input.Name(), false, false);
    if (document == nullptr) {
        fuzz_check(!brush_read, "a file the brush readers take opens as a document");
        return 0;
    }
    fuzz_check(probed && probe_height == document->height && probe_width == document->width,
               "the probe gives the document's sides");
    if (brush_read)
        fuzz_check(width == document->width && height == document->height, "the readers give the same sides");

    // Saved as JPEG and opened again: the same sides.
    {
        static constexpr uint8_t kCopy[] = {8, 'c', 'o', 'p', 'y', '.', 'j', 'p', 'g'};
        document->file_volume = 0;
        document->file_parent = 0;
        std::memset(document->file_name, 0, sizeof document->file_name);
        std::memcpy(document->file_name, kCopy, sizeof kCopy);
        fuzz_check(jpeg_write_document(document, false) == 0, "a document that was read saves");
        OktFileSpec copy;
        std::memcpy(copy.name, kCopy, sizeof kCopy);
        DocumentRecord* again = jpeg_read_document(0, &copy, false, false);
        fuzz_check(again != nullptr && again->width == document->width && again->height == document->height,
                   "a saved document reads back at its sides");
        picture_release(again);
    }
    picture_release(document);
    return 0;
}

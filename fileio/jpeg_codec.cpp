// fileio/jpeg_codec.cpp: the IJG library behind a status-returning face.
//
// Each function that calls into the library sets its jump point first and
// keeps no C++ object with a destructor alive between the jump point and a
// library call: the long jump skips destructors. Whatever must survive the
// jump lives in the state object, which the caller's frame owns.
#include "fileio/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "fileio/jpeg_files.h"

namespace {

// The library's error record followed by where its error exit jumps to.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    JpegStatus status = JpegStatus::Damaged;
};

[[noreturn]] void jump_out(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (error->manager.msg_code == JERR_OUT_OF_MEMORY)
        error->status = JpegStatus::NoMemory;
    longjmp(error->jump, 1);
}

// Warnings (level -1) stop the coding like errors; trace messages are dropped.
void on_message(j_common_ptr info, int level)
{
    if (level < 0)
        jump_out(info);
}

void quiet_output(j_common_ptr) {}

void install_errors(JpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jump_out;
    error.manager.emit_message = on_message;
    error.manager.output_message = quiet_output;
}

void limit_scans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kJpegMaxScans)
        jump_out(info);
}

uint8_t grey_of(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return uint8_t((59 * green + 30 * red + 11 * blue) / 100);
}

} // namespace

bool jpeg_sides_in_bounds(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kJpegMaxSide && height <= kJpegMaxSide &&
           width * height <= kJpegMaxPixels;
}

struct JpegDecoderState {
    jpeg_decompress_struct info{};
    JpegError error;
    jpeg_progress_mgr progress{};
    bool created = false;
    bool started = false; // the header is read and the rows are waiting
    bool grey = false;    // a one-component file
    // One decoded row: width bytes (grey) or width words (colour).
    std::vector<uint32_t> row;
};

JpegDecoder::JpegDecoder() : state_(std::make_unique<JpegDecoderState>()) {}

JpegDecoder::~JpegDecoder()
{
    if (state_->created)
        jpeg_destroy_decompress(&state_->info);
}

JpegStatus JpegDecoder::Open(const uint8_t* bytes, size_t size)
{
    JpegDecoderState& s = *state_;
    if (s.created || bytes == nullptr || size == 0 || size > 0xFFFFFFFFu)
        return JpegStatus::Damaged;
    install_errors(s.error);
    s.info.err = &s.error.manager;
    if (setjmp(s.error.jump))
        return s.error.status;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.progress.progress_monitor = limit_scans;
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK)
        return JpegStatus::Damaged;
    switch (s.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        s.grey = true;
        s.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        s.info.out_color_space = JCS_EXT_BGRX;
        break;
    default:
        return JpegStatus::ColorSpace;
    }
    if (!jpeg_sides_in_bounds(s.info.image_width, s.info.image_height))
        return JpegStatus::Damaged;
    try {
        s.row.resize(size_t(s.info.image_width));
    } catch (const std::bad_alloc&) {
        return JpegStatus::NoMemory;
    }
    jpeg_start_decompress(&s.info);
    s.started = true;
    return JpegStatus::Done;
}

int32_t JpegDecoder::Width() const
{
    return int32_t(state_->info.output_width);
}

int32_t JpegDecoder::Height() const
{
    return int32_t(state_->info.output_height);
}

namespace {

// Decodes every row of an opened decoder into its row buffer and hands each
// to `put` (row number, the decoded row).
template <class Put> JpegStatus read_rows(JpegDecoderState& s, Put put)
{
    if (!s.started)
        return JpegStatus::Damaged;
    s.started = false; // one read a file
    if (setjmp(s.error.jump))
        return s.error.status;
    while (s.info.output_scanline < s.info.output_height) {
        const int32_t y = int32_t(s.info.output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(s.row.data());
        if (jpeg_read_scanlines(&s.info, &row, 1) != 1)
            return JpegStatus::Damaged;
        put(y, s.row.data());
    }
    jpeg_finish_decompress(&s.info);
    return JpegStatus::Done;
}

// Decodes into width x height elements of `out`, each decoded pixel (a grey
// byte or a 0x00RRGGBB word, whichever the file gives) converted by its
// function.
template <class Element, class FromGrey, class FromColour>
JpegStatus read_converted(JpegDecoderState& s, Element* out, FromGrey from_grey, FromColour from_colour)
{
    const size_t width = s.row.size();
    const bool grey = s.grey;
    return read_rows(s, [=](int32_t y, const uint32_t* row) {
        Element* to = out + size_t(y) * width;
        const auto* bytes = reinterpret_cast<const uint8_t*>(row);
        for (size_t x = 0; x < width; ++x)
            to[x] = grey ? from_grey(bytes[x]) : from_colour(row[x]);
    });
}

} // namespace

JpegStatus JpegDecoder::ReadGrey(uint8_t* out)
{
    return read_converted(
        *state_, out, [](uint8_t g) { return g; }, grey_of);
}

JpegStatus JpegDecoder::ReadPixels(uint32_t* out)
{
    return read_converted(
        *state_, out, [](uint8_t g) { return uint32_t(g) * 0x010101u; },
        [](uint32_t p) { return p & 0xFFFFFFu; });
}

namespace {

constexpr size_t kDestinationBlock = 0x10000;

// Compressed bytes gather in a 64 KB block that is appended to the output
// whenever it fills, and once more at the end.
struct VectorDestination {
    jpeg_destination_mgr manager{};
    std::vector<uint8_t>* out = nullptr;
    uint8_t block[kDestinationBlock];
};

bool append(VectorDestination& d, size_t count)
{
    try {
        d.out->insert(d.out->end(), d.block, d.block + count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

VectorDestination& destination_of(j_compress_ptr info)
{
    return *reinterpret_cast<VectorDestination*>(info->dest);
}

void start_block(j_compress_ptr info)
{
    VectorDestination& d = destination_of(info);
    d.manager.next_output_byte = d.block;
    d.manager.free_in_buffer = kDestinationBlock;
}

boolean flush_block(j_compress_ptr info)
{
    VectorDestination& d = destination_of(info);
    if (!append(d, kDestinationBlock)) {
        reinterpret_cast<JpegError*>(info->err)->status = JpegStatus::NoMemory;
        jump_out(reinterpret_cast<j_common_ptr>(info));
    }
    start_block(info);
    return TRUE;
}

void finish_block(j_compress_ptr info)
{
    VectorDestination& d = destination_of(info);
    if (!append(d, kDestinationBlock - d.manager.free_in_buffer)) {
        reinterpret_cast<JpegError*>(info->err)->status = JpegStatus::NoMemory;
        jump_out(reinterpret_cast<j_common_ptr>(info));
    }
}

struct EncoderState {
    jpeg_compress_struct info{};
    JpegError error;
    VectorDestination destination;
    bool created = false;

    ~EncoderState()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }
};

JpegStatus encode_into(EncoderState& s, int32_t width, int32_t height, JpegRowSource& source)
{
    install_errors(s.error);
    s.info.err = &s.error.manager;
    if (setjmp(s.error.jump))
        return s.error.status;
    jpeg_create_compress(&s.info);
    s.created = true;
    s.destination.manager.init_destination = start_block;
    s.destination.manager.empty_output_buffer = flush_block;
    s.destination.manager.term_destination = finish_block;
    s.info.dest = &s.destination.manager;
    s.info.image_width = JDIMENSION(width);
    s.info.image_height = JDIMENSION(height);
    s.info.input_components = 4;
    s.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&s.info);
    jpeg_set_quality(&s.info, 100, TRUE);
    s.info.smoothing_factor = 0;
    s.info.dct_method = JDCT_FLOAT;
    s.info.optimize_coding = TRUE;
    s.info.density_unit = 1;
    s.info.X_density = 72;
    s.info.Y_density = 72;
    jpeg_start_compress(&s.info, TRUE);
    while (s.info.next_scanline < s.info.image_height) {
        // The library only reads the row; its prototype lacks the const.
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(source.Row(int32_t(s.info.next_scanline))));
        if (jpeg_write_scanlines(&s.info, &row, 1) != 1)
            return JpegStatus::Damaged;
    }
    jpeg_finish_compress(&s.info);
    return JpegStatus::Done;
}

} // namespace

JpegStatus encode_jpeg(int32_t width, int32_t height, JpegRowSource& source, std::vector<uint8_t>& out)
{
    if (!jpeg_sides_in_bounds(width, height))
        return JpegStatus::Damaged;
    std::unique_ptr<EncoderState> state(new (std::nothrow) EncoderState);
    if (!state)
        return JpegStatus::NoMemory;
    std::vector<uint8_t> bytes;
    state->destination.out = &bytes;
    const JpegStatus status = encode_into(*state, width, height, source);
    if (status == JpegStatus::Done)
        out.swap(bytes);
    return status;
}

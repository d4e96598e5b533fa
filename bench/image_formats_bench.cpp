// Writing and reading a 4000 x 3000 picture in each picture format (TIFF,
// PICT, layered Photoshop-format, BMP, PCX, Targa, GIF and JPEG) through the
// save and open routing as the program does it (write_document_file, not
// interactive, and read_document_file), in Mpx/s, beside a memcpy of the
// same pixels and, in the same run, ImageMagick's own command-line tool
// writing and reading that picture in that format, less its start-up (for a
// write: the same command writing nowhere, "null:"; for a read: the same
// command reading a 1 x 1 picture of the format). JPEG is also set beside
// libjpeg-turbo's cjpeg (with our writer's quality, DCT and Huffman
// settings) and djpeg on the same picture, less their start-up on a 1 x 1
// picture. The GIF LZW coder and the PackBits row coder run on
// 12 MB of paint-like bytes in MB/s, beside a memcpy of those bytes.
//
// Limits: every format writes and reads at least twice ImageMagick's
// Mpx/s; JPEG writes and reads within 15% of cjpeg's and djpeg's Mpx/s.
// ImageMagick's own LZW TIFF of the picture (strips of about a megabyte,
// differenced) is read here at least as fast as it reads it
// (BM_ReadPeerFile/TIFF_LZW beside BM_MagickRead/TIFF_LZW).
// A format whose writer or reader is not built in this tree reports itself
// missing (an error line naming it, not a failure of the run); so does an
// outside tool that is not installed.
//
// Run pinned to one core with repetitions, e.g.
//   taskset -c 14 build/bench/image_formats_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_document_folder.h"
#include "bench/bench_paint_scene.h"
#include "fileio/file_routing.h"
#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

#if __has_include("fileio/gif_writer.h")
#include "fileio/gif_writer.h"
#define LUMARTI_BENCH_GIF_LZW 1
#endif
#if __has_include("fileio/psd_support.h")
#include "fileio/psd_support.h"
#define LUMARTI_BENCH_PACKBITS 1
#endif

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr double kMegapixels = double(kPixels) / 1e6;

std::string g_folder;
int16_t g_volume = 0;
int32_t g_dir = 0;
DocumentRecord* g_scene = nullptr;

struct FormatCase {
    int16_t kind;
    const char* name;    // in the benchmark's name
    const char* file;    // our file
    const char* magick;  // ImageMagick's format prefix
    const char* options; // ImageMagick's write options
};
constexpr FormatCase kFormats[] = {
    {kFileKindTiff, "TIFF", "bench.tif", "TIFF", "-compress None"},
    {kFileKindPict, "PICT", "bench.pct", "PICT", ""},
    {kFileKindPhotoshop, "PSD", "bench.psd", "PSD", ""},
    {kFileKindBmp, "BMP", "bench.bmp", "BMP3", "-compress None"},
    {kFileKindPcx, "PCX", "bench.pcx", "PCX", ""},
    {kFileKindTarga, "Targa", "bench.tga", "TGA", "-compress None"},
    {kFileKindGif, "GIF", "bench.gif", "GIF", ""},
    {kFileKindJpeg, "JPEG", "bench.jpg", "JPEG", ""},
};
// Files of ImageMagick's own making that we read beside it: LZW TIFF in its
// strips of about a megabyte, with horizontal differencing, as it writes them.
constexpr FormatCase kPeerFiles[] = {
    {kFileKindTiff, "TIFF_LZW", "bench_lzw.tif", "TIFF", "-compress LZW"},
};

DocumentRecord* make_scene()
{
    return make_paint_scene(kHeight, kWidth, g_volume, g_dir);
}

void name_document(DocumentRecord* document, const char* name)
{
    document->file_name[0] = uint8_t(std::strlen(name));
    std::memcpy(document->file_name + 1, name, document->file_name[0]);
}

// A format not built yet only shows its "not available" note, which is
// not a message of the alert log; a real failure shows a message.
bool not_available_told()
{
    return alert_log().empty();
}

// Writes the scene as `format`; false, with the reason in the state, when
// the format is missing or the write fails.
bool write_scene(benchmark::State& state, const FormatCase& format)
{
    clear_alert_log();
    g_scene->save_format = format.kind;
    name_document(g_scene, format.file);
    const int16_t result = write_document_file(g_scene, false, false);
    if (result == 0)
        return true;
    state.SkipWithError(
        not_available_told()
            ? (std::string("missing: ") + format.name + " is not built in this tree (not a failure)").c_str()
            : "the write failed");
    return false;
}

void BM_Write(benchmark::State& state, const FormatCase* format)
{
    for (auto _ : state)
        if (!write_scene(state, *format))
            break;
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("limit: twice ImageMagick's write");
}

void BM_Read(benchmark::State& state, const FormatCase* format)
{
    if (!write_scene(state, *format))
        return;
    OktFileSpec spec;
    spec.volume = g_volume;
    spec.parID = g_dir;
    name_document(reinterpret_cast<DocumentRecord*>(g_scene), format->file);
    std::memcpy(spec.name, g_scene->file_name, g_scene->file_name[0] + 1u);
    for (auto _ : state) {
        clear_alert_log();
        DocumentRecord* read = nullptr;
        int16_t kind = 0;
        if (!read_document_file(&spec, nullptr, false, &read, &kind, false, true, false)) {
            state.SkipWithError(not_available_told() ? (std::string("missing: ") + format->name +
                                                        " is not read in this tree (not a failure)")
                                                           .c_str()
                                                     : "the read failed");
            break;
        }
        picture_release(read);
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("limit: twice ImageMagick's read");
}

void BM_Memcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- the outside tools ----

std::string in_folder(const std::string& name)
{
    return g_folder + "/" + name;
}

// The scene as raw RGB bytes and as a binary PPM, and 1 x 1 pictures of
// the same forms, made once.
bool write_scene_sources()
{
    static int made = 0;
    if (made != 0)
        return made > 0;
    const std::vector<uint8_t> rgb = paint_scene_rgb(kHeight, kWidth);
    std::ofstream(in_folder("scene.rgb"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    std::ofstream ppm(in_folder("scene.ppm"), std::ios::binary);
    ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    ppm.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    ppm.close();
    std::ofstream(in_folder("tiny.ppm"), std::ios::binary) << "P6\n1 1\n255\n"
                                                           << std::string("\x40\x80\xC0", 3);
    made = ppm ? 1 : -1;
    return made > 0;
}

const std::string kScene = "-size 4000x3000 -depth 8 rgb:";

// ImageMagick writing the scene as the format, less the same command
// writing to "null:" (its start-up and its reading of the raw bytes). Our
// saves end by syncing the file to the disk and renaming it into place, so
// "synced_Mpx/s" also counts the time `sync` then takes over its file
// (less sync's own start-up on an empty file).
void BM_MagickWrite(benchmark::State& state, const FormatCase* format)
{
    const std::string path = in_folder(std::string("magick_") + format->file);
    const std::string out = std::string(format->magick) + ":" + path;
    const std::string source = "convert " + kScene + in_folder("scene.rgb") + " " + format->options + " ";
    const double base = write_scene_sources() ? least_seconds(source + "null:") : -1.0;
    std::ofstream(in_folder("empty")).close();
    const double sync_base = least_seconds("sync '" + in_folder("empty") + "'");
    if (base < 0) {
        state.SkipWithError("missing: ImageMagick's convert is not installed (not a failure)");
        return;
    }
    double synced = 0.0;
    for (auto _ : state) {
        const double t = run_seconds(source + "'" + out + "'");
        if (t < 0) {
            state.SkipWithError("missing: ImageMagick does not write this format (not a failure)");
            break;
        }
        state.SetIterationTime(std::max(t - base, 1e-6));
        const double s = sync_base >= 0 ? run_seconds("sync '" + path + "'") : -1.0;
        synced += std::max(t - base, 1e-6) + (s >= 0 ? std::max(s - sync_base, 0.0) : 0.0);
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    if (synced > 0)
        state.counters["synced_Mpx/s"] = kMegapixels * double(state.iterations()) / synced;
}

// ImageMagick reading its own file of the scene, less it reading a 1 x 1
// picture of the format.
void BM_MagickRead(benchmark::State& state, const FormatCase* format)
{
    const std::string file =
        std::string(format->magick) + ":" + in_folder(std::string("magick_") + format->file);
    const std::string tiny =
        std::string(format->magick) + ":" + in_folder(std::string("tiny_") + format->file);
    const bool made =
        write_scene_sources() &&
        run_seconds("convert " + kScene + in_folder("scene.rgb") + " " + format->options + " '" + file +
                    "'") >= 0 &&
        run_seconds("convert '" + in_folder("tiny.ppm") + "' " + format->options + " '" + tiny + "'") >= 0;
    const double base = made ? least_seconds("convert '" + tiny + "' null:") : -1.0;
    if (base < 0) {
        state.SkipWithError("missing: ImageMagick cannot write and read this format here (not a failure)");
        return;
    }
    for (auto _ : state) {
        const double t = run_seconds("convert '" + file + "' null:");
        if (t < 0) {
            state.SkipWithError("ImageMagick's read failed");
            break;
        }
        state.SetIterationTime(std::max(t - base, 1e-6));
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Our reader on a file ImageMagick wrote (the one BM_MagickRead reads).
void BM_ReadPeerFile(benchmark::State& state, const FormatCase* format)
{
    const std::string file = std::string("magick_") + format->file;
    const std::string made = in_folder(file);
    if (!write_scene_sources() ||
        (!std::filesystem::exists(made) &&
         run_seconds("convert " + kScene + in_folder("scene.rgb") + " " + format->options + " '" +
                     format->magick + ":" + made + "'") < 0)) {
        state.SkipWithError("missing: ImageMagick's convert is not installed (not a failure)");
        return;
    }
    OktFileSpec spec;
    spec.volume = g_volume;
    spec.parID = g_dir;
    spec.name[0] = uint8_t(file.size());
    std::memcpy(spec.name + 1, file.data(), file.size());
    for (auto _ : state) {
        clear_alert_log();
        DocumentRecord* read = nullptr;
        int16_t kind = 0;
        if (!read_document_file(&spec, nullptr, false, &read, &kind, false, true, false)) {
            state.SkipWithError("the read failed");
            break;
        }
        picture_release(read);
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("limit: ImageMagick's read of the same file");
}

// cjpeg coding as our writer does with the export options as they start:
// library quality 64, the floating-point DCT, optimized Huffman tables.
std::string cjpeg_command(const std::string& out, const std::string& in)
{
    return "cjpeg -quality 64 -dct float -optimize -outfile '" + out + "' '" + in + "'";
}

// libjpeg-turbo's cjpeg on the scene with our writer's settings, less its
// start-up on a 1 x 1 picture.
void BM_Cjpeg(benchmark::State& state)
{
    const double base = write_scene_sources()
                            ? least_seconds(cjpeg_command(in_folder("tiny.jpg"), in_folder("tiny.ppm")))
                            : -1.0;
    if (base < 0) {
        state.SkipWithError("missing: cjpeg is not installed (not a failure)");
        return;
    }
    for (auto _ : state) {
        const double t = run_seconds(cjpeg_command(in_folder("cjpeg.jpg"), in_folder("scene.ppm")));
        if (t < 0) {
            state.SkipWithError("cjpeg failed");
            break;
        }
        state.SetIterationTime(std::max(t - base, 1e-6));
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("limit: our JPEG write within 15% of this");
}

void BM_Djpeg(benchmark::State& state)
{
    const bool made = write_scene_sources() &&
                      run_seconds(cjpeg_command(in_folder("cjpeg.jpg"), in_folder("scene.ppm"))) >= 0 &&
                      run_seconds(cjpeg_command(in_folder("tiny.jpg"), in_folder("tiny.ppm"))) >= 0;
    const double base =
        made ? least_seconds("djpeg -outfile /dev/null '" + in_folder("tiny.jpg") + "'") : -1.0;
    if (base < 0) {
        state.SkipWithError("missing: cjpeg or djpeg is not installed (not a failure)");
        return;
    }
    for (auto _ : state) {
        const double t = run_seconds("djpeg -outfile /dev/null '" + in_folder("cjpeg.jpg") + "'");
        if (t < 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
        state.SetIterationTime(std::max(t - base, 1e-6));
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("limit: our JPEG read within 15% of this");
}

// ---- the row coders, in MB/s ----

// One byte a pixel of the scene: the green and blue bits mixed as an
// index row of a 256-colour picture would be.
std::vector<uint8_t> scene_bytes()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kPixels));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = paint_scene_pixel(y, x);
            bytes[size_t(y) * kWidth + size_t(x)] =
                uint8_t((p >> 8 & 0xE0) | (p >> 16 & 0x1C) | (p >> 6 & 0x03));
        }
    return bytes;
}

void BM_MemcpyBytes(benchmark::State& state)
{
    const std::vector<uint8_t> from = scene_bytes();
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}

#if LUMARTI_BENCH_GIF_LZW
// The GIF writer's LZW coder over every row of 8-bit indices, the string
// carried from row to row as the writer carries it.
void BM_GifLzw(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = scene_bytes();
    if (!gif_encoder_alloc()) {
        state.SkipWithError("the coder's tables cannot be had");
        return;
    }
    std::vector<uint8_t> row(size_t(kWidth) + kGifCarryOverSymbols);
    std::vector<uint8_t> out(size_t(kWidth) * 2 + 300);
    uint8_t* start = row.data() + kGifCarryOverSymbols;
    int64_t coded = 0;
    for (auto _ : state) {
        gif_encoder_reset(8);
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(start, &bytes[size_t(y) * kWidth], size_t(kWidth));
            int32_t room = int32_t(out.size());
            if (!gif_lzw_encode(start, kWidth, out.data(), &room, 8, y == 0, y == kHeight - 1)) {
                state.SkipWithError("the coder stopped");
                break;
            }
            coded += room;
            const int32_t carried = gif_encoder_string_length();
            std::memmove(start - carried, start + kWidth - carried, size_t(carried));
        }
        benchmark::DoNotOptimize(out.data());
    }
    gif_encoder_free();
    state.SetBytesProcessed(state.iterations() * kPixels);
    state.counters["coded_bytes"] = double(coded) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("beside BM_MemcpyBytes");
}
#else
void BM_GifLzw(benchmark::State& state)
{
    state.SkipWithError("missing: the GIF writer's LZW coder is not built in this tree (not a failure)");
}
#endif

#if LUMARTI_BENCH_PACKBITS
// The Photoshop-format PackBits coder over every row.
void BM_PackBits(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = scene_bytes();
    std::vector<uint8_t> out(size_t(psd_pack_bits_bound(kWidth)));
    int64_t coded = 0;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            int32_t length = 0;
            if (!psd_pack_bits(&bytes[size_t(y) * kWidth], out.data(), kWidth, &length)) {
                state.SkipWithError("the coder refused a row");
                break;
            }
            coded += length;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
    state.counters["coded_bytes"] = double(coded) / double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("beside BM_MemcpyBytes");
}
#else
void BM_PackBits(benchmark::State& state)
{
    state.SkipWithError(
        "missing: the Photoshop-format PackBits coder is not built in this tree (not a failure)");
}
#endif

// An outside tool's run, timed by the run itself, once.
template <class Function, class... Args>
void register_peer(const std::string& name, Function function, Args... args)
{
    benchmark::RegisterBenchmark(name.c_str(), function, args...)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

void register_image_format_benchmarks()
{
    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const FormatCase& format : kFormats) {
        const std::string name = format.name;
        benchmark::RegisterBenchmark(("BM_Write/" + name).c_str(), BM_Write, &format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        register_peer("BM_MagickWrite/" + name, BM_MagickWrite, &format);
        benchmark::RegisterBenchmark(("BM_Read/" + name).c_str(), BM_Read, &format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        register_peer("BM_MagickRead/" + name, BM_MagickRead, &format);
    }
    for (const FormatCase& format : kPeerFiles) {
        const std::string name = format.name;
        benchmark::RegisterBenchmark(("BM_ReadPeerFile/" + name).c_str(), BM_ReadPeerFile, &format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        register_peer("BM_MagickRead/" + name, BM_MagickRead, &format);
    }
    register_peer("BM_Cjpeg", BM_Cjpeg);
    register_peer("BM_Djpeg", BM_Djpeg);
    benchmark::RegisterBenchmark("BM_MemcpyBytes", BM_MemcpyBytes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_GifLzw", BM_GifLzw)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PackBits", BM_PackBits)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    app_starting = 1; // no progress windows
    if (!start_bench_document_folder("image_formats_bench", &g_folder, &g_volume, &g_dir) ||
        !init_compositor_buffers())
        return 1;
    // The scene, a picture read, and room for the swap file's slack.
    set_tile_slot_limit(int16_t(3 * 221 + 64));
    g_scene = make_scene();
    std::printf("Limits: every format writes and reads at least twice ImageMagick's Mpx/s;\n"
                "JPEG writes and reads within 15%% of cjpeg's and djpeg's Mpx/s.\n");
    register_image_format_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    picture_release(g_scene);
    close_tile_cache();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}

// fileio/gif_reader.h: the GIF reader's LZW decoder. read_gif_file and
// gif_probe (image_formats.h) read the first image of a GIF file (87a or
// 89a) with its colour table, its transparent colour and its indices,
// plain or interlaced; everything after that image is left unread.
//
// The decoder's string table keeps its strings packed at the minimum code
// size (gif_symbols.h) in one pool of kGifDecoderPoolBytes, as much as a
// full table can need; a string that extends the one stored last shares
// its bytes. Its state is process-wide: one image
// is decoded at a time, on the user-interface thread only.
#pragma once
#include <cstdint>

// Alerts of reading (message indexes of string list 1).
constexpr int16_t kAlertGifNoMemory = 11;
constexpr int16_t kAlertGifCannotMake = 73;
constexpr int16_t kAlertGifNotGif = 408;     // not a GIF, a damaged block, a bad code size
constexpr int16_t kAlertGifBadVersion = 409; // "GIF" with a version other than 87a or 89a
constexpr int16_t kAlertGifBadData = 410;    // the compressed data cannot be decoded
// Title of the reading progress report (string list 1).
constexpr int16_t kStringGifReading = 406;

// Sizes of the decoder (and encoder) tables.
constexpr int32_t kGifStringPoolBytes = 512000; // the encoder's
constexpr int32_t kGifCodeCount = 4096;
constexpr int32_t kGifMaxStringSymbols = 10000;
constexpr int16_t kGifMaxCodeWidth = 12;

// The bytes a full table of `min_code_size` can take in the decoder's pool:
// the roots, then each code from clear + 2 to 4095, the k-th of them a
// string of at most k + 1 symbols packed at the code size, when none
// shares another's bytes.
constexpr int32_t gif_decoder_pool_need(int16_t min_code_size)
{
    const int32_t roots = 1 << min_code_size;
    int32_t bytes = roots;
    for (int32_t k = 1; k <= kGifCodeCount - roots - 2; ++k)
        bytes += ((k + 1) * min_code_size + 7) / 8;
    return bytes;
}
// The decoder's pool holds what a valid stream of any code size needs, so
// that no image runs it out: the table is cleared before it passes 4095
// codes, and the pool with it.
constexpr int32_t kGifDecoderPoolBytes = [] {
    int32_t most = 0;
    for (int16_t m = 1; m <= 8; ++m)
        most = gif_decoder_pool_need(m) > most ? gif_decoder_pool_need(m) : most;
    return most;
}();

// Allocates the string table and pool (false when memory is short) and
// frees them. gif_lzw_decode and gif_decoder_reset do nothing useful
// without them.
[[nodiscard]] bool gif_decoder_alloc();
void gif_decoder_free();

// Empties the string table and pool and enters the 2^min_code_size root
// strings (one symbol each, packed in pool byte i).
void gif_decoder_reset(int16_t min_code_size);

// Decodes codes from *input (*input_count bytes) into *output (*output_room
// bytes of room) while more than 3 input bytes and more than 1000 bytes of
// room remain; advances both positions and lowers both counts by what was
// used and produced. Sets *end_seen when the end code arrives. `first_call`
// resets the decoder for a new image (min_code_size 1 to 8). A code whose
// string is longer than the room left is not taken: the call ends there and
// the next call, with more room, goes on from it. False on a bad code, a
// code equal to the next free code with no previous string, a previous
// string longer than 10,000 symbols, or a full pool (which no valid stream
// reaches; gif_decoder_pool_left tells which).
[[nodiscard]] bool gif_lzw_decode(const uint8_t** input, int32_t* input_count, uint8_t** output,
                                  int32_t* output_room, bool* end_seen, int16_t min_code_size,
                                  bool first_call);

// Bytes of the string pool still free (0 after a failure for want of room).
int32_t gif_decoder_pool_left();

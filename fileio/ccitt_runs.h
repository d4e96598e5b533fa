// fileio/ccitt_runs.h: run lengths of the one-dimensional modified Huffman
// code of fax pictures (white and black terminating codes 0..63, make-up
// codes 64..1728 and the shared extended make-up codes 1792..2560), read
// bit by bit from a bit reader that gives each byte's bits most significant
// first.
// User-interface thread only (the reader belongs to its caller).
#pragma once
#include <cstdint>

// A cursor over compressed bytes. The bits of `byte` not yet taken are its
// top `bits_left` bits; `bytes_left` counts the bytes at `current` still to
// be taken. Empty when both are 0.
struct T4BitReader {
    const uint8_t* start = nullptr;   // first byte of the buffer
    const uint8_t* current = nullptr; // next byte to load
    uint32_t byte = 0;                // the byte being taken, shifted left as bits go
    int16_t bits_left = 0;
    int32_t bytes_left = 0;
};

// Starts the reader on `size` bytes at `bytes` (a size below 0 counts as 0).
void t4_reader_start(T4BitReader* reader, const uint8_t* bytes, int32_t size);
// The next bit (0 or 1), or -1 when the reader is empty.
int32_t t4_read_bit(T4BitReader* reader);
// Drops the bits left in the current byte, so that the next bit is the first
// of the next byte.
void t4_align_to_byte(T4BitReader* reader);
// True when no bit is left.
bool t4_reader_empty(const T4BitReader* reader);

// The length of the next white (black) run: make-up codes add up until a
// terminating code ends the run; an end-of-line code takes 1 from the run;
// a code that starts with eight 0 bits and is not an end-of-line ends the
// walk with 0. The walk also ends when the reader is empty; a result below
// 0 counts as 0. Each reads exactly the bits of the codes it takes.
int32_t ccitt_white_run(T4BitReader* reader);
int32_t ccitt_black_run(T4BitReader* reader);

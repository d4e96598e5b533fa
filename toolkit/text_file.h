// toolkit/text_file.h: text files opened or created by name, and the
// program's one whole-file text-line reader.
//
// TextFile calls pass the framework's 16-bit file results through. The line
// reader holds one file at a time for the whole program. User-interface
// thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_files.h"

// Allocated by the open functions (framework pointer memory), freed by a successful Close.
struct TextFile {
    OktParamBlock pb;

    // The next read or write happens at `offset` from the start.
    void SetPosition(int32_t offset);
    OktErr Read(void* bytes, int32_t n);
    OktErr Write(const void* bytes, int32_t n);
    OktErr SetLength(int32_t length);
    OktErr GetLength(int32_t* length);
    // Closes the file, flushes its volume and frees the record; the first
    // failing result is returned (the record stays allocated then).
    OktErr Close();
};

// Deletes any file of that name, then creates it with the type and creator.
OktErr create_file_by_name(const uint8_t* name, int16_t volume, int32_t dirID, uint32_t type,
                           uint32_t creator);
// Opens (read permission: only an existing file; otherwise creating a missing
// 'TEXT' file first); null on failure.
TextFile* open_text_file(const uint8_t* name, int16_t volume, int32_t dirID, int8_t permission);
TextFile* open_text_file_spec(const OktFileSpec* spec, int8_t permission);

OktErr open_file_read(const uint8_t* name, int16_t volume, int32_t dirID, int16_t* refNum);
// The file's length, or 0 when it cannot be opened.
int32_t file_length_by_name(const uint8_t* name, int16_t volume, int32_t dirID);

// Results of the loaders.
enum : int16_t {
    kTextLoaded = 0,
    kTextCancelled = 1,
    kTextNoMemory = 2,
    kTextCannotOpen = 3,
};
// Loads the whole file (name: counted, 256-byte buffer). With a prompt the
// open dialog offers 'TEXT' and 'PCST' files first and the chosen name,
// volume and folder come back through the arguments.
int16_t load_text_file(uint8_t* name, int16_t* volume, int32_t* dirID, const uint8_t* prompt);
// The same with 'TEXT' and secondType.
int16_t load_text_file_of_type(uint8_t* name, int16_t* volume, int32_t* dirID, const uint8_t* prompt,
                               uint32_t secondType);
// The next non-empty line (without its line end) into destination, NUL-ended
// and cut to size - 1 bytes: 0, or 1 at the end.
int16_t text_lines_next(char* destination, size_t size);
// Makes a copy of `size` bytes of text in memory the loaded text, read from
// its first line on (the loaded file, if any, is freed first); false when the
// copy cannot be allocated, with nothing loaded then.
bool text_lines_set(const char* text, size_t size);
void text_lines_rewind();
void text_lines_free();

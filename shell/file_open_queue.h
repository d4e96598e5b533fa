// shell/file_open_queue.h: the files handed to the program (command line,
// a second instance, dropped files), opened in the order they came.
//
// The queue is a ring of 256 entries whose indices only grow; an entry is
// the index modulo 256. Files queued while one opens (a dialog of the opener
// lets more arrive) are opened in the same run. A full ring refuses the file
// rather than overwrite one not opened yet. User-interface thread only.
#pragma once
#include <cstdint>

constexpr int kFileOpenQueueSlots = 256;

// 262 bytes as the record is laid out: volume, folder id, counted name.
struct FileOpenEntry {
    int16_t volume = 0;
    int32_t folder_id = 0;
    uint8_t name[256] = {};
};

struct FileOpenQueue {
    FileOpenEntry entries[kFileOpenQueueSlots];
    uint32_t write_index = 0;
    uint32_t read_index = 0;
};
extern FileOpenQueue file_open_queue;

// Appends a file and, when the queue was idle, opens every queued file in
// order through the file opener. False when the ring is full or the name is
// empty (nothing is queued).
bool queue_open_file(const uint8_t* name, int16_t volume, int32_t folder_id, bool print,
                     uint8_t* print_dialog_pending);
// The same for a file named by a full path; false also when the path does
// not name a file or its name does not fit a counted string (refused, not
// cut), after telling the user (alert 347 with the name).
bool queue_open_path(const char* path, bool print, uint8_t* print_dialog_pending);

// Opens one queued file by its type: a brush-look, weave or gradation
// library becomes the library of its kind (its selector refreshed), other
// library files are not opened (alert 44 when asked to print any library);
// any other file is opened as a document and shown, and printed and closed
// when `print` is set.
void open_file_by_type(const FileOpenEntry& entry, bool print, uint8_t* print_dialog_pending);

// The opener queue_open_file calls; open_file_by_type unless replaced.
using FileOpener = void (*)(const FileOpenEntry& entry, bool print, uint8_t* print_dialog_pending);
void set_file_opener(FileOpener opener); // null restores open_file_by_type

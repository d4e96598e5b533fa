// fileio/doccmds_services.h: what the document file commands ask of parts
// of the program that are not built yet, by their final names.
//
// Movies (frame stacks, QuickTime and AVI files, numbered series) and the
// collaboration's shared folder belong to later work. Each
// stand-in here tells the user the feature is not available, or answers
// "nothing there"; none pretends to have opened or found anything.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktFileSpec;

// The movie files the Open dialog offers: frame stacks, QuickTime, AVI.
constexpr uint32_t kFrameStackFileType = 0x51574653; // 'QWFS'
constexpr uint32_t kQuickTimeFileType = 0x4D6F6F56;  // 'MooV'
constexpr uint32_t kAviFileType = 0x41564920;        // 'AVI '

// Opens a frame stack ('QWFS'), a QuickTime ('MooV') or an AVI ('AVI ')
// movie file in a window. Not available: false.
bool open_movie_file(const OktFileSpec* spec, uint32_t type);
// Opens the numbered files from `first` to `last` as one movie. Not
// available: false.
bool open_numbered_files_as_movie(const OktFileSpec* first, const OktFileSpec* last);
// The collaboration's shared folder; false when there is none (always, as
// no collaboration exists yet).
bool collaboration_shared_folder(int16_t* volume, int32_t* folder_id);

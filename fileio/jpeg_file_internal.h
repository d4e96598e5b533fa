// fileio/jpeg_file_internal.h: what the JPEG file unit's own files share:
// the toolkit file objects the compressed bytes go through, and the size
// probe over an open framework file.
// User-interface thread only.
#pragma once
#include <cstdint>

class IQZFile;
class PlatAtomicWriter;

// A toolkit file object (count 1; Release it) whose Write appends to the
// buffered output file of the running save (create_output_file) and whose
// Flush hands the bytes on; every other operation is refused. Null when it
// cannot be allocated or no output file is open.
IQZFile* jpeg_new_output_file_object();
// The same appending to the temporary file of `writer` (the caller's; it
// outlives the object).
IQZFile* jpeg_new_replacement_file_object(PlatAtomicWriter* writer);

// Reads the header of the JPEG in the open framework file `ref_num` from its
// start: true with the sides when it is one the readers take (sides 1 to
// kJpegMaxDocumentSide).
bool jpeg_probe_ref(int16_t ref_num, int32_t* height, int32_t* width);
// The same for a file by path.
bool jpeg_probe_file(const char* path, int32_t* height, int32_t* width);

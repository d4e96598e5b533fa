// script/recording_names.h: finding a stored recording or brush look by its
// name in the library it lives in. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"

struct Session;
struct SessionFile;

constexpr OktResType kRecordedScriptFirstChunk = OktFourCC("RECS");
constexpr OktResType kRecordedLookFirstChunk = OktFourCC("BLKS");

// The resource id of the first chunk of type `first_chunk_type` named `name`
// (counted) in resource file `file`, or -1 (also when `file` is below 0).
// The current resource file is left as it was.
int16_t find_named_chunk(int16_t file, OktResType first_chunk_type, const uint8_t* name);

// The id of the script named `name` in a library of `kind`: the 'RECS'
// chunk of `resource_file` for resource chunks, the entry of `session_file`
// for the session file; -1 when there is none.
int16_t find_named_script(int16_t kind, int16_t resource_file, const SessionFile* session_file,
                          const uint8_t* name);

// Gives the first chunk of a written (flushed) resource-chunk session the
// name and updates its file; false when the chunk is not there.
bool name_recording_first_chunk(const Session& session, const uint8_t* name);

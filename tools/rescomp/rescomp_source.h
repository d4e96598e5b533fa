// tools/rescomp/rescomp_source.h: the text form of resource files.
//
// A source is UTF-8 text of resource blocks; `#` starts a comment:
//
//   resource 'STR#' 16031 "Interface font" {   # type, id, optional name
//       string "geneva"                         # counted string, Mac Roman
//   }
//   resource 'UNPR' 0 { int8 5 }
//   resource 'TRSL' 10000 { hex { 00 10 20 ... } }
//
// Items: `string "text"` (a length byte and the text converted to Mac Roman;
// escapes \" \\ and \xHH), `int8`, `int16`, `int32` (big-endian; one
// optional sign, then decimal digits or 0x and hexadecimal digits),
// `hex { ... }` (bytes as pairs of hexadecimal digits).
// A 'STR#' block holds only strings and gets their 2-byte count in front.
#pragma once
#include <string>

#include "platform/okt_resfile.h"

// Compiles `text` into `out`. On failure returns false, leaves `out` as it
// was and sets `error` to "<fileName>:<line>: <message>".
[[nodiscard]] bool compile_resource_source(const std::string& text, const std::string& fileName,
                                           OktResFileModel& out, std::string& error);

// Reads the source file at `path` and compiles it as above. A path that
// cannot be read whole (a folder, a missing file) fails with
// "<path>: cannot be read: <reason>".
[[nodiscard]] bool compile_resource_file(const std::string& path, OktResFileModel& out, std::string& error);

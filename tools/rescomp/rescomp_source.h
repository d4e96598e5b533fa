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
//
// Cursors and patterns are drawn as pictures: rows of pixels, each row a
// quoted text, top row first.
//
//   resource 'CURS' 2 "cross" {
//       hotspot 7 7                  # row (v), then column (h), 0..15
//       image {                      # 16 rows of 16 pixels:
//           "......o#o......."       #   '#' black (data and mask bits set)
//           ...                      #   'o' white (mask bit only)
//       }                            #   '.' clear (neither)
//   }
//   resource 'PAT#' 1 {              # a 2-byte count, then 8 bytes a pattern
//       pattern {                    # 8 rows of 8 pixels: '#' set, '.' clear
//           "#.#.#.#."
//           ...
//       }
//   }
//
// A 'CURS' resource is 68 bytes: 16 data rows, 16 mask rows (big-endian
// words, the leftmost pixel in the high bit), then the hot spot's v and h.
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

// tools/rescomp/rescomp_source.h: the text form of resource files.
//
// A resource file is compiled from one or more sources. A source is UTF-8
// text of resource blocks; `#` starts a comment:
//
//   resource 'STR#' 16031 "Interface font" {   # type, id, optional name
//       string "geneva"                         # counted string, Mac Roman
//   }
//   resource 'UNPR' 0 { int8 5 }
//   resource 'TRSL' 10000 { hex { 00 10 20 ... } }
//
// Items: `string "text"` (a length byte and the text converted to Mac Roman;
// escapes \" \\ \' and \xHH, a byte as it is), `int8`, `int16`, `int32`
// (big-endian; one optional sign, then decimal digits or 0x and hexadecimal
// digits), `hex { ... }` (bytes as pairs of hexadecimal digits).
// A 'STR#' block holds only strings and gets their 2-byte count in front.
// Resource names stay Mac Roman. A type and id may be defined once across
// all the sources of one file.
//
// Cursors, patterns and icons are drawn as pictures: rows of pixels, each
// row a quoted text, top row first.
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
//   resource 'ICON' 0 "stop" {       # 128 bytes: 32 rows of 4 bytes
//       image {                      # 32 rows of 32 pixels: '#' set, '.' clear
//           "..........############.........."
//           ...
//       }
//   }
//
// A 'CURS' resource is 68 bytes: 16 data rows, 16 mask rows (big-endian
// words, the leftmost pixel in the high bit), then the hot spot's v and h.
//
// Interface resources. Rectangles are {top, left, bottom, right}, each in
// -32768..32767. Their texts are written in UTF-8 and stored in Windows-1252
// (the system set), at most 255 bytes each; a character the set lacks is an
// error. Fields marked optional may be left out (numbers then 0, flags off,
// texts empty); each field is written at most once, in any order.
//
//   resource 'DLOG' 128 "Save changes" {
//       bounds {60, 80, 180, 420}    # the window's rectangle
//       items 128                    # its 'DITL'
//       title "Save changes?"        # optional
//       proc 1                       # optional window definition (1 if left out)
//       visible                      # optional: shown as soon as it is made
//       goaway                       # optional: a close box
//       refcon 0                     # optional reference value (int32)
//       position 0                   # optional positioning word (0 none)
//   }
//   resource 'DITL' 128 {            # items, numbered 1, 2 ... in order
//       button   {90, 250, 110, 320} "Save"
//       button   {90, 170, 110, 240} "Cancel"
//       checkbox {60, 20, 78, 200} "Keep a copy"
//       radio    {60, 210, 78, 320} "Flatten"
//       text     {10, 60, 50, 320} "Save changes to ^0?"
//       edit     {30, 60, 46, 320} "Untitled"
//       control  {80, 20, 100, 200} 128   # a 'CNTL' of this file
//       icon     {10, 20, 42, 52} 2        # an 'ICON' of this file
//       picture  {10, 330, 60, 380} 128    # a 'PICT' of this file
//       user     {0, 0, 10, 10}
//       text     {100, 20, 116, 160} "Hint" disabled   # `disabled` ends any item
//   }
//   resource 'ALRT' 129 {
//       bounds {40, 40, 150, 400}
//       items 129                    # its 'DITL'
//       stage 1 show beeps 1         # stages 1..4 or all: optionally `show`,
//       stage 2 show beeps 2 default 2   # `beeps 0..3`, `default 1` or `2`;
//       position 0x300A              # optional positioning word (0 none)
//   }                                # each stage once; one not written is
//                                    # hidden, silent, default item 1
//   resource 'MENU' 130 {            # the menu id is the resource id
//       title "File"                 # `title "File" disabled` disables the menu
//       item "Open…" key 'O' mark none
//       item "Open Recent" submenu 131    # hierarchical: the 'MENU' 131 (1..255)
//       separator
//       item "Show Grid" mark check  # mark: none, check, or a character ('•')
//       item "Print…" key 'P' disabled     # items 1..31 can be disabled
//   }                                # an item's key (printable), mark, submenu
//                                    # and disabled: each once, in any order;
//                                    # a submenu item has no key or mark
//   resource 'CNTL' 128 {
//       bounds {20, 20, 40, 220}
//       proc 1008                    # control definition
//       title "Size:"                # optional
//       value 0                      # optional, as are min, max
//       min 0
//       max 3
//       visible                      # optional
//       refcon 0                     # optional (int32)
//   }
//   resource 'PICT' 128 { bmp "pictures/corner.bmp" }
//                                    # a 24- or 32-bit uncompressed BMP, named
//                                    # relative to the source's folder
//
// The compiled layouts (big-endian): 'DLOG' bounds, procID, visible, 0,
// goAway, 0, refCon (4), itemsID, counted title, a pad to even length, the
// positioning word. 'DITL' the item count less one, then per item 4 zero
// bytes, the rectangle, the type byte (+128 disabled), a length byte and the
// data (the text; 2 and the id for control, icon and picture items; nothing
// for user items), and a pad byte after data of odd length, so that every
// item starts at an even offset. 'ALRT' bounds, itemsID, stages (stage 1 in
// the low nibble: bit 3 default item 2, bit 2 show, bits 1-0 beeps), the
// positioning word. 'MENU' the id, four zero words, enable flags (4; bit 0
// the menu, bit n item n; all others set), counted title, per item a counted
// name ("-" a separator, disabled), icon 0, command key (0x1B: a submenu), mark (the
// submenu's id for 0x1B items; 0x12 the check mark), style 0, then a zero
// byte. 'CNTL' bounds, value, visible, 0, max, min, procID, refCon (4),
// counted title. 'PICT': see rescomp_bmp_pict.h.
//
// Palettes. A 'P3PA' block is one palette: its number is the resource id and
// its name (59 characters at most) the resource name. Fields are written by
// name, each at most once, in any order; texts are counted Mac Roman texts in
// fields of fixed width, and a longer text is an error. The records are
// written in the stored order (header, the palette's groups, its objects,
// then each state with its groups and objects) whatever the source's order.
//
//   resource 'P3PA' 3 "Controls" {
//       width 762 height 36 closed_height 36   # header fields
//       group { first_member_id 10 member_count 2 command_name "Set Tool" }
//       object check_box_object {              # a class of the type table
//           id 5 flags 0x08000A00 bounds {8, 6, 28, 90} name "Grid"
//           command_name "Show Grid" state_name "Grid On"   # payload fields
//       }
//       state 4 {                              # the state's number
//           name "Brush" width 762 height 36
//           group { ... } object slider_object { ... }
//       }
//   }
//
// The fields of the header, the state record, the group record, the object
// header and each class's payload are the tables of rescomp_palette_classes.
// Left out, a field keeps its default: the object classes' compiler defaults
// (-1, -1, 9 in a check box's words, a slider's step 1/100 ...), -1 for
// picture ids, the bounds for an object's draw rect, the enclosing state's
// number for an object's state, the palette's width for a menu bar's title
// spacing, the number of groups, objects and states written for the counts.
// Picture and mask ids name 'P3PC' and 'P3P8' resources of the same file.
// For palettes that must be damaged (the loader's tests), the counts and an
// object's `type_code` may be written, and `patch <offset> hex { ... }` at
// the palette's level overwrites bytes of the finished resource.
//
// 'P3PC', 'P3BB' and 'P3BS' pictures, 'P3P8' masks and 'P3BP' patterns come
// from 32-bit BMP files with alpha or from hex pixels: see
// rescomp_palette_picture.cpp.
//
// After the last source, every reference is checked across all the sources
// of the file: a 'DLOG' or 'ALRT' naming a missing 'DITL', a 'DITL' item
// naming a missing 'CNTL', 'ICON' or 'PICT', a hierarchical 'MENU' item
// naming a missing 'MENU', and a palette object naming a missing 'P3PC' or
// 'P3P8' are errors at the referring line.
#pragma once
#include <string>
#include <vector>

#include "platform/okt_resfile.h"

// One source: the name used in errors (and whose folder holds the files it
// names) and its text.
struct RescompSource {
    std::string name;
    std::string text;
};

// Compiles `sources` in order into `out`. On failure returns false, leaves
// `out` as it was and sets `error` to "<source name>:<line>: <message>".
[[nodiscard]] bool compile_resource_sources(const std::vector<RescompSource>& sources, OktResFileModel& out,
                                            std::string& error);

// One source as above.
[[nodiscard]] bool compile_resource_source(const std::string& text, const std::string& fileName,
                                           OktResFileModel& out, std::string& error);

// Reads the source files at `paths` and compiles them as above. A path that
// cannot be read whole (a folder, a missing file) fails with
// "<path>: cannot be read: <reason>".
[[nodiscard]] bool compile_resource_files(const std::vector<std::string>& paths, OktResFileModel& out,
                                          std::string& error);

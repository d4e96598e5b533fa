// brush/category_data.h: "CategoryData.xml", the small file in each brush
// category folder that remembers the category's current variant.
//
// The file is plain XML, one element a line, tab indentation, every line
// ending in CR LF; its one datum is the `current-variant` attribute of the
// `status-parameters` element. The library decides where the file lies and
// what text goes into the attribute (it stores an encoded variant name);
// this unit only writes and reads the text.
//
// Problems met while reading are shown one by one in stop alert 540 with the
// file name, the parser's line and column, and a message: item 2 of string
// list 503 when no current variant is found, or for a parse error the
// parser's error code as the item of string list 504.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "brush/brush_file_problems.h"

class IQZFile;
class TQZiostream;

// The longest `current-variant` value the reader hands back; a longer value
// is cut to this many characters. Results are counted strings, so the
// caller's buffer needs kCategoryValueMaxChars + 1 bytes.
constexpr int kCategoryValueMaxChars = 31;
// The longest file name the messages show; longer names are cut.
constexpr int kCategoryFileNameMaxChars = 32;

// The category data messages (the alert and the parser's messages are those
// of every brush file, brush/brush_file_problems.h).
constexpr int16_t kCategoryDataMessagesList = 503;
// Items of kCategoryDataMessagesList: the location (a format taking the file
// name, the line and the column) and "no current variant found".
constexpr int16_t kCategoryDataLocationItem = 1;
constexpr int16_t kCategoryDataNotFoundItem = 2;

// Writes the seven lines of the file with `value` (a counted string) as the
// current variant. The characters that would end the attribute or break the
// markup (& < > " and tab, line feed, carriage return) are written as
// character references, so every value written reads back as it was; all
// other bytes go out unchanged. The caller opens and closes the stream.
// False when the stream refused a write.
[[nodiscard]] bool write_category_data(TQZiostream& stream, const uint8_t* value);

// One problem found while reading: the message (`item` of string list
// `list`) and where the parser stood.
struct CategoryDataProblem {
    int16_t list = 0;
    int16_t item = 0;
    int32_t line = 0;
    int32_t column = 0;
};
// Receives each problem in turn; `file_name` is the name for messages.
using CategoryDataReporter = void (*)(void* context, const CategoryDataProblem& problem,
                                      const char* file_name);

// Reads the open file from its start and, when a `current-variant` value was
// found, copies it (at most kCategoryValueMaxChars characters) into `result`
// as a counted string and returns true. Otherwise returns false and leaves
// `result` untouched: a damaged file is reported once, at the first place the
// parser refused it; a well-formed file without the value is reported as not
// found. `file_name` (null for none) names the file in messages. A file that
// is not open, cannot be read or leaves no memory for the parser gives false
// without a message.
[[nodiscard]] bool read_category_data(IQZFile* file, uint8_t* result, const char* file_name);
// The same with the problems going to `report` instead of the alert.
[[nodiscard]] bool read_category_data(IQZFile* file, uint8_t* result, const char* file_name,
                                      CategoryDataReporter report, void* context);

// Shows alert 540 for `problem`.
void report_category_data_problem(const CategoryDataProblem& problem, const char* file_name);

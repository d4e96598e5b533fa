// brush/variant_xml.h: the brush definition file, one XML text file per
// brush variant.
//
// The writer prints the whole record as eleven parameter groups; the reader
// feeds the file to the XML parser in 1024-byte chunks and fills the record
// attribute by attribute, with defaults for the attributes that older files
// lack. The file is ISO-8859-1 text. Angles are degrees in the file and
// radians in the record. Every problem a file has is reported when it is
// found, with the file's name, line and column, and reading goes on; the
// record is left as far as the read got when it fails.
//
// Until the brush library exists, definition files are read and written by
// the caller's file object or stream, and names are the caller's.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "brush/brush_file_problems.h"

class IQZFile;
class TQZiostream;
struct BrushVariant;

// The brush definition messages (the alert and the parser's messages are
// those of every brush file, brush/brush_file_problems.h).
constexpr int16_t kBrushDefinitionMessagesList = 502;

// Messages of kBrushDefinitionMessagesList beyond the value readers' (see
// variant_xml_numbers.h). 1 is the location format: the file name, line and
// column.
constexpr int16_t kXmlMsgLocation = 1;
constexpr int16_t kXmlMsgNoGroup = 4;
constexpr int16_t kXmlMsgUnknownAttributeGroup0 = 6; // 6 + group, 16 for groups 10 and 11
constexpr int16_t kXmlMsgMissingAttribute = 54;
constexpr int16_t kXmlMsgTextTooLong = 55;   // a text longer than its field
constexpr int16_t kXmlMsgTextNotLatin1 = 56; // a character outside ISO-8859-1
constexpr int16_t kXmlMsgUnreadable = 57;    // the file could not be read whole

// One reported problem: `message` of string list `list` at the parser's
// line and column when it was found.
struct BrushFileProblem {
    int16_t list = 0;
    int16_t message = 0;
    uint32_t line = 0;
    uint32_t column = 0;
};

// Where a read's problems go.
class BrushFileReporter {
  public:
    virtual void Report(const std::string& file_name, const BrushFileProblem& problem) = 0;

  protected:
    ~BrushFileReporter() = default;
};

// Shows each problem in stop alert 540: ^0 the location (item 1 of list 502
// with the file name, line and column), ^1 the message.
BrushFileReporter& brush_file_alerts();
// Item 1 of list 502 filled in: its %s by the name, its two numbers by the
// line and column.
std::string brush_file_location(const std::string& file_name, uint32_t line, uint32_t column);

// Writes the whole definition of `variant` to `out` (opened and closed by
// the caller). Before the plug-in group it clears the plug-in floater's name,
// type and data when the dab type is above 3 or the pen-control flags lack
// PluginFloater, and the plug-in brush's likewise for PluginBrush. The caller
// copies the current colours into the record first when it saves them.
// Every text is escaped, so what is written is well-formed and reads back.
void WriteXml(BrushVariant& variant, TQZiostream& out);

// Fills `variant` from the definition in `file` (open for reading, read from
// its current position to its end). `file_name` is used only in messages.
// True when the file was read whole and every required attribute was there.
// The problems go to `reporter`, by default the alert.
bool read_variant_xml(BrushVariant& variant, IQZFile* file, const std::string& file_name);
bool read_variant_xml(BrushVariant& variant, IQZFile* file, const std::string& file_name,
                      BrushFileReporter& reporter);
// The same reader over a definition held in memory.
bool read_variant_xml_bytes(BrushVariant& variant, std::span<const uint8_t> bytes,
                            const std::string& file_name, BrushFileReporter& reporter);

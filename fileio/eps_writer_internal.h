// fileio/eps_writer_internal.h: the state of the EPS save that runs, shared
// by the writer's files. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "fileio/eps_options.h"
#include "fileio/eps_stream.h"

struct DocumentRecord;

// String list 1 (messages: the progress titles) and list 3 (the plate suffixes).
constexpr int16_t kEpsMessagesList = 1;
constexpr int16_t kEpsFileNamesList = 3;

// Stream indexes: the main file, then the plates by target code.
enum : int16_t {
    kEpsMainStream = 0,
    kEpsBlackPlate = 1,
    kEpsMagentaPlate = 2,
    kEpsYellowPlate = 3,
    kEpsCyanPlate = 4,
    kEpsHexPlate5 = 5,
    kEpsHexPlate6 = 6,
    kEpsStreamCount = 7,
    kEpsEveryPlate = 7,    // target code: every plate (the main file in the composite)
    kEpsMainAndPlates = 8, // target code: the main file and every plate
};

// The items of string list 5 the writer writes.
enum : int16_t {
    kPsSectionStart = 11,
    kPsColorImageBinary = 18,
    kPsGreyImageBinary = 19,
    kPsImageDefined = 20,
    kPsGrestore = 24,
    kPsGsave = 25,
    kPsColumns = 26,
    kPsRows = 27,
    kPsWidth = 28,
    kPsHeight = 29,
    kPsRowBytes = 30,
    kPsMainSectionNote = 31,
    kPsPlacement = 32,
    kPsImageMatrix = 33,
    kPsRowString = 34,
    kPsGreyImageHex = 65,
    kPsColorImageHex = 66,
    kPsDataFollow = 69,
    kPsSectionEnd = 71,
    kPsFirstLine = 72,
    kPsTitle = 74,
    kPsCreationDate = 75,
    kPsBoundingBox = 76,
    kPsLine77 = 77,
    kPsProcessColors = 78,
    kPsBlackPlateSetup = 79,
    kPsYellowPlateSetup = 80,
    kPsMagentaPlateSetup = 81,
    kPsCyanPlateSetup = 82,
    kPsFirstPlateName = 83, // 83 to 86: black, yellow, magenta, cyan
    kPsEndComments = 87,
    kPsNoComposite = 88,
    kPsRunImage = 89,
    kPsPages = 90,
    kPsClean7Bit = 91,
    kPsBinaryData = 92,
    kPsCreator = 93,
    kPsFirstHexPlateName = 94, // 94 to 99 in suffix order
    kPsFirstHexHead = 100,     // 100 to 103
};

struct EpsSave {
    EpsOptions options;
    bool hexachrome = false;
    int16_t plate_count = 4;
    bool in_composite = false; // every line goes to the main file
    EpsStream streams[kEpsStreamCount];
    std::vector<uint32_t> words;    // a row of CMYK words
    std::vector<uint8_t> bytes;     // the row buffer every plate shares (6 bytes a pixel)
    std::vector<uint8_t> plate_row; // one hexachrome plate's row
    std::vector<uint32_t> grey;     // the grey composite's row, made grey in place
};

// The save that runs, or null.
extern EpsSave* g_eps_save;

// Writes string list 5 item `item` as it stands, as eps_write_line does.
void eps_write_item(int16_t item, int16_t target);
// Writes string list 5 item `item` formatted with the arguments (a printf
// format: "%%" for a literal "%"). `target` is an int, as the last
// parameter before the arguments must be a type that is not promoted.
void eps_format_item(int16_t item, int target, ...);
// The TIFF preview of width x height pixels at the end of the main file;
// false when memory runs short or the resampling fails.
bool eps_write_preview(DocumentRecord* picture, int32_t width, int32_t height);
// The plates' section and a composite of the picture's own size (rows x
// columns) from one pass over the picture, each row converted once; the
// files get the bytes of the two sections written one after the other.
// 0, kEpsSectionFailed or kEpsSectionCancelled.
int16_t eps_write_plates_and_composite(DocumentRecord* picture, int32_t rows, int32_t columns, double width,
                                       double height, bool grey);
// Writes a row of bytes to `stream`: hex lines or raw, as the options say.
void eps_write_data(EpsStream* stream, const uint8_t* bytes, int32_t count);

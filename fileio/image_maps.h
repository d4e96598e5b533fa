// fileio/image_maps.h: the image maps written beside a picture exported for
// the web, which turn floaters carrying a web link into clickable areas.
//
// Each writer makes one text file next to the picture, named the document's
// file name with a suffix ("NCSA.map", "CERN.map", "CS.htm"), lines ending in
// CR LF. A floater takes part when its web-link flag is set and its link text
// is not empty; its area is its bounds as a rectangle or a circle, or a shape's
// outline points as a polygon. The document's own link text is the default
// area when its default-link flag is set.
//
// A map is written to a temporary file and put in place only when complete,
// so a failed write leaves no partial map (and never the exported picture
// touched). Names and links are written as they are; a name that would pass
// 255 characters with the suffix is cut to fit. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// The suffixes appended to the document's file name.
constexpr const char* kNcsaMapSuffix = "NCSA.map";
constexpr const char* kCernMapSuffix = "CERN.map";
constexpr const char* kClientMapSuffix = "CS.htm";

// Mac type and creator recorded for the map files.
constexpr uint32_t kImageMapFileType = 0x54455854; // 'TEXT'
constexpr uint32_t kImageMapCreator = 0x74747874;  // 'ttxt'

// Bytes asked of the volume for a map file.
constexpr int32_t kImageMapBytesNeeded = 1028;

// Results of the writers.
constexpr int16_t kImageMapWritten = 0;
constexpr int16_t kImageMapFailed = 1;

// The server-side map in NCSA form, the one in CERN form and the client-side
// HTML fragment of the just-saved document. kImageMapWritten, or
// kImageMapFailed after the alert: the creation alerts (18 to 21), 11 without
// an I/O buffer, 20 when the file could not be written whole.
int16_t write_ncsa_image_map(DocumentRecord* document);
int16_t write_cern_image_map(DocumentRecord* document);
int16_t write_client_image_map(DocumentRecord* document);
// The client-side map under the name the exporters call it by.
inline int16_t write_html_image_map(DocumentRecord* document)
{
    return write_client_image_map(document);
}

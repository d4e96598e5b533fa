// text/outline_font_service.h: the outline-font service the type manager binding binds,
// served from the system's outline fonts (fontconfig lists them, FreeType reads their
// outlines, through platform/plat_fonts.h).
//
// It exports the entry points the program calls, by the service's names: properly loaded
// (true when the system lists any outline face), finish, enumerate fonts, font available,
// PostScript name and outline; the service's other entry points it does not have. A face is
// one of the system's, named as plat_list_outline_faces names it. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct TypeManagerExport;

// The service's answer for a face or a glyph it does not have.
constexpr int32_t kOutlineFontServiceNoFont = -1;

// The exports, and their number in *count.
const TypeManagerExport* outline_font_service_exports(size_t* count);

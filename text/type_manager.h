// text/type_manager.h: the binding to the optional outline-font service.
//
// The service lists its outline fonts, says whether it has a font and what its PostScript
// name is, and hands a glyph's outline to four path procedures. Binding fetches its entry
// points by name into type_manager_entries; every call answers a fixed code when the service
// is not bound (-6) or lacks the call's entry point (-5). The service here is served from the
// system's own outline fonts (outline_font_service.h), through a 32-bit path only.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/fixed_point.h"

struct PlatFaceRequest;

// Result codes of the binding's calls.
constexpr int32_t kTypeManagerOk = 0;
constexpr int32_t kTypeManagerNoTransferBlock = -4; // a 16-bit path's; never answered here
constexpr int32_t kTypeManagerMissingEntry = -5;    // bound, but without this entry point
constexpr int32_t kTypeManagerNotBound = -6;
constexpr int32_t kTypeManagerStoppedByCaller = -8; // a callback or path procedure answered 0
constexpr int32_t kTypeManagerNoProcedure = -102;   // a callback or path procedure is missing
constexpr int32_t kTypeManagerBusy = -227;

// One slot per entry point of the service, in this order.
enum class TypeManagerSlot : uint8_t {
    kIsUp,
    kProperlyLoaded,
    kFinish,
    kAddFont,
    kBoxBasedText,
    kBeginFontChange,
    kForceFontChange,
    kEndFontChange,
    kEnumFonts,
    kEnumMultipleMasterFonts,
    kFontAvailable,
    kFontSelected,
    kFontStatus,
    kBuildString,
    kFontBoundingBox,
    kFontPaths,
    kMenuName,
    kOutline,
    kOutlineWide,
    kPostScriptName,
    kVersion,
    kVersionExtended,
    kMakePfm,
    kMakePss,
    kRemoveFont,
    kSelectObject,
    kSetFlags,
    kShowText,
};
constexpr size_t kTypeManagerSlotCount = 28;

// The name the 32-bit library exports a slot's entry point under; null for the slot it
// lacks (is up, only in the 16-bit module).
const char* type_manager_entry_name(TypeManagerSlot slot);

// Entry points are kept untyped; each call casts its own back to the type below.
using TypeManagerEntry = void (*)();
extern TypeManagerEntry type_manager_entries[kTypeManagerSlotCount];

// ---- The calls the service answers

// The system's logical font record, as the enumeration describes a font.
struct TypeManagerLogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0;
    uint8_t out_precision = 0, clip_precision = 0, quality = 0, pitch_and_family = 0;
    char face_name[32] = {}; // a C string
};
// Non-zero to go on. `name` is the font's full name, `value` the service's (0 here).
using TypeManagerFontCallback = int32_t (*)(const TypeManagerLogFont& font, const char* name, uint32_t value,
                                            void* data);

// The font a PostScript name is asked for: a 32-byte face name (a C string), then the style.
constexpr uint16_t kTypeManagerItalic = 0x1;
constexpr uint16_t kTypeManagerBold = 0x2;
struct TypeManagerFontSpec {
    char face_name[32] = {};
    uint16_t style = 0;
};

// Path procedures: 16.16 points; non-zero to go on.
using TypeManagerMoveTo = int32_t (*)(FixedPoint p, void* data);
using TypeManagerLineTo = int32_t (*)(FixedPoint p, void* data);
using TypeManagerCurveTo = int32_t (*)(FixedPoint c1, FixedPoint c2, FixedPoint end, void* data);
using TypeManagerClosePath = int32_t (*)(void* data);

// The entry points' types, by slot.
using TypeManagerProperlyLoadedEntry = int32_t (*)();
using TypeManagerFinishEntry = int32_t (*)();
using TypeManagerEnumFontsEntry = int32_t (*)(TypeManagerFontCallback callback, void* data);
using TypeManagerFontAvailableEntry = int32_t (*)(const char* face_name, int32_t weight, uint8_t italic,
                                                  uint8_t underline, uint8_t strike_out,
                                                  int16_t* from_outline);
using TypeManagerPostScriptNameEntry = int32_t (*)(const TypeManagerFontSpec& font, char* name,
                                                   size_t capacity);
// The glyph of `character` in the face, through the 16.16 matrix (a, b, c, d, tx, ty) from
// em units (1.0 to the em, y upward), each contour a move, lines and curves, and a close.
using TypeManagerOutlineEntry = int32_t (*)(const PlatFaceRequest& face, uint16_t character,
                                            const int32_t matrix[6], TypeManagerMoveTo move_to,
                                            TypeManagerLineTo line_to, TypeManagerCurveTo curve_to,
                                            TypeManagerClosePath close_path, void* data);

// An entry point the service exports under a name.
struct TypeManagerExport {
    const char* name;
    TypeManagerEntry entry;
};

// 1 when the service is bound (also when it already was), 0 when it is not available.
int32_t bind_type_manager();
// The same from the given exports, as a library exporting them would bind.
int32_t bind_type_manager_from(const TypeManagerExport* exports, size_t count);
// The service's finish answer (-227 leaves it bound), or -6 when nothing was bound.
int32_t unbind_type_manager();
// How many times a service was bound from unbound in this run.
int32_t type_manager_bindings();

// 0 when the slot's entry point is there, -5 when the service is bound without it, -6 when
// no service is bound: what every slot's call answers before it calls.
int32_t type_manager_entry_status(TypeManagerSlot slot);

// `reserved` is passed as 4 by callers and not forwarded.
int32_t type_manager_enum_fonts(int32_t reserved, TypeManagerFontCallback callback, void* data);
// Non-zero when the service has the font; *from_outline becomes 1 when it is an outline font.
int32_t type_manager_font_available(const char* face_name, int32_t weight, uint8_t italic, uint8_t underline,
                                    uint8_t strike_out, int16_t* from_outline);
// 0 with the name (a C string cut to fit `capacity` bytes) filled in, or a result code.
int32_t type_manager_get_postscript_name(int32_t reserved, const TypeManagerFontSpec& font, char* name,
                                         size_t capacity);
// 0 when the whole outline was delivered through the procedures, else a result code.
int32_t type_manager_get_outline(const PlatFaceRequest& face, uint16_t character, const int32_t matrix[6],
                                 TypeManagerMoveTo move_to, TypeManagerLineTo line_to,
                                 TypeManagerCurveTo curve_to, TypeManagerClosePath close_path, void* data);

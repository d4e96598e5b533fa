// palettes/palette_compiler.h: building palettes from the layers of a
// document, writing them as 'P3PA' resources with their 'P3PC' pictures,
// and turning an icons document into 'FSBI' icons.
//
// The compiler keeps its palettes in the program's palette list, like the
// loaded ones; a palette it made or changed carries the modified byte until
// compile_interfaces has written it. Each object is made from one layer by
// its class's compiler constructor (palette_layer_source.h). Messages go
// through alert_text. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/okt_resources.h"
#include "platform/okt_types.h"

class palette_obj;
struct FloaterRecord;
struct PaletteRecord;
struct PaletteStateRecord;
struct RadioGroupRecord;

constexpr OktResType kPalettePictureResType = OktFourCC("P3PC");
constexpr OktResType kIconResType = OktFourCC("FSBI");
// The pictures of palette n are numbered from this times n.
constexpr int16_t kPictureIdsPerPalette = 150;
// The file compile_interfaces writes, in the program's folder.
inline constexpr char kCompiledInterfacesFile[] = "CompIntf.rsrc";
// The palette number for which every get_or_make_compiled_palette makes a
// new palette, whatever palettes of the name exist.
constexpr int16_t kAlwaysNewPaletteNumber = 5;

// ---- Resource and picture writers

// Adds `handle` as resource (type, id) of the current file named `name`
// (counted, or null); when the file refuses, again without a name; when that
// fails too, shows "AddResource error %d\n type '%4c', id %d" and answers
// false, the handle still the caller's.
bool add_resource_checked(OktHandle handle, OktResType type, int16_t id, const uint8_t* name);

// The id the next picture written with id -1 takes.
void set_palette_picture_counter(int16_t next_id);
int16_t palette_picture_counter();

// Writes `picture` (a pixel map handle, still the caller's afterwards) as
// 'P3PC' `id` of the current file, named `name`; id -1 takes the counter and
// advances it, another id first replaces what the file holds under it. The
// id used, or -1 for a null handle or a file that takes nothing.
int16_t write_palette_picture(OktHandle picture, int16_t id, const uint8_t* name);

// ---- The palette writer

// The 'P3PA' stream of `palette`: target 0 in machine (little-endian) order,
// targets 1 and 2 big-endian. Counts come from the lists as they are now.
// Pictures taken from layers are not written here: their ids read -1.
std::vector<uint8_t> pack_palette(const PaletteRecord& palette, int target);
// The stream's length by the record sizes and the objects' payload sizes.
size_t packed_palette_length(const PaletteRecord& palette);

// Writes the palette as 'P3PA' (its number, named with its name) into
// `file`, replacing one of that number, with the pictures its objects took
// from layers as 'P3PC' from the picture counter on, then updates the file. When the
// stream's length is not the computed length, reports "pack_palette
// mismatch" to the debugger output and writes nothing. The current resource
// file is restored. True when written.
bool write_palette_resource(PaletteRecord* palette, int16_t file, int target);

// Writes every palette of the palette list whose modified byte is set into
// a fresh "CompIntf.rsrc" in the program's folder, target 0, its pictures
// numbered from 150 x its number, and clears the byte. Nothing while the
// palette list is empty; "Error opening Compiled Interfaces for writing"
// when the file cannot be made.
void compile_interfaces();

// ---- Building palettes from layers

// The palette named `name` (made when missing, sized to `layer`), its
// current state number set to `state` and marked modified; an existing one
// taken with state 0 loses its palette-level objects and groups and takes
// the layer's size. Null after "palette names and numbers don't match" or
// "no memory for palette record".
PaletteRecord* get_or_make_compiled_palette(const uint8_t* name, FloaterRecord* layer, int16_t number,
                                            int16_t state, int16_t closed_height, bool visible);
// The palette's state named `name` (made when missing, sized to `layer`),
// emptied of groups and objects, now the palette's current state. Null after
// "state replacement number does not match" or "no memory for state record".
PaletteStateRecord* get_or_make_compiled_state(PaletteRecord* palette, const uint8_t* name,
                                               FloaterRecord* layer, int16_t number, int16_t closed_height);
// An object of class `type` made from `layer`, put in front of the state's
// object list (the palette's without a state), so the list ends in the
// reverse order of making. `group` is the radio group radio buttons and
// icons join; `arg1` and `arg2` are the class's own choices (see
// palette_layer_source.h). Null after "no memory for object record".
palette_obj* make_compiled_object(PaletteRecord* palette, PaletteStateRecord* state, RadioGroupRecord* group,
                                  int16_t type, int16_t id, FloaterRecord* layer, int32_t arg1, int32_t arg2);
// A new radio group at the end of the state's groups (the palette's without
// a state). Null after "insufficient memory for radio button group".
RadioGroupRecord* make_radio_group(PaletteRecord* palette, PaletteStateRecord* state, int16_t group_number);

PaletteRecord* find_compiled_palette(const uint8_t* name);
PaletteStateRecord* find_compiled_state(PaletteRecord* palette, const uint8_t* name);

// ---- The icon converter

// Writes every image layer of the front icons document as 'FSBI' into the
// current resource file: the document's note must begin with "ICONS", each
// top-level layer be a group noted "IL n", each layer in it noted "I n" (n
// the icon's id; it keeps the layer's name). Stops at the first error with
// its message; icons written before stay. Then every palette redraws.
void convert_icons_document();

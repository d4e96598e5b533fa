// layers/floater_lifecycle.h: making, copying and freeing floater records as
// whole objects, with everything each one owns.
//
// Records of the single layer types are made by their own code (image-like
// layers in raster/picture.h, shapes, text, plug-in floaters); what is here
// dispatches to it by type. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktFileSpec;

// Alerts and resources of the lifecycle.
constexpr int16_t kAlertOutOfMemory = 11;
constexpr int16_t kAlertLibraryNameTaken = 131; // caution: replace the library item of that name?
constexpr int16_t kAlertLibraryNameTooLong = 335;
constexpr int16_t kAlertLibraryNotImages = 540;
constexpr int16_t kAlertLibraryHasPlugins = 570;
constexpr int16_t kPortfolioNameDialog = 126;
constexpr int16_t kDuplicatingProgressString = 230; // of string list 1

// move_floater_to_portfolio results.
constexpr int16_t kPortfolioCancelled = 0;
constexpr int16_t kPortfolioMoved = 1;
constexpr int16_t kPortfolioWriteFailed = 2; // the library writer answered -1

// A zeroed group record (type 1, empty child list), made under the busy cursor; null when out of memory.
FloaterRecord* new_group_floater();

// Gives the floater (or document) an empty link-text buffer when it has none;
// alert 11 when it cannot be had. Null does nothing.
void ensure_floater_link_text(FloaterRecord* floater);
// Frees the link-text buffer and clears the pointer; null does nothing.
void free_floater_link_text(FloaterRecord* floater);
// Stores `length` characters of `text` as the link (note) text, cut to 255;
// false when no buffer can be had (alert 11).
bool set_floater_link_text(FloaterRecord* floater, const uint8_t* text, std::size_t length);

// Frees a floater of any type with everything it owns: its link text, its
// rendered copy, and by type its planes (through picture_release), its
// children, its shape, text or plug-in data. The caller unlinks it first.
// 0 for null, 1 otherwise.
int16_t free_floater(FloaterRecord* floater);

// duplicate_floater_into(null, floater, destination).
FloaterRecord* duplicate_floater(FloaterRecord* floater, const OktRect* destination);
// A copy of the floater (planes, masks, paths, annotations, pending transform,
// link text and children) into `target` (re-made as an image layer; image and
// water-colour sources only, without a destination) or a new record; with a
// destination, placed there in the front document. Null on failure or cancel,
// with everything half made freed (the target too).
FloaterRecord* duplicate_floater_into(FloaterRecord* target, FloaterRecord* floater,
                                      const OktRect* destination);
// A plain image layer over the floater's bounds in the front document with its
// planes, paths and annotations, for free transform: no item masking, opacity 0,
// compositing method 8, depth method 0, no pending transform, children or layer mask.
FloaterRecord* copy_floater_to_image_layer(FloaterRecord* floater);

// True when every selected floater of the document is an image floater
// (selected collapsed groups holding image floaters only; expanded groups entered).
bool selected_floaters_all_image(const DocumentRecord* document);
// Asks for a name (dialog 126) and moves the floater out of the document into
// the portfolio library: kPortfolioCancelled (refused, cancelled; the floater
// stays linked), kPortfolioMoved (unlinked: the caller frees it or keeps it
// for undo) or kPortfolioWriteFailed (the caller links it back).
int16_t move_floater_to_portfolio(DocumentRecord* document, FloaterRecord* floater);

// The full path of the file (volume, folder, name) into `out` (`size` bytes); 0 or the framework's error.
int16_t fsspec_to_path(const OktFileSpec* file, char* out, std::size_t size);

// Always 0: an empty callback.
int16_t floater_callback_nothing();

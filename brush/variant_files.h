// brush/variant_files.h: the commands that write, restore, copy and delete
// the files of brush variants.
//
// A variant's edits go into its changed copy ("c_" + name + ".xml"), so the
// shipped definition can always be restored. Every file these commands write
// goes to a temporary name in the same folder and replaces the old file only
// once it is complete: a failed write leaves the old file whole, and then the
// command stops (nothing more is written, dropped or recorded).
// User-interface thread only.
#pragma once
#include <cstdint>

// Command ids of the variant file commands.
constexpr int16_t kCmdCopyVariant = 82;
constexpr int16_t kCmdDeleteVariant = 100;
constexpr int16_t kCmdRestoreDefaultVariant = 271;
constexpr int16_t kCmdRestoreAllDefaultVariants = 272;
constexpr int16_t kCmdSaveBrush = 281;
constexpr int16_t kCmdSaveBuiltVariant = 282;
constexpr int16_t kCmdSaveVariant = 290;
constexpr int16_t kCmdToggleAutoBuildBrush = 512;

// The option modifier: restore_variant_defaults restores every category.
constexpr uint16_t kRestoreAllModifier = 0x800;
// "Save Variant" refuses a category holding more variants than this.
constexpr int kMaxVariantsForSave = 100;
// Names typed into the name dialogs hold 1 to this many characters.
constexpr int kMaxTypedVariantName = 23;
// The command-state index bound to the auto-build preference.
constexpr int kStateAutoBuildBrush = 69;

// The automatic save when the user leaves a variant: writes the current
// variant as the changed copy of (loaded_category_name, loaded_variant_name),
// its captured dab image, its pre-built entry and the category's current
// variant. Nothing while a script plays, while current_variant_index < 1 or
// while the dab is stale. Written even when nothing differs from the
// definition.
void save_current_variant_changes();

// Commands 271 (modifiers of the menu event) and 272 (kRestoreAllModifier
// added): without it, deletes the current variant's changed copy and reloads
// its definition; with it, after caution alert 85, deletes every changed copy
// of the current library first. Records "restore_current_variant".
void restore_variant_defaults(uint16_t modifiers);

// Command 282 (after caution alert 529): the current state becomes the
// variant's definition; its changed copy goes.
void save_built_variant();

// Command 290 "Save Variant": asks for a name (dialog 27) and saves the
// current variant under it in the current category.
void save_variant_as();
// Dialog 27, editing the counted `name` (68 bytes) in place: true with a name
// of 1 to 23 characters ('/' turned into '-') and `colours` the check box;
// false when cancelled.
bool save_variant_dialog(uint8_t* name, bool& colours);
// Writes the definition of the counted `name` in the current category (after
// caution alert 28 when it exists), its captured dab image and its previews,
// and refreshes the variant selectors. False when the user declined or the
// definition could not be written.
bool save_variant_files(const uint8_t* name, bool colours);

// Command 281 "Save Brush": makes a category from the front document's
// selected area (message 623 without one), named through dialog 7, whose one
// variant is the current variant.
void capture_brush_category();
// Dialog 7, editing the counted `name` (64 bytes) in place: the rules of
// dialog 27 without the check box.
bool category_name_dialog(uint8_t* name);
// Writes the 30 x 30 category icon of the counted `name` from the selected
// area (after caution alert 8 when it exists) and creates the category folder.
void make_category_from_selection(const uint8_t* name);

// Command 100 "Delete Variant": deletes the current variant's definition,
// changed copy and captured dab image (after caution alert 31), then loads
// the first variant left. Message 559 for the last variant of a category.
void remove_variant();

// Command 82 "Copy Variant": dialog 151 with a popup of the other
// categories (menu 159); needs at least two categories.
void copy_variant_dialog();
// Copies the current variant's definition, changed copy and captured dab
// image into the counted `category` of the current library (after caution
// alert 28 when the target holds it). The previews are not copied.
void copy_variant_to_category(const uint8_t* category);

// Writes the 30 x 30 dab preview (".nib") of the counted variant `name` of
// the current category; nothing when the scratch pixel map is busy.
void write_dab_preview(const uint8_t* name);
// The 151 x 24 stroke preview (".stk") needs the brush creator's sample
// stroke, which this program does not have: nothing is written, and the
// selectors show the variant without it.
void write_stroke_preview(const uint8_t* name);

// Command 512: flips auto_build_brushes, updates state 69 and stores the
// general preferences as 'PTRP' 2 in the preferences file.
void toggle_auto_build_brush();

// Binds the commands above to their command rows (start-up).
void bind_variant_file_commands();

// materials/paper_library.h: the paper library, its thumbnails, the paper
// selector, choosing and recording the current paper, captured and made
// papers, and the "texture" and "paper_body" script tokens.
//
// A paper library is a resource file of type 'QWPP' holding papers ('QWPG'
// 8-bit, or 'QWFP' in a 32-bit library) and one 30 x 30 grey 'QWPI'
// thumbnail per paper with the paper's id and name. One library is open at a
// time; a new one replaces it only once it has been accepted. Library files
// are outside input: every size read from one, from a token or from a body
// is bounded before use, and a library name is a name, never a path.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "palettes/drop_down_list.h"
#include "platform/okt_resources.h"
#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct OktPort;
struct Session;
class palette_obj;

constexpr OktResType kPaperLibraryFileType = OktFourCC("QWPP");
constexpr OktResType kPaperLibraryCreator = OktFourCC("QWV7");
constexpr OktResType kPaper8BitType = OktFourCC("QWPG");
constexpr OktResType kPaper32BitType = OktFourCC("QWFP");
constexpr OktResType kPaperThumbnailType = OktFourCC("QWPI");

constexpr int16_t kTokenTexture = 8;
constexpr int16_t kTokenPaperBody = 165;
constexpr int16_t kPaperSelectorMenu = 45;
constexpr int16_t kPaperSelectorMenuOffset = 2;
constexpr int16_t kPaperSelectorKind = 3;
constexpr int16_t kCaptureTextureDialog = 98;
constexpr int kStateCurrentPaper = 133;
constexpr uint32_t kPaperChangeBit = 4;
// The collaboration query's kind for papers.
constexpr int16_t kPaperCollaborationKind = 8;
// The library kind of the open dialog and the item dialog.
constexpr int16_t kPaperLibraryKind = 1;
constexpr int16_t kPaperThumbnailSide = 30;
// Papers added to a named library take ids from here up.
constexpr int16_t kFirstAddedPaperId = 1024;
// A body in a token or a script: at most this many bytes, appended in
// pieces of at most kPaperBodyPiece.
constexpr int32_t kMaxPaperBodySize = 1000000;
constexpr int32_t kPaperBodyPiece = 32000;
constexpr int16_t kDefaultCaptureBlend = 16;

// Alerts (string list 1).
constexpr int16_t kPaperAlertNoMemory = 11;
constexpr int16_t kPaperAlertCannotOpenLibrary = 14;
constexpr int16_t kPaperAlertNotPaperLibrary = 143;
constexpr int16_t kPaperAlertReplacePaper = 97;
constexpr int16_t kPaperAlertTransferTime = 214;
constexpr int16_t kPaperAlertNameTooLong = 335;
constexpr int16_t kPaperAlertNotAdded = 562;
constexpr int16_t kPaperAlertLibraryVolumeFull = 563;

// ---- Library queries

// The open library's counted file name (empty: none), volume, folder and
// resource file (-1: none); the counted name of the current paper.
const uint8_t* paper_library_name();
int16_t paper_library_volume();
int32_t paper_library_folder();
int16_t paper_library_file();
const uint8_t* current_paper_name();
// True when the open library was opened read-only: nothing is written to it.
bool paper_library_read_only();

// ---- Opening

// Opens the file (counted name) in the folder as the paper library: read-
// write, else read-only (alert 14 with the name when neither); a file with
// no 'QWPG' and no 'QWFP' is refused with alert 143. On failure the previous
// library stays open and current. The previous file is closed only once the
// new one is accepted, and never when it is the same file. Sets the paper
// change bit; the current paper is not reloaded (reload_current_paper).
bool open_paper_library_file(const uint8_t* name, int16_t volume, int32_t folder);
// The command "Open Paper Library": the library open dialog, then the file.
void open_paper_library();
// Start-up: the library of that file name in the program folder, then its
// thumbnails, selector and current paper; false when it cannot be opened.
bool open_paper_library_at_startup(const char* name);
// When the library lies in a legacy library folder, the preferences'
// library from the program folder again.
void reopen_default_paper_library();
// After the library or its contents changed: thumbnails, selector, and the
// current paper chosen again and announced.
void reload_current_paper(const uint8_t* previous_library, int16_t volume, int32_t folder);
// Brings the open library's 'QWPI' thumbnails up to date with its 'QWPG'
// papers (nothing written to a read-only library).
void build_paper_thumbnails();

// ---- Choosing

// The selector's choice of cell `index` (nothing out of range).
void set_paper(int16_t index);
// Announces and records the current paper (the previous names: none = null).
void select_paper(const uint8_t* library, const uint8_t* paper, const uint8_t* previous_paper,
                  const uint8_t* previous_library, int16_t previous_volume, int32_t previous_folder);
// A texture token with the canonical library name into one session.
void record_texture_change(Session* session, const uint8_t* library, const uint8_t* paper);
// When a load or a choice must not announce or record anything.
bool paper_selection_suppressed();

// ---- Adding papers

// Finds (test mode) or adds the paper `paper` in the library named `library`
// in the folder; the name is confined to a plain file name before anything
// is opened or created. Adding takes over `resource` (a paper resource as
// stored, checked before it is added) and gives it an id of at least 1024.
bool load_paper_from_library(bool test_only, const uint8_t* library, int16_t volume, int32_t folder,
                             const uint8_t* paper, OktHandle resource);
// Stores a new paper (taken over) under `name` in the open library, asking
// before replacing one of that name; true when stored.
bool store_new_paper(OktHandle resource, const uint8_t* name);

// ---- Capture Texture

// The seamless paper of the canvas rectangle with blend width `blend`
// (limited to half the width and height) as a 'QWPG' resource in a new
// handle; null when memory is short or the rectangle is empty.
OktHandle make_captured_paper(DocumentRecord* document, const OktRect& rect, int16_t blend);
// The grey greys of a width x height rectangle made seamless in place
// (the rows and columns passes) with blend width b (already limited).
void blend_captured_grey(std::vector<int32_t>& grey, int width, int height, int b);
// The 16.16 blend weight cos^2(k x 90 / b) of step k (1.0 at k = 0).
int32_t capture_blend_weight(int k, int b);
// Dialog 98: name (counted, in/out, at most 31), blend width (in/out).
bool capture_texture_dialog(uint8_t* name, int16_t* blend);
// The command "Capture Texture".
void capture_texture();
// The remembered blend width.
int16_t& capture_blend_width();

// Fills `dest` with copies of the pixel map from its top-left corner, the
// last row and column of copies clipped.
void draw_tiled_pixmap(OktHandle map, const OktRect& dest, OktPort* port);

// ---- The selector

class CPaperSelector : public CDropDownListControl {
  public:
    CPaperSelector();
    ~CPaperSelector() override;
    // set_paper with the current cell; redraws "Current Paper".
    void SyncSelection() override;
    // One cell per 'QWPI' thumbnail of the open library, in index order.
    void UpdateCells() override;
    // A "Set Paper" command for a valid cell, else none.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
};

// The one selector, made on first use; null when it cannot be made.
CPaperSelector* paper_selector();
void delete_paper_selector();
// Rebuilds the cells, selects the same name again and chooses it.
void refresh_paper_selector();
// Selects the cell of that counted name (nothing for an empty name) and
// chooses it.
void show_paper_in_selector(const uint8_t* name);
// Draws the current cell into a paper palette item.
void draw_paper_selector_item(palette_obj* item);
// Drops the selector down at the item.
void drop_paper_selector(palette_obj* item, const OktEventRecord& event);

// ---- Tokens

// The texture payload: the padded library name, then the padded paper name.
std::vector<uint8_t> encode_texture_payload(const uint8_t* library, const uint8_t* paper);
// False for a payload whose names do not fit it or leave bytes over.
bool decode_texture_payload(const uint8_t* payload, size_t size, uint8_t* library, uint8_t* paper);
// True when a body (big-endian 'QWPG' form) is a whole paper: its size at
// most 1,000,000 and equal to its header's first row plus rows x width in
// 64 bits (x 4 in a 32-bit paper), and its header passes the paper checks.
bool paper_body_is_whole(const uint8_t* body, size_t size, bool is_32bit);

uint8_t script_texture(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
uint8_t script_paper_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);

// Binds the paper library's commands under their dispatcher names.
void bind_paper_library_commands();

// materials/portfolio_library.h: the portfolio (the image library).
//
// One portfolio library file (a block-structured 'PICD' file) is current;
// the portfolio palette's Image List shows its items. This unit keeps the
// library, opens and switches it ("Open Image Library"), places an item into
// the front picture, and records and plays back the choice and the
// placements: "portfolio_change" (102), "portfolio_place" (103) and, for a
// collaborator who lacks the item, "floater_body" (170).
//
// Names from tokens and bodies are file names inside the library's folder,
// never paths: they are confined before anything is opened or created.
// User-interface thread only: the library is process-wide.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct CircularList;
struct FloaterRecord;
struct OktWindowRecord;
struct PortfolioFile;
struct RecordAddress;
struct Session;

// ---- Numbers

constexpr int16_t kPortfolioLibraryKind = 5;
constexpr uint32_t kPortfolioLibraryFileType = 0x50494344; // 'PICD'
constexpr int16_t kPortfolioChangeToken = 102;
constexpr int16_t kPortfolioPlaceToken = 103;
constexpr int16_t kFloaterBodyToken = 170;
constexpr uint16_t kPortfolioChangeTokenFlags = 513;
constexpr uint16_t kPortfolioPlaceTokenFlags = 514;
constexpr uint16_t kFloaterBodyTokenFlags = 1;
constexpr int16_t kPortfolioQueryKind = 103;
constexpr int16_t kPortfolioChangeParam = 233; // descriptors
constexpr int16_t kPortfolioPlaceXParam = 234;
constexpr int16_t kPortfolioPlaceYParam = 235;
constexpr int16_t kPortfolioPlaceNameParam = 236;
constexpr int16_t kFloaterBodyLibraryParam = 340;
constexpr int16_t kFloaterBodyNameParam = 341;
constexpr int16_t kPortfolioPlaceUndoStep = 103; // of kind 3
constexpr int16_t kPortfolioPlaceUndoKind = 3;
constexpr int16_t kPortfolioTransferAlert = 215;
constexpr int16_t kPortfolioGroupBodyMessage = 543; // a group cannot be sent
constexpr int16_t kPortfolioNoMemoryMessage = 11;
constexpr int16_t kPortfolioRecordedNameString = 26; // list 3: the recorded alias
constexpr int16_t kPortfolioDefaultNameString = 27;  // list 3: the default library
constexpr int16_t kPortfolioLegacyFolderString = 65; // list 3
constexpr int16_t kPortfolioNestedLayerNameList = 400;
constexpr int16_t kPortfolioNestedLayerNameEntry = 115;
// The Image List object and its states.
constexpr int16_t kPortfolioPaletteId = 35;
constexpr int16_t kPortfolioListObjectKind = 20;
constexpr int16_t kStateImageList = 381;
constexpr int16_t kStateCurrentImage = 383;
constexpr uint32_t kCurrentImageFrameColor = 0x999999;
// The placement's coordinates.
constexpr int32_t kPortfolioPlaceCoordinateMax = 32767;
// A path of a placed item that carries this flag gets the pending-transform flag.
constexpr uint16_t kPlacedPathFlag = 0x0002;
constexpr uint16_t kPendingTransformPathFlag = 0x2000;

// ---- The portfolio item body ("floater_body" payload), 32-bit words big-endian

constexpr int32_t kPortfolioBodyHeadWords = 24;
constexpr int32_t kPortfolioBodyHeadBytes = kPortfolioBodyHeadWords * 4;

struct PortfolioBodyHead {
    int32_t height = 0, width = 0;
    int32_t mask_first = 0, mask_second = 0; // the two masking switches, 0 or 1
    int32_t third_switch = 0;
    int32_t opacity = 0;
    uint32_t attributes = 0;
    int32_t composite_method = 0;
    friend bool operator==(const PortfolioBodyHead&, const PortfolioBodyHead&) = default;
};
// Writes the 96-byte head (words 8 to 23 zero).
void encode_portfolio_body_head(const PortfolioBodyHead& head, uint8_t out[kPortfolioBodyHeadBytes]);
// Reads and checks a body of `size` bytes: at most 1,000,000, equal to the
// head plus height x width x 4 (in 64 bits), sides 1 to 8191. False leaves
// *head alone.
[[nodiscard]] bool decode_portfolio_body_head(const uint8_t* body, size_t size, PortfolioBodyHead* head);

// ---- Names

// Case-ignoring: list 3/27 is recorded as list 3/26.
void portfolio_name_for_recording(const uint8_t* name, uint8_t* out);
// List 3/26 back to 3/27, then the 'PICD' extension (at most 256 characters).
void portfolio_name_for_playback(const uint8_t* name, uint8_t* out);

// ---- Module state

PortfolioFile* current_portfolio_library();
const uint8_t* portfolio_library_name();
int16_t portfolio_library_volume();
int32_t portfolio_library_folder();
const uint8_t* current_portfolio_item_name();

// ---- Interfaces

bool open_portfolio_library_file(const uint8_t* name, int16_t volume, int32_t folder);
// Start-up: the library the preferences name, from the program folder
// (alert 250 and the default name when that fails).
bool open_default_portfolio_library();
// "Open Image Library".
void open_image_library();
void select_portfolio_library(const uint8_t* name);
void record_portfolio_change(Session* session, const uint8_t* name);
// The recording of the current library into one session.
void record_portfolio_to(Session* session);
bool place_portfolio_item(OktPoint point, const uint8_t* name, RecordAddress* address);
void load_portfolio_item_name(const RecordAddress& address);
bool load_portfolio_item_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                                      const uint8_t* item, const uint8_t* body, size_t body_size);
void reopen_default_portfolio_library();

// Palette glue.
void refresh_portfolio_list();
void image_list_mode(int16_t mode);
class palette_obj;
struct OktEventRecord;
bool portfolio_list_scroll_click(palette_obj* bar, const OktEventRecord& event);
void portfolio_list_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                                  int16_t* visible);
// The current item's 30 x 30 picture framed in grey; false (the frame only)
// without one.
bool draw_current_image(OktWindowRecord* port, const OktRect& rect);
bool current_floater_bounds_for_library(OktWindowRecord** window, OktRect* rect);
// The Image List scroll page: the visible item count, at most half the
// scroll maximum, at least 2.
int16_t portfolio_list_page_step(int16_t visible_items, int16_t maximum);

// Every path of the list (groups walked) with flag 0x0002 gets flag 0x2000.
void mark_placed_paths(CircularList* paths);

uint8_t portfolio_change_command(ScriptOp operation, Session* session, ScriptToken* header,
                                 ScriptContext context, int16_t extra);
uint8_t portfolio_place_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t extra);
uint8_t floater_body_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t extra);

// Binds "Open Image Library", "Image List Mode" and the palette procedures.
void bind_portfolio_library_commands();

// color/kromble_editor.h: the Kromble formula editor (dialog 185).
//
// The user builds the current formula by dragging tokens from five palette
// lists into the formula line, looks tokens up (dialog 186), stores formulas
// as 'QWCM' resources of the preferences file (dialogs 187, 188) and loads
// them again (dialog 189), recalls the last eight formulas with Tab, and
// previews or applies the formula without leaving the dialog. The current
// formula and the history live for the whole run; the palette lists only
// while the editor is open. User-interface thread only.
#pragma once
#include <cstdint>

struct CircularList;
struct KrombleToken;

constexpr int16_t kKrombleEditorDialog = 185;
constexpr int16_t kKrombleHelpDialog = 186;
constexpr int16_t kKrombleStoreDialog = 187;
constexpr int16_t kKrombleReplaceAlert = 188;
constexpr int16_t kKrombleLoadDialog = 189;

constexpr int16_t kKrombleTokenNameList = 13; // string list of token names
constexpr int16_t kKrombleHelpTitleList = 14; // help dialog, item 3
constexpr int16_t kKrombleHelpTextList = 15;  // help dialog, item 4
constexpr int32_t kKrombleHelpLastEntry = 103;
constexpr int32_t kKrombleHelpIndexSize = 91;

constexpr int32_t kKrombleHistorySlots = 8;
constexpr int32_t kKrombleListCount = 5;
constexpr int32_t kKrombleRowHeight = 12;

// Runs the editor on the current formula (emptied first). True when the
// user closed it with OK; the formula then ends with an end token. False on
// Cancel, when the dialog cannot be opened, or when an Apply or Preview was
// cancelled (its change is taken back).
bool kromble_editor();

// Item 4: asks for a name and stores the current formula under it.
void kromble_store_formula();
// Item 5: lists the stored formulas and loads the chosen one.
void kromble_load_formula();
// Dialog 186 on the token's help entry; steps between entries 1 and 103.
void kromble_token_help(const KrombleToken& token);
// Draws the first hint the formula earns along the bottom of the formula
// line; nothing when the editor is closed or the formula is empty.
void kromble_check_formula();

// Copies the current formula (deselected) into the next history slot;
// nothing for an empty formula. The browse indexes are left alone.
void kromble_history_push();
// Tab: the current formula and the history entry at the browse position
// change places, and the browse position steps back (from the oldest it
// wraps to the newest). A trailing end token is dropped.
void kromble_history_swap();
// Works out oldest, newest and the browse position from the count and the
// next slot; done when the editor opens and after a load.
void kromble_history_reset_browse();
// Empties the history (start-up and tests).
void kromble_history_clear();
// The number of formulas the history holds (0..8).
int32_t kromble_history_count();

// The help entry of a token code: 0 for codes outside 0..90.
int32_t kromble_help_index(int32_t code);

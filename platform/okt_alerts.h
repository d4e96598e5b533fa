// platform/okt_alerts.h: alerts, modal dialogs made from 'ALRT' resources.
//
// An 'ALRT' names its item list ('DITL') and holds a stage word: four 4-bit
// stages, stage 1 in the low nibble. Showing the same alert again, with no
// other alert in between, moves it to its next stage (the fourth stays);
// another alert starts over at stage 1. In each stage bits 1-0 are the number
// of beeps (OktSysBeep) given first, bit 2 says whether the alert is shown at
// all, and bit 3 makes item 2 the default item (and item 1 the cancel item)
// instead of item 1 (and item 2).
//
// The alert opens in front of every window, centred horizontally on the
// screen and with its top where the resource puts it, but never over the
// menu bar. The stop, note and caution alerts show the layer's 'ICON' 0, 1
// or 2 at (10, 20) - (42, 52); a default item that is a button gets the
// default ring, a round rectangle 3 pixels thick 4 pixels outside it. The
// alert's static texts take the texts of OktParamText (okt_dialogs.h). It
// runs as OktModalDialog with `filter` (null: none) until an item is hit.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_dialogs.h"

// The item hit, or -1 when the stage does not show the alert, and when the
// 'ALRT' or its 'DITL' is missing (OktResError tells which error), damaged,
// or memory runs out.
int16_t OktAlert(int16_t alertID, OktModalFilterProc filter);
int16_t OktStopAlert(int16_t alertID, OktModalFilterProc filter);
int16_t OktNoteAlert(int16_t alertID, OktModalFilterProc filter);
int16_t OktCautionAlert(int16_t alertID, OktModalFilterProc filter);

// Test hook: the next alert starts at stage 1.
void OktHeadlessResetAlertStage();

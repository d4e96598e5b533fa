// platform/okt_dialogs.h: dialog item texts.
//
// A text item (static or editable) keeps its text in a handle of its own;
// these calls read and replace that text. The dialogs that own such items
// come with the display backend.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Replaces the item's text by the counted string. The handle is resized to
// the text's length; when that fails the item keeps its old text.
void OktSetDialogItemText(OktHandle item, const uint8_t* text);
// Copies the item's text (at most 255 characters) into a counted string.
void OktGetDialogItemText(OktHandle item, uint8_t* text);

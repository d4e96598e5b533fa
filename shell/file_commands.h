// shell/file_commands.h: the File menu's New, Open, Open Recent, Place,
// Save, Save As and Revert. Reading and writing documents is the document
// file layer's; these commands choose, open windows, keep titles and menus
// and record what they did. User-interface thread only.
#pragma once
#include <cstdint>

// Set by the document reader when the file carried an active selection; the
// open commands then show its marquee.
extern uint8_t selection_loaded;

// Caution alert of Revert.
constexpr int16_t kRevertAlert = 34;

// File > New through the New dialog, or (brush_creator) a brush-creator
// canvas of the window's size without a dialog.
void command_file_new(bool brush_creator);
void command_file_open();
// `menu_item` is the File menu item picked.
void command_open_recent(int16_t menu_item);
void command_file_place();
void command_file_save();
void command_file_save_as();
// Unless `quiet`, asks caution alert 34 first.
void command_file_revert(bool quiet);

// Binds the dispatcher's routines of the File commands and the Quit command.
void bind_file_commands();

// shell/help_links.h: the Help menu's topics and web pages, opened with the
// desktop's opener.
//
// Topics are entries of string list 601, the two further pages entries 113
// and 155 of list 400: each names a page shipped in the program folder,
// opened as a "file:///" address, or is an address with a scheme
// ("https://…"), opened as it is. A blank in an address becomes "%20". The
// address is handed to the opener as one argument, never through a shell, so
// its text cannot run anything. The Help menu's commands say so when the
// desktop's opener cannot open a page. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/result_codes.h"

constexpr int16_t kHelpTopicsList = 601;
// "Lumarti8 on the Web".
constexpr int16_t kHelpWebTopic = 5;
// The two web pages: entries 113 and 155 of list 400.
constexpr int16_t kHelpUrlList = 400;
constexpr int16_t kHelpUrl113 = 113;
constexpr int16_t kHelpUrl155 = 155;

// The frame's help commands.
constexpr uint16_t kFrameCommandHelpTopic1 = 129;
constexpr uint16_t kFrameCommandHelpTopic3 = 130;
constexpr uint16_t kFrameCommandHelpTopic5 = 131;
constexpr uint16_t kFrameCommandHelpUrl113 = 154;
constexpr uint16_t kFrameCommandHelpUrl155 = 155;

// The Help menu of the bar: its items give the frame commands in order,
// 129, 130, 131, 154, 155.
constexpr int16_t kHelpMenuId = 188;

// Longest address opened, terminator included.
constexpr size_t kHelpUrlCapacity = 1024;

// `url` with every blank replaced by "%20", into `out` of `capacity` bytes.
// False (out empty) when the result does not fit.
bool url_escape_blanks(const char* url, char* out, size_t capacity);
// The address of a help file: "file:///" and `path` (the program folder
// joined with the file's name), every backslash turned into a slash; a
// leading slash of `path` is not doubled. False when it does not fit.
bool help_file_url(const char* path, char* out, size_t capacity);

// Opens `url` with the desktop's opener after escaping its blanks: 0, or
// kQZCannotOpen when it does not fit or cannot be opened (nothing is shown).
QZResult open_url(const char* url);
// The address of a help text into `out`: a text with a scheme as it is, a
// page name as the "file:///" address of that file of the program folder.
// False (out empty) for an empty text or one that does not fit.
bool help_address(const char* text, char* out, size_t capacity);
// Opens topic `index` of string `list` by its address. kQZCannotOpen for a
// missing entry or one the opener cannot open; nothing is shown.
QZResult open_help_topic(int16_t list, int16_t index);
QZResult open_help_url_113();
QZResult open_help_url_155();

// The frame's command `command`: true when it was one of the help commands
// above (and has been carried out, or the user told that the page could not
// be opened).
bool handle_help_frame_command(uint16_t command);
// The frame command of item `item` of the Help menu; 0 for another item.
uint16_t help_menu_frame_command(int16_t item);

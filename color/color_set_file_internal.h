// color/color_set_file_internal.h: what the colour set reader, writer and
// converter share inside color/.
#pragma once
#include <string>

// Writes `text` to a temporary file beside `path` and renames it over
// `path`, so that a failed write leaves an old file there whole; the
// temporary file is removed on failure. False when anything failed.
bool write_text_file_replacing(const char* path, const std::string& text);

// raster/script_services.h: the text-export call of the script engine that
// the undo and redo commands use, until the text export exists: print_text
// prints nothing. User-interface thread only.
#pragma once

// Text export: appends the text to the exported script.
void print_text(const char* text);

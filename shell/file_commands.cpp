#include "shell/file_commands.h"

uint8_t selection_loaded = 0;

void command_file_new(bool) {}
void command_file_open() {}
void command_open_recent(int16_t) {}
void command_file_place() {}
void command_file_save() {}
void command_file_save_as() {}
void command_file_revert(bool) {}
void bind_file_commands() {}

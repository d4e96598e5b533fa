#include "shell/file_script_commands.h"

void record_new_document() {}
void record_save_as_eps(const char*, int16_t, int16_t) {}
uint8_t script_cmd_new(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    return 1;
}
uint8_t script_cmd_new_3(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    return 1;
}
uint8_t script_cmd_save_as_eps(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    return 1;
}

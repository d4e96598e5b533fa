// shell/current_tool.h: the current tool now lives in shell/toolbox.h.
#pragma once
#include "shell/toolbox.h"

// platform/platform.h: the framework layer, for code that wants all of it.
#pragma once
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "platform/okt_types.h"

// script/script_registry_internal.h: what the start-up of the registries
// shares with the tables inside script/.
#pragma once

// Empties the token, extended and keyword tables and the keyword pool.
void script_registries_clear();

// fileio/docio_services.cpp: extras of records read from native documents.
#include "fileio/docio_services.h"

#include <algorithm>
#include <new>
#include <vector>

#include "raster/tile_store.h"

#include "layers/floater_lifecycle.h"

// Attaches extras to a record the first time they are asked for, finds kept chunks in them, and
// frees the two floaters they own when they are deleted.
DocioExtras::~DocioExtras()
{
    if (reference_layer != nullptr)
        free_floater(reference_layer);
    if (plugin_source != nullptr)
        free_floater(plugin_source);
}

const KeptChunk* DocioExtras::find(uint32_t type, int16_t id) const
{
    // The first match in file order wins; `block` is not compared.
    for (const KeptChunk& chunk : kept)
        if (chunk.type == type && chunk.id == id)
            return &chunk;
    return nullptr;
}

DocioExtras* docio_extras(FloaterRecord* record)
{
    if (record->attachment == nullptr)
        record->attachment = new (std::nothrow) DocioExtras;
    // The cast gives null both after a failed allocation and for an attachment of another class,
    // which stays untouched.
    return dynamic_cast<DocioExtras*>(record->attachment);
}

const DocioExtras* docio_extras_of(const FloaterRecord* record)
{
    return dynamic_cast<const DocioExtras*>(record->attachment);
}

int16_t eps_import_options_dialog()
{
    return kPathsRead;
}

bool plugin_floater_installed(const char*)
{
    return false;
}

/*
 * Holds the New dialog's settings for the run and converts its stored preferences to and from a
 * 22-byte big-endian resource. Loading and saving both make the preferences file current and leave
 * the byte layout to the encode and decode pair, whose offsets have to agree.
 */
#include "shell/new_document_settings.h"

#include "platform/okt_memory.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"

NewDocumentSettings& new_document_settings()
{
    static NewDocumentSettings settings;
    return settings;
}

void encode_new_document_prefs(const NewDocumentPrefs& prefs, uint8_t* out)
{
    store_be32(out, uint32_t(prefs.width));
    store_be32(out + 4, uint32_t(prefs.height));
    // These two words are written as 1 and skipped by the decoder.
    store_be16(out + 8, 1);
    store_be16(out + 10, 1);
    store_be32(out + 12, uint32_t(prefs.resolution));
    store_be16(out + 16, uint16_t(prefs.resolution_unit));
    store_be32(out + 18, prefs.paper_color);
}

NewDocumentPrefs decode_new_document_prefs(const uint8_t* stored)
{
    NewDocumentPrefs prefs;
    prefs.width = int32_t(load_be32(stored));
    prefs.height = int32_t(load_be32(stored + 4));
    prefs.resolution = int32_t(load_be32(stored + 12));
    prefs.resolution_unit = int16_t(load_be16(stored + 16));
    prefs.paper_color = load_be32(stored + 18);
    return prefs;
}

bool load_new_document_prefs(NewDocumentPrefs* prefs)
{
    // Has to come before the lookup, which searches only the current resource file.
    PrefsFileCurrent current;
    const OktHandle stored = OktGet1Resource(kNewDocumentPrefsType, kNewDocumentPrefsId);
    // The decoder reads 22 bytes without checking, so any other size is refused here and `prefs`
    // stays untouched.
    if (stored == nullptr || *stored == nullptr || OktGetHandleSize(stored) != kNewDocumentPrefsSize)
        return false;
    *prefs = decode_new_document_prefs(reinterpret_cast<const uint8_t*>(*stored));
    return true;
}

bool save_new_document_prefs(const NewDocumentPrefs& prefs)
{
    uint8_t stored[kNewDocumentPrefsSize];
    encode_new_document_prefs(prefs, stored);
    PrefsFileCurrent current;
    return put_settings_resource(kNewDocumentPrefsType, kNewDocumentPrefsId, stored, kNewDocumentPrefsSize);
}

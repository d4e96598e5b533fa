// media/digital_wet_commands.cpp: where the wet-paint object meets the rest
// of the program: its creation by the tile driver, "Dry Canvas", "Diffuse
// Digital Water Color", the script commands `dry` and `diffuse`, the enable
// rule and the drying of a cleared or rebuilt picture.
#include <new>

#include "media/digital_wet.h"
#include "raster/picture.h"
#include "script/bare_command.h"
#include "script/command_dispatch.h"
#include "shell/front_document.h"

bool ensure_digital_wet(FloaterRecord* picture)
{
    if (picture == nullptr)
        return false;
    if (picture->wet_paint == nullptr)
        picture->wet_paint = new (std::nothrow) DigitalWet(picture);
    if (picture->wet_paint == nullptr)
        return false;
    picture->wet_paint->pending = 1;
    return true;
}

FloaterRecord* digital_wet_target(DocumentRecord* document, bool any_type)
{
    if (document == nullptr)
        return nullptr;
    FloaterRecord* layer = document->current_floater;
    if (layer != nullptr && (any_type || layer->type == kFloaterImage))
        return layer;
    return document;
}

bool painting_target_wet_layer_not_dry(const DocumentRecord* document)
{
    const DigitalWet* wet =
        layer_digital_wet(digital_wet_target(const_cast<DocumentRecord*>(document), false));
    return wet != nullptr && !wet->IsDry();
}

bool has_digital_wet_layer(FloaterRecord* target)
{
    return layer_digital_wet(target) != nullptr;
}

void dry_wet_layer(DocumentRecord* document)
{
    if (DigitalWet* wet = layer_digital_wet(digital_wet_target(document, false)))
        wet->Dry();
}

namespace {

// Dries the object of the target; `any_type` as digital_wet_target.
void dry_target(DocumentRecord* document, bool any_type)
{
    if (DigitalWet* wet = layer_digital_wet(digital_wet_target(document, any_type)))
        wet->Dry();
}

// One diffusion of the current layer (of any type), else the canvas, shown
// and recorded.
void diffuse_target(DocumentRecord* document)
{
    FloaterRecord* target = digital_wet_target(document, true);
    DigitalWet* wet = layer_digital_wet(target);
    if (wet == nullptr)
        return;
    wet->DiffuseInto(target, document);
    record_diffuse_token();
}

void execute_dry()
{
    dry_target(front_document(), true);
}

void execute_diffuse()
{
    diffuse_target(front_document());
}

constexpr BareCommand kDryCommand{"dry", kDryToken, kWetTokenFlags, "dry\n", execute_dry};
constexpr BareCommand kDiffuseCommand{"diffuse", kDiffuseToken, kWetTokenFlags, "diffuse\n", execute_diffuse};

DocumentRecord* document_of(const CommandCall& call)
{
    return call.document != nullptr ? call.document : front_document();
}

} // namespace

uint8_t script_dry(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t aux)
{
    return bare_handler<kDryCommand>(op, session, header, context, aux);
}

uint8_t script_diffuse(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t aux)
{
    return bare_handler<kDiffuseCommand>(op, session, header, context, aux);
}

void bind_digital_wet_commands()
{
    // "Dry Canvas": the current image layer, else the canvas.
    bind_command_routine("DigitalWet::Dry", [](const CommandCall& call) {
        dry_target(document_of(call), false);
        return true;
    });
    // "Diffuse Digital Water Color": the current layer, else the canvas.
    bind_command_routine("DigitalWet::DiffuseInto", [](const CommandCall& call) {
        diffuse_target(document_of(call));
        return true;
    });
}

// layers/rendered_copies.cpp: the image layer a floater keeps of its own
// look, which compositing draws in its place while its layer mask applies.
//
// The copy borrows the floater's layer mask, so that it is drawn through it;
// it gives the mask back before it is freed, which would free the mask too.
#include "layers/group_collapse.h"

#include "layers/floater_lifecycle.h"
#include "layers/group_collapse_internal.h"
#include "raster/picture.h"
#include "shell/front_document.h"

#include <cstring>

namespace {

// A shape's stroke method is in bits 26 to 31 of its flags.
int16_t stroke_method(uint32_t flags)
{
    return int16_t(flags >> 26);
}

// The floater's show-mask flag is off while its look is rendered.
class ShowMaskOff {
  public:
    explicit ShowMaskOff(FloaterRecord* floater) : floater_(floater), saved_(floater->show_mask)
    {
        floater->show_mask = 0;
    }
    ~ShowMaskOff() { floater_->show_mask = saved_; }
    ShowMaskOff(const ShowMaskOff&) = delete;
    ShowMaskOff& operator=(const ShowMaskOff&) = delete;

  private:
    FloaterRecord* floater_;
    uint8_t saved_;
};

} // namespace

FloaterRecord* floater_rendered_copy(FloaterRecord* floater)
{
    return floater->rendered_copy;
}

bool floater_rendering_stale(const FloaterRecord* floater)
{
    return floater->rendered_copy_stale != 0;
}

void mark_floater_rendering_stale(FloaterRecord* floater)
{
    floater->rendered_copy_stale = 1;
}

void discard_floater_rendering(FloaterRecord* floater)
{
    FloaterRecord* copy = floater->rendered_copy;
    if (copy == nullptr)
        return;
    copy->layer_mask = nullptr;
    (void)free_floater(copy);
    floater->rendered_copy = nullptr;
    floater->rendered_copy_stale = 1;
}

FloaterRecord* refresh_floater_rendering(FloaterRecord* floater)
{
    discard_floater_rendering(floater);
    if (floater->type == kFloaterImage)
        return floater;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    FloaterRecord* copy = group_collapse::new_merge_target(document, floater);
    if (copy == nullptr)
        return nullptr;
    {
        const ShowMaskOff plain(floater);
        render_group_into_layer(floater, copy, false, false);
    }
    if (floater->type == kFloaterShape)
        copy->composite_method = stroke_method(floater->flags);
    group_collapse::finish_merge_target(copy, floater);
    std::memcpy(copy->name, floater->name, sizeof copy->name);
    copy->layer_mask = floater->layer_mask;
    floater->rendered_copy = copy;
    floater->rendered_copy_stale = 0;
    return copy;
}

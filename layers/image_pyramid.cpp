#include "layers/image_pyramid.h"

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"

void retain_image_pyramid(ImagePyramid* pyramid)
{
    if (pyramid != nullptr)
        ++pyramid->references;
}

void release_image_pyramid(ImagePyramid* pyramid)
{
    if (pyramid == nullptr || --pyramid->references > 0)
        return;
    FloaterRecord* base = pyramid->levels[0];
    if (pyramid->file_backed != 0 || base == nullptr || base->is_document != 0)
        picture_release(base);
    else
        release_floater(base);
    for (int16_t i = 1; i < pyramid->count && i < kPyramidMaxLevels; ++i)
        picture_release(pyramid->levels[i]);
    if (pyramid->file_backed != 0) {
        OktParamBlock pb{};
        pb.refNum = pyramid->file_reference;
        (void)OktPBCloseSync(&pb);
    }
    pyramid->~ImagePyramid();
    OktDisposePtr(pyramid);
}

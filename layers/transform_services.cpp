/*
 * Neither function reads its pointer, so calling them in any order has no effect.
 */
#include "layers/transform_services.h"

void retain_image_pyramid(ImagePyramid*) {}

void release_image_pyramid(ImagePyramid*) {}

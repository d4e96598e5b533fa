#include "layers/transform_services.h"

void retain_image_pyramid(TransformData*) {}

void release_image_pyramid(TransformData*) {}

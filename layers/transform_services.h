// layers/transform_services.h: the image pyramids that placed pictures
// transform from, until placing exists. No pyramid can be made yet, so a
// floater's pending transform never holds one: holding and releasing a use
// do nothing.
#pragma once

struct ImagePyramid;

// Adds one use of the pyramid (null accepted).
void retain_image_pyramid(ImagePyramid* pyramid);
// Gives back one use of the pyramid (null accepted).
void release_image_pyramid(ImagePyramid* pyramid);

/*
 * Names the image's content fields, limiting the rounding to between 0 and 10000, and reports
 * whether it is shown as "visible".
 */
#include "engine/ui/Image.h"

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void Image::Register(ComponentType& type) {
    type.Field("Color", &Image::Color);
    type.Field("Picture", &Image::Picture);
    type.Field("RaycastTarget", &Image::RaycastTarget);
    type.Field("Rounding", &Image::Rounding).Range(0, 10000);
    type.Observable<Image>("visible", [](const Image& image) { return image.IsVisible(); });
}

}  // namespace hush::engine

#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/render/PictureRef.h"

namespace hush::engine {

class ComponentType;

// A coloured rectangle filling its object's RectTransform, optionally showing a picture tinted by the colour.
// Shown while its object is active in the hierarchy and the component is enabled; an object without a
// RectTransform has no rectangle, so its image is neither drawn nor hit.
class Image final : public Component {
public:
    static void Register(ComponentType& type);

    engine::Color Color = engine::Color::White();
    // A picture the game makes or a picture file (see PictureLibrary), tinted by Color; empty draws the plain
    // colour.
    PictureRef Picture;
    // Takes pointer presses (and hides what lies under it from them).
    bool RaycastTarget = true;
    // Pixels of rounding at the corners (a press still hits the whole rectangle); 0 for square corners.
    float Rounding = 0.f;

    [[nodiscard]] bool IsVisible() const { return IsActiveAndEnabled(); }
};

}  // namespace hush::engine

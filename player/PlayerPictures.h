#pragma once

namespace hush::engine {
class PictureLibrary;
}

namespace hush {

// The duck button's two icons, drawn in code: "ui/Stand" (a standing figure: the button then stands up) and
// "ui/Duck" (a crouching one under a low bar: the button then ducks). White on transparent, so an Image's colour
// tints them.
void RegisterPlayerPictures(engine::PictureLibrary& pictures);

}  // namespace hush

#pragma once

namespace hush::engine {
class PictureLibrary;
}

namespace hush {

// The settings button's gear, drawn in code as "ui/Gear": white on transparent.
void RegisterScreensPictures(engine::PictureLibrary& pictures);

}  // namespace hush

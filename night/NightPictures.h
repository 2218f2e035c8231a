#pragma once

namespace hush::engine {
class PictureLibrary;
}

namespace hush {

// The scream windows' pictures, drawn in code and made the first time one is shown: "ScreamFace" (a pale face
// screaming out of the dark, bleeding from the eyes) and "ScreamEyes" (two eyes shining out of the black, close).
// Both 16:9, to fill the screen.
void RegisterNightPictures(engine::PictureLibrary& pictures);

}  // namespace hush

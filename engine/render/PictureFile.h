#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/render/Picture.h"

namespace hush::engine {

// A picture file that cannot be read or written; the message says which file and why.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a PNG, JPEG, BMP or TGA file as RGBA. Throws PictureError naming the file and the decoder's reason.
[[nodiscard]] Picture ReadPictureFile(const std::filesystem::path& file);

// Writes `picture` as a PNG, replacing the file. Throws PictureError when it cannot.
void WritePng(const std::filesystem::path& file, const Picture& picture);

}  // namespace hush::engine

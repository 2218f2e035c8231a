/*
 * Reads picture files into RGBA pixels and writes them back as PNG, both through stb. Reading
 * loads the whole file into memory, checks its header and size, and only then decodes. Each
 * failure the code detects is thrown as a PictureError that starts with the file's path.
 */
#include "engine/render/PictureFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

// The decoders and the PNG writer are compiled into libstb: only their declarations are included here.
#include <stb_image.h>
#include <stb_image_write.h>

namespace hush::engine {

namespace {

// Larger pictures are a mistake in content, not something to decode into gigabytes.
constexpr int MaximumSide = 8192;

}  // namespace

Picture ReadPictureFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PictureError(file.string() + ": cannot be read");
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) throw PictureError(file.string() + ": is empty, not a picture");
    // stb takes the length as an int, so a larger count would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw PictureError(file.string() + ": is too large to be a picture");
    int width = 0;
    int height = 0;
    int channels = 0;
    const int size = static_cast<int>(bytes.size());
    // Only the header is parsed here, so an oversized picture is turned down before memory for its
    // pixels is allocated.
    if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels))
        throw PictureError(file.string() + ": is not a picture it can read (" + stbi_failure_reason() + ")");
    if (width > MaximumSide || height > MaximumSide)
        throw PictureError(file.string() + ": is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, larger than " + std::to_string(MaximumSide) + " on a side");
    // The final 4 makes stb convert whatever the file holds to RGBA; `channels` still reports the
    // file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
    if (!pixels) throw PictureError(file.string() + ": is not a picture it can read (" + stbi_failure_reason() + ")");
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    return picture;
}

void WritePng(const std::filesystem::path& file, const Picture& picture) {
    // stb reads width * height * 4 bytes from a bare pointer, so the buffer must match: 2 x 2
    // needs exactly 16.
    if (picture.Empty() || picture.Pixels.size() != std::size_t(picture.Width) * std::size_t(picture.Height) * 4)
        throw PictureError(file.string() + ": an empty or malformed picture cannot be written");
    // The flip setting is global to stb and persists between calls, so it is set each time to keep
    // row 0 at the top.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(file.c_str(), picture.Width, picture.Height, 4, picture.Pixels.data(), picture.Width * 4))
        throw PictureError(file.string() + ": cannot be written");
}

}  // namespace hush::engine

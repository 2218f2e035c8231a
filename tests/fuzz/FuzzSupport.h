#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace hush::fuzz {

// A folder of this fuzzing process's own, emptied for each input: the readers under test read files, as the game
// does.
// In memory where the machine has /dev/shm, so a million inputs cost no disk (the preferences' fsync included).
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path()) /
        ("hush-fuzz-" + std::to_string(::getpid()));
    return folder;
}

inline std::filesystem::path FreshScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch(), ignored);
    std::filesystem::create_directories(Scratch());
    return Scratch();
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace hush::fuzz

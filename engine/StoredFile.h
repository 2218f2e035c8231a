#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hush::engine {

// The files the game keeps for the player (preferences, permission answers) are read and set aside the same way:
// whatever stands at their path may be anything, and nothing the player had may be lost over it.

// A file read whole. Exactly one of Missing, OpenError, ReadError and Unfit is set when it could not be.
struct StoredFileRead {
    enum class Unfitness { None, Folder, NotRegular, TooLarge };

    bool Missing = false;
    // errno of a failed open, or of a failed stat or read once open.
    int OpenError = 0;
    int ReadError = 0;
    // What stands at the path cannot be the file: damaged storage, never read.
    Unfitness Unfit = Unfitness::None;
    std::string Contents;

    [[nodiscard]] bool Read() const { return !Missing && OpenError == 0 && ReadError == 0 && Unfit == Unfitness::None; }
};

// Reads a regular file of at most maxBytes. It is opened non-blocking, so a pipe in its place cannot hold the start
// for ever, and anything but a regular file (a folder, a pipe, a device such as /dev/zero that would read without
// end) is turned away unread; a file that grows past maxBytes while it is read is too large as well.
[[nodiscard]] StoredFileRead ReadStoredFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

// Where SetAsideStoredFile put the file, or why it could not.
struct StoredFileSetAside {
    // Empty when the file stayed where it was.
    std::filesystem::path MovedTo;
    // errno of the move that failed, or 0 when every name was taken.
    int Error = 0;
    // The last name tried.
    std::filesystem::path LastName;
};

// Moves a damaged file to the first free name of "<file>.damaged", "<file>.damaged.1", "<file>.damaged.2", ...,
// trying `names` names: an earlier copy, or anything else that has one of these names, is never replaced.
[[nodiscard]] StoredFileSetAside SetAsideStoredFile(const std::filesystem::path& file, int names);

}  // namespace hush::engine

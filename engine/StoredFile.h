#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hush::engine {

// The files the game keeps (preferences, permission answers, the content's baked navigation meshes) are read,
// written and set aside the same way: whatever stands at their path may be anything, and nothing that was there may
// be lost over it.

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

// What WriteStoredFile did: the step that failed and why, or nothing.
struct StoredFileWrite {
    enum class Step { None, CreatingFolder, Opening, Writing, Flushing, Closing, Renaming };

    Step Failed = Step::None;
    // Why the step failed (the system's text of its error).
    std::string Reason;

    [[nodiscard]] bool Written() const { return Failed == Step::None; }
};

// Replaces `file` whole with `contents`: its folder made if need be, the text written to `temporary` (beside it, on
// the same file system), flushed to disk, renamed over the file and the rename itself flushed, so a reader finds the
// old file or the new one, never half of either. The temporary is removed when a step fails.
[[nodiscard]] StoredFileWrite WriteStoredFile(const std::filesystem::path& file, std::string_view contents,
                                              const std::filesystem::path& temporary);

}  // namespace hush::engine

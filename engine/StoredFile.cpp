/*
 * Replaces, reads and sets aside whole files through POSIX and Linux calls, handing I/O failures
 * back in result structs. A write fills a temporary and takes over the real name only by a rename
 * after the data is flushed. A read judges the opened descriptor before taking any bytes. Setting
 * aside tries numbered names with a move that fails on a taken one.
 */
#include "engine/StoredFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace hush::engine {

namespace {

// For a file system whose rename cannot refuse to replace: a new link fails the same way on a taken name (then the
// old one goes); a folder, which cannot be linked, is renamed after a look that only a second process racing for
// the same name could defeat. 0, or the errno of what failed.
[[nodiscard]] int MoveWithoutRenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return 0;
        // Saved before the next unlink, which may change errno. That unlink takes the new name
        // away again, so the file keeps only its old one.
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    // Linking a folder gives EPERM. Other errors go back as they are, among them EEXIST, which
    // sends the caller on to the next name.
    if (errno != EPERM) return errno;
    struct stat existing {};
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    if (::lstat(to.c_str(), &existing) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Returns 0 or the errno of the failed write.
[[nodiscard]] int WriteAll(int fd, std::string_view text) {
    // One write may take only part of the text: if 4096 of 10000 bytes go out, the next turn
    // offers the remaining 5904.
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// Makes a rename durable. Best effort: the new file is already whole whether or not this succeeds.
void SyncDirectory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

StoredFileWrite WriteStoredFile(const std::filesystem::path& file, std::string_view contents,
                                const std::filesystem::path& temporary) {
    using Step = StoredFileWrite::Step;
    const std::filesystem::path directory = file.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) return {Step::CreatingFolder, error.message()};
    }
    // O_TRUNC discards whatever an interrupted earlier write left in the temporary.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {Step::Opening, std::generic_category().message(errno)};

    Step failed = Step::Writing;
    int error = WriteAll(fd, contents);
    // Must come before the rename; otherwise a crash could leave the new name on disk without its
    // data.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
        failed = Step::Flushing;
    }
    // Closes whatever happened before, but a failure here is reported only if no earlier step
    // failed.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        failed = Step::Closing;
    }
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
        failed = Step::Renaming;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return {failed, std::generic_category().message(error)};
    }
    SyncDirectory(directory);
    return {};
}

StoredFileRead ReadStoredFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    StoredFileRead result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            result.Missing = true;
        } else {
            result.OpenError = errno;
        }
        return result;
    }
    struct stat status {};
    // Asks about the descriptor rather than the path, so the checks apply to the very file that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0) {
        result.ReadError = errno;
    } else if (S_ISDIR(status.st_mode)) {
        result.Unfit = StoredFileRead::Unfitness::Folder;
    } else if (!S_ISREG(status.st_mode)) {
        result.Unfit = StoredFileRead::Unfitness::NotRegular;
    } else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        result.Unfit = StoredFileRead::Unfitness::TooLarge;
    } else {
        // Comes after the size check, so the reservation cannot exceed maxBytes.
        result.Contents.reserve(static_cast<std::size_t>(status.st_size));
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count == 0) break;
            if (count < 0) {
                if (errno == EINTR) continue;
                result.ReadError = errno;
                break;
            }
            result.Contents.append(buffer, static_cast<std::size_t>(count));
            // The stated size may be outdated, so the limit is tested per chunk: with maxBytes
            // 10000, a growing file is refused once the third full chunk brings it to 12288.
            if (result.Contents.size() > maxBytes) {
                result.Unfit = StoredFileRead::Unfitness::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    // A read that broke off or grew too large leaves no partial contents for the caller.
    if (!result.Read()) result.Contents.clear();
    return result;
}

StoredFileSetAside SetAsideStoredFile(const std::filesystem::path& file, int names) {
    StoredFileSetAside result;
    for (int number = 0; number < names; ++number) {
        std::filesystem::path aside = file;
        // The += adds to the file name without a separator: "a.txt" becomes "a.txt.damaged", then
        // "a.txt.damaged.1".
        aside += number == 0 ? std::string(".damaged") : ".damaged." + std::to_string(number);
        result.LastName = aside;
        // RENAME_NOREPLACE joins the check for a taken name and the move in one step.
        int error = ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        // EINVAL is the answer of a file system without this flag, ENOSYS that of a kernel without
        // the call.
        if (error == EINVAL || error == ENOSYS) error = MoveWithoutRenameNoReplace(file, aside);
        if (error == 0) {
            result.MovedTo = aside;
            return result;
        }
        // Only a taken name is worth another try; any other error ends the search and is reported.
        if (error != EEXIST) {
            result.Error = error;
            return result;
        }
    }
    // No name was free: Error stays 0 and MovedTo empty, which tells this case from a failed move.
    return result;
}

}  // namespace hush::engine

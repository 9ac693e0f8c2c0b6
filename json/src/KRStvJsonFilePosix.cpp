// POSIX: a temporary file created exclusively beside the target, written in full, synced,
// renamed over the target, then the folder synced so that the rename itself is durable.
#include "KRStvJsonFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many symbolic links a target may pass through, as Linux's own limit for a path.
constexpr int kMaxLinks = 40;
// How many temporary names are tried before giving up (each one taken is a collision of 64
// random bits, so a second try already means something else is wrong).
constexpr int kMaxNames = 16;

// The file that a write to `*pPath` lands in: the end of its chain of symbolic links, which may
// not exist yet (a dangling link is written through, as open() would). False for a loop.
bool FollowLinks(std::filesystem::path* pPath) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(pPath->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;  // not a link; what else is wrong shows when the folder is used
        }
        std::error_code ec;
        std::filesystem::path target = std::filesystem::read_symlink(*pPath, ec);
        if (ec) {
            return false;
        }
        *pPath = target.is_absolute() ? target : pPath->parent_path() / target;
    }
    return false;
}

// All of `document`, through short writes and signals; false at the first failure (a full
// disk, the file size limit).
bool WriteAll(int fd, std::string_view document) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    while (!document.empty()) {
        const ssize_t n = ::write(fd, document.data(), std::min(document.size(), kChunk));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        document.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Sync(int fd) {
    int r = 0;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

int OpenRetrying(const char* name, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes the rename durable. A file system that cannot sync a folder (EINVAL) has nothing to
// make durable that way.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool ok = Sync(fd) || errno == EINVAL;
    ::close(fd);
    return ok;
}

}  // namespace

bool Stv::detail::ReplaceFileAtomically(const std::filesystem::path& path,
                                        std::string_view document) {
    std::filesystem::path target = path;
    if (!FollowLinks(&target) || !target.has_filename()) {
        return false;
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    // An existing target must be a regular file that this process may write: a folder, a
    // device or a read-only file is refused rather than renamed over.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    // 0666 under the umask for a new file, as open() gives it; the old bits for a replaced one.
    std::filesystem::path temp;
    int fd = -1;
    for (int i = 0; i < kMaxNames && fd < 0; ++i) {
        temp = folder / TemporaryFileName();
        fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    if (exists) {
        // The owner is kept where this process may set it (root); otherwise the new file is
        // the writer's own, as any replaced file is. chown clears set-id bits, so it goes first.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, document) && Sync(fd);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return SyncFolder(folder);
}

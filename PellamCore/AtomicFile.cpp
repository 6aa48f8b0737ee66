#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellam {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; close can report a failed write.
    bool reset() {
        const bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

std::string failure(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::string> AtomicFile::write(const std::filesystem::path& file, std::string_view bytes) {
    if (!file.has_filename())
        return std::string("no file to write"); // an empty path must not become a file in the working folder
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // Appended piece by piece: GCC 12 at -O3 warns falsely about "." + string.
    std::string name = ".";
    name += file.filename().string();
    name += ".XXXXXX";
    std::string temp = (folder / name).string();
    FileDescriptor fd(::mkstemp(temp.data()));
    if (!fd.valid()) {
        return failure("cannot create temporary file");
    }
    auto discard = [&](std::string reason) {
        fd.reset();
        ::unlink(temp.c_str());
        return std::optional<std::string>(std::move(reason));
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return discard(failure("cannot write"));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0) {
        return discard(failure("cannot flush"));
    }
    if (!fd.reset()) {
        return discard(failure("cannot close"));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        return discard(failure("cannot replace"));
    }
    // The rename itself is durable only once the folder is synced.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
    return std::nullopt;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file, std::size_t maxBytes) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    // A file already known to be too large is refused before any of it is read; the count below still
    // holds for one that grows, or whose size the system does not tell.
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0 && status.st_size > 0 &&
        static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace pellam

#include "ZipArchive.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>

namespace pellam::platform {

namespace {

// Firefox's largest, browser/omni.ja, is some 55 MB. The bound also caps the table of entries libzip makes
// for the count a Zip64 end record states, before it reads any of them.
constexpr std::uint64_t largestZipArchive = 256u << 20;
// What libzip may read while opening: the end of the file, where it looks for the directory's end record,
// and the central directory. Firefox's (5000 entries) is 0.6 MiB; a directory of a million tiny entries
// would cost libzip seconds and hundreds of megabytes.
constexpr std::uint64_t zipOpenReadBudget = 4u << 20;
constexpr std::size_t zipReadChunk = 64u << 10;

// The archive's file as a libzip source, read with pread from a descriptor opened here: the file's kind is
// checked on the descriptor itself (a FIFO would block libzip's own open), and what opening reads is
// counted.
struct ZipFileSource {
    int fd = -1;
    zip_uint64_t size = 0;
    std::time_t modified = 0;
    zip_uint64_t offset = 0;
    // Bytes that may still be read; lifted once the archive is open.
    zip_uint64_t budget = zipOpenReadBudget;
    zip_error_t error{};
    std::array<char, zipReadChunk> block{};
    zip_uint64_t blockStart = 0;
    zip_uint64_t blockLength = 0;

    ZipFileSource() { zip_error_init(&error); }
    ZipFileSource(const ZipFileSource&) = delete;
    ZipFileSource& operator=(const ZipFileSource&) = delete;
    ~ZipFileSource() {
        if (fd >= 0) {
            ::close(fd);
        }
        zip_error_fini(&error);
    }

    // libzip reads the central directory a few bytes at a time: small reads come from a block read ahead.
    zip_int64_t read(void* data, zip_uint64_t length) {
        const zip_uint64_t wanted = std::min(length, size - std::min(offset, size));
        if (wanted > budget) {
            zip_error_set(&error, ZIP_ER_MEMORY, 0);
            return -1;
        }
        zip_uint64_t done = 0;
        if (wanted >= block.size()) {
            const zip_int64_t got = readAt(static_cast<char*>(data), wanted, offset);
            if (got < 0) {
                return -1;
            }
            done = static_cast<zip_uint64_t>(got);
        } else {
            if (offset < blockStart || offset + wanted > blockStart + blockLength) {
                const zip_int64_t got = readAt(block.data(), block.size(), offset);
                if (got < 0) {
                    return -1;
                }
                blockStart = offset;
                blockLength = static_cast<zip_uint64_t>(got);
            }
            done = std::min(wanted, blockStart + blockLength - offset);
            std::memcpy(data, block.data() + (offset - blockStart), done);
        }
        offset += done;
        budget -= done;
        return static_cast<zip_int64_t>(done);
    }

    // Up to `length` bytes at `at`; fewer when the file has become shorter since it was opened.
    zip_int64_t readAt(char* into, zip_uint64_t length, zip_uint64_t at) {
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd, into + done, length - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                zip_error_set(&error, ZIP_ER_READ, errno);
                return -1;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<zip_uint64_t>(got);
        }
        return static_cast<zip_int64_t>(done);
    }

    zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(data, length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = size;
            stat->mtime = modified;
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(offset, size, data, length, &error);
            if (to < 0) {
                return -1;
            }
            offset = static_cast<zip_uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(offset);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
        case ZIP_SOURCE_ACCEPT_EMPTY:
            return 0; // an empty file is no archive
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

zip_int64_t zipFileSourceCall(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ZipFileSource*>(state)->command(data, length, command);
}

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

struct ZipArchive::Handle {
    explicit Handle(zip_t* archive) : archive(archive) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Read-only: nothing to write back.
    ~Handle() { zip_discard(archive); }

    zip_t* archive;
    std::mutex lock;
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::optional<ZipArchive> ZipArchive::open(const std::filesystem::path& path) {
    auto source = std::make_unique<ZipFileSource>();
    source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (source->fd < 0 || ::fstat(source->fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > largestZipArchive) {
        return std::nullopt;
    }
    source->size = static_cast<zip_uint64_t>(status.st_size);
    source->modified = status.st_mtime;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* zipSource = zip_source_function_create(zipFileSourceCall, source.get(), &error);
    if (zipSource == nullptr) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    ZipFileSource* const counted = source.release(); // the libzip source frees it from here on
    // Without ZIP_CHECKCONS: Gecko's optimized omni.ja has its central directory at the start, right after
    // a four-byte preload size, and a second end record at the end of the file pointing back to it; the
    // stricter checks want the directory to end where that record begins.
    zip_t* archive = zip_open_from_source(zipSource, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(zipSource);
        return std::nullopt;
    }
    counted->budget = UINT64_MAX;
    return ZipArchive(std::make_unique<Handle>(archive));
}

std::optional<std::string> ZipArchive::read(std::string_view name, std::size_t maxBytes) const {
    // libzip looks names up as C strings: a name with a zero in it would find another entry.
    if (!handle_ || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string key(name);
    const std::lock_guard guard(handle_->lock);
    zip_t* const archive = handle_->archive;
    const zip_int64_t index = zip_name_locate(archive, key.c_str(), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > maxBytes) {
        return std::nullopt;
    }
    // Every compression method grows data it cannot shrink by a little at most: a compressed size far past
    // the stated one is a damaged entry, and inflating it would cost far more than the entry may give.
    if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0 && stat.comp_size > stat.size &&
        stat.comp_size - stat.size > stat.size / 8 + zipReadChunk) {
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, ZipFileClose> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    // The stated size can lie: room for it only a little ahead of the data.
    bytes.reserve(std::min<zip_uint64_t>(stat.size, 16 * zipReadChunk));
    for (;;) {
        // One byte past the limit shows an entry that inflates to more than it may.
        const std::size_t room = std::min(maxBytes - bytes.size(), zipReadChunk) + 1;
        const std::size_t at = bytes.size();
        bytes.resize(at + room);
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + at, room);
        if (got < 0) {
            return std::nullopt;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
    }
    // libzip checks the CRC and the size at the end of the data, but takes an entry of no compressed bytes as
    // empty whatever its stated size.
    if (bytes.size() != stat.size || zip_fclose(file.release()) != 0) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::string> ZipArchive::names(std::string_view prefix, std::size_t limit) const {
    std::vector<std::string> found;
    if (!handle_) {
        return found;
    }
    const std::lock_guard guard(handle_->lock);
    const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    for (zip_int64_t i = 0; i < count && found.size() < limit; ++i) {
        const char* name = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(i), 0);
        if (name != nullptr && std::string_view(name).starts_with(prefix)) {
            found.emplace_back(name);
        }
    }
    return found;
}

} // namespace pellam::platform

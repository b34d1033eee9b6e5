#include "spreadsheet/zip_package.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/text.h"

namespace tallyrook {

namespace {

constexpr std::size_t kReadStep = 256 * 1024;

std::uint64_t le_at(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

// The most parts that a record ending the file's central directory claims, as the library
// would size its tables by it: every such record in the file's last 64 KiB counted, and the
// 64-bit record that one of them may point to.
Outcome<std::uint64_t> claimed_parts(int fd, std::uint64_t size) {
    constexpr std::uint64_t kTail = 65535 + 22;
    std::uint64_t start = size > kTail ? size - kTail : 0;
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    for (std::size_t done = 0; done < tail.size();) {
        ssize_t n = ::pread(fd, tail.data() + done, tail.size() - done, static_cast<off_t>(start + done));
        if (n <= 0) return fail(os_error_text(std::error_code(n < 0 ? errno : EIO, std::system_category())));
        done += static_cast<std::size_t>(n);
    }
    std::uint64_t most = 0;
    for (std::size_t at = 0; at + 22 <= tail.size(); ++at) {
        if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
        most = std::max({most, le_at(&tail[at + 8], 2), le_at(&tail[at + 10], 2)});
        // The 64-bit locator stands right before it, pointing to the 64-bit record.
        if (at < 20 || tail.compare(at - 20, 4, "PK\x06\x07") != 0) continue;
        std::uint64_t record = le_at(&tail[at - 20 + 8], 8);
        char fields[56];
        if (record > size - sizeof fields ||
            ::pread(fd, fields, sizeof fields, static_cast<off_t>(record)) != sizeof fields)
            continue;
        if (std::string_view(fields, 4) != "PK\x06\x06") continue;
        most = std::max({most, le_at(fields + 24, 8), le_at(fields + 32, 8)});
    }
    return most;
}

std::string ascii_lower(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

Outcome<std::size_t> PartReader::read(char* out, std::size_t size) {
    zip_int64_t n = zip_fread(file_.get(), out, size);
    if (n < 0) return fail(name_ + ": " + zip_file_strerror(file_.get()));
    total_ += static_cast<std::uint64_t>(n);
    *package_total_ += static_cast<std::uint64_t>(n);
    if (total_ > kMaxPartBytes) return fail(part_too_large_text(name_));
    if (*package_total_ > kMaxPackageBytes) return fail(package_cap_text(kMaxPackageBytes >> 20));
    return static_cast<std::size_t>(n);
}

Outcome<ZipPackage> ZipPackage::open(const WorkbookFile& file) {
    // The library holds a few hundred bytes for every part the package lists, before any is read.
    auto parts = claimed_parts(file.fd(), file.size());
    if (!parts) return parts.failure();
    if (*parts > kMaxPackageParts) return fail(package_parts_cap_text(kMaxPackageParts));
    // libzip takes over a descriptor of its own, reading from the file's start.
    int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return fail(os_error_text(std::error_code(errno, std::system_category())));
    ::lseek(fd, 0, SEEK_SET);
    int code = 0;
    zip_t* archive = zip_fdopen(fd, 0, &code);
    if (archive == nullptr) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    ZipPackage package;
    package.zip_.reset(archive);
    // Every name in lower case, where the first of names alike but for case counts, as the
    // library's own search finds it; then each name with backslashes by its slashes, where no
    // name took that place.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (bool backslashes : {false, true}) {
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            if (name == nullptr) continue;
            std::string key = ascii_lower(name);
            if (backslashes) {
                if (key.find('\\') == std::string::npos) continue;
                std::replace(key.begin(), key.end(), '\\', '/');
            }
            package.parts_.try_emplace(std::move(key), static_cast<zip_uint64_t>(i));
        }
    }
    return package;
}

const zip_uint64_t* ZipPackage::locate(const std::string& part) const {
    auto found = parts_.find(ascii_lower(part));
    return found == parts_.end() ? nullptr : &found->second;
}

bool ZipPackage::has(const std::string& part) const { return locate(part) != nullptr; }

Outcome<PartReader> ZipPackage::open_part(const std::string& part) const {
    const zip_uint64_t* index = locate(part);
    if (index == nullptr) return fail("the workbook has no part " + part);
    zip_file_t* file = zip_fopen_index(zip_.get(), *index, 0);
    if (file == nullptr) return fail(part + ": " + zip_strerror(zip_.get()));
    PartReader reader;
    reader.name_ = part;
    reader.file_.reset(file);
    reader.package_total_ = inflated_.get();
    return reader;
}

Outcome<bool> RecordReader::fill(std::size_t n) {
    if (end_ - pos_ >= n) return true;
    if (at_end_) return false;
    // What is left moves to the front; the buffer grows only as bytes arrive, so a record that
    // claims more than its part holds costs no more than the part.
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < n) {
        if (buffer_.size() - end_ < kReadStep) {
            std::size_t grown = std::max(2 * buffer_.size(), end_ + kReadStep);
            buffer_.resize(std::min({grown, std::max(n, end_ + kReadStep), kMaxPartBytes + kReadStep}));
        }
        auto got = part_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (!got) return got.failure();
        if (*got == 0) {
            at_end_ = true;
            return false;
        }
        end_ += *got;
    }
    return true;
}

Outcome<bool> RecordReader::next(std::uint32_t& type, std::string_view& data) {
    auto truncated = [&] { return fail(part_.name() + ": " + kRecordTruncated); };
    // A header takes at most six bytes: two of type, four of size.
    auto header = fill(6);
    if (!header) return header.failure();
    if (pos_ == end_) return false;
    auto byte = [&] { return static_cast<std::uint8_t>(buffer_[pos_++]); };
    std::uint8_t b = byte();
    type = b & 0x7F;
    if (b & 0x80) {
        if (pos_ == end_) return truncated();
        type |= static_cast<std::uint32_t>(byte() & 0x7F) << 7;
    }
    std::uint32_t size = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 21 || pos_ == end_) return truncated();
        b = byte();
        size |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    auto body = fill(size);
    if (!body) return body.failure();
    if (!*body) return truncated();
    data = std::string_view(buffer_.data() + pos_, size);
    pos_ += size;
    return true;
}

}  // namespace tallyrook

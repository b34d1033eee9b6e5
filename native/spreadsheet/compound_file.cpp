#include "spreadsheet/compound_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/text.h"
#include "spreadsheet/little_endian.h"

namespace tallyrook {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
constexpr const char* kNotCompound = "not an Excel 97-2003 workbook";
constexpr const char* kBroken = "the Excel 97-2003 container is damaged";

std::string read_error() { return os_error_text(std::error_code(errno, std::system_category())); }

// `n` bytes of the file from `offset`; what lies past its end reads as zeros, as a last sector cut
// short does.
Outcome<void> read_exactly(int fd, std::uint64_t offset, char* out, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(read_error());
        }
        if (got == 0) {
            std::memset(out, 0, n);
            return {};
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return {};
}

// A name compared as the container compares them: letters of the Latin alphabet in either case.
bool same_name(std::u16string_view a, std::u16string_view b) {
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

}  // namespace

bool is_compound_file(std::string_view head) {
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

class CompoundFile {
  public:
    CompoundFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    Outcome<void> load() {
        char header[512];
        if (size_ < sizeof header) return fail(kNotCompound);
        if (auto read = read_exactly(fd_, 0, header, sizeof header); !read) return read;
        std::string_view head(header, sizeof header);
        if (!is_compound_file(head)) return fail(kNotCompound);
        std::uint16_t shift = le16_at(head, 0x1E);
        if (shift != 9 && shift != 12) return fail(kBroken);
        sector_size_ = std::size_t{1} << shift;
        mini_cutoff_ = le32_at(head, 0x38);
        // The header takes the first sector; a last sector cut short counts whole.
        sector_count_ = size_ > sector_size_ ? (size_ - 1) / sector_size_ : 0;

        // The sectors of the allocation table: 109 listed in the header, the rest in a chain of
        // further list sectors, each ending with the number of the next.
        std::vector<std::uint32_t> fat_sectors;
        std::uint32_t fat_count = le32_at(head, 0x2C);
        if (fat_count > sector_count_) return fail(kBroken);
        for (std::size_t i = 0; i < kHeaderFatSlots && fat_sectors.size() < fat_count; ++i)
            fat_sectors.push_back(le32_at(head, 0x4C + 4 * i));
        std::uint32_t list_sector = le32_at(head, 0x44);
        std::size_t per_list = sector_size_ / 4 - 1;
        std::string sector(sector_size_, '\0');
        for (std::size_t hops = 0; fat_sectors.size() < fat_count; ++hops) {
            if (list_sector >= sector_count_ || hops > sector_count_) return fail(kBroken);
            if (auto read = read_sector(list_sector, sector.data()); !read) return read;
            for (std::size_t i = 0; i < per_list && fat_sectors.size() < fat_count; ++i)
                fat_sectors.push_back(le32_at(sector, 4 * i));
            list_sector = le32_at(sector, 4 * per_list);
        }
        // Entries past the file's last sector name nothing a chain may reach.
        for (auto s : fat_sectors) {
            if (fat_.size() >= sector_count_) break;
            if (s >= sector_count_) return fail(kBroken);
            if (auto read = read_sector(s, sector.data()); !read) return read;
            for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(le32_at(sector, 4 * i));
        }
        directory_start_ = le32_at(head, 0x30);
        mini_fat_start_ = le32_at(head, 0x3C);
        return {};
    }

    Outcome<CompoundStream> stream(const WorkbookFile& file, std::initializer_list<std::u16string_view> names) {
        // The directory, entry by entry: the root entry (whose chain holds the mini stream) and,
        // for each of the names, the first stream of that name.
        auto directory = chain(directory_start_, fat_, sector_count_);
        if (!directory) return directory.failure();
        std::vector<std::pair<std::uint32_t, std::uint64_t>> found(names.size(), {0, 0});
        std::vector<bool> seen(names.size(), false);
        std::string sector(sector_size_, '\0');
        bool have_root = false;
        std::uint32_t root_start = kEndOfChain;
        for (std::size_t k = 0; k < directory->size(); ++k) {
            if (auto read = read_sector((*directory)[k], sector.data()); !read) return read.failure();
            for (std::size_t at = 0; at + kDirectoryEntrySize <= sector_size_; at += kDirectoryEntrySize) {
                std::string_view e = std::string_view(sector).substr(at, kDirectoryEntrySize);
                if (!have_root) {
                    have_root = true;
                    root_start = le32_at(e, 0x74);
                    continue;
                }
                std::u16string name = stream_name(e);
                if (name.empty()) continue;
                std::size_t i = 0;
                for (auto wanted = names.begin(); wanted != names.end(); ++wanted, ++i) {
                    if (seen[i] || !same_name(name, *wanted)) continue;
                    seen[i] = true;
                    found[i] = {le32_at(e, 0x74), le32_at(e, 0x78)};
                }
            }
        }
        if (!have_root) return fail(kBroken);
        // The first of the names that the file holds: a file saved for two versions of Excel
        // holds both of its workbook streams.
        auto first = std::find(seen.begin(), seen.end(), true);
        if (first == seen.end()) return fail("the file holds no Excel 97-2003 workbook stream");
        auto [start, size] = found[static_cast<std::size_t>(first - seen.begin())];

        auto own = file.duplicate();
        if (!own) return own.failure();
        CompoundStream out(std::move(own).value(), sector_size_);
        out.size_ = size;
        if (size >= mini_cutoff_) {
            auto sectors = chain(start, fat_, sector_count_);
            if (!sectors) return sectors.failure();
            if (sectors->size() * std::uint64_t{sector_size_} < size) return fail(kBroken);
            sectors->resize(static_cast<std::size_t>((size + sector_size_ - 1) / sector_size_));
            out.sectors_ = std::move(sectors).value();
            return out;
        }
        // A small stream lives in the mini stream, whose sectors the root entry chains and whose
        // own allocation table the header names; its bytes are few and are read at once.
        auto container = chain(root_start, fat_, sector_count_);
        if (!container) return container.failure();
        auto table_sectors = chain(mini_fat_start_, fat_, sector_count_);
        if (!table_sectors) return table_sectors.failure();
        std::vector<std::uint32_t> mini_fat;
        std::uint64_t mini_sectors = container->size() * std::uint64_t{sector_size_ / kMiniSectorSize};
        for (auto s : *table_sectors) {
            if (mini_fat.size() >= mini_sectors) break;
            if (auto read = read_sector(s, sector.data()); !read) return read.failure();
            for (std::size_t i = 0; i < sector_size_ / 4; ++i) mini_fat.push_back(le32_at(sector, 4 * i));
        }
        auto mini = chain(start, mini_fat, mini_sectors);
        if (!mini) return mini.failure();
        if (mini->size() * kMiniSectorSize < size) return fail(kBroken);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (std::size_t k = 0; k * kMiniSectorSize < size; ++k) {
            std::uint64_t at = std::uint64_t{(*mini)[k]} * kMiniSectorSize;
            std::uint32_t holder = (*container)[static_cast<std::size_t>(at / sector_size_)];
            std::size_t n =
                std::min<std::size_t>(kMiniSectorSize, static_cast<std::size_t>(size) - k * kMiniSectorSize);
            auto read =
                read_exactly(fd_, sector_offset(holder) + at % sector_size_, bytes.data() + k * kMiniSectorSize, n);
            if (!read) return read.failure();
        }
        out.small_ = std::move(bytes);
        return out;
    }

    std::uint64_t sector_offset(std::uint32_t n) const { return std::uint64_t{sector_size_} * (std::uint64_t{n} + 1); }

  private:
    // The name of a directory entry that is a stream; empty for any other entry.
    static std::u16string stream_name(std::string_view e) {
        std::u16string name;
        std::uint16_t name_bytes = le16_at(e, 0x40);
        if (e[0x42] != 2 || name_bytes < 2 || name_bytes > 64) return name;
        for (std::size_t k = 0; k + 2 < name_bytes; k += 2) name += static_cast<char16_t>(le16_at(e, k));
        return name;
    }

    Outcome<void> read_sector(std::uint32_t n, char* out) const {
        return read_exactly(fd_, sector_offset(n), out, sector_size_);
    }

    // The sectors of the chain that starts at `start`, following `table`, among `available`
    // sectors. A chain that loops or leaves them is refused.
    static Outcome<std::vector<std::uint32_t>> chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                                     std::uint64_t available) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t s = start; s != kEndOfChain;) {
            if (s > kMaxRegularSector || s >= available || s >= table.size() || out.size() >= available)
                return fail(kBroken);
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    int fd_;
    std::uint64_t size_;
    std::size_t sector_size_ = 512;
    std::uint64_t sector_count_ = 0;
    std::uint64_t mini_cutoff_ = 4096;
    std::uint32_t directory_start_ = kEndOfChain;
    std::uint32_t mini_fat_start_ = kEndOfChain;
    std::vector<std::uint32_t> fat_;
};

Outcome<std::size_t> CompoundStream::read(std::uint64_t offset, char* out, std::size_t n) const {
    if (offset >= size_) return std::size_t{0};
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    if (sectors_.empty()) {
        std::memcpy(out, small_.data() + offset, n);
        return n;
    }
    // Runs of sectors that follow one another in the file are read at once.
    std::size_t done = 0;
    while (done < n) {
        std::size_t index = static_cast<std::size_t>(offset / sector_size_);
        std::size_t within = static_cast<std::size_t>(offset % sector_size_);
        std::size_t run = 1;
        while (index + run < sectors_.size() && sectors_[index + run] == sectors_[index] + run &&
               run * sector_size_ - within < n - done)
            ++run;
        std::size_t take = std::min(run * sector_size_ - within, n - done);
        std::uint64_t at = sector_size_ * (std::uint64_t{sectors_[index]} + 1) + within;
        if (auto read = read_exactly(file_.fd(), at, out + done, take); !read) return read.failure();
        done += take;
        offset += take;
    }
    return n;
}

Outcome<CompoundStream> open_compound_stream(const WorkbookFile& file,
                                             std::initializer_list<std::u16string_view> names) {
    // Other files are told apart by their first bytes, before anything more is read.
    char head[sizeof kSignature] = {};
    if (file.size() < sizeof head) return fail(kNotCompound);
    if (auto read = read_exactly(file.fd(), 0, head, sizeof head); !read) return read.failure();
    if (!is_compound_file(std::string_view(head, sizeof head))) return fail(kNotCompound);
    if (file.size() > kMaxCompoundFileBytes)
        return fail("the workbook is larger than " + std::to_string(kMaxCompoundFileBytes >> 20) + " MiB");
    CompoundFile compound(file.fd(), file.size());
    if (auto loaded = compound.load(); !loaded) return loaded.failure();
    return compound.stream(file, names);
}

}  // namespace tallyrook

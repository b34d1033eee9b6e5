#include "spreadsheet/compound_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "spreadsheet/little_endian.h"

namespace tallyrook {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr const char* kBroken = "the Excel 97-2003 container is damaged";

class CompoundFile {
  public:
    explicit CompoundFile(std::string bytes) : bytes_(std::move(bytes)) {}

    Outcome<void> load() {
        if (bytes_.size() < 512 || !is_compound_file(bytes_)) return fail("not an Excel 97-2003 workbook");
        std::uint16_t shift = le16_at(bytes_, 0x1E);
        if (shift != 9 && shift != 12) return fail(kBroken);
        sector_size_ = std::size_t{1} << shift;
        // A last sector cut short reads as if padded with zeros.
        bytes_.resize((bytes_.size() + sector_size_ - 1) / sector_size_ * sector_size_);
        mini_cutoff_ = le32_at(bytes_, 0x38);
        sector_count_ = bytes_.size() > sector_size_ ? (bytes_.size() - sector_size_) / sector_size_ : 0;

        // The sectors of the allocation table: 109 listed in the header, the rest in a chain of
        // further list sectors, each ending with the number of the next.
        std::vector<std::uint32_t> fat_sectors;
        std::uint32_t fat_count = le32_at(bytes_, 0x2C);
        if (fat_count > sector_count_) return fail(kBroken);
        for (std::size_t i = 0; i < kHeaderFatSlots && fat_sectors.size() < fat_count; ++i)
            fat_sectors.push_back(le32_at(bytes_, 0x4C + 4 * i));
        std::uint32_t list_sector = le32_at(bytes_, 0x44);
        std::size_t per_list = sector_size_ / 4 - 1;
        for (std::size_t hops = 0; fat_sectors.size() < fat_count; ++hops) {
            if (list_sector >= sector_count_ || hops > sector_count_) return fail(kBroken);
            std::string_view list = sector(list_sector);
            for (std::size_t i = 0; i < per_list && fat_sectors.size() < fat_count; ++i)
                fat_sectors.push_back(le32_at(list, 4 * i));
            list_sector = le32_at(list, 4 * per_list);
        }
        for (auto s : fat_sectors) {
            if (s >= sector_count_) return fail(kBroken);
            std::string_view table = sector(s);
            for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(le32_at(table, 4 * i));
        }

        auto directory = chain_bytes(le32_at(bytes_, 0x30), fat_, sector_size_, whole_file());
        if (!directory) return directory.failure();
        directory_ = std::move(directory).value();
        return {};
    }

    Outcome<std::string> stream(std::initializer_list<std::u16string_view> names) {
        std::size_t entries = directory_.size() / kDirectoryEntrySize;
        if (entries == 0) return fail(kBroken);
        // The first of the names that the file holds: a file saved for two versions of Excel
        // holds both of its workbook streams.
        std::size_t found = 0;
        for (auto it = names.begin(); it != names.end() && found == 0; ++it)
            for (std::size_t i = 1; i < entries && found == 0; ++i)
                if (stream_name(entry(i)) == *it) found = i;
        if (found == 0) return fail("the file holds no Excel 97-2003 workbook stream");

        std::string_view e = entry(found);
        std::uint64_t size = le32_at(e, 0x78);
        std::uint32_t start = le32_at(e, 0x74);
        if (size < mini_cutoff_) {
            // Small streams live in the mini stream, whose sectors the root entry chains.
            auto mini_stream = chain_bytes(le32_at(entry(0), 0x74), fat_, sector_size_, whole_file());
            if (!mini_stream) return mini_stream.failure();
            auto mini_table = chain_bytes(le32_at(bytes_, 0x3C), fat_, sector_size_, whole_file());
            if (!mini_table) return mini_table.failure();
            std::vector<std::uint32_t> mini_fat;
            for (std::size_t k = 0; k + 4 <= mini_table->size(); k += 4) mini_fat.push_back(le32_at(*mini_table, k));
            auto data = chain_bytes(start, mini_fat, 64, *mini_stream);
            if (!data) return data.failure();
            if (data->size() < size) return fail(kBroken);
            data->resize(size);
            return data;
        }
        auto data = chain_bytes(start, fat_, sector_size_, whole_file());
        if (!data) return data.failure();
        if (data->size() < size) return fail(kBroken);
        data->resize(size);
        return data;
    }

  private:
    // The name of a directory entry that is a stream; empty for any other entry.
    static std::u16string stream_name(std::string_view e) {
        std::u16string name;
        std::uint16_t name_bytes = le16_at(e, 0x40);
        if (e[0x42] != 2 || name_bytes < 2 || name_bytes > 64) return name;
        for (std::size_t k = 0; k + 2 < name_bytes; k += 2) name += static_cast<char16_t>(le16_at(e, k));
        return name;
    }

    std::string_view whole_file() const { return std::string_view(bytes_).substr(sector_size_); }
    std::string_view sector(std::uint32_t n) const {
        return std::string_view(bytes_).substr(sector_size_ * (std::size_t{n} + 1), sector_size_);
    }
    std::string_view entry(std::size_t i) const {
        return std::string_view(directory_).substr(i * kDirectoryEntrySize, kDirectoryEntrySize);
    }

    // The bytes of the chain that starts at `start`, following `table`, in sectors of `size`
    // bytes taken from `area`. A chain that loops or leaves the area is refused.
    static Outcome<std::string> chain_bytes(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                            std::size_t size, std::string_view area) {
        std::string out;
        std::size_t available = area.size() / size;
        for (std::uint32_t s = start; s != kEndOfChain;) {
            if (s > kMaxRegularSector || s >= available || s >= table.size() || out.size() / size >= available)
                return fail(kBroken);
            out.append(area.substr(std::size_t{s} * size, size));
            s = table[s];
        }
        return out;
    }

    std::string bytes_;
    std::size_t sector_size_ = 512;
    std::size_t sector_count_ = 0;
    std::uint64_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::string directory_;
};

}  // namespace

bool is_compound_file(std::string_view head) {
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

Outcome<std::string> read_compound_stream(const std::string& path, std::initializer_list<std::u16string_view> names) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail("the file cannot be read");
    auto size = static_cast<std::uint64_t>(in.tellg());
    // Other files are told apart by their first bytes, before anything more is read.
    char head[8] = {};
    in.seekg(0);
    if (!in.read(head, sizeof head) || !is_compound_file(std::string_view(head, sizeof head)))
        return fail("not an Excel 97-2003 workbook");
    if (size > kMaxCompoundFileBytes)
        return fail("the workbook is larger than " + std::to_string(kMaxCompoundFileBytes >> 20) + " MiB");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return fail("the file cannot be read");
    CompoundFile file(std::move(bytes));
    if (auto loaded = file.load(); !loaded) return loaded.failure();
    return file.stream(names);
}

}  // namespace tallyrook

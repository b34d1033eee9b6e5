#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/outcome.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

// One part of a package, inflated as it is read. The inflated bytes are counted as they come,
// for the part and for its package: a part that grows beyond kMaxPartBytes, or one that takes
// the package's parts together beyond kMaxPackageBytes, is refused whatever the headers claim,
// so a zip bomb costs no more than the reader's own buffer, and reading a part once for each of
// many sheets no more than a few seconds. Reads from the package it came from, which must
// outlive it.
class PartReader {
  public:
    const std::string& name() const { return name_; }
    // Up to `size` further bytes into `out`; 0 at the end of the part.
    Outcome<std::size_t> read(char* out, std::size_t size);

  private:
    friend class ZipPackage;
    struct Close {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    std::string name_;
    std::unique_ptr<zip_file_t, Close> file_;
    std::uint64_t total_ = 0;
    std::uint64_t* package_total_ = nullptr;
};

// A zipped workbook (Office Open XML, Excel binary or OpenDocument), opened read-only; its
// parts are read in steps, never whole.
class ZipPackage {
  public:
    static Outcome<ZipPackage> open(const WorkbookFile& file);

    // Parts are found by name without regard to the case of its ASCII letters; a part whose
    // name has backslashes for slashes, as some exporters write them, is found by its name with
    // slashes when no part has that name. Finding one costs the same however many parts the
    // package lists.
    bool has(const std::string& part) const;
    Outcome<PartReader> open_part(const std::string& part) const;

  private:
    struct Close {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };
    const zip_uint64_t* locate(const std::string& part) const;
    std::unique_ptr<zip_t, Close> zip_;
    std::unordered_map<std::string, zip_uint64_t> parts_;                           // by name, in lower case
    std::unique_ptr<std::uint64_t> inflated_ = std::make_unique<std::uint64_t>(0);  // by all its parts
};

// A part's records of the Excel binary form, read in steps: each a record type and a size, both
// written in 7-bit groups, then the data.
class RecordReader {
  public:
    explicit RecordReader(PartReader part) : part_(std::move(part)) {}
    // The next record, its data valid until the next call: false at the end of the part; a
    // failure when the part ends inside a record.
    Outcome<bool> next(std::uint32_t& type, std::string_view& data);

  private:
    // Whether `n` bytes are buffered from pos_ on, reading more as needed.
    Outcome<bool> fill(std::size_t n);
    PartReader part_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

// The message of a record that the end of its part cuts short.
inline constexpr const char* kRecordTruncated = "a record ends early";

}  // namespace tallyrook

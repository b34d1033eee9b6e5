#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

// The file system inside a compound file, the container of Excel 97-2003 workbooks: sectors
// chained through an allocation table, a directory of named streams, and small streams kept in
// a mini stream of 64-byte sectors.

// Files larger than this are refused before their streams are read.
inline constexpr std::uint64_t kMaxCompoundFileBytes = 128u << 20;

// True when the bytes begin with the compound-file signature.
bool is_compound_file(std::string_view head);

// One stream of a compound file, read from the file as its bytes are asked for: what it costs in
// memory is a number for each of its sectors, never its bytes. Reads a file of its own, which
// stays open as long as the stream.
class CompoundStream {
  public:
    std::uint64_t size() const { return size_; }
    // Up to `n` bytes from `offset` into `out`: fewer only at the stream's end. Fails when the
    // file cannot be read.
    Outcome<std::size_t> read(std::uint64_t offset, char* out, std::size_t n) const;

  private:
    friend class CompoundFile;
    CompoundStream(WorkbookFile file, std::size_t sector_size) : file_(std::move(file)), sector_size_(sector_size) {}
    WorkbookFile file_;
    std::size_t sector_size_;
    std::uint64_t size_ = 0;
    std::vector<std::uint32_t> sectors_;  // of a stream in regular sectors, in order
    std::string small_;                   // the bytes of a stream kept in the mini stream
};

// The stream named by the first of `names` that the file holds, names compared without regard to
// letter case as the container compares them ("Workbook", "WORKBOOK"). Fails with a reader's
// message for a file that is not a compound file, a broken one, or one without such a stream.
Outcome<CompoundStream> open_compound_stream(const WorkbookFile& file,
                                             std::initializer_list<std::u16string_view> names);

}  // namespace tallyrook

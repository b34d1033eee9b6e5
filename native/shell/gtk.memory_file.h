#pragma once

// Files kept in the program's memory, which GTK writes through GIO by their URI as it writes any
// file: GTK's "Print to File" printer writes its file on the main thread, a piece at a time, and
// a print given one of these writes nothing to any disk and waits for none.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tallyrook {

class MemoryFile {
  public:
    // A new empty file in memory, standing in for the file `target`: written by its URI (of a
    // scheme of the program's own), it reports `target`'s URI as its own, so that what GTK notes
    // of the file it wrote (the recently used files) names `target`. Answers null when GIO takes
    // no scheme of the program's own.
    static std::unique_ptr<MemoryFile> create(const std::filesystem::path& target);
    // Its URI names nothing from then on.
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& uri() const { return uri_; }
    // What has been written to it, taken out; none unless it was written whole (written to its
    // end and closed, without a failed write).
    std::optional<std::string> take();

    struct Bytes;

  private:
    MemoryFile(std::uint64_t id, std::string uri, std::shared_ptr<Bytes> bytes);
    std::uint64_t id_;
    std::string uri_;
    std::shared_ptr<Bytes> bytes_;
};

}  // namespace tallyrook

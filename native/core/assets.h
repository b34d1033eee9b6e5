#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallyrook {

// One file of the web build, stored as a brotli stream under its key ("/assets/x.js").
struct EmbeddedFile {
    std::string_view key;
    const unsigned char* data;
    std::size_t size;
};

using AssetTable = std::span<const EmbeddedFile>;

// The table generated from web/dist when the program is built.
AssetTable embedded_assets();

struct ServedAsset {
    std::string body;
    std::string content_type;
    const EmbeddedFile* file = nullptr;  // the stored file answered; none for the empty answer
};

// The decompressed bytes of the file under exactly this key, or nothing (also when the
// stored stream does not decompress).
std::optional<std::string> lookup_asset(AssetTable table, std::string_view key);

// Answers one request of the application origin. `address` is what follows the origin
// (path, query and fragment). Every address is answered: a path that names no file gets the
// entry page. The caller adds Access-Control-Allow-Origin with the requesting page's origin.
ServedAsset resolve_asset(AssetTable table, std::string_view address);

// The same answers for a host that serves many requests: every file is decoded once, on first
// use, and kept. Safe to use from several threads.
class AssetCache {
  public:
    explicit AssetCache(AssetTable table) : table_(table) {}
    ServedAsset resolve(std::string_view address);

  private:
    AssetTable table_;
    std::mutex mutex_;
    std::map<const EmbeddedFile*, std::optional<std::string>> decoded_;
};

}  // namespace tallyrook

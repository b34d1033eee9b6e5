/*
 * Answers web addresses from a table of brotli-compressed files. An address loses its query,
 * fragment and one trailing slash, is percent-decoded, and becomes four candidate names ending
 * with the entry page; the first one that is stored and decompresses supplies the body. The
 * content type comes from the leading bytes, or else from the extension of the requested path.
 * resolve_asset decompresses anew on each call, while AssetCache gives the same routine a decoder
 * that keeps its results under a mutex.
 */
#include "core/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/text.h"

namespace tallyrook {

namespace {

std::optional<std::string> decompress(const EmbeddedFile& file) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;
    std::string out;
    std::array<std::uint8_t, 64 * 1024> chunk;
    const std::uint8_t* next_in = file.data;
    std::size_t avail_in = file.size;
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t avail_out = chunk.size();
        auto result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
        // Input left over after success means that bytes follow the end of the stream; such a file
        // counts as not decodable.
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return avail_in == 0 ? std::optional(std::move(out)) : std::nullopt;
        if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
        // The whole input was offered at the start, so a request for more means the stream is cut
        // short.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::nullopt;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text and be hexadecimal; otherwise, as in "%zz" or a
        // final "%4", the percent sign is kept as an ordinary character. "%2E" gives 2 * 16 + 14 =
        // 46, a dot.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    // Repaired only once the whole text is decoded, because one UTF-8 character may be spread over
    // several escapes.
    return utf8_lossy(out);
}

// Parts split at "/" or "\", joined with "/", one "/" in front; "." and ".." stay as written.
std::string key_of(std::string_view candidate) {
    std::string key = "/";
    for (char c : candidate) key.push_back(c == '\\' ? '/' : c);
    return key;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Recognises content by its leading bytes: HTML markup, XML, shell scripts and common
// binary formats. Nothing (or plain text) recognised gives an empty answer.
std::string sniff(std::string_view bytes) {
    // The entry containing zero bytes states its length: a view built from the bare literal would
    // end at the first zero, be empty, and match every input.
    static constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", "image/png"},
        {"\xFF\xD8\xFF", "image/jpeg"},
        {"GIF87a", "image/gif"},
        {"GIF89a", "image/gif"},
        {"%PDF-", "application/pdf"},
        {"PK\x03\x04", "application/zip"},
        {"\x1F\x8B\x08", "application/gzip"},
        {"wOFF", "font/woff"},
        {"wOF2", "font/woff2"},
        {"RIFF", "image/webp"},
        {std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    };
    for (auto [sig, type] : kSignatures)
        if (bytes.substr(0, sig.size()) == sig) return std::string(type);
    if (bytes.substr(0, 2) == "#!") return "text/x-shellscript";
    std::size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    std::string_view rest = bytes.substr(i);
    if (starts_with_ci(rest, "<?xml")) return "text/xml";
    static constexpr std::string_view kHtmlStarts[] = {
        "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table", "<a",
        "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<!--"};
    // A tag counts only when a space or ">" follows it. For "<body>", "<b" matches but is followed
    // by "o" and is passed over; "<body" is then followed by ">". The comment opener needs no such
    // ending.
    for (auto tag : kHtmlStarts) {
        if (!starts_with_ci(rest, tag)) continue;
        if (tag == "<!--") return "text/html";
        char after = rest.size() > tag.size() ? rest[tag.size()] : '\0';
        if (after == ' ' || after == '>') return "text/html";
    }
    return {};
}

std::string type_by_extension(std::string_view path) {
    // The dot is looked for in the last path part only, so "v1.2/readme" has no extension.
    auto slash = path.find_last_of("/\\");
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"js", "text/javascript"}, {"mjs", "text/javascript"},   {"css", "text/css"},      {"html", "text/html"},
        {"htm", "text/html"},      {"json", "application/json"}, {"svg", "image/svg+xml"}, {"png", "image/png"},
        {"ico", "image/x-icon"},   {"woff", "font/woff"},        {"woff2", "font/woff2"},  {"txt", "text/plain"},
        {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"},       {"webp", "image/webp"},
    };
    for (auto [e, type] : kTypes)
        if (ext == e) return std::string(type);
    // An extension that is not known counts as none.
    return "text/html";
}

}  // namespace

namespace {

const EmbeddedFile* find_file(AssetTable table, std::string_view key) {
    auto it = std::find_if(table.begin(), table.end(), [&](const EmbeddedFile& f) { return f.key == key; });
    return it == table.end() ? nullptr : &*it;
}

// The candidate files of an address in order, each answered by the first one whose stored
// stream decodes; `decode(file)` gives the decoded bytes or nothing.
template <class Decode>
ServedAsset resolve_with(AssetTable table, std::string_view address, Decode&& decode) {
    // Cut before percent-decoding, so an escaped "?" or "#" (%3F, %23) stays part of the name.
    std::string_view raw = address.substr(0, address.find_first_of("?#"));
    if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
    std::string path = percent_decode(raw);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    // "/docs/" has become "docs" by now and tries docs, docs.html, docs/index.html and finally
    // index.html.
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
    for (const auto& candidate : candidates) {
        std::string key = key_of(candidate);
        const EmbeddedFile* file = find_file(table, key);
        if (file == nullptr) continue;
        auto bytes = decode(*file);
        if (!bytes) continue;
        ServedAsset served;
        served.body = key.ends_with(".html") ? utf8_lossy(*bytes) : std::string(*bytes);
        served.content_type = sniff(served.body);
        // The bytes are asked first because the body may not be the file requested: a missing
        // "/assets/x.js" gets the entry page, whose markup gives text/html where the extension
        // would give text/javascript.
        if (served.content_type.empty()) served.content_type = type_by_extension(path);
        served.file = file;
        return served;
    }
    return ServedAsset{"", "text/html", nullptr};
}

}  // namespace

std::optional<std::string> lookup_asset(AssetTable table, std::string_view key) {
    const EmbeddedFile* file = find_file(table, key);
    if (file == nullptr) return std::nullopt;
    return decompress(*file);
}

ServedAsset resolve_asset(AssetTable table, std::string_view address) {
    return resolve_with(table, address, [](const EmbeddedFile& file) { return decompress(file); });
}

ServedAsset AssetCache::resolve(std::string_view address) {
    // The returned reference is read after the lock is released. This works because map nodes stay
    // in place when others are added, and an entry is not written again once filled.
    return resolve_with(table_, address, [this](const EmbeddedFile& file) -> const std::optional<std::string>& {
        std::lock_guard<std::mutex> hold(mutex_);
        // A failed decode leaves the entry empty and is remembered too. Decompressing under the
        // mutex keeps another thread from finding an entry that is added but not yet filled.
        auto [it, added] = decoded_.try_emplace(&file);
        if (added) it->second = decompress(file);
        return it->second;
    });
}

}  // namespace tallyrook

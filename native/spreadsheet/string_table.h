#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "spreadsheet/texts.h"

namespace tallyrook {

// A workbook's table of shared texts may hold so much, its texts and four bytes for each
// together: more than any answer may hold, but a file may hold a table that its cells use in
// part.
inline constexpr std::uint64_t kMaxSharedTextBytes = 64ull << 20;

// Texts kept end to end in one buffer: a table of millions of short texts costs their bytes
// and four bytes each rather than a string object each. The offsets grow in blocks, never copied
// as a whole.
class StringTable {
  public:
    // Appends to the text being built.
    void append(std::string_view piece) { text_.append(piece); }
    // The text being built, to be rewritten in place.
    char* building() { return text_.data() + start(); }
    std::size_t building_size() const { return text_.size() - start(); }
    // Ends the text being built, cut to its first `size` bytes.
    void close(std::size_t size) {
        text_.resize(start() + size);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    void close() { close(building_size()); }
    // Appends a whole text.
    void add(std::string_view text) {
        append(text);
        close();
    }
    // Whether the table, with the text being built, is still within kMaxSharedTextBytes; a
    // reader stops at once when it is not, so the offsets never pass 32 bits.
    bool within_limit() const { return text_.size() + 4 * std::uint64_t{ends_.size()} <= kMaxSharedTextBytes; }
    // Gives back the room kept for growth, once every text is in.
    void shrink() {
        text_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t index) const {
        std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }

  private:
    std::size_t start() const { return ends_.empty() ? 0 : ends_.back(); }
    std::string text_;
    std::deque<std::uint32_t> ends_;
};

}  // namespace tallyrook

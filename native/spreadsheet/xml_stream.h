#pragma once

// The XML parts of a zipped workbook, parsed with expat as they are inflated: a reader keeps
// what it needs of each event, so a part costs memory for what the reader keeps, never for its
// size or its markup.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "spreadsheet/zip_package.h"

namespace tallyrook {

// What a parse may cost beyond what its reader keeps: elements nested deeper than this, and
// parser memory beyond this (a start tag, comment or instruction has to be held whole, and
// every element and attribute name is kept), refuse the part.
inline constexpr int kMaxXmlDepth = 256;
inline constexpr std::size_t kMaxXmlParserBytes = 32u << 20;

// The element's name without its namespace prefix, so that "x:row" and "row" compare alike.
inline std::string_view local_name(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The attributes of a start tag: names as written and their values.
class XmlAttributes {
  public:
    explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
    // The value of the attribute of exactly that name, or null.
    const char* operator[](std::string_view name) const;
    // The value of the first attribute whose name without its prefix is `local`, or null.
    const char* local(std::string_view local) const;

  private:
    const char** pairs_;
};

// What a handler answers to each event: go on, pause the parse (the next run goes on from
// there), or stop it for good.
enum class XmlStep { next, pause, stop };

// Receives the events of one part in document order, each element with its depth (1 for the
// root). Character data may come in several pieces.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual XmlStep start(int depth, std::string_view name, const XmlAttributes& attributes) = 0;
    virtual XmlStep end(int depth, std::string_view name) = 0;
    virtual XmlStep text(std::string_view piece) = 0;
};

// How a run of the parse ended.
enum class XmlEnd { finished, paused, stopped };

// One part being parsed. A document type that declares entities is refused (nothing is ever
// expanded or fetched), and so is a part nested or sized beyond the limits above.
class XmlStream {
  public:
    // The handler and the package must outlive the stream.
    static Outcome<XmlStream> open(const ZipPackage& package, const std::string& part, XmlHandler& handler);
    XmlStream(XmlStream&&) noexcept;
    XmlStream& operator=(XmlStream&&) noexcept;
    ~XmlStream();

    // Parses on from where the last run paused until the part ends or the handler pauses or
    // stops the parse; fails on XML that is not well-formed, on a refusal, or when the part
    // cannot be read.
    Outcome<XmlEnd> run();

    struct State;

  private:
    explicit XmlStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Parses the part with the handler to its end or until the handler stops.
Outcome<XmlEnd> parse_part(const ZipPackage& package, const std::string& part, XmlHandler& handler);

// A decimal attribute as an unsigned number: white space before it, a "+" and what follows the
// digits are allowed, a negative number or none reads 0, and a number too large saturates.
std::uint64_t parse_unsigned(const char* text, std::uint64_t max);

// The text as it goes into a message: whole when short, else its start and "...".
std::string excerpt(std::string_view text);

}  // namespace tallyrook

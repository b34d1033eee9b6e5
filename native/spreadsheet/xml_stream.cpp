/*
 * Runs expat over one part of a package, a buffer at a time, and passes elements and text to an
 * XmlHandler, whose answer lets the parse go on, pause or stop. open() builds a State on the heap,
 * because expat keeps its address and the stream itself may be moved. run() feeds the parser until
 * the part ends, the handler halts it or something fails; a final outcome is stored and repeated
 * by later calls, while a pause is resumed. The handler is held by pointer only and must outlive
 * the stream. expat's memory is charged to the State whose call is running on the thread, up to
 * kMaxXmlParserBytes.
 */
#include "spreadsheet/xml_stream.h"

#include <expat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tallyrook {

namespace {

constexpr int kParseStep = 256 * 1024;

// ---- parser memory ----
// expat takes its memory through functions without a context, so the parse that is running on
// this thread names the account its allocations are charged to; each block remembers its
// account, so it is returned there whichever thread frees it.

struct ParserMemory {
    // Counts the bytes expat asked for, without the Block headers, and never exceeds
    // kMaxXmlParserBytes, so the subtractions from that cap cannot wrap.
    std::size_t used = 0;
};

// Null outside a ChargeTo scope; a block allocated then belongs to no account and has no cap.
thread_local ParserMemory* charged_memory = nullptr;

// Aligned for any type, so that the memory right after the header, which expat receives, is
// aligned as malloc's would be.
struct alignas(std::max_align_t) Block {
    std::size_t size;
    ParserMemory* account;
};

void* parser_malloc(std::size_t size) {
    ParserMemory* account = charged_memory;
    // Compared by subtraction, since used + size could overflow for a huge request.
    if (account != nullptr && size > kMaxXmlParserBytes - account->used) return nullptr;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) return nullptr;
    block->size = size;
    block->account = account;
    if (account != nullptr) account->used += size;
    return block + 1;
}

void parser_free(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<Block*>(pointer) - 1;
    if (block->account != nullptr) block->account->used -= block->size;
    std::free(block);
}

void* parser_realloc(void* pointer, std::size_t size) {
    if (pointer == nullptr) return parser_malloc(size);
    auto* block = static_cast<Block*>(pointer) - 1;
    ParserMemory* account = block->account;
    std::size_t old_size = block->size;
    // Only growth is tested, against the block's own account. With used at 1000, a block going
    // from 200 to 500 needs room for 300 and leaves used at 1300. On failure the old block and its
    // charge stay as they were, as realloc promises.
    if (account != nullptr && size > old_size && size - old_size > kMaxXmlParserBytes - account->used) return nullptr;
    auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
    if (moved == nullptr) return nullptr;
    moved->size = size;
    if (account != nullptr) account->used = account->used - old_size + size;
    return moved + 1;
}

const XML_Memory_Handling_Suite kParserMemorySuite{&parser_malloc, &parser_realloc, &parser_free};

// Charges the parser calls in its scope to one account.
class ChargeTo {
  public:
    // Remembers the account before it, so scopes may nest, as when a handler runs another stream
    // on the same thread.
    explicit ChargeTo(ParserMemory& account) : previous_(charged_memory) { charged_memory = &account; }
    ~ChargeTo() { charged_memory = previous_; }
    ChargeTo(const ChargeTo&) = delete;
    ChargeTo& operator=(const ChargeTo&) = delete;

  private:
    ParserMemory* previous_;
};

}  // namespace

const char* XmlAttributes::operator[](std::string_view name) const {
    for (const char** a = pairs_; *a != nullptr; a += 2)
        if (name == a[0]) return a[1];
    return nullptr;
}

const char* XmlAttributes::local(std::string_view local) const {
    for (const char** a = pairs_; *a != nullptr; a += 2)
        if (local_name(a[0]) == local) return a[1];
    return nullptr;
}

struct XmlStream::State {
    ParserMemory memory;  // outlives the parser, whose blocks point to it
    XML_Parser parser = nullptr;
    PartReader part;
    XmlHandler* handler = nullptr;
    int depth = 0;
    bool final_fed = false;  // the part's end has been handed to the parser
    bool suspended = false;  // the parser is paused and goes on at the next run
    bool stopped = false;    // the handler stopped the parse
    std::string refusal;     // why the parse was refused, when it was
    std::optional<Outcome<XmlEnd>> ended;

    explicit State(PartReader reader) : part(std::move(reader)) {}
    ~State() {
        if (parser != nullptr) XML_ParserFree(parser);
    }

    // expat may still deliver a callback after XML_StopParser, so each callback asks this first
    // and the handler hears nothing more once halted.
    bool halted() const { return stopped || !refusal.empty(); }

    void refuse(std::string why) {
        refusal = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }

    void obey(XmlStep step) {
        if (step == XmlStep::stop) {
            stopped = true;
            XML_StopParser(parser, XML_FALSE);
        } else if (step == XmlStep::pause) {
            XML_ParsingStatus status;
            XML_GetParsingStatus(parser, &status);
            // A callback may still arrive after a pause, such as the end of an empty element, and
            // suspending an already suspended parser is an error in expat.
            if (status.parsing == XML_PARSING) XML_StopParser(parser, XML_TRUE);
        }
    }

    static void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        if (s.halted()) return;
        if (++s.depth > kMaxXmlDepth) {
            s.refuse(s.part.name() + " nests elements more than " + std::to_string(kMaxXmlDepth) + " levels deep");
            return;
        }
        s.obey(s.handler->start(s.depth, name, XmlAttributes(attributes)));
    }

    static void on_end(void* data, const XML_Char* name) {
        auto& s = *static_cast<State*>(data);
        if (s.halted()) return;
        // The handler gets the depth that start() had for this element; the count drops
        // afterwards.
        s.obey(s.handler->end(s.depth--, name));
    }

    static void on_text(void* data, const XML_Char* text, int length) {
        auto& s = *static_cast<State*>(data);
        if (s.halted()) return;
        s.obey(s.handler->text(std::string_view(text, static_cast<std::size_t>(length))));
    }

    // Entities are never expanded: a document that declares one is refused, which also rules
    // out external entities and entity expansion bombs.
    static void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
        auto& s = *static_cast<State*>(data);
        if (s.halted()) return;
        s.refuse(s.part.name() + " declares an entity, which a workbook never needs");
    }

    // How a call of the parser ended; nothing while the part goes on.
    std::optional<Outcome<XmlEnd>> settle(XML_Status status) {
        if (status == XML_STATUS_SUSPENDED) {
            suspended = true;
            return XmlEnd::paused;
        }
        // A stop from a callback also surfaces as an error status, so our own reasons are looked
        // at before expat's error code.
        if (status == XML_STATUS_ERROR) {
            if (!refusal.empty()) return ended = fail(refusal);
            if (stopped) return ended = XmlEnd::stopped;
            XML_Error code = XML_GetErrorCode(parser);
            if (code == XML_ERROR_NO_MEMORY)
                return ended = fail(part.name() + " needs more than " + std::to_string(kMaxXmlParserBytes >> 20) +
                                    " MiB of memory to parse");
            return ended = fail(part.name() + ": " + XML_ErrorString(code) + " at offset " +
                                std::to_string(XML_GetCurrentByteIndex(parser)));
        }
        // A pause in the last buffer is covered too: final_fed stays set, so the resumed call that
        // completes it finishes the part.
        if (final_fed) return ended = XmlEnd::finished;
        return std::nullopt;
    }
};

XmlStream::XmlStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, because unique_ptr must be able to delete it.
XmlStream::XmlStream(XmlStream&&) noexcept = default;
XmlStream& XmlStream::operator=(XmlStream&&) noexcept = default;
XmlStream::~XmlStream() = default;

Outcome<XmlStream> XmlStream::open(const ZipPackage& package, const std::string& part, XmlHandler& handler) {
    auto reader = package.open_part(part);
    if (!reader) return reader.failure();
    auto state = std::make_unique<State>(std::move(reader).value());
    ChargeTo charge(state->memory);
    // No encoding is forced: the document's own declaration or byte order mark tells it.
    state->parser = XML_ParserCreate_MM(nullptr, &kParserMemorySuite, nullptr);
    if (state->parser == nullptr) return fail(part + ": out of memory");
    state->handler = &handler;
    XML_SetUserData(state->parser, state.get());
    XML_SetElementHandler(state->parser, &State::on_start, &State::on_end);
    XML_SetCharacterDataHandler(state->parser, &State::on_text);
    XML_SetEntityDeclHandler(state->parser, &State::on_entity);
    return XmlStream(std::move(state));
}

Outcome<XmlEnd> XmlStream::run() {
    State& s = *state_;
    if (s.ended) return *s.ended;
    ChargeTo charge(s.memory);
    if (s.suspended) {
        s.suspended = false;
        // The rest of the paused buffer has to be parsed first, as expat gives out no new buffer
        // while suspended.
        if (auto end = s.settle(XML_ResumeParser(s.parser))) return *end;
    }
    while (true) {
        void* buffer = XML_GetBuffer(s.parser, kParseStep);
        // settle() always has an outcome for an error status, so it can be dereferenced here.
        if (buffer == nullptr) return *s.settle(XML_STATUS_ERROR);
        auto got = s.part.read(static_cast<char*>(buffer), kParseStep);
        if (!got) return *(s.ended = got.failure());
        // An empty read marks the end of the part. It is still handed over as the final buffer,
        // which is when expat reports elements left open.
        s.final_fed = *got == 0;
        if (auto end = s.settle(XML_ParseBuffer(s.parser, static_cast<int>(*got), s.final_fed))) return *end;
    }
}

// Pauses are resumed at once. A stop by the handler comes back as a success, so callers check what
// the handler recorded.
Outcome<XmlEnd> parse_part(const ZipPackage& package, const std::string& part, XmlHandler& handler) {
    auto stream = XmlStream::open(package, part, handler);
    if (!stream) return stream.failure();
    while (true) {
        auto end = stream->run();
        if (!end || *end != XmlEnd::paused) return end;
    }
}

std::uint64_t parse_unsigned(const char* text, std::uint64_t max) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    std::uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        // Holds at max instead of overflowing. With max 255 and value 25, a digit 5 gives (255 -
        // 5) / 10 = 25 and so 255 exactly; a digit 6 gives 24, which 25 exceeds, so the result is
        // max.
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return negative ? 0 : value;
}

std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return std::string(text);
    // Moves the cut back to the start of a UTF-8 character. If a three-byte character begins at
    // byte 39, byte 40 is a continuation byte, so the cut becomes 39 and the character is left out
    // whole.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace tallyrook

#include "shell/plugin_calls.h"

#include <algorithm>
#include <cctype>

#include "core/call_router.h"
#include "core/json_read.h"

namespace tallyrook {

namespace {

using nlohmann::json;

// Reads the optional member `field` of the object `object` with Reader<T>; absent and null
// give nothing.
template <class T>
Outcome<std::optional<T>> optional_field(const json& object, std::string_view field) {
    auto it = object.find(field);
    if (it == object.end() || it->is_null()) return std::optional<T>{};
    auto value = Reader<T>::read(*it);
    if (!value) return value.failure();
    return std::optional<T>(std::move(value).value());
}

// The `options` object of a call: required, and a map.
Outcome<json> options_of(const Call& call) {
    auto options = decode_argument<json>(call, call.name, "options");
    if (!options) return options;
    if (!options->is_object())
        return fail(argument_failure("options", call.name, json_read::invalid_type(*options, "a map")));
    return options;
}

Outcome<std::vector<FileFilter>> read_filters(const json& options) {
    std::vector<FileFilter> filters;
    auto it = options.find("filters");
    if (it == options.end() || it->is_null()) return filters;
    if (!it->is_array()) return fail(json_read::invalid_type(*it, "a sequence"));
    for (const auto& entry : *it) {
        if (!entry.is_object()) return fail(json_read::invalid_type(entry, "struct DialogFilter"));
        FileFilter filter;
        auto name = entry.find("name");
        if (name == entry.end()) return fail(json_read::missing_field("name"));
        auto name_text = json_read::text(*name);
        if (!name_text) return name_text.failure();
        filter.name = std::move(*name_text);
        auto extensions = entry.find("extensions");
        if (extensions == entry.end()) return fail(json_read::missing_field("extensions"));
        auto list = Reader<std::vector<std::string>>::read(*extensions);
        if (!list) return list.failure();
        filter.extensions = std::move(*list);
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Reads each named part of the options in turn; the first fault fails the call.
class OptionsReader {
  public:
    OptionsReader(const Call& call, const json& options) : call_(call), options_(options) {}

    template <class T>
    void optional(std::string_view field, std::optional<T>& out) {
        if (failure_) return;
        auto value = optional_field<T>(options_, field);
        if (!value)
            failure_ = fail(argument_failure("options", call_.name, value.error()));
        else
            out = std::move(*value);
    }
    void filters(std::vector<FileFilter>& out) {
        if (failure_) return;
        auto value = read_filters(options_);
        if (!value)
            failure_ = fail(argument_failure("options", call_.name, value.error()));
        else
            out = std::move(*value);
    }
    void fault(std::string reason) {
        if (!failure_) failure_ = fail(argument_failure("options", call_.name, reason));
    }
    const std::optional<Failure>& failure() const { return failure_; }

  private:
    const Call& call_;
    const json& options_;
    std::optional<Failure> failure_;
};

bool has_scheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

}  // namespace

Outcome<OpenDialogOptions> open_dialog_options(const Call& call) {
    auto options = options_of(call);
    if (!options) return options.failure();
    OpenDialogOptions out;
    OptionsReader read(call, *options);
    std::optional<bool> multiple;
    read.optional("multiple", multiple);
    read.filters(out.filters);
    read.optional("defaultPath", out.default_path);
    read.optional("title", out.title);
    if (read.failure()) return *read.failure();
    out.multiple = multiple.value_or(false);
    return out;
}

Outcome<SaveDialogOptions> save_dialog_options(const Call& call) {
    auto options = options_of(call);
    if (!options) return options.failure();
    SaveDialogOptions out;
    OptionsReader read(call, *options);
    read.filters(out.filters);
    read.optional("defaultPath", out.default_path);
    read.optional("title", out.title);
    if (read.failure()) return *read.failure();
    return out;
}

Outcome<WindowOptions> window_options(const Call& call) {
    auto options = options_of(call);
    if (!options) return options.failure();
    WindowOptions out;
    OptionsReader read(call, *options);
    std::optional<std::string> label, url;
    read.optional("label", label);
    read.optional("url", url);
    read.optional("title", out.title);
    read.optional("width", out.width);
    read.optional("height", out.height);
    read.optional("x", out.x);
    read.optional("y", out.y);
    if (!read.failure() && (!label || label->empty())) read.fault("a window needs a label");
    if (!read.failure() && ((out.width && *out.width < 1) || (out.height && *out.height < 1)))
        read.fault("a window needs a width and height of at least 1");
    std::optional<std::string> resolved;
    if (!read.failure()) {
        resolved = app_url(url.value_or(""));
        if (!resolved) read.fault("the page " + *url + " is not on the application origin");
    }
    if (read.failure()) return *read.failure();
    out.label = std::move(*label);
    out.url = std::move(*resolved);
    return out;
}

Outcome<PrintPage> print_page(const Call& call) {
    PrintPage page;
    auto orientation = decode_argument<std::optional<std::string>>(call, call.name, "orientation");
    if (!orientation) return orientation.failure();
    if (*orientation && **orientation != "portrait" && **orientation != "landscape")
        return fail(argument_failure("orientation", call.name, "expected \"portrait\" or \"landscape\""));
    page.landscape = *orientation == "landscape";
    auto margin = decode_argument<std::optional<double>>(call, call.name, "margin");
    if (!margin) return margin.failure();
    // A quarter of A4's width leaves half the paper to print on.
    if (*margin && !(**margin >= 0 && **margin <= 52.5))
        return fail(argument_failure("margin", call.name, "expected millimetres from 0 to 52.5"));
    page.margin_mm = margin->value_or(page.margin_mm);
    auto file_name = decode_argument<std::optional<std::string>>(call, call.name, "fileName");
    if (!file_name) return file_name.failure();
    page.file_name = std::move(*file_name);
    auto paper_fault = decode_argument<std::optional<std::string>>(call, call.name, "paperFault");
    if (!paper_fault) return paper_fault.failure();
    page.paper_fault = std::move(*paper_fault);
    return page;
}

std::string paper_fault_line(std::string_view fault) {
    constexpr std::size_t kMostBytes = 1000;
    std::string line = "tallyrook: ";
    std::size_t end = std::min(fault.size(), kMostBytes);
    // Not in the middle of a character: UTF-8 continuation bytes are 10xxxxxx.
    while (end < fault.size() && end > 0 && (static_cast<unsigned char>(fault[end]) & 0xC0) == 0x80) --end;
    for (char c : fault.substr(0, end)) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    return line + "\n";
}

std::optional<std::string> print_file_name(std::string_view proposed) {
    std::string name;
    for (char c : proposed) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        if (name.empty() && (c == '.' || c == ' ')) continue;
        name += c == '/' ? '-' : c;
    }
    // The longest file name, 255 bytes, with ".pdf" after it.
    constexpr std::size_t kMaxBytes = 255 - 4;
    if (name.size() > kMaxBytes) {
        std::size_t end = kMaxBytes;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return std::nullopt;
    return name;
}

Outcome<std::string> target_label(const Call& call) {
    auto label = decode_argument<std::optional<std::string>>(call, call.name, "label");
    if (!label) return label.failure();
    return label->value_or(call.window);
}

std::optional<std::string> app_url(std::string_view page) {
    const std::string root = std::string(kAppOrigin) + "/";
    if (page.empty() || page == "index.html") return root;
    if (is_app_origin(page)) return page == kAppOrigin ? root : std::string(page);
    if (has_scheme(page) || page.starts_with("//") || page.starts_with("\\\\")) return std::nullopt;
    if (page.front() == '/') return std::string(kAppOrigin) + std::string(page);
    return root + std::string(page);
}

bool is_app_origin(std::string_view uri) { return is_under_origin(uri, kAppOrigin); }

std::string extension_pattern(std::string_view extension) {
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::string event_script(const nlohmann::ordered_json& event, const nlohmann::ordered_json& payload) {
    // JSON with every non-ASCII character escaped is a valid script literal.
    auto literal = [](const nlohmann::ordered_json& v) {
        return v.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    };
    return "window.dispatchEvent(new CustomEvent(\"tallyrook:event\",{detail:{event:" + literal(event) +
           ",payload:" + literal(payload) + "}}));";
}

const char* const kKeysTakenScript = R"JS(return (await window.__TALLYROOK__?.keysTaken?.(keys, ms)) ?? keys;
)JS";

const char* const kCloseRequestScript = R"JS(const waits = [];
window.dispatchEvent(new CustomEvent("tallyrook:close-requested", { detail: { ending: ending === 1, waitUntil: (work) => void waits.push(work) } }));
const settled = Promise.allSettled(waits);
// Held by the window until they settle. Work that nothing else holds and that never settles would
// otherwise be collected as garbage together with this call, which then fails as if the page
// could not answer, and the window would go at that moment instead of after its bound.
const held = (window[Symbol.for("tallyrook.closeWaits")] ??= new Set());
held.add(settled);
try {
  return (await settled).every((s) => s.status === "fulfilled");
} finally {
  held.delete(settled);
}
)JS";

std::string bridge_script(std::string_view label, bool composited) {
    std::string label_literal = nlohmann::json(std::string(label)).dump(-1, ' ', true, json::error_handler_t::replace);
    return R"JS((() => {
  const label = )JS" +
           label_literal + ";\n  const composited = " + (composited ? "true" : "false") +
           R"JS(;
  const handler = window.webkit.messageHandlers.tallyrook;
  const post = handler.postMessage.bind(handler);
  const send = window.fetch.bind(window);
  // Failures travel as JSON text; the page gets the text itself.
  const failure = (text) => {
    try {
      const value = JSON.parse(text);
      return typeof value === "string" ? value : text;
    } catch {
      return text;
    }
  };
  async function invokeBytes(cmd, bytes) {
    const response = await send("/__invoke/" + encodeURIComponent(cmd), {
      method: "POST",
      headers: { "Content-Type": "application/octet-stream", "X-Tallyrook-Window": label },
      body: bytes,
    });
    const text = await response.text();
    if (response.status === 200) return JSON.parse(text);
    throw failure(text);
  }
  function invoke(cmd, args) {
    cmd = String(cmd);
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) return invokeBytes(cmd, args);
    let message;
    try {
      message = JSON.stringify({ cmd, args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return post(message).then(
      (reply) => JSON.parse(reply),
      (e) => {
        throw failure(e && typeof e.message === "string" ? e.message : String(e));
      },
    );
  }
  // The key downs and ups and button downs and ups the page has taken (`taken`, in that order),
  // counted before any handler of the page sees them. A key press is settled once the page's
  // handlers are done with it: before its window goes, a page takes every key typed before (the
  // window knows how many it handed over), and keysTaken answers the count of key presses once it
  // has reached `count`, or after `ms` with how far it got.
  const taken = [0, 0, 0, 0];
  let takers = [];
  let waiting = [];
  const settle = () => {
    waiting = waiting.filter((w) => (taken[0] >= w.count ? (w.done(), false) : true));
  };
  ["keydown", "keyup", "mousedown", "mouseup"].forEach((type, i) =>
    window.addEventListener(
      type,
      (event) => {
        if (!event.isTrusted) return;
        taken[i]++;
        if (i === 0) setTimeout(settle, 0);
        takers = takers.filter((t) => !t.done());
      },
      true,
    ),
  );
  function keysTaken(count, ms) {
    return new Promise((resolve) => {
      if (taken[0] >= count) return resolve(taken[0]);
      const w = {
        count,
        done: () => {
          clearTimeout(timer);
          resolve(taken[0]);
        },
      };
      const timer = setTimeout(() => {
        waiting = waiting.filter((other) => other !== w);
        resolve(taken[0]);
      }, ms);
      waiting.push(w);
    });
  }
  // inputTaken answers once the page has taken as many of each as `counts` says, or after `ms`.
  // The window hands its input over one event at a time, each once the page has taken the one
  // before (the engine sends keys and the pointer's events apart).
  function inputTaken(counts, ms) {
    return new Promise((resolve) => {
      const t = {
        done: () => {
          if (counts.some((count, i) => taken[i] < count)) return false;
          clearTimeout(timer);
          resolve(true);
          return true;
        },
      };
      const timer = setTimeout(() => {
        takers = takers.filter((other) => other !== t);
        resolve(false);
      }, ms);
      if (!t.done()) takers.push(t);
    });
  }
  // What the page holds its input for while it prints: "page" (it still shows the page as it
  // stood), "paper" (it shows the print view), "free". The window keeps that input meanwhile and
  // hands it over afterwards (the event "tallyrook:input-handed-over" says when all was taken).
  const inputHandler = window.webkit.messageHandlers.tallyrookInput;
  const holdInput = (how) => void inputHandler.postMessage(String(how));
  Object.defineProperty(window, "__TALLYROOK__", {
    value: Object.freeze({ label, composited, invoke, keysTaken, holdInput, inputTaken }),
  });
})();
)JS";
}

}  // namespace tallyrook

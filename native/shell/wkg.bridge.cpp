// The bridge between pages and the call router: a script message {cmd, args} answers through
// the page's promise, a POST of raw bytes to /__invoke/<command> through its response. Both
// become one Call (name, arguments or bytes, window label, origin of the calling page).
#include <algorithm>

#include "core/call_texts.h"
#include "core/json_read.h"
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

using nlohmann::json;

// A call that came as a script message: the reply resolves or rejects the page's promise with
// JSON text, which the injected script parses.
class MessageResponder final : public Responder {
  public:
    MessageResponder(WebKitScriptMessageReply* reply, JSCValue* value)
        : reply_(webkit_script_message_reply_ref(reply)), context_(retain(jsc_value_get_context(value))) {}
    void answer(const Reply& reply) override {
        if (reply.ok) {
            auto text = adopt(jsc_value_new_string(context_.get(), reply.json.c_str()));
            webkit_script_message_reply_return_value(reply_.get(), text.get());
        } else {
            webkit_script_message_reply_return_error_message(reply_.get(), reply.json.c_str());
        }
    }

  private:
    ScriptReplyPtr reply_;
    GObjectPtr<JSCContext> context_;
};

// A call that came as a POST of raw bytes: 200 with the JSON value, 400 with the error text
// as a JSON string.
class RequestResponder final : public Responder {
  public:
    explicit RequestResponder(WebKitURISchemeRequest* request) : request_(retain(request)) {}
    void answer(const Reply& reply) override {
        finish_request(request_.get(), reply.ok ? 200 : 400, reply.json, "application/json");
    }

  private:
    GObjectPtr<WebKitURISchemeRequest> request_;
};

// The address of the page in the web view, or nothing.
std::string page_origin(WebKitWebView* web_view) {
    const char* uri = webkit_web_view_get_uri(web_view);
    return uri ? uri : "";
}

}  // namespace

void Shell::take_call(Call call, std::shared_ptr<Responder> responder, View* view) {
    // A command of a page that changes something keeps that page's window from going while the
    // page is asked to finish. A command that changes nothing does not (a read of a file that
    // never answers would keep it for good), nor does a shell operation (a dialog left open).
    std::weak_ptr<View> counted;
    if (view != nullptr && parts_.router->changes_something(call.name)) {
        auto it = std::find_if(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; });
        if (it != views_.end()) {
            counted = *it;
            if (view->changes_in_flight++ == 0) restart_closing_bound(*view);
        }
    }
    parts_.router->answer(std::move(call), [this, responder = std::move(responder), counted](Reply reply) mutable {
        // On a command's worker thread or on the main thread: the reply goes out on the main
        // thread, and the application ends afterwards when the command asked for it. The
        // responder travels with it, so that it is released there.
        auto exit = DesktopHost::take_requested_exit();
        on_main_thread([this, responder = std::move(responder), counted, reply = std::move(reply), exit] {
            responder->answer(reply);
            // Each answer is progress: the bound of a closing window starts afresh.
            if (auto view = counted.lock()) {
                --view->changes_in_flight;
                restart_closing_bound(*view);
            }
            if (exit) end(*exit);
        });
    });
}

void Shell::on_message(View* view, JSCValue* value, WebKitScriptMessageReply* reply) {
    auto responder = std::make_shared<MessageResponder>(reply, value);
    std::string text = jsc_value_is_string(value) ? take_string(jsc_value_to_string(value)) : std::string();
    when_serving([this, view, responder, text = std::move(text)]() mutable {
        // The window may have closed while the request waited.
        if (!is_open(view)) return;
        auto parsed = parse_call_json(text);
        if (!parsed) return responder->answer(failure_reply(parsed.error()));
        json& message = *parsed;
        if (message.is_discarded() || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
            return responder->answer(failure_reply(kBadBridgeMessageText));
        Call call;
        call.name = message["cmd"].get<std::string>();
        call.body = message.contains("args") ? std::move(message["args"]) : json::object();
        call.window = view->label;
        call.origin = page_origin(view->web_view);
        call.text = std::move(text);
        take_call(std::move(call), std::move(responder), view);
    });
}

void Shell::on_bytes_call(WebKitURISchemeRequest* request, std::string_view encoded_name) {
    View* view = find(webkit_uri_scheme_request_get_web_view(request));
    auto responder = std::make_shared<RequestResponder>(request);
    std::string encoded(encoded_name);
    gchar* decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
    Call call;
    call.name = decoded ? take_string(decoded) : encoded;
    call.window = view ? view->label : "";
    // A cross-origin request says where it comes from; a same-origin one sends no Origin and
    // comes from the page of its web view.
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    if (origin != nullptr && std::string_view(origin) != kAppOrigin)
        call.origin = origin;
    else if (view != nullptr)
        call.origin = page_origin(view->web_view);
    // A command with a byte limit gets its body read into room made once, and a longer body
    // is not held at all.
    auto limit = parts_.router->byte_limit(call.name);
    Bytes body;
    if (limit) body.reserve(*limit);
    if (auto in = adopt(webkit_uri_scheme_request_get_http_body(request))) {
        char chunk[64 * 1024];
        GError* error = nullptr;
        gssize n;
        while ((n = g_input_stream_read(in.get(), chunk, sizeof chunk, nullptr, &error)) > 0) {
            if (limit && body.size() + static_cast<std::size_t>(n) > *limit) {
                call.too_long = true;
                Bytes().swap(body);
                break;
            }
            body.insert(body.end(), chunk, chunk + n);
        }
        if (error != nullptr) {
            ErrorPtr owned(error);
            return responder->answer(failure_reply(unreadable_body_text(owned->message)));
        }
    }
    call.body = std::move(body);
    take_call(std::move(call), std::move(responder), view);
}

}  // namespace tallyrook

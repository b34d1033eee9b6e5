// The application origin tallyrook://localhost: every address is answered from the embedded
// assets, and a POST to /__invoke/<command> is a bridge call with a byte payload.
#include "shell/wkg.shell.h"

namespace tallyrook {

namespace {

// The trailing slash belongs to the prefix, so what follows it is the bare command name.
constexpr std::string_view kInvokePath = "/__invoke/";

}  // namespace

void finish_request(WebKitURISchemeRequest* request, int status, std::string body, const std::string& content_type) {
    // Read before the move below, which leaves the body's size unspecified.
    std::size_t size = body.size();
    auto* owned = new std::string(std::move(body));
    // The bytes point into the heap string without a copy, and the string is deleted with their
    // last reference, so the stream can still be read after this function has returned.
    BytesPtr bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    // Every status but 200 is sent with the phrase "Bad Request".
    webkit_uri_scheme_response_set_status(response.get(), status, status == 200 ? "OK" : "Bad Request");
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void Shell::on_scheme_request(WebKitURISchemeRequest* request) {
    // The request is captured with a hold of its own, because before serving starts the call is
    // queued and runs only after this handler has returned.
    when_serving([this, request = share(request)] { serve(request.get()); });
}

void Shell::serve(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == nullptr || !is_app_origin(uri)) {
        ErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin: %s", uri ? uri : ""));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string path = raw_path && *raw_path ? raw_path : "/";
    // A POST to /__invoke/save passes on "save", a view into the local path that is valid only
    // until this function returns; a GET of the same address is looked up as an asset.
    if (method != nullptr && std::string_view(method) == "POST" && path.starts_with(kInvokePath))
        return on_bytes_call(request, std::string_view(path).substr(kInvokePath.size()));
    auto served = resolve_asset(config_.assets, path);
    finish_request(request, 200, std::move(served.body), served.content_type);
}

}  // namespace tallyrook

// The loopback test host's HTTP transport on cpp-httplib.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/call_router.h"
#include "core/call_texts.h"
#include "core/permissions.h"
#include "core/text.h"
#include "testhost/testhost.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

thread_local std::optional<int> t_requested_exit;

bool parse_port(std::string_view text, int& port) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

std::optional<std::array<std::uint8_t, 32>> parse_key(std::string_view hex) {
    std::array<std::uint8_t, 32> key{};
    if (hex.size() != key.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char* first = hex.data() + 2 * i;
        auto [end, ec] = std::from_chars(first, first + 2, key[i], 16);
        if (ec != std::errc() || end != first + 2) return std::nullopt;
    }
    return key;
}

}  // namespace

std::optional<TestHostOptions> parse_testhost_options(int argc, char** argv) {
    TestHostOptions options;
    if (argc == 1) {
        const char* dir = std::getenv(kDataDirVariable);
        const char* port = std::getenv(kPortVariable);
        if (dir == nullptr || *dir == '\0' || port == nullptr || !parse_port(port, options.port) || options.port == 0)
            return std::nullopt;
        options.data_dir = dir;
        options.wait_for_port = true;
        return options;
    }
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data-dir" && i + 1 < argc) {
            options.data_dir = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            if (!parse_port(argv[++i], options.port)) return std::nullopt;
        } else if (arg == "--update-public-key" && i + 1 < argc) {
            options.update_key = parse_key(argv[++i]);
            if (!options.update_key) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (options.data_dir.empty()) return std::nullopt;
    return options;
}

bool wait_for_free_port(int port, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Bound as the server binds it (reusing an address that only closed connections hold).
        int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return false;
        int yes = 1;
        ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (free) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<fs::path> LoopbackHost::executable_path() const {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe;
}

void LoopbackHost::request_exit(int code) { t_requested_exit = code; }

std::optional<int> LoopbackHost::take_requested_exit() { return std::exchange(t_requested_exit, std::nullopt); }

namespace {

// A body of known length, sent as it is: the library compresses only bodies it is handed
// whole, and a reply or a stored file is never compressed per request. `sent` runs once the
// response is done with.
void send_as_is(httplib::Response& res, std::shared_ptr<const std::string> owner, std::string_view bytes,
                const std::string& content_type, std::function<void()> sent = {}) {
    res.set_content_provider(
        bytes.size(), content_type,
        [owner, bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
            return true;
        },
        [sent = std::move(sent)](bool) {
            if (sent) sent();
        });
}

void answer(httplib::Response& res, Reply reply, std::function<void()> sent = {}) {
    res.status = reply.ok ? 200 : 400;
    auto body = std::make_shared<const std::string>(std::move(reply.json));
    send_as_is(res, body, *body, "application/json", std::move(sent));
}

// Whether the request's Accept-Encoding takes brotli (a "br" coding without q=0).
bool accepts_brotli(const httplib::Request& req) {
    const std::string value = req.get_header_value("Accept-Encoding");
    std::string_view header = value;
    while (!header.empty()) {
        auto comma = header.find(',');
        std::string_view coding = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        auto semicolon = coding.find(';');
        std::string_view name = trim_whitespace(coding.substr(0, semicolon));
        if (name != "br") continue;
        if (semicolon == std::string_view::npos) return true;
        std::string params(coding.substr(semicolon + 1));
        std::erase(params, ' ');
        return !(params.starts_with("q=0") && params.find_first_not_of("0.", 2) == std::string::npos);
    }
    return false;
}

// The stored brotli stream as it is to a client that takes brotli; the file decoded once
// otherwise.
void serve_asset(AssetCache& assets, const std::string& origin, const httplib::Request& req, httplib::Response& res) {
    auto served = std::make_shared<const ServedAsset>(assets.resolve(req.target.empty() ? "/" : req.target));
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Accept-Encoding");
    if (served->file != nullptr && accepts_brotli(req)) {
        res.set_header("Content-Encoding", "br");
        std::string_view stored(reinterpret_cast<const char*>(served->file->data), served->file->size);
        return send_as_is(res, nullptr, stored, served->content_type);
    }
    send_as_is(res, std::shared_ptr<const std::string>(served, &served->body), served->body, served->content_type);
}

// Translates one POST /invoke/<command> into a call and its answer back. When the command
// asked to end the program, `end` gets the exit code once the reply has gone out.
void handle_invoke(CallRouter& router, const httplib::Request& req, httplib::Response& res,
                   const std::function<void(int)>& end) {
    Call call;
    call.name = req.matches[1];
    if (auto w = req.get_header_value("X-Tallyrook-Window"); !w.empty()) call.window = w;
    call.origin = req.has_header("Origin") ? req.get_header_value("Origin") : router.own_origin();
    if (req.get_header_value("Content-Type").starts_with("application/octet-stream")) {
        // A body longer than the command can use is not copied.
        if (auto limit = router.byte_limit(call.name); limit && req.body.size() > *limit) {
            call.body = Bytes();
            call.too_long = true;
        } else {
            call.body = Bytes(req.body.begin(), req.body.end());
        }
    } else if (req.body.empty()) {
        call.body = nlohmann::json();
    } else {
        auto parsed = nlohmann::json::parse(req.body, nullptr, false);
        if (parsed.is_discarded()) return answer(res, failure_reply(kBodyNotJsonText));
        call.body = std::move(parsed);
    }
    // The exit request is taken on the thread that ran the command, as the desktop shell does.
    std::promise<std::pair<Reply, std::optional<int>>> answered;
    auto reply = answered.get_future();
    router.answer(std::move(call), [&answered](Reply r) {
        answered.set_value({std::move(r), LoopbackHost::take_requested_exit()});
    });
    auto [r, exit] = reply.get();
    if (!exit) return answer(res, std::move(r));
    answer(res, std::move(r), [&end, code = *exit] { end(code); });
}

}  // namespace

int serve_loopback(const TestHostOptions& options, Host& host, std::vector<Command> commands, AssetTable assets) {
    // SIGINT and SIGTERM are taken by a waiting thread that stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port < 0) return 1;
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    CallRouter router(host, std::move(commands), window_permissions(), origin);

    // Browsers keep up to six connections per page open; leave room for several pages.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Headers and body go out in separate writes: without this every answer waits for a delayed ACK.
    server.set_tcp_nodelay(true);
    // A page keeps its connections for its whole test: the library's default closes them after
    // five requests.
    server.set_keep_alive_max_count(100000);
    // A command's request to end: the waiter below stops the server as after a signal.
    std::atomic<int> requested_exit = -1;
    auto end = [&requested_exit](int code) {
        requested_exit = code;
        kill(getpid(), SIGTERM);
    };
    server.Post(R"(/invoke/(.*))",
                [&](const httplib::Request& req, httplib::Response& res) { handle_invoke(router, req, res, end); });
    AssetCache cache(assets);
    server.Get(R"(/.*)",
               [&](const httplib::Request& req, httplib::Response& res) { serve_asset(cache, origin, req, res); });
    std::cout << "listening on " << origin << std::endl;

    // A signal can arrive before listen_after_bind has started, when stop() would do nothing:
    // keep asking the server to stop until listening has ended.
    std::atomic<bool> signalled = false, finished = false;
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        signalled = true;
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    server.listen_after_bind();
    finished = true;
    bool by_signal = signalled;
    if (!by_signal) kill(getpid(), SIGTERM);  // the server failed on its own: release the waiter
    waiter.join();
    if (!by_signal) return 1;
    return requested_exit >= 0 ? requested_exit.load() : 0;
}

}  // namespace tallyrook

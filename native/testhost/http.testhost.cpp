// The loopback test host's HTTP transport on cpp-httplib.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/call_router.h"
#include "core/call_texts.h"
#include "core/permissions.h"
#include "core/text.h"
#include "testhost/testhost.h"

namespace tallyrook {

namespace fs = std::filesystem;

std::optional<TestHostOptions> parse_testhost_options(int argc, char** argv) {
    TestHostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data-dir" && i + 1 < argc) {
            options.data_dir = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            std::string text = argv[++i];
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.port);
            if (ec != std::errc() || end != text.data() + text.size() || options.port < 0 || options.port > 65535)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (options.data_dir.empty()) return std::nullopt;
    return options;
}

namespace {

// A body of known length, sent as it is: the library compresses only bodies it is handed
// whole, and a reply or a stored file is never compressed per request.
void send_as_is(httplib::Response& res, std::shared_ptr<const std::string> owner, std::string_view bytes,
                const std::string& content_type) {
    res.set_content_provider(bytes.size(), content_type,
                             [owner, bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
                                 return true;
                             });
}

void answer(httplib::Response& res, Reply reply) {
    res.status = reply.ok ? 200 : 400;
    auto body = std::make_shared<const std::string>(std::move(reply.json));
    send_as_is(res, body, *body, "application/json");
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

// Each connection is served on a thread of its own, up to kMaxThreads at once (later ones wait
// for a free thread), so a client that sends its request slowly holds up only itself. Threads
// are made as connections need them and kept until the server shuts down.
class ConnectionThreads final : public httplib::TaskQueue {
  public:
    static constexpr std::size_t kMaxThreads = 256;

    void enqueue(std::function<void()> job) override {
        std::lock_guard hold(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ > 0 || threads_.size() >= kMaxThreads)
            wake_.notify_one();
        else
            threads_.emplace_back([this] { work(); });
    }

    void shutdown() override {
        {
            std::lock_guard hold(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

  private:
    void work() {
        std::unique_lock hold(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(hold, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            hold.unlock();
            job();
            hold.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// The body length the request's Content-Length declares; 0 when it declares none it can read.
std::uint64_t declared_length(const httplib::Request& req) {
    std::string text = req.get_header_value("Content-Length");
    std::uint64_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

// Translates one POST /invoke/<command> into a call and its answer back.
void handle_invoke(CallRouter& router, const httplib::Request& req, httplib::Response& res) {
    Call call;
    call.name = req.matches[1];
    if (auto w = req.get_header_value("X-Tallyrook-Window"); !w.empty()) call.window = w;
    call.origin = req.has_header("Origin") ? req.get_header_value("Origin") : router.own_origin();
    if (req.get_header_value("Content-Type").starts_with("application/octet-stream")) {
        call.body = Bytes(req.body.begin(), req.body.end());
    } else if (req.body.empty()) {
        call.body = nlohmann::json();
    } else {
        auto parsed = parse_call_json(req.body);
        if (!parsed) return answer(res, failure_reply(parsed.error()));
        if (parsed->is_discarded()) return answer(res, failure_reply(kBodyNotJsonText));
        call.body = std::move(parsed).value();
    }
    std::promise<Reply> answered;
    auto reply = answered.get_future();
    router.answer(std::move(call), [&answered](Reply r) { answered.set_value(std::move(r)); });
    answer(res, reply.get());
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

    server.new_task_queue = [] { return new ConnectionThreads(); };
    // A request is answered only when it names this host: a page of another site that a name
    // of its own resolves to 127.0.0.1 (DNS rebinding) is refused with everything it sends. A
    // body larger than the cap is refused from its Content-Length, before any of it is read.
    const std::string own_host = "127.0.0.1:" + std::to_string(port);
    server.set_pre_routing_handler([&own_host](const httplib::Request& req, httplib::Response& res) {
        using Handled = httplib::Server::HandlerResponse;
        if (std::string named = req.get_header_value("Host"); named != own_host) {
            res.status = 403;
            res.set_content(failure_reply(foreign_host_text(named)).json, "application/json");
            return Handled::Handled;
        }
        if (declared_length(req) > kMaxBodyBytes) {
            res.status = 413;
            res.set_header("Connection", "close");
            return Handled::Handled;
        }
        return Handled::Unhandled;
    });
    server.set_payload_max_length(kMaxBodyBytes);
    // A client that stops sending in the middle of a request is dropped after this long.
    server.set_read_timeout(std::chrono::seconds(5));
    // Headers and body go out in separate writes: without this every answer waits for a delayed ACK.
    server.set_tcp_nodelay(true);
    // A page keeps its connections for its whole test: the library's default closes them after
    // five requests.
    server.set_keep_alive_max_count(100000);
    server.Post(R"(/invoke/(.*))",
                [&](const httplib::Request& req, httplib::Response& res) { handle_invoke(router, req, res); });
    AssetCache cache(assets);
    server.Get(R"(/.*)",
               [&](const httplib::Request& req, httplib::Response& res) { serve_asset(cache, origin, req, res); });
    std::cout << "listening on " << origin << std::endl;

    // A signal can arrive before listen_after_bind has started, when stop() would do nothing:
    // keep asking the server to stop until listening has ended. Connections a client keeps open
    // would hold the end up for their whole keep-alive time: after a moment for answers under
    // way, the process ends without them (a command cut short is rolled back, as after a kill).
    std::atomic<bool> signalled = false, finished = false;
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        signalled = true;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!finished) {
            server.stop();
            if (std::chrono::steady_clock::now() > deadline) {
                std::cout.flush();
                std::_Exit(0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    server.listen_after_bind();
    finished = true;
    bool by_signal = signalled;
    if (!by_signal) kill(getpid(), SIGTERM);  // the server failed on its own: release the waiter
    waiter.join();
    return by_signal ? 0 : 1;
}

}  // namespace tallyrook

// The loopback test host's HTTP transport on cpp-httplib.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "core/call_router.h"
#include "core/call_texts.h"
#include "core/permissions.h"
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

void answer(httplib::Response& res, const Reply& reply) {
    res.status = reply.ok ? 200 : 400;
    res.set_content(reply.json, "application/json");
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
        auto parsed = nlohmann::json::parse(req.body, nullptr, false);
        if (parsed.is_discarded()) return answer(res, failure_reply(kBodyNotJsonText));
        call.body = std::move(parsed);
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

    // Browsers keep up to six connections per page open; leave room for several pages.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Headers and body go out in separate writes: without this every answer waits for a delayed ACK.
    server.set_tcp_nodelay(true);
    server.Post(R"(/invoke/(.*))",
                [&](const httplib::Request& req, httplib::Response& res) { handle_invoke(router, req, res); });
    server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::string address = req.target.empty() ? "/" : req.target;
        auto served = resolve_asset(assets, address);
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_content(std::move(served.body), served.content_type);
    });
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
    return by_signal ? 0 : 1;
}

}  // namespace tallyrook

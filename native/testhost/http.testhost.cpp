// Loopback test host: the command core and the embedded web UI over HTTP on 127.0.0.1, for
// browser tests and black-box checks. Never shipped with the program.
//
//   tallyrook-testhost --data-dir DIR [--port N]
//
// POST /invoke/<command>  JSON body (application/json) or raw bytes (application/octet-stream);
//                         200 with the JSON value, or 400 with the error text as a JSON string.
//                         The calling window's label is the X-Tallyrook-Window header.
// GET  /<path>            the embedded web UI, answered like the desktop shell answers it.
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include "core/assets.h"
#include "app/setup.h"
#include "app/command_table.h"
#include "core/dispatcher.h"
#include "core/identity.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;

// The test host keeps everything in the folder it was given: there is no program folder to
// probe, so the data directory is always that folder.
class TestHostApp final : public App {
  public:
    explicit TestHostApp(fs::path data_dir) : data_dir_(std::move(data_dir)) {}
    std::optional<fs::path> executable_path() const override { return std::nullopt; }
    Outcome<fs::path> per_user_data_dir() const override { return data_dir_; }
    void request_exit(int) override {}

  private:
    fs::path data_dir_;
};

struct Options {
    fs::path data_dir;
    int port = 0;
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data-dir" && i + 1 < argc)
            options.data_dir = argv[++i];
        else if (arg == "--port" && i + 1 < argc) {
            std::string text = argv[++i];
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.port);
            if (ec != std::errc() || end != text.data() + text.size() || options.port < 0 || options.port > 65535)
                return std::nullopt;
        }
        else
            return std::nullopt;
    }
    if (options.data_dir.empty()) return std::nullopt;
    return options;
}

void handle_invoke(Dispatcher& dispatcher, const httplib::Request& req, httplib::Response& res) {
    Call call;
    call.name = req.matches[1];
    if (auto w = req.get_header_value("X-Tallyrook-Window"); !w.empty()) call.window = w;
    if (req.get_header_value("Content-Type").starts_with("application/octet-stream")) {
        call.body = Bytes(req.body.begin(), req.body.end());
    } else if (req.body.empty()) {
        call.body = nlohmann::json();
    } else {
        auto parsed = nlohmann::json::parse(req.body, nullptr, false);
        if (parsed.is_discarded()) {
            res.status = 400;
            res.set_content(reply_json("request body is not JSON"), "application/json");
            return;
        }
        call.body = std::move(parsed);
    }
    std::promise<Reply> answered;
    auto reply = answered.get_future();
    std::string name = call.name;
    // The one shell operation the page needs of the host: the application version.
    if (name == "plugin:app|version") {
        res.set_content(reply_json(kVersion), "application/json");
        return;
    }
    if (!dispatcher.dispatch(std::move(call), [&answered](Reply r) { answered.set_value(std::move(r)); })) {
        res.status = 400;
        res.set_content(reply_json(not_found_text(name)), "application/json");
        return;
    }
    Reply r = reply.get();
    res.status = r.ok ? 200 : 400;
    res.set_content(r.json, "application/json");
}

int run(int argc, char** argv) {
    auto options = parse_options(argc, argv);
    if (!options) {
        std::cerr << "usage: tallyrook-testhost --data-dir DIR [--port N]\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(options->data_dir, ec);
    TestHostApp app(fs::absolute(options->data_dir));
    if (auto setup = setup_app(app); !setup) {
        std::cerr << "failed to split legacy database: " << setup.error() << "\n";
        return 101;
    }
    Dispatcher dispatcher(app, all_commands());

    // SIGINT and SIGTERM are taken by a waiting thread that stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // Browsers keep up to six connections per page open; leave room for several pages.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Headers and body go out in separate writes: without this every answer waits for a delayed ACK.
    server.set_tcp_nodelay(true);
    server.Post(R"(/invoke/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        handle_invoke(dispatcher, req, res);
    });
    server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
        std::string address = req.target.empty() ? "/" : req.target;
        auto served = resolve_asset(embedded_assets(), address);
        res.set_header("Access-Control-Allow-Origin", "http://127.0.0.1:" + std::to_string(req.local_port));
        res.set_content(std::move(served.body), served.content_type);
    });

    int port = options->port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port < 0) return 1;
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;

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

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) { return tallyrook::run(argc, argv); }

// The loopback test host's HTTP transport on cpp-httplib.
#include <arpa/inet.h>
#include <httplib.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/call_router.h"
#include "core/call_texts.h"
#include "core/permissions.h"
#include "core/running_program.h"
#include "core/text.h"
#include "testhost/testhost.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

thread_local std::optional<int> t_requested_exit;

// Every socket the test host binds takes its port back from connections that only linger after
// their end (TIME-WAIT, FIN-WAIT), and nothing more: no SO_REUSEPORT, which would let a second
// copy listen on a port that a running one still serves.
void reuse_closed_address(int fd) {
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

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
        // Bound as the server binds it.
        int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) return false;
        reuse_closed_address(probe);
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

std::optional<fs::path> LoopbackHost::executable_path() const { return running_program_file(); }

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

using Clock = std::chrono::steady_clock;

// How long a connection stays open between two requests of its client: as long as a client
// waits for an answer. A client that sends its next request on a connection in the moment the
// host closes it loses that request (it is reset unread), and a busy machine leaves a page idle
// between two calls for seconds.
constexpr auto kIdleConnectionTime = std::chrono::minutes(5);

// How long the last reply of a program that ends may take to reach its client.
constexpr auto kLastReplyTime = std::chrono::seconds(30);

// When the connection that this thread is about to serve was accepted.
thread_local std::optional<Clock::time_point> t_accepted;

// Each connection is served on a thread of its own, up to kMaxThreads at once (later ones wait
// for a free thread), so a client that sends its request slowly holds up only itself. Threads
// are made as connections need them and kept until the server shuts down.
class ConnectionThreads final : public httplib::TaskQueue {
  public:
    static constexpr std::size_t kMaxThreads = 256;

    // The server hands over each connection as it accepts it.
    void enqueue(std::function<void()> job) override {
        std::lock_guard hold(mutex_);
        jobs_.push_back([job = std::move(job), accepted = Clock::now()] {
            t_accepted = accepted;
            job();
        });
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

// Waits until the socket has one of `events` (or has failed or been closed), `limit` at most.
bool wait_for(int fd, short events, Clock::duration limit) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(limit, Clock::duration::zero()));
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms.count(), INT_MAX)));
    } while (n < 0 && errno == EINTR);
    return n > 0 && p.revents != 0;
}

// The numeric address and port of one end of a connection.
void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* a = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, a, &length) : ::getsockname(fd, a, &length)) != 0) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (::getnameinfo(a, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    std::from_chars(service, service + std::strlen(service), port);
}

// One accepted connection as the library reads and writes it, buffered across the requests it
// carries. While a request's head is awaited, no wait and no read goes past the head's deadline.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int fd, Clock::duration read_timeout, Clock::duration write_timeout)
        : fd_(fd), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

    // The next request's head has to be complete by `deadline`.
    void expect_head(Clock::time_point deadline) { head_deadline_ = deadline; }
    // The head has been read: the body and the answer wait only for the read and write timeouts.
    void head_read() { head_deadline_.reset(); }
    // Waits until the client's side has taken every byte written to the connection (none is left
    // unacknowledged in the socket's send queue), or the connection has failed, `limit` at most.
    void wait_until_taken(Clock::duration limit) const {
        const auto deadline = Clock::now() + limit;
        int unacknowledged = 0;
        while (::ioctl(fd_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Whether a head came too late: reading stopped at its deadline.
    bool head_late() const { return head_late_; }
    // Whether the first byte of a request is here, after waiting `limit` at most.
    bool has_input(Clock::duration limit) const { return begin_ < end_ || wait_for(fd_, POLLIN, limit); }

    bool is_readable() const override { return begin_ < end_ || wait_for(fd_, POLLIN, read_wait()); }
    bool is_writable() const override { return wait_for(fd_, POLLOUT, write_timeout_); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (begin_ == end_) {
            if (!wait_for(fd_, POLLIN, read_wait())) {
                head_late_ = head_deadline_ && Clock::now() >= *head_deadline_;
                return -1;
            }
            ssize_t n;
            do {
                n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

  private:
    Clock::duration read_wait() const {
        if (!head_deadline_) return read_timeout_;
        return std::min(read_timeout_, *head_deadline_ - Clock::now());
    }

    int fd_;
    Clock::duration read_timeout_, write_timeout_;
    std::optional<Clock::time_point> head_deadline_;
    bool head_late_ = false;
    std::array<char, 64 * 1024> buffer_;
    std::size_t begin_ = 0, end_ = 0;
};

// The connection this thread serves, for the check that sees each request's head.
thread_local ConnectionStream* t_connection = nullptr;

// cpp-httplib's server, with the connections it accepts served here: each one sends without
// delay (an answer's head and body go out in two writes, and the body must not wait for the
// client's delayed acknowledgement of the head), and each request's head has a deadline.
class LoopbackServer final : public httplib::Server {
  public:
    // `check` sees every request once its head has been read, before any of its body; it answers
    // Handled when it has answered the request itself.
    void set_head_check(HandlerWithResponse check) {
        set_pre_routing_handler([check = std::move(check)](const httplib::Request& req, httplib::Response& res) {
            if (t_connection != nullptr) t_connection->head_read();
            return check(req, res);
        });
    }

  private:
    static Clock::duration duration_of(time_t sec, time_t usec) {
        return std::chrono::seconds(sec) + std::chrono::microseconds(usec);
    }

    // The library's own service of an accepted connection, replaced: its requests, one after
    // another while the client keeps the connection, then the socket closed.
    bool process_and_close_socket(socket_t sock) override {
        int yes = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const auto accepted = std::exchange(t_accepted, std::nullopt).value_or(Clock::now());
        ConnectionStream stream(sock, duration_of(read_timeout_sec_, read_timeout_usec_),
                                duration_of(write_timeout_sec_, write_timeout_usec_));
        t_connection = &stream;
        bool ok = false;
        for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
            const bool first = left == keep_alive_max_count_;
            const auto waited =
                first ? accepted + kRequestHeadTime : Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
            if (!next_request_begins(stream, waited)) break;
            stream.expect_head(first ? waited : Clock::now() + kRequestHeadTime);
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            // A late head has been answered as a bad request; the connection ends with it.
            if (!ok || closed || stream.head_late()) break;
        }
        t_connection = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // Waits for the first byte of the connection's next request until `until`, and only while
    // the server runs. A byte that has arrived by then counts, however late this looks.
    bool next_request_begins(const ConnectionStream& stream, Clock::time_point until) const {
        while (svr_sock_ != INVALID_SOCKET) {
            auto left = std::max(until - Clock::now(), Clock::duration::zero());
            if (stream.has_input(std::min<Clock::duration>(left, std::chrono::milliseconds(50)))) return true;
            if (left == Clock::duration::zero()) return false;
        }
        return false;
    }
};

// The body length the request's Content-Length declares; 0 when it declares none it can read.
std::uint64_t declared_length(const httplib::Request& req) {
    std::string text = req.get_header_value("Content-Length");
    std::uint64_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

// Translates one POST /invoke/<command> into a call and its answer back. When the command
// asked to end the program, `end` gets the exit code once the reply has gone out, after this
// function has returned: the reply keeps its own copy of it.
void handle_invoke(CallRouter& router, const httplib::Request& req, httplib::Response& res,
                   std::function<void(int)> end) {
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
        auto parsed = parse_call_json(req.body);
        if (!parsed) return answer(res, failure_reply(parsed.error()));
        if (parsed->is_discarded()) return answer(res, failure_reply(kBodyNotJsonText));
        call.body = std::move(parsed).value();
    }
    // The exit request is taken on the thread that ran the command, as the desktop shell does.
    std::promise<std::pair<Reply, std::optional<int>>> answered;
    auto reply = answered.get_future();
    router.answer(std::move(call), [&answered](Reply r) {
        answered.set_value({std::move(r), LoopbackHost::take_requested_exit()});
    });
    auto [r, exit] = reply.get();
    if (!exit) return answer(res, std::move(r));
    // The program ends after this reply: its client is told to send nothing more on the
    // connection, and the program ends only once the reply has reached the client's side.
    res.set_header("Connection", "close");
    answer(res, std::move(r), [end = std::move(end), code = *exit] {
        if (t_connection != nullptr) t_connection->wait_until_taken(kLastReplyTime);
        end(code);
    });
}

}  // namespace

int serve_loopback(const TestHostOptions& options, Host& host, std::vector<Command> commands, AssetTable assets) {
    // SIGINT and SIGTERM are taken by a waiting thread that stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    LoopbackServer server;
    server.set_socket_options(reuse_closed_address);
    server.new_task_queue = [] { return new ConnectionThreads(); };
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

    // A request is answered only when it names this host: a page of another site that a name
    // of its own resolves to 127.0.0.1 (DNS rebinding) is refused with everything it sends. A
    // body larger than the cap is refused from its Content-Length, before any of it is read.
    const std::string own_host = "127.0.0.1:" + std::to_string(port);
    server.set_head_check([&own_host](const httplib::Request& req, httplib::Response& res) {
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
    // A client that stops sending in the middle of a request's body is dropped after this long:
    // as long as a busy machine may leave a test's client unscheduled while it sends a program
    // file of tens of megabytes (a slow head is cut off sooner, by kRequestHeadTime).
    server.set_read_timeout(std::chrono::seconds(60));
    // A page keeps its connections for its whole test: the library's default closes them after
    // five requests, or after five idle seconds.
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(kIdleConnectionTime).count());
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
                std::_Exit(requested_exit >= 0 ? requested_exit.load() : 0);
            }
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

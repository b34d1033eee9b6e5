// Black-box checks of the loopback test host: the same command core over HTTP.
#include "testhost/testhost.h"

#include <arpa/inet.h>
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/call_texts.h"
#include "core/identity.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

using namespace std::chrono_literals;

// A connection that sends whatever bytes a test gives it, for requests no ordinary client sends.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "connect";
        // A host that never answers fails the read of its answer, not the whole run.
        timeval bound{.tv_sec = testing::kHangBound.count(), .tv_usec = 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void send(std::string_view bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // What the host sends up to the end of an answer's head, or until it closes the connection.
    std::string receive_head() {
        std::string out;
        char c;
        while (!out.ends_with("\r\n\r\n") && recv(fd_, &c, 1, 0) == 1) out.push_back(c);
        return out;
    }
    // Whether the host has closed the connection, after whatever it sent before.
    bool closed_by_host() {
        char buffer[4096];
        for (;;) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

  private:
    int fd_;
};

// The sockets the process holds open: its listening socket and the connections it has accepted.
int sockets_of(int pid) {
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(fd.path(), ec).string().starts_with("socket:")) ++count;
    }
    return count;
}

// Clients that open their connections one by one, each taken in by the host before the next
// (its listen queue is short), send the start of a request and then one byte at a time.
class SlowClients {
  public:
    SlowClients(const testing::TestHost& host, int count, const std::string& start) {
        const int before = sockets_of(host.pid());
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<RawConnection>(host.port()));
            clients_.back()->send(start);
            // Taken in: the host holds its socket, or has already closed it.
            testing::wait_until([&] { return sockets_of(host.pid()) + closed() >= before + i + 1; },
                                "the host taking in slow client " + std::to_string(i));
        }
    }
    // One more byte from each client whose connection is still open; answers how many are.
    int trickle(char byte) {
        int open = 0;
        for (auto& c : clients_) {
            if (c->closed_by_host()) continue;
            c->send(std::string_view(&byte, 1));
            ++open;
        }
        return open;
    }

  private:
    int closed() {
        return static_cast<int>(
            std::count_if(clients_.begin(), clients_.end(), [](auto& c) { return c->closed_by_host(); }));
    }

    std::vector<std::unique_ptr<RawConnection>> clients_;
};

// An ordinary call, made on a thread of its own while the test goes on. Its read timeout only
// keeps a host that never answers from holding the test up for good.
class OrdinaryCall {
  public:
    explicit OrdinaryCall(int port)
        : thread_([this, port] {
              httplib::Client c("127.0.0.1", port);
              c.set_read_timeout(60s);
              auto res = c.Post("/invoke/initialize_database", "{}", "application/json");
              ok_ = res && res->status == 200;
              done_ = true;
          }) {}
    ~OrdinaryCall() { (void)answered(); }
    bool done() const { return done_; }
    // Waits for the answer; true when it was a success.
    bool answered() {
        if (thread_.joinable()) thread_.join();
        return ok_;
    }

  private:
    std::atomic<bool> done_ = false;
    bool ok_ = false;
    std::thread thread_;
};

class TestHostTest : public ::testing::Test {
  protected:
    testing::TempDir dir;
    testing::TestHost host{dir.path()};
    httplib::Client client{"127.0.0.1", host.port()};
};

TEST_F(TestHostTest, unknown_names_answer_400_with_the_name_as_received) {
    struct Case {
        std::string path, text;
    };
    const Case cases[] = {
        {"/invoke/nope", R"("Command nope not found")"},
        {"/invoke/initialize_database%20", R"("Command initialize_database  not found")"},
        {"/invoke/Initialize_database", R"("Command Initialize_database not found")"},
    };
    for (const auto& c : cases) {
        auto res = client.Post(c.path.c_str(), "{}", "application/json");
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->body, c.text);
    }
}

TEST_F(TestHostTest, undecodable_arguments_answer_the_bridge_texts) {
    struct Case {
        std::string command, body, content_type, text;
    };
    const Case cases[] = {
        {"get_athletes", "{}", "application/json",
         R"("invalid args `tournamentId` for command `get_athletes`: command get_athletes missing required key )"
         R"(tournamentId")"},
        {"get_athletes", R"({"tournamentId":null})", "application/json",
         R"("invalid args `tournamentId` for command `get_athletes`: invalid type: null, expected a string")"},
        {"get_athletes", R"({"tournamentId":12})", "application/json",
         R"("invalid args `tournamentId` for command `get_athletes`: invalid type: integer `12`, expected a string")"},
        {"set_start_course", R"({"extra":1})", "application/json",
         R"("invalid args `tournamentId` for command `set_start_course`: command set_start_course missing )"
         R"(required key tournamentId")"},
        {"get_athletes", "\x01\x02", "application/octet-stream",
         R"("invalid args `tournamentId` for command `get_athletes`: command get_athletes expected a value for key )"
         R"(tournamentId but the IPC call used a bytes payload")"},
    };
    for (const auto& c : cases) {
        auto res = client.Post(("/invoke/" + c.command).c_str(), c.body, c.content_type.c_str());
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, 400) << c.body;
        EXPECT_EQ(res->body, c.text) << c.body;
    }
}

TEST_F(TestHostTest, runs_setup_and_commands_against_its_data_dir) {
    auto res = client.Post("/invoke/initialize_database", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "null");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tournaments"));
    // A body that is no object counts as empty, and raw bytes reach a command without keys.
    EXPECT_EQ(client.Post("/invoke/initialize_database", "[1,2]", "application/json")->status, 200);
    EXPECT_EQ(client.Post("/invoke/initialize_database", "\x01\x02", "application/octet-stream")->status, 200);
}

TEST_F(TestHostTest, calls_pass_the_sender_check_of_the_one_call_path) {
    const std::string own = "http://127.0.0.1:" + std::to_string(host.port());
    struct Case {
        std::string command, origin, window;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {"plugin:app|version", "", "", 200, "\"" + std::string(kVersion) + "\""},
        {"plugin:app|version", own, "ranking-display-2", 200, "\"" + std::string(kVersion) + "\""},
        {"initialize_database", own, "", 200, "null"},
        {"initialize_database", "http://evil.example", "", 400,
         failure_reply(refused_text("initialize_database")).json},
        {"initialize_database", own + ".evil.example", "", 400,
         failure_reply(refused_text("initialize_database")).json},
        {"plugin:app|version", "", "settings", 400, failure_reply(refused_text("plugin:app|version")).json},
        {"plugin:dialog|confirm", "", "", 400, failure_reply(refused_text("plugin:dialog|confirm")).json},
        {"plugin:dialog|open", "", "", 400, failure_reply(not_available_text("plugin:dialog|open")).json},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        if (!c.window.empty()) headers.emplace("X-Tallyrook-Window", c.window);
        auto res = client.Post(("/invoke/" + c.command).c_str(), headers, "{}", "application/json");
        ASSERT_TRUE(res) << c.command;
        EXPECT_EQ(res->status, c.status) << c.command << " from " << c.origin << " " << c.window;
        EXPECT_EQ(res->body, c.text) << c.command << " from " << c.origin << " " << c.window;
    }
}

TEST_F(TestHostTest, serves_the_web_ui_for_every_path) {
    for (const char* path : {"/", "/ranking", "/register/", "/index.html?view=ranking-display"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html") << path;
        EXPECT_NE(res->body.find("<div id=\"root\">"), std::string::npos);
    }
}

TEST_F(TestHostTest, stored_brotli_goes_out_as_it_is_and_replies_are_never_compressed) {
    auto plain = client.Get("/", httplib::Headers{{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    httplib::Client raw("127.0.0.1", host.port());
    raw.set_decompress(false);
    auto stored = raw.Get("/", httplib::Headers{{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get_header_value("Content-Encoding"), "br");
    std::string decoded(plain->body.size() + 1, '\0');
    std::size_t size = decoded.size();
    ASSERT_EQ(BrotliDecoderDecompress(stored->body.size(), reinterpret_cast<const std::uint8_t*>(stored->body.data()),
                                      &size, reinterpret_cast<std::uint8_t*>(decoded.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    decoded.resize(size);
    EXPECT_EQ(decoded, plain->body);
    auto reply = raw.Post("/invoke/list_tournaments", httplib::Headers{{"Accept-Encoding", "gzip, br"}}, "{}",
                          "application/json");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->has_header("Content-Encoding"));
    EXPECT_EQ(reply->body, "[]");
}

TEST_F(TestHostTest, a_thousand_calls_from_several_threads_each_get_one_answer) {
    std::atomic<int> ok = 0, other = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", host.port());
            for (int i = 0; i < 125; ++i) {
                auto res = c.Post("/invoke/initialize_database", "{}", "application/json");
                (res && res->status == 200 && res->body == "null" ? ok : other)++;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok, 1000);
    EXPECT_EQ(other, 0);
}

TEST_F(TestHostTest, ends_with_code_zero_on_sigterm) { EXPECT_EQ(host.stop(), 0); }

TEST_F(TestHostTest, ends_with_code_zero_on_sigterm_while_a_client_keeps_its_connection_open) {
    client.set_keep_alive(true);
    ASSERT_EQ(client.Post("/invoke/initialize_database", "{}", "application/json")->status, 200);
    EXPECT_EQ(host.stop(), 0);
}

TEST_F(TestHostTest, answers_only_requests_addressed_to_its_own_host_and_port) {
    const std::string own = "127.0.0.1:" + std::to_string(host.port());
    for (const std::string& name : {std::string("evil.example"), "localhost:" + std::to_string(host.port()),
                                    std::string("127.0.0.1"), own + ".evil.example", std::string("")}) {
        httplib::Headers headers{{"Host", name}};
        auto post = client.Post("/invoke/initialize_database", headers, "{}", "application/json");
        ASSERT_TRUE(post) << name;
        EXPECT_EQ(post->status, 403) << name;
        EXPECT_EQ(post->body, failure_reply(foreign_host_text(name)).json);
        auto get = client.Get("/", headers);
        ASSERT_TRUE(get) << name;
        EXPECT_EQ(get->status, 403) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tournaments")) << "no command ran";
    auto post = client.Post("/invoke/initialize_database", httplib::Headers{{"Host", own}}, "{}", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 200);
}

TEST_F(TestHostTest, refuses_a_body_over_the_cap_before_reading_it) {
    RawConnection raw(host.port());
    raw.send("POST /invoke/initialize_database HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) +
             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kMaxBodyBytes + 1) +
             "\r\n\r\n{}");
    EXPECT_TRUE(raw.receive_head().starts_with("HTTP/1.1 413 ")) << "answered without waiting for the body";
}

TEST_F(TestHostTest, slow_bodies_do_not_hold_up_other_requests) {
    // Eighty clients that send their bodies a byte at a time and never finish them.
    SlowClients slow(host, 80,
                     "POST /invoke/initialize_database HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) +
                         "\r\nContent-Length: 100000\r\n\r\n");
    OrdinaryCall other(host.port());
    int open = 80;
    for (auto give_up = std::chrono::steady_clock::now() + testing::kHangBound;
         !other.done() && open == 80 && std::chrono::steady_clock::now() < give_up;) {
        open = slow.trickle(' ');
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(other.answered());
    EXPECT_EQ(open, 80) << "answered while every slow body was still coming in, not after";
}

TEST_F(TestHostTest, slow_request_heads_are_cut_off_and_other_requests_answered) {
    // More clients than the host has threads, each sending a header line a byte at a time, well
    // within the read timeout of each byte.
    const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) + "\r\nX-Slow: ";
    SlowClients slow(host, 300, head);
    OrdinaryCall other(host.port());
    // The host closes every slow connection while its client still sends; a round of bytes each
    // second, for at most thirty rounds.
    int open = 300;
    for (int round = 0; round < 30 && open > 0; ++round) {
        open = slow.trickle('x');
        std::this_thread::sleep_for(1s);
    }
    EXPECT_EQ(open, 0) << "slow heads still held connections";
    EXPECT_TRUE(other.answered());
}

// A busy machine leaves the host unscheduled for a while after it has taken a connection in, and
// the client sends its whole request meanwhile: the request is answered, though the host reads
// its head only after the head's deadline.
TEST_F(TestHostTest, a_request_that_arrived_whole_is_answered_however_late_the_host_reads_it) {
    const int before = sockets_of(host.pid());
    RawConnection raw(host.port());
    testing::wait_until([&] { return sockets_of(host.pid()) > before; }, "the host taking the connection in");
    ::kill(host.pid(), SIGSTOP);
    raw.send("POST /invoke/initialize_database HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) +
             "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    std::this_thread::sleep_for(kRequestHeadTime + 1s);
    ::kill(host.pid(), SIGCONT);
    EXPECT_TRUE(raw.receive_head().starts_with("HTTP/1.1 200 ")) << "the request was dropped";
}

TEST_F(TestHostTest, a_deeply_nested_argument_is_refused_and_the_host_stays_up) {
    std::string cell = std::string(100000, '[') + std::string(100000, ']');
    std::string body = R"({"path":")" + (dir.path() / "x.xlsx").string() +
                       R"(","sheets":[{"name":"S","title":[],"headers":["h"],"rows":[[)" + cell + "]]}]}";
    auto res = client.Post("/invoke/export_xlsx", body, "application/json");
    ASSERT_TRUE(res) << "the host died";
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, failure_reply(json_too_deep_text()).json);
    EXPECT_EQ(client.Post("/invoke/initialize_database", "{}", "application/json")->status, 200);
}

}  // namespace
}  // namespace tallyrook

#include "update/install.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <fstream>
#include <thread>

#include "testing/test_replacements.h"
#include "testing/test_support.h"
#include "update/crypto.h"
#include "update/program_file.h"
#include "update/test_publisher.h"
#include "update/texts.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::span<const std::uint8_t> span_of(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

std::string failure(const std::string& text) { return json(text).dump(); }

// Runs the program file without arguments and answers its exit code (-1: it did not start).
int run(const fs::path& program) {
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int code = testing::exit_code_of_child(pid, path);
    return code < 128 ? code : -1;
}

fs::perms perms_of(const fs::path& path) { return fs::status(path).permissions(); }

// install_update's checks through the test host, in their order: none of them lets the bytes
// near the program file.
TEST(InstallUpdate, refuses_in_order_before_touching_the_program) {
    testing::Publisher publisher;
    testing::TempDir dir;
    testing::TestHost host{dir.path(), {.args = {"--update-public-key", publisher.key_hex()}}};
    httplib::Client client("127.0.0.1", host.port());
    auto post = [&](const std::string& command, const std::string& body, const char* type) {
        auto res = client.Post(("/invoke/" + command).c_str(), body, type);
        return res ? res->body : "no answer";
    };
    auto install = [&](const std::string& bytes) { return post("install_update", bytes, "application/octet-stream"); };
    auto offer = [&](const std::string& sha256, std::uint64_t size) {
        auto manifest = publisher.manifest(testing::offer("0.8.0", sha256, size).dump());
        return post("check_update", json{{"manifest", manifest}}.dump(), "application/json");
    };

    const std::string bytes = "the new program";
    const std::string sha = sha256_hex(span_of(bytes));
    EXPECT_EQ(post("install_update", "[116,104,101]", "application/json"), failure(kInstallBodyNotBytes));
    EXPECT_EQ(install(bytes), failure(kNoUpdateChecked));

    std::string upper = sha;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(offer(upper, bytes.size()).find("0.8.0"), std::string::npos);
    struct Case {
        std::string name, bytes, text;
    };
    std::string changed = bytes;
    changed[3] ^= 1;
    const Case cases[] = {
        {"a JSON body", "", kInstallBodyNotBytes},
        {"one byte short", bytes.substr(1), kDownloadDamaged},
        {"one byte long", bytes + "!", kDownloadDamaged},
        {"a body far longer than the download", std::string(1 << 20, 'x'), kDownloadDamaged},
        {"one byte changed", changed, kDownloadDamaged},
        // The digest in upper case matched: only a check of the bytes as a program stops them.
        {"the offered bytes", bytes, kNotAProgramForThisComputer},
    };
    for (const auto& c : cases) {
        auto answer = c.bytes.empty() ? post("install_update", "{}", "application/json") : install(c.bytes);
        EXPECT_EQ(answer, failure(c.text)) << c.name;
    }
    ASSERT_NE(offer(sha + " ", bytes.size()).find("0.8.0"), std::string::npos);
    EXPECT_EQ(install(bytes), failure(kDownloadDamaged)) << "a digest text with a trailing space";

    EXPECT_FALSE(fs::exists(beside_program(testing::testhost_program(), "exe.new")));
    EXPECT_EQ(host.stop(), 0) << "the test host still runs";
}

TEST(InstallUpdate, names_beside_the_program_replace_its_extension) {
    EXPECT_EQ(beside_program("/opt/t/app.exe", "exe.new"), fs::path("/opt/t/app.exe.new"));
    EXPECT_EQ(beside_program("/opt/t/tallyrook", "exe.old"), fs::path("/opt/t/tallyrook.exe.old"));
    EXPECT_EQ(beside_program("/opt/t/my.app", "exe.old"), fs::path("/opt/t/my.exe.old"));
}

// A program folder with a small real program (a copy of true) as the running program, set up
// as at start, with an update of it offered.
class SwapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "app");
        fs::copy_file("/usr/bin/true", program);
        fs::permissions(program, fs::perms(0755));
        old_bytes = read_file(program);
        new_bytes = old_bytes + "version 0.8.0";
        program_host.host().exe = program;
        program_host.host().update_key = publisher.key();
        auto offered = program_host.call(
            "check_update",
            {{"manifest", publisher.manifest(testing::offer("0.8.0", sha256_hex(span_of(new_bytes)), new_bytes.size())
                                                 .dump())}});
        ASSERT_TRUE(offered.ok) << offered.json;
    }

    Reply install(const std::string& bytes) {
        std::vector<std::uint8_t> body(bytes.begin(), bytes.end());
        return testing::Caller(program_host.host()).call_bytes("install_update", std::move(body));
    }

    // The program under its name is the old one, and it starts.
    void expect_old_program_in_place(const std::string& name) {
        EXPECT_EQ(read_file(program), old_bytes) << name;
        EXPECT_EQ(run(program), 0) << name;
        EXPECT_EQ(program_host.host().exit_code, -1) << name;
    }

    testing::TempDir dir;
    testing::SetUpHost program_host{dir.path() / "data"};
    testing::Publisher publisher;
    fs::path program = dir.path() / "app" / "tallyrook";
    fs::path fresh = dir.path() / "app" / "tallyrook.exe.new";
    fs::path old = dir.path() / "app" / "tallyrook.exe.old";
    std::string old_bytes, new_bytes;
};

TEST_F(SwapTest, the_new_program_takes_the_name_the_old_one_is_kept_and_this_one_ends) {
    fs::create_directories(old);  // an empty leftover is replaced
    fs::remove(old);
    write_file(old, "an earlier program");
    auto reply = install(new_bytes);
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(program_host.host().exit_code, 0);
    EXPECT_EQ(read_file(program), new_bytes);
    EXPECT_EQ(perms_of(program), fs::perms(0755));
    EXPECT_EQ(read_file(old), old_bytes);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(run(program), 0);
}

TEST_F(SwapTest, the_folder_is_flushed_once_after_the_rename_that_puts_the_new_program_in_place) {
    testing::FaultyReplacements faults;
    std::vector<std::string> before_rename;
    auto put = [&](const fs::path& from, const fs::path& to) {
        before_rename = faults.steps();
        return rename_file(from, to);
    };
    ASSERT_TRUE(swap_program_file(program, span_of(new_bytes), put).ok());
    EXPECT_EQ(before_rename, std::vector<std::string>{});
    EXPECT_EQ(faults.steps(), std::vector<std::string>{"flush folder"});
}

TEST_F(SwapTest, a_new_program_that_cannot_start_stays_in_place_with_the_old_files_bits) {
    fs::permissions(program, fs::perms(0644));
    auto reply = install(new_bytes);
    EXPECT_EQ(reply.json, failure(relaunch_failed_text("Permission denied (os error 13)")));
    EXPECT_EQ(read_file(program), new_bytes);
    EXPECT_EQ(perms_of(program), fs::perms(0644));
    EXPECT_EQ(read_file(old), old_bytes);
    EXPECT_EQ(program_host.host().exit_code, -1) << "this program goes on running";
}

TEST_F(SwapTest, a_failure_at_each_step_leaves_the_old_program_that_starts) {
    // Writing the new file: its name is taken by a folder.
    fs::create_directories(fresh / "x");
    EXPECT_EQ(install(new_bytes).json, failure(step_failed_text(kStepWriteUpdate, false, "Is a directory (os error 21)")));
    expect_old_program_in_place("writing");
    EXPECT_FALSE(fs::exists(old));
    fs::remove_all(fresh);

    // Keeping the old program: its name is taken by a folder that cannot be removed.
    fs::create_directories(old / "x");
    EXPECT_EQ(install(new_bytes).json, failure(step_failed_text(kStepSwapProgram, false, "Is a directory (os error 21)")));
    expect_old_program_in_place("keeping the old one");
    EXPECT_FALSE(fs::exists(fresh)) << "what this attempt wrote is gone";
    fs::remove_all(old);

    // Putting the new program in place.
    for (int code : {EIO, EACCES, EPERM}) {
        auto put = [code](const fs::path&, const fs::path&) { return std::error_code(code, std::system_category()); };
        auto swapped = swap_program_file(program, span_of(new_bytes), put);
        ASSERT_FALSE(swapped.ok());
        std::error_code ec(code, std::system_category());
        EXPECT_EQ(swapped.error(), step_failed_text(kStepSwapProgram, code != EIO, ec.message() + " (os error " +
                                                                                      std::to_string(code) + ")"));
        expect_old_program_in_place("renaming " + std::to_string(code));
        EXPECT_FALSE(fs::exists(old));
        EXPECT_FALSE(fs::exists(fresh));
    }

    // The same bytes again, at once; a new file an earlier version left is written over.
    write_file(fresh, "a partial program");
    auto reply = install(new_bytes);
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(read_file(program), new_bytes);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(SwapTest, a_program_for_another_machine_is_never_put_in_place) {
    std::string foreign = new_bytes;
    foreign[18] ^= 0x40;  // the processor of the ELF header
    program_host.call("check_update",
                      {{"manifest",
                        publisher.manifest(testing::offer("0.8.0", sha256_hex(span_of(foreign)), foreign.size()).dump())}});
    EXPECT_EQ(install(foreign).json, failure(kNotAProgramForThisComputer));
    expect_old_program_in_place("foreign");
    EXPECT_FALSE(fs::exists(fresh));
}

// An update written to a program folder whose disk fills up. Each case fails at its step with the
// system's reason, and leaves the folder as it was: the old program, nothing beside it, and the
// disk space it had.
TEST(SwapOnFullDisk, a_failed_write_takes_away_what_it_wrote) {
    testing::TempDir dir;
    const fs::path folder = dir.path() / "app";
    fs::create_directories(folder);
    const fs::path program = folder / "tallyrook";
    struct Case {
        std::size_t program_size;
        std::size_t update_size;
        std::string_view failing_step;
    };
    // `own_disk`: the folder is a file system of the test's own, whose free space nothing else
    // changes.
    auto run_cases = [&](const std::vector<Case>& cases, const std::string& reason, bool own_disk,
                         const std::function<void()>& limit, const std::function<void()>& unlimit) {
        for (const auto& c : cases) {
            const std::string old_bytes(c.program_size, 'o');
            write_file(program, old_bytes);
            struct statvfs before {};
            ::statvfs(folder.c_str(), &before);
            const std::string bytes(c.update_size, 'n');
            limit();
            auto swapped = swap_program_file(program, span_of(bytes), rename_file);
            unlimit();
            const std::string step(c.failing_step);
            ASSERT_FALSE(swapped.ok()) << step;
            EXPECT_EQ(swapped.error(), step_failed_text(c.failing_step, false, reason));
            EXPECT_EQ(read_file(program), old_bytes) << step;
            std::vector<fs::path> left;
            for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
            EXPECT_EQ(left, std::vector<fs::path>{program}) << step;
            struct statvfs after {};
            ::statvfs(folder.c_str(), &after);
            if (own_disk) {
                EXPECT_EQ(after.f_bfree, before.f_bfree) << step << ": the space written is given back";
            }
        }
    };
    // A disk of 64 KiB: the new program does not fit, or it fits and the copy of the old one
    // does not.
    auto unavailable = testing::with_private_mounts({{"tmpfs", "", folder, "size=64k"}}, [&] {
        run_cases({{16 << 10, 128 << 10, kStepWriteUpdate}, {24 << 10, 24 << 10, kStepSwapProgram}},
                  "No space left on device (os error 28)", true, [] {}, [] {});
    });
    if (!unavailable) return;
    // Without a small file system of its own (it needs root and a private mount namespace), a
    // limit on the size of a file this process writes stands in for it.
    std::cerr << "no small file system here (" << *unavailable << "): a file size limit of 64 KiB stands in\n";
    rlimit unlimited{};
    ::getrlimit(RLIMIT_FSIZE, &unlimited);
    auto* ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = unlimited;
    small.rlim_cur = 64 << 10;
    run_cases({{16 << 10, 128 << 10, kStepWriteUpdate}, {96 << 10, 24 << 10, kStepSwapProgram}},
              "File too large (os error 27)", false, [&] { ::setrlimit(RLIMIT_FSIZE, &small); },
              [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); });
    std::signal(SIGXFSZ, ignored);
}

TEST(RemoveOldExecutable, the_start_deletes_the_copy_an_update_left_and_minds_nothing_else) {
    testing::TempDir dir;
    testing::FakeHost host;
    host.per_user = dir.path() / "data";
    host.exe = dir.path() / "tallyrook";
    write_file(*host.exe, "program");
    write_file(dir.path() / "tallyrook.exe.old", "old program");
    ASSERT_TRUE(testing::start_program(host).ok());
    EXPECT_FALSE(fs::exists(dir.path() / "tallyrook.exe.old"));
    EXPECT_TRUE(fs::exists(*host.exe));

    testing::FakeHost again;  // nothing to delete, or no program path: the start goes on
    again.per_user = dir.path() / "data";
    EXPECT_TRUE(testing::start_program(again).ok());
    again.exe = *host.exe;
    EXPECT_TRUE(testing::start_program(again).ok());
}

// A listening socket on a free loopback port, held until released.
class HeldPort {
  public:
    HeldPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no free port");
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { release(); }
    int port() const { return port_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// The process running the program file, found by its executable, ended when the test ends.
class Relaunched {
  public:
    explicit Relaunched(fs::path program) : program_(std::move(program)) {}
    ~Relaunched() {
        if (pid_t pid = find(); pid > 0) {
            kill(pid, SIGTERM);
            // Its end on a busy machine is waited for, before its folders are removed.
            for (auto give_up = std::chrono::steady_clock::now() + 60s;
                 find() == pid && std::chrono::steady_clock::now() < give_up;)
                std::this_thread::sleep_for(10ms);
        }
    }
    pid_t find() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code ec;
            auto exe = fs::read_symlink(entry.path() / "exe", ec);
            if (!ec && exe == program_) return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
        return 0;
    }

  private:
    fs::path program_;
};

// A copy of the test host as the program, with an update of it on a loopback update site. The
// page's part (fetching the manifest and the download) is played by the test.
class UpdateEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(program.parent_path());
        fs::copy_file(testing::testhost_program(), program);
        fs::permissions(program, fs::perms(0750));
        old_bytes = read_file(program);
        new_bytes = old_bytes + std::string("\0version 0.8.0", 14);
        manifest = publisher.manifest(
            testing::offer("0.8.0", sha256_hex(span_of(new_bytes)), new_bytes.size(), "download/tallyrook-testhost-0.8.0")
                .dump());
        site.Get("/download/update.json",
                 [&](const httplib::Request&, httplib::Response& res) { res.set_content(manifest, "application/json"); });
        site.Get("/download/tallyrook-testhost-0.8.0", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(new_bytes, "application/octet-stream");
        });
        site.set_write_timeout(std::chrono::minutes(5));
        site_port = site.bind_to_any_port("127.0.0.1");
        serving = std::jthread([&] { site.listen_after_bind(); });
    }
    void TearDown() override { site.stop(); }

    // The program started on `port` (0: any), and told to start its successor on `successor_port`.
    std::unique_ptr<testing::TestHost> start(int port, int successor_port) {
        std::vector<std::string> args = {"--update-public-key", publisher.key_hex()};
        if (port != 0) args.insert(args.end(), {"--port", std::to_string(port)});
        return std::make_unique<testing::TestHost>(
            data, testing::Launch{.program = program,
                                  .args = args,
                                  .environment = {std::string("TALLYROOK_TESTHOST_DATA_DIR=") + data.string(),
                                                  std::string("TALLYROOK_TESTHOST_PORT=") +
                                                      std::to_string(successor_port)}});
    }

    // What the page does: check, download, install. Like the page, it waits for the answer as
    // long as the program takes to write the new program file and its copy to disk.
    void update(httplib::Client& page) {
        page.set_read_timeout(std::chrono::minutes(5));
        // The program file goes up in one request; a busy machine may leave it unread for more
        // than the client's default 5 s between writes.
        page.set_write_timeout(std::chrono::minutes(5));
        httplib::Client fetch("127.0.0.1", site_port);
        fetch.set_read_timeout(std::chrono::minutes(5));
        auto fetched_manifest = fetch.Get("/download/update.json");
        ASSERT_TRUE(fetched_manifest) << httplib::to_string(fetched_manifest.error());
        auto checked = page.Post("/invoke/check_update", json{{"manifest", fetched_manifest->body}}.dump(),
                                 "application/json");
        ASSERT_TRUE(checked) << httplib::to_string(checked.error());
        ASSERT_EQ(checked->status, 200) << checked->body;
        auto info = json::parse(checked->body);
        auto download = fetch.Get("/" + info["url"].get<std::string>());
        ASSERT_TRUE(download) << httplib::to_string(download.error());
        auto installed = page.Post("/invoke/install_update", download->body, "application/octet-stream");
        ASSERT_TRUE(installed) << "no reply: " << httplib::to_string(installed.error());
        ASSERT_EQ(installed->status, 200) << installed->body;
        EXPECT_EQ(installed->body, "null");
        EXPECT_EQ(installed->get_header_value("Connection"), "close") << "the program that ends takes no more requests";
    }

    // The successor answers on the port, once it has started (it waits up to 30 s for the port).
    void expect_successor_answers(int port) {
        httplib::Client next("127.0.0.1", port);
        auto answered = next.Post("/invoke/initialize_database", "{}", "application/json");
        for (auto give_up = std::chrono::steady_clock::now() + 60s;
             !answered && std::chrono::steady_clock::now() < give_up;) {
            std::this_thread::sleep_for(20ms);
            answered = next.Post("/invoke/initialize_database", "{}", "application/json");
        }
        ASSERT_TRUE(answered) << "the new program did not start";
        EXPECT_EQ(answered->status, 200);
        EXPECT_TRUE(fs::is_directory(data / "tournaments"));
        EXPECT_GT(successor.find(), 0) << "the program under the program's name runs";
    }

    testing::TempDir dir;
    testing::Publisher publisher;
    const fs::path program = dir.path() / "app" / "tallyrook-testhost";
    const fs::path data = dir.path() / "data";
    std::string old_bytes, new_bytes, manifest;
    Relaunched successor{program};
    httplib::Server site;
    int site_port = 0;
    std::jthread serving;
};

TEST_F(UpdateEndToEnd, a_copy_of_the_program_checks_installs_ends_and_its_successor_starts) {
    // The successor's port stays taken until the test has looked at the folder.
    HeldPort successor_port;
    auto running = start(0, successor_port.port());
    httplib::Client page("127.0.0.1", running->port());
    ASSERT_NO_FATAL_FAILURE(update(page));
    EXPECT_EQ(running->wait(), 0);

    EXPECT_EQ(read_file(program), new_bytes);
    EXPECT_EQ(perms_of(program), fs::perms(0750));
    EXPECT_EQ(read_file(beside_program(program, "exe.old")), old_bytes);
    EXPECT_FALSE(fs::exists(beside_program(program, "exe.new")));

    // The successor, started without arguments, serves the same data folder once the port is free.
    successor_port.release();
    expect_successor_answers(successor_port.port());
    EXPECT_FALSE(fs::exists(beside_program(program, "exe.old"))) << "its start removed the old program";
}

// The program was installed again while it ran (a new file took its name, as scripts/install
// does): the running program's own file name now ends in " (deleted)". The update checks the
// download against the program file as it is now and replaces the reinstalled program.
TEST_F(UpdateEndToEnd, after_a_reinstall_while_it_runs_the_update_replaces_the_reinstalled_program) {
    HeldPort successor_port;
    auto running = start(0, successor_port.port());
    const std::string reinstalled = old_bytes + std::string("\0reinstalled", 12);
    const fs::path copy = program.parent_path() / ".tallyrook-testhost.new";
    write_file(copy, reinstalled);
    fs::permissions(copy, fs::perms(0750));
    fs::rename(copy, program);
    ASSERT_TRUE(fs::read_symlink("/proc/" + std::to_string(running->pid()) + "/exe").string().ends_with(" (deleted)"));

    httplib::Client page("127.0.0.1", running->port());
    ASSERT_NO_FATAL_FAILURE(update(page));
    EXPECT_EQ(running->wait(), 0);
    EXPECT_EQ(read_file(program), new_bytes);
    EXPECT_EQ(read_file(beside_program(program, "exe.old")), reinstalled) << "the reinstalled program was replaced";
    successor_port.release();
    expect_successor_answers(successor_port.port());
}

// As a page sees it: the program it talks to is replaced on the same port, while connections the
// page used are still open or closing.
TEST_F(UpdateEndToEnd, the_successor_takes_over_the_port_of_the_program_it_replaces) {
    int port = 0;
    {
        HeldPort free_port;
        port = free_port.port();
    }
    auto running = start(port, port);
    httplib::Client page("127.0.0.1", port);
    page.set_keep_alive(true);
    for (int i = 0; i < 20; ++i) {
        httplib::Client once("127.0.0.1", port);  // closed by the host after each answer
        ASSERT_TRUE(once.Post("/invoke/list_tournaments", "{}", "application/json"));
    }
    ASSERT_NO_FATAL_FAILURE(update(page));
    EXPECT_EQ(running->wait(), 0) << "the replaced program ends normally";
    expect_successor_answers(port);
}

}  // namespace
}  // namespace tallyrook

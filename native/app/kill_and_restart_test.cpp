// The program killed at random moments while it creates tournaments, imports athletes, backs up
// and restores, dozens of times: after every restart each acknowledged write is there, each
// backup file is one whole database, and no temporary file of ours is left. And killed while it
// copies a tournament file of an old version before migrating it: the copy's name never holds a
// copy that is not whole.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RawDb;

constexpr int kRounds = 36;

// The seed of a run's random choices and kill moments: a fresh one, or the one that a failure
// reported, given back through this variable to replay that run.
constexpr const char* kSeedVariable = "TALLYROOK_KILL_SEED";

unsigned seed_of_run() {
    if (const char* given = std::getenv(kSeedVariable)) return static_cast<unsigned>(std::stoul(given));
    return std::random_device()();
}
constexpr int kImportSize = 50;

// A command's fate as the client saw it: answered with its value, refused with a text, or lost
// with the connection (it may or may not have run).
struct Outcome3 {
    enum Kind { acknowledged, refused, lost } kind;
    json value;
};

Outcome3 post(httplib::Client& client, const std::string& name, const json& args) {
    auto res = client.Post(("/invoke/" + name).c_str(), args.dump(), "application/json");
    if (!res) return {Outcome3::lost, nullptr};
    return {res->status == 200 ? Outcome3::acknowledged : Outcome3::refused, json::parse(res->body)};
}

class KillAndRestart : public ::testing::Test {
  protected:
    fs::path tournament_file(const std::string& id) const { return data.path() / "tournaments" / (id + ".db"); }
    fs::path backup_file(int k) const { return outside.path() / ("backup-" + std::to_string(k) + ".db"); }

    std::string must(httplib::Client& client, const std::string& name, const json& args, json* value = nullptr) {
        auto answer = post(client, name, args);
        EXPECT_EQ(answer.kind, Outcome3::acknowledged) << name << ": " << answer.value;
        if (value) *value = answer.value;
        return answer.value.is_object() && answer.value.contains("id") ? answer.value["id"].get<std::string>() : "";
    }

    json athletes(int count) {
        json list = json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"name", "n" + std::to_string(next_name++)},
                            {"age", 30},
                            {"sex", "male"},
                            {"province", "Chiang Mai"},
                            {"matchType", "บุคคล"}});
        return list;
    }

    std::int64_t athlete_count(const fs::path& file) {
        return std::stoll(RawDb(file).one("SELECT COUNT(*) FROM athletes"));
    }

    // The tournaments every round works on, and the two backups of R that restores alternate.
    void prepare(int port) {
        httplib::Client client("127.0.0.1", port);
        for (int i = 0; i < 3; ++i) {
            std::string id = must(client, "create_tournament", {{"name", "Import"}, {"format", "hat"}});
            imports.push_back(id);
            imported[id] = 0;
            created.insert(id);
        }
        r_id = must(client, "create_tournament", {{"name", "R"}, {"format", "open"}});
        created.insert(r_id);
        for (const auto& [path, total] : {std::pair{r_backups[0], 500}, std::pair{r_backups[1], 800}}) {
            while (athlete_count(tournament_file(r_id)) < total)
                must(client, "import_athletes", {{"tournamentId", r_id}, {"athletes", athletes(kImportSize)}});
            must(client, "backup_database", {{"tournamentId", r_id}, {"destPath", path.string()}});
            r_counts.push_back(total);
        }
        r_expected = 800;
    }

    // Runs creates, imports, backups and restores against the host until `stop`.
    void work(int port, std::atomic<bool>& stop, unsigned seed) {
        std::vector<std::thread> threads;
        auto client_for = [port] {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_connection_timeout(std::chrono::seconds(2));
            c->set_read_timeout(std::chrono::seconds(30));
            return c;
        };
        threads.emplace_back([&, client = client_for()] {
            while (!stop) {
                auto answer = post(*client, "create_tournament", {{"name", "Created"}, {"format", "hat"}});
                std::lock_guard hold(lock);
                if (answer.kind == Outcome3::acknowledged) created.insert(answer.value["id"].get<std::string>());
                if (answer.kind == Outcome3::refused) refusals.push_back(answer.value.dump());
            }
        });
        threads.emplace_back([&, client = client_for(), random = std::mt19937(seed)]() mutable {
            while (!stop) {
                std::string id = imports[random() % imports.size()];
                json list;
                {
                    std::lock_guard hold(lock);
                    list = athletes(kImportSize);
                    ++import_in_flight[id];
                }
                auto answer = post(*client, "import_athletes", {{"tournamentId", id}, {"athletes", list}});
                std::lock_guard hold(lock);
                if (answer.kind == Outcome3::lost) continue;
                --import_in_flight[id];
                if (answer.kind == Outcome3::acknowledged) imported[id] += answer.value["added"].get<int>();
                if (answer.kind == Outcome3::refused) refusals.push_back(answer.value.dump());
            }
        });
        threads.emplace_back([&, client = client_for(), random = std::mt19937(seed + 1)]() mutable {
            for (int step = 0; !stop; ++step) {
                Outcome3 answer;
                int restored = -1;
                if (step % 2 == 0) {
                    std::string id = imports[random() % imports.size()];
                    answer = post(*client, "backup_database",
                                  {{"tournamentId", id}, {"destPath", backup_file(random() % 3).string()}});
                } else {
                    restored = static_cast<int>(random() % 2);
                    answer = post(*client, "restore_database", {{"srcPath", r_backups[restored].string()}});
                }
                std::lock_guard hold(lock);
                if (answer.kind == Outcome3::refused) refusals.push_back(answer.value.dump());
                if (restored < 0) continue;
                if (answer.kind == Outcome3::acknowledged) r_expected = r_counts[restored];
                if (answer.kind == Outcome3::lost) r_expected.reset();
            }
        });
        std::mt19937 random(seed + 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 250));
        host->kill();
        stop = true;
        for (auto& t : threads) t.join();
    }

    // What must hold after a restart.
    void check(int port, int round) {
        SCOPED_TRACE("after restart " + std::to_string(round));
        httplib::Client client("127.0.0.1", port);
        json list;
        must(client, "list_tournaments", json::object(), &list);
        std::set<std::string> listed;
        for (const auto& t : list) {
            listed.insert(t["id"].get<std::string>());
            EXPECT_TRUE(t["name"] == "Created" || t["name"] == "Import" || t["name"] == "R") << t;
        }
        for (const auto& id : created) EXPECT_TRUE(listed.count(id)) << "acknowledged create lost: " << id;

        for (const auto& id : imports) {
            std::int64_t count = athlete_count(tournament_file(id));
            std::int64_t extra = count - imported[id];
            EXPECT_TRUE(extra >= 0 && extra % kImportSize == 0 && extra <= kImportSize * import_in_flight[id])
                << id << ": " << count << " athletes, " << imported[id] << " acknowledged";
            imported[id] = count;
            import_in_flight[id] = 0;
        }
        std::int64_t r_count = athlete_count(tournament_file(r_id));
        EXPECT_TRUE(r_count == r_counts[0] || r_count == r_counts[1]) << r_count;
        if (r_expected) {
            EXPECT_EQ(r_count, *r_expected) << "the last acknowledged restore";
        }
        r_expected = r_count;

        for (int k = 0; k < 3; ++k) {
            if (!fs::exists(backup_file(k))) continue;
            RawDb backup(backup_file(k));
            EXPECT_EQ(backup.one("PRAGMA integrity_check"), "ok") << backup_file(k);
            EXPECT_EQ(backup.one("SELECT name FROM tournaments"), "Import") << backup_file(k);
            EXPECT_EQ(std::stoll(backup.one("SELECT COUNT(*) FROM athletes")) % kImportSize, 0) << backup_file(k);
        }
        for (const auto& entry : fs::directory_iterator(data.path())) {
            auto name = entry.path().filename().string();
            EXPECT_TRUE(name == "config.json" || name == "tournaments") << "left over: " << name;
        }
        for (const auto& entry : fs::directory_iterator(data.path() / "tournaments")) {
            auto name = entry.path().filename().string();
            if (name.ends_with(".db-journal") && !name.starts_with(".") && !hot(entry.path())) continue;
            EXPECT_TRUE(!name.starts_with(".") && name.ends_with(".db")) << "left over: " << name;
            if (name.ends_with(".db")) {
                EXPECT_EQ(RawDb(entry.path()).one("PRAGMA integrity_check"), "ok") << name;
            }
        }
    }

    // A journal SQLite would roll back. One killed before the first sync of its transaction
    // (the database file still untouched) keeps its header zeroed: SQLite ignores it and
    // overwrites it with the next write of that file.
    static bool hot(const fs::path& journal) {
        static const std::string magic = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
        return testing::file_bytes(journal).starts_with(magic);
    }

    testing::TempDir data;
    testing::TempDir outside;  // the user's folder of backups
    std::unique_ptr<testing::TestHost> host;

    std::mutex lock;
    int next_name = 0;
    std::set<std::string> created;
    std::vector<std::string> imports;
    std::map<std::string, std::int64_t> imported;
    std::map<std::string, int> import_in_flight;
    std::string r_id;
    const fs::path r_backups[2] = {outside.path() / "r-500.db", outside.path() / "r-800.db"};
    std::vector<std::int64_t> r_counts;
    std::optional<std::int64_t> r_expected;
    std::vector<std::string> refusals;
};

TEST_F(KillAndRestart, every_acknowledged_write_survives_and_nothing_of_ours_is_left) {
    const unsigned seed = seed_of_run();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with " + kSeedVariable + "=" + std::to_string(seed) + ")");
    host = std::make_unique<testing::TestHost>(data.path());
    prepare(host->port());
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> stop = false;
        work(host->port(), stop, seed + 3 * round);
        host = std::make_unique<testing::TestHost>(data.path());
        check(host->port(), round);
        if (HasFailure()) break;
    }
    EXPECT_EQ(refusals, std::vector<std::string>{});

    // A backup to a path where a killed backup left its temporary file removes that file too.
    httplib::Client client("127.0.0.1", host->port());
    for (int k = 0; k < 3; ++k)
        must(client, "backup_database", {{"tournamentId", imports[0]}, {"destPath", backup_file(k).string()}});
    for (const auto& entry : fs::directory_iterator(outside.path())) {
        auto name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with("backup-") || name.starts_with("r-")) << "left over: " << name;
        EXPECT_TRUE(name.ends_with(".db")) << "left over: " << name;
    }
    EXPECT_EQ(host->stop(), 0);
}

// A tournament file of a version before 0.6.0, whose 8 MB lie mostly in a table this version does
// not read, as its copy before the migration takes them.
constexpr int kOldCards = 10;
constexpr std::uint64_t kOldFileBytes = 8'000'000;
const std::string kLargeOldFile = std::string(testing::kOldVersionTables) + R"sql(
CREATE TABLE photos (id INTEGER PRIMARY KEY, image BLOB);
INSERT INTO tournaments (id, name) VALUES ('old', 'Old Cup');
INSERT INTO athletes (id, name, gender, team, tournament_id) VALUES ('a', 'Somchai', 'male', '', 'old');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
    INSERT INTO match_results (id, athlete_id, match_date, tournament_id) SELECT 'm' || i, 'a', '2024-05-01', 'old' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499)
    INSERT INTO photos (image) SELECT zeroblob(16000) FROM n;
)sql";

// What lies under the name of an old file's copy: nothing (""), or a whole copy taken before
// the migration ("whole"), or what is wrong with it.
std::string copy_under_name(const fs::path& copy) {
    if (!fs::exists(copy)) return "";
    for (const char* companion : {"-journal", "-wal"})
        if (fs::exists(copy.string() + companion)) return std::string("a copy beside its ") + companion;
    try {
        RawDb saved(copy);
        if (std::string check = saved.one("PRAGMA integrity_check"); check != "ok") return "a damaged copy: " + check;
        if (std::string cards = saved.one("SELECT COUNT(*) FROM match_results"); cards != std::to_string(kOldCards))
            return "a copy with " + cards + " cards";
        if (saved.columns("match_results").size() != 9) return "a copy taken after the migration";
    } catch (const std::exception& e) {
        return std::string("a copy that is no database: ") + e.what();
    }
    return "whole";
}

// The bytes the process has handed to the system to write so far (its "wchar").
std::uint64_t bytes_written(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

TEST(KillDuringOldFileCopy, the_copy_before_the_migration_is_whole_under_its_name_or_not_there) {
    const unsigned seed = seed_of_run();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with " + kSeedVariable + "=" + std::to_string(seed) + ")");
    std::mt19937 random(seed);
    testing::TempDir data, outside;
    const fs::path original = outside.path() / "old.db";
    testing::write_sql_file(original, kLargeOldFile);
    const fs::path file = data.path() / "tournaments" / "old.db";
    const fs::path copy = data.path() / "tournaments" / "old.before-0.6.0.db.bak";
    fs::create_directories(file.parent_path());

    // The first open of the file in a program started afresh: answered, or killed once the
    // program has written `kill_at` bytes more than before the open (so, while the copy is
    // being written). Answers whether it was killed.
    auto open_file = [&](std::optional<std::uint64_t> kill_at) {
        fs::remove(file.string() + "-journal");
        fs::copy_file(original, file, fs::copy_options::overwrite_existing);
        testing::TestHost host(data.path());
        const std::uint64_t before = bytes_written(host.pid());
        std::atomic<bool> answered = false;
        std::thread opener([&, port = host.port()] {
            httplib::Client client("127.0.0.1", port);
            client.Post("/invoke/get_athletes", R"({"tournamentId": "old"})", "application/json");
            answered = true;
        });
        bool killed = false;
        while (kill_at && !answered && !killed) {
            if (bytes_written(host.pid()) - before >= *kill_at) {
                host.kill();
                killed = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        opener.join();
        return killed;
    };

    int killed = 0;
    for (int round = 0; round < 8; ++round) {
        fs::remove(copy);
        const std::uint64_t kill_at = kOldFileBytes / 20 + random() % (kOldFileBytes * 9 / 10);
        if (open_file(kill_at)) ++killed;
        std::string found = copy_under_name(copy);
        EXPECT_TRUE(found == "" || found == "whole") << "killed after " << kill_at << " bytes: " << found;
    }
    EXPECT_GT(killed, 0) << "every open ended before its kill";

    // The next start leaves nothing of the copies cut short, and the next open takes the copy.
    fs::remove(copy);
    open_file(std::nullopt);
    EXPECT_EQ(copy_under_name(copy), "whole");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) names.insert(entry.path().filename().string());
    names.erase("old.db-journal");
    EXPECT_EQ(names, (std::set<std::string>{"old.db", "old.before-0.6.0.db.bak"}));
}

}  // namespace
}  // namespace tallyrook

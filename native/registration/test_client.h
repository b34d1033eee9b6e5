#pragma once

// The registration commands as the page calls them: through one loopback test host per test
// suite, each test in a tournament of its own, with raw SQLite access to that tournament's
// file for fixtures and for looking at what was stored.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "store/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook::testing {

class RegistrationTest : public ::testing::Test {
  protected:
    using json = nlohmann::json;

    struct Answer {
        bool ok;
        json value;
    };

    static void SetUpTestSuite() {
        tmp_ = std::make_unique<TempDir>();
        host_ = std::make_unique<TestHost>(tmp_->path());
        client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    }
    static void TearDownTestSuite() {
        client_.reset();
        host_.reset();
        tmp_.reset();
    }
    void SetUp() override {
        tid = ok("create_tournament",
                 {{"name", "Cup"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}})["id"];
    }

    // Arguments are sent with the tournament id filled in unless they name one.
    Answer call(const std::string& name, json args = json::object()) {
        if (!args.contains("tournamentId") && name != "create_tournament") args["tournamentId"] = tid;
        auto res = client_->Post("/invoke/" + name, args.dump(), "application/json");
        if (!res) return {false, "no answer"};
        return {res->status == 200, json::parse(res->body)};
    }
    json ok(const std::string& name, json args = json::object()) {
        auto a = call(name, std::move(args));
        EXPECT_TRUE(a.ok) << name << ": " << a.value;
        return a.value;
    }
    std::string error(const std::string& name, json args = json::object()) {
        auto a = call(name, std::move(args));
        EXPECT_FALSE(a.ok) << name << ": " << a.value;
        return a.value.is_string() ? a.value.get<std::string>() : a.value.dump();
    }

    // Registers an athlete with plain values for every field but the name; answers its id.
    std::string add(const std::string& name, const std::string& sex = "male", const std::string& types = "บุคคล") {
        return ok("add_athlete", athlete_args(name, sex, types))["id"];
    }
    static json athlete_args(const std::string& name, const std::string& sex = "male",
                             const std::string& types = "บุคคล") {
        return {{"name", name},       {"age", 30},          {"sex", sex},
                {"address", nullptr}, {"province", "ตาก"},  {"phone", nullptr},
                {"idCard", nullptr},  {"matchType", types}, {"medicalCondition", "ไม่มี"}};
    }

    std::filesystem::path db_path() const { return tmp_->path() / "tournaments" / (tid + ".db"); }
    RawDb raw() const { return RawDb(db_path()); }

    std::string tid;

  private:
    static inline std::unique_ptr<TempDir> tmp_;
    static inline std::unique_ptr<TestHost> host_;
    static inline std::unique_ptr<httplib::Client> client_;
};

}  // namespace tallyrook::testing

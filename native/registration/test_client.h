#pragma once

// The registration commands as the page calls them: through the call router of one set-up host
// per test suite, in process, each test in a tournament of its own, with raw SQLite access to that tournament's
// file for fixtures and for looking at what was stored.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/test_sql.h"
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
        program_ = std::make_unique<SetUpHost>(tmp_->path());
    }
    static void TearDownTestSuite() {
        program_.reset();
        tmp_.reset();
    }
    void SetUp() override {
        tid = ok("create_tournament",
                 {{"name", "Cup"}, {"eventDate", nullptr}, {"venue", nullptr}, {"format", "hat"}})["id"];
    }

    // Arguments are sent with the tournament id filled in unless they name one.
    Reply reply(const std::string& name, json args = json::object()) {
        if (!args.contains("tournamentId") && name != "create_tournament") args["tournamentId"] = tid;
        return program_->call(name, args);
    }
    Answer call(const std::string& name, json args = json::object()) {
        auto r = reply(name, std::move(args));
        return {r.ok, json::parse(r.json)};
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
    static inline std::unique_ptr<SetUpHost> program_;
};

}  // namespace tallyrook::testing

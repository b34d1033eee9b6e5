// The manifest check through the loopback test host, started with a key made by the test.
#include "update/manifest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "testing/test_support.h"
#include "update/test_publisher.h"
#include "update/texts.h"

namespace tallyrook {
namespace {

using nlohmann::json;

TEST(VersionOrder, numbers_compare_position_by_position) {
    struct Case {
        std::string candidate;
        bool newer;
    };
    const Case cases[] = {
        {"0.7.10", true},   // numbers, not text order
        {"0.8", true},      {"1", true},           {"0.7.6.1", true},  {"v0.8.0", true},  // "v0" counts 0
        {"+0.+8", true},    {"0.7.6", false},      {"0.7.6.0", false}, {" \t0.7.6\u3000", false},
        {"0.7.7-rc1", false},  // its last piece counts 0
        {"", false},        {"0.7.5", false},      {"0..9", false},    {"0.7.-7", false},
        {"0.7.18446744073709551616", false},  // beyond 64 bits counts 0
        {"0.7.18446744073709551615", true},
    };
    // The quotes around the candidate keep the empty text and the surrounding white space visible
    // in a failure message.
    for (const auto& c : cases) EXPECT_EQ(is_newer(c.candidate, "0.7.6"), c.newer) << '"' << c.candidate << '"';
    EXPECT_EQ(parse_version_parts("1..2."), (std::vector<std::uint64_t>{1, 0, 2, 0}));
    // Shows that the running version is trimmed too: untrimmed, its last piece "6 " would count 0
    // and 0.7.6 would seem newer than itself.
    EXPECT_FALSE(is_newer("0.7.6", " 0.7.6 "));
}

// Runs a real host over HTTP. The order of the members matters: the host's arguments use `dir` and
// `publisher`, and the client needs the host's port. Each test gets a fixture of its own, so a
// download remembered in one test is not seen by another.
class CheckUpdateTest : public ::testing::Test {
  protected:
    struct Answer {
        int status;
        std::string body;
    };

    testing::Publisher publisher;
    testing::TempDir dir;
    testing::TestHost host{dir.path(), {.args = {"--update-public-key", publisher.key_hex()}}};
    httplib::Client client{"127.0.0.1", host.port()};

    Answer post(const std::string& command, const std::string& body, const char* type) {
        auto res = client.Post(("/invoke/" + command).c_str(), body, type);
        // Without a response there is nothing to dereference. Status 0 matches no expected status,
        // so the test fails with a readable body instead of crashing.
        if (!res) return {0, "no answer"};
        return {res->status, res->body};
    }
    // The manifest travels as a string inside a well-formed request, so a broken manifest reaches
    // the command itself and its faults are judged there. Payload bytes that are not UTF-8 are
    // base64url text by then, which lets dump() accept them.
    Answer check(const std::string& manifest) {
        return post("check_update", json{{"manifest", manifest}}.dump(), "application/json");
    }
    Answer install(const std::string& bytes) { return post("install_update", bytes, "application/octet-stream"); }

    // ordered_json writes members in the order they were inserted, which the text edits on
    // payloads below depend on.
    static std::string payload(const nlohmann::ordered_json& p) { return p.dump(); }
    // The payload text with `insert` written right after its opening brace.
    static std::string with_first(const std::string& payload, const std::string& insert) {
        // `insert` is one or more whole members without a trailing comma: "x":null put into
        // {"v":1} gives {"x":null,"v":1}. The payload must be an object with at least one member,
        // or the added comma would break the JSON.
        return "{" + insert + "," + payload.substr(1);
    }
};

// An error body is the message as a JSON string, so the expected text carries quotes and escapes
// as well.
std::string failure(const char* text) { return json(text).dump(); }
// nested(2) is "[[]]". Used as a member's value it sits inside one object, so nested(126) reaches
// the limit of 127 levels and nested(127) exceeds it.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Compares status and exact body for a table of manifests. The groups follow the stages of the
// check: offers, sound manifests with nothing to offer, envelope faults, signature faults, and
// faults in a payload that was properly signed. The cases share one host, but a check's answer
// does not depend on what an earlier one left remembered.
TEST_F(CheckUpdateTest, manifests_are_read_strictly_and_only_their_signed_payload_counts) {
    // The check reads the digest as plain text, so a short string is enough here.
    const std::string sha = "ab";
    const std::string good = payload(testing::offer("0.8.0", sha, 5));
    // Compared as text, so the member order of write_json and the unescaped Thai notes are part of
    // the expectation. The digest is not among what the page is told.
    const std::string offered =
        R"({"version":"0.8.0","date":"2026-01-05","notes":"แก้ไขการพิมพ์","url":"download/tallyrook-new","size":5})";
    // Taken from the build, so that the payloads written by hand below hold an entry for whatever
    // platform runs the test.
    const std::string key = std::string(platform_key());
    const std::string good_b64 = testing::base64url(good);
    const std::string good_sig = publisher.sign(good);
    // Cuts a genuine signature or pads it with zero bytes. At 63 and 65 bytes the encoding is
    // still sound, so the length alone causes the refusal.
    auto signature_of_length = [&](std::size_t n) {
        auto bytes = *decode_base64url(good_sig);
        bytes.resize(n, 0);
        return testing::base64url(std::string(bytes.begin(), bytes.end()));
    };
    // Rewrites base64url text in the standard alphabet, which stands for the same bytes but must
    // be refused.
    auto standard_alphabet = [](std::string text) {
        for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
        return text;
    };
    // A payload whose base64url text holds both "-" and "_".
    auto wide = testing::offer("0.8.0", sha, 5);
    wide["x"] = "\xEF\xBF\xBE?>~";
    const std::string wide_text = wide.dump();
    // Guards the "standard alphabet" case: with neither character in the text, the rewriting would
    // change nothing and the manifest would be a valid offer.
    ASSERT_NE(testing::base64url(wide_text).find_first_of("-_"), std::string::npos);
    auto no_notes = testing::offer("0.8.0", sha, 5);
    // Leaving the notes out must answer null, while the empty notes below must stay an empty
    // string.
    no_notes.erase("notes");
    auto empty_notes = testing::offer("0.8.0", sha, 5);
    empty_notes["notes"] = "";
    auto foreign = testing::offer("0.8.0", sha, 5);
    // Put beside the sound entry for this platform, to show that one malformed entry spoils the
    // whole payload even when it would not be used.
    foreign["platforms"]["windows-x86_64"] = {{"url", "x.exe"}, {"size", 1}};
    auto other_only = testing::offer("0.8.0", sha, 5);
    other_only["platforms"] = {{"windows-x86_64", {{"url", "x.exe"}, {"sha256", sha}, {"size", 5}}}};
    // The first of two entries under one key. The second has another url and size, so the answer
    // shows which of them was kept.
    const std::string asset = R"({"url":"download/tallyrook-new","sha256":"ab","size":5})";
    // Replaces all text before the first comma, which works because "v" is the first member. The
    // value goes in as raw text, so forms like 1.0 or "1" can be tried.
    auto with_v = [&](const std::string& v) { return "{\"v\":" + v + good.substr(good.find(',')); };

    struct Case {
        std::string name, manifest;
        int status;
        std::string body;
    };
    // Repeated keys are treated in three ways: an unknown one ("x") is skipped each time, a
    // repeated platform keeps the last entry, and a repeated known field such as "version" is a
    // fault. Sizes are tried on both sides of 2^64: 18446744073709551615 is accepted and
    // 18446744073709551616 is not. Signatures made over the wrong text are well formed, so they
    // are refused as not from the publisher rather than as invalid.
    const Case cases[] = {
        {"offered", publisher.manifest(good), 200, offered},
        {"extra keys everywhere",
         R"({"x":[1,{"y":2}],"payload":")" + testing::base64url(with_first(good, R"("x":null,"x":1)")) +
             R"(","signature":")" + publisher.sign(with_first(good, R"("x":null,"x":1)")) + "\"}",
         200, offered},
        {"envelope as an array", "[\"" + good_b64 + "\",\"" + good_sig + "\"] \r\n\t", 200, offered},
        {"payload and asset as arrays",
         publisher.manifest(R"([1,"0.8.0","2026-01-05","แก้ไขการพิมพ์",{")" + key +
                            R"(":["download/tallyrook-new","ab",5]}])"),
         200, offered},
        {"no notes", publisher.manifest(no_notes.dump()), 200,
         R"({"version":"0.8.0","date":"2026-01-05","notes":null,"url":"download/tallyrook-new","size":5})"},
        {"empty notes", publisher.manifest(empty_notes.dump()), 200,
         R"({"version":"0.8.0","date":"2026-01-05","notes":"","url":"download/tallyrook-new","size":5})"},
        {"a platform given twice keeps its last entry",
         publisher.manifest(R"({"v":1,"version":"0.8.0","date":"d","platforms":{")" + key + R"(":)" + asset +
                            R"(,")" + key + R"(":{"url":"second","extra":[1],"sha256":"ab","size":18446744073709551615}}})"),
         200, R"({"version":"0.8.0","date":"d","notes":null,"url":"second","size":18446744073709551615})"},
        {"payload nested 127 deep", publisher.manifest(with_first(good, "\"x\":" + nested(126))), 200, offered},
        {"envelope nested 127 deep", "{\"x\":" + nested(126) + ",\"payload\":\"" + good_b64 + "\",\"signature\":\"" +
                                         good_sig + "\"}",
         200, offered},

        {"format 2", publisher.manifest(with_v("2")), 200, "null"},
        {"largest format number", publisher.manifest(with_v("4294967295")), 200, "null"},
        {"the running version", publisher.manifest(payload(testing::offer("0.7.6", sha, 5))), 200, "null"},
        {"an older version", publisher.manifest(payload(testing::offer("0.7.5", sha, 5))), 200, "null"},
        {"only another platform", publisher.manifest(other_only.dump()), 200, "null"},

        {"not JSON", "manifest", 400, failure(kManifestInvalid)},
        {"text after the envelope", publisher.manifest(good) + "x", 400, failure(kManifestInvalid)},
        {"no signature", "{\"payload\":\"" + good_b64 + "\"}", 400, failure(kManifestInvalid)},
        {"padded payload", testing::Publisher::envelope(good_b64 + "=", good_sig), 400, failure(kManifestInvalid)},
        {"padded signature", testing::Publisher::envelope(good_b64, good_sig + "=="), 400, failure(kManifestInvalid)},
        {"standard alphabet",
         testing::Publisher::envelope(standard_alphabet(testing::base64url(wide_text)), publisher.sign(wide_text)), 400,
         failure(kManifestInvalid)},
        {"63-byte signature", testing::Publisher::envelope(good_b64, signature_of_length(63)), 400, failure(kManifestInvalid)},
        {"65-byte signature", testing::Publisher::envelope(good_b64, signature_of_length(65)), 400, failure(kManifestInvalid)},
        {"envelope nested 128 deep",
         "{\"x\":" + nested(127) + ",\"payload\":\"" + good_b64 + "\",\"signature\":\"" + good_sig + "\"}", 400,
         failure(kManifestInvalid)},

        {"signed over the base64 text", testing::Publisher::envelope(good_b64, publisher.sign(good_b64)), 400,
         failure(kManifestNotFromPublisher)},
        {"signed over the envelope",
         testing::Publisher::envelope(good_b64, publisher.sign(json{{"payload", good_b64}}.dump())), 400,
         failure(kManifestNotFromPublisher)},
        {"payload changed after signing",
         testing::Publisher::envelope(testing::base64url(payload(testing::offer("9.0.0", sha, 5))), good_sig), 400,
         failure(kManifestNotFromPublisher)},
        {"another publisher", testing::Publisher().manifest(good), 400, failure(kManifestNotFromPublisher)},

        {"signed payload that is not JSON", publisher.manifest("offer"), 400, failure(kManifestInvalid)},
        {"signed payload that is not UTF-8", publisher.manifest(with_first(good, "\"x\":\"\xff\"")), 400,
         failure(kManifestInvalid)},
        {"v written 1.0", publisher.manifest(with_v("1.0")), 400, failure(kManifestInvalid)},
        {"v as text", publisher.manifest(with_v("\"1\"")), 400, failure(kManifestInvalid)},
        {"v beyond 32 bits", publisher.manifest(with_v("4294967296")), 400, failure(kManifestInvalid)},
        {"negative size",
         publisher.manifest(R"({"v":1,"version":"0.8.0","date":"d","platforms":{")" + key +
                            R"(":{"url":"u","sha256":"ab","size":-1}}})"),
         400, failure(kManifestInvalid)},
        {"size beyond 64 bits",
         publisher.manifest(R"({"v":1,"version":"0.8.0","date":"d","platforms":{")" + key +
                            R"(":{"url":"u","sha256":"ab","size":18446744073709551616}}})"),
         400, failure(kManifestInvalid)},
        {"version given twice", publisher.manifest(with_first(good, R"("version":"0.9.0")")), 400,
         failure(kManifestInvalid)},
        {"another platform's entry without sha256", publisher.manifest(foreign.dump()), 400,
         failure(kManifestInvalid)},
        {"payload array one short", publisher.manifest(R"([1,"0.8.0","d",{}])"), 400, failure(kManifestInvalid)},
        {"payload nested 128 deep", publisher.manifest(with_first(good, "\"x\":" + nested(127))), 400,
         failure(kManifestInvalid)},
    };
    for (const auto& c : cases) {
        auto answer = check(c.manifest);
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it; the name
        // tells which case it was.
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.body) << c.name;
    }
}

// The steps build on each other through the host's remembered download, so their order matters.
// What is remembered is seen only indirectly, by which message an install attempt gets.
TEST_F(CheckUpdateTest, the_last_check_that_did_not_fail_decides_what_can_be_installed) {
    const std::string bytes = "new program";
    EXPECT_EQ(install(bytes).body, failure(kNoUpdateChecked));

    // The size is that of the bytes sent, but the digest "00" cannot match them. Installing
    // therefore gets as far as the digest and fails there, without replacing a program file.
    // ASSERT, because the later steps mean nothing unless this offer was accepted.
    ASSERT_EQ(check(publisher.manifest(payload(testing::offer("0.8.0", "00", bytes.size())))).status, 200);
    EXPECT_EQ(install(bytes).body, failure(kDownloadDamaged));  // remembered: the digest decides now

    // A failed check leaves the offer installable.
    EXPECT_EQ(check("not a manifest").status, 400);
    // A well-formed, newer offer signed with a different key fails as well, at the signature
    // instead of in the reading.
    EXPECT_EQ(check(testing::Publisher().manifest(payload(testing::offer("0.9.0", "00", 1)))).status, 400);
    // Also shows that the failed install before it did not use up the remembered offer.
    EXPECT_EQ(install(bytes).body, failure(kDownloadDamaged));

    // A check that offers nothing forgets it.
    EXPECT_EQ(check(publisher.manifest(payload(testing::offer("0.7.6", "00", bytes.size())))).body, "null");
    // The same answer as before the first check, so nothing of the offer remains.
    EXPECT_EQ(install(bytes).body, failure(kNoUpdateChecked));
}

TEST(CheckUpdate, a_host_without_the_publishers_key_refuses_every_manifest_as_not_signed) {
    // The build's own key (none in test builds) never signed what a test signs.
    testing::TempDir dir;
    // Started without a public key argument, unlike the host of the fixture above.
    testing::SetUpHost program(dir.path());
    testing::Publisher publisher;
    auto manifest = publisher.manifest(testing::offer("0.8.0", "00", 1).dump());
    auto reply = program.call("check_update", {{"manifest", manifest}});
    EXPECT_FALSE(reply.ok);
    // A missing key gives the same message as a signature that does not match.
    EXPECT_EQ(reply.json, failure(kManifestNotFromPublisher));
    // Reading faults still come first.
    EXPECT_EQ(program.call("check_update", {{"manifest", "{}"}}).json, failure(kManifestInvalid));
}

}  // namespace
}  // namespace tallyrook

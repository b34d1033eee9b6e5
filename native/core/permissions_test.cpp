/*
 * Sends calls through a real call router and tells from the reply which side answered. route_call
 * takes a name, a window label and a page origin; the router holds a stub operation for each
 * granted key and one stub command, so the reply text gives the Route. One permission set and one
 * router are built on first use and shared by the tests. The origin check, the refusal text and
 * LabelPattern are also tested directly.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "core/call_router.h"
#include "core/call_texts.h"
#include "core/identity.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

const PermissionSet& permissions() {
    static const PermissionSet set = window_permissions();
    return set;
}

// The sender check as every call meets it: through the call router, with a shell operation
// for every granted key and one command.
class NoHost final : public Host {
  public:
    std::optional<std::filesystem::path> executable_path() const override { return std::nullopt; }
    Outcome<std::filesystem::path> per_user_data_dir() const override { return fail("none"); }
    void request_exit(int) override {}
};

Outcome<std::string> a_command(Host&) { return std::string("command"); }

// Other is a reply that fits none of the known texts, so an unforeseen answer fails the
// comparison.
enum class Route { Shell, Dispatcher, Refused, Other };

Route route_call(const PermissionSet&, std::string_view name, std::string_view label, bool own_origin) {
    static NoHost host;
    static CallRouter router = [] {
        CallRouter r(host, {command<&a_command>("get_athletes")}, window_permissions(), std::string(kAppOrigin));
        ShellOperations operations;
        // The fixed reply "shell" shows that the call got as far as its operation.
        for (const auto& [key, grants] : permissions().granted())
            operations.emplace(key, [](const Call&, ReplyFn reply) { reply(value_reply("shell")); });
        r.set_shell_operations(std::move(operations));
        return r;
    }();
    // The callback shares ownership of the promise, so a reply that comes after this function has
    // left still finds it alive.
    auto answered = std::make_shared<std::promise<Reply>>();
    auto future = answered->get_future();
    Call call{std::string(name),
              nlohmann::json::object(),
              std::string(label),
              own_origin ? std::string(kAppOrigin) + "/register" : "http://evil.example",
              {}};
    router.answer(std::move(call), [answered](Reply r) { answered->set_value(std::move(r)); });
    Reply reply = testing::within_bound(future, "the reply to " + std::string(name));
    // Replies are compared as JSON text, hence the inner quotes. A not-found failure counts as
    // Dispatcher too: it shows that the name was looked up as a command and not stopped by the
    // gate.
    if (reply.ok && reply.json == R"("shell")") return Route::Shell;
    if ((reply.ok && reply.json == R"("command")") || reply.json == failure_reply(not_found_text(name)).json)
        return Route::Dispatcher;
    if (!reply.ok && reply.json == failure_reply(refused_text(name)).json) return Route::Refused;
    return Route::Other;
}

TEST(Permissions, grants_exactly_the_hundred_shell_operations_by_plugin) {
    std::map<std::string, int> per_plugin;
    for (const auto& [key, grants] : permissions().granted()) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        auto bar = key.find('|');
        ASSERT_NE(bar, std::string::npos) << key;
        // "plugin:" is 7 characters long. In "plugin:app|version" the bar stands at 10, so the 3
        // characters from 7 give "app".
        ++per_plugin[key.substr(7, bar - 7)];
    }
    // window is 28 default keys plus close, set_focus and set_fullscreen; webview is 4 plus 2. The
    // repeated is_fullscreen adds a grant to an existing key and so does not raise the count.
    const std::map<std::string, int> expected = {{"app", 8},     {"dialog", 3}, {"event", 4},     {"image", 5},
                                                 {"menu", 22},   {"path", 8},   {"resources", 1}, {"tray", 12},
                                                 {"webview", 6}, {"window", 31}};
    EXPECT_EQ(per_plugin, expected);
    EXPECT_EQ(permissions().granted().size(), 100u);
    // Granted twice (window default set and by name); behaves like any other key.
    EXPECT_EQ(permissions().granted().at("plugin:window|is_fullscreen").size(), 2u);
    EXPECT_TRUE(permissions().allows("plugin:window|is_fullscreen", "ranking-display-2"));
}

TEST(Permissions, every_granted_key_passes_from_the_program_windows_only) {
    for (const auto& [key, grants] : permissions().granted()) {
        for (std::string label :
             {"main", "ranking-display", "ranking-display-1", "ranking-display-42", "ranking-display-"})
            EXPECT_EQ(route_call(permissions(), key, label, true), Route::Shell) << key << " from " << label;
        // Mostly near misses: "ranking-display2" is neither the exact label nor begins with
        // "ranking-display-".
        for (std::string label : {"Main", "main2", "xmain", "ranking-display2", "ranking-displa", "Ranking-display-1",
                                  "xranking-display-1", "", "settings"})
            EXPECT_EQ(route_call(permissions(), key, label, true), Route::Refused) << key << " from " << label;
    }
}

// These names all begin with "plugin:" and so meet the key check, where a key must match whole.
// create_webview is refused although the longer create_webview_window is granted, and so is close
// with a space after it.
TEST(Permissions, operations_outside_the_set_are_refused_from_every_window) {
    const char* refused[] = {
        "plugin:dialog|confirm",
        "plugin:dialog|ask",
        "plugin:window|create",
        "plugin:webview|create_webview",
        "plugin:window|set_title",
        "plugin:Window|close",
        "plugin:window|Close",
        "plugin:window|close ",
        "plugin:window|",
        "plugin:",
        "plugin:core:window|close",
        "plugin:app|default_window_icon",
        "plugin:webview|set_webview_zoom",
    };
    for (const char* command : refused)
        for (const char* label : {"main", "ranking-display", "ranking-display-3"})
            EXPECT_EQ(route_call(permissions(), command, label, true), Route::Refused) << command << " from " << label;
}

TEST(Permissions, application_commands_go_to_the_dispatcher_unchecked_from_own_pages) {
    // "anything" and the empty label match no window pattern, which shows that the grants do not
    // limit application commands.
    for (const char* label : {"main", "ranking-display-7", "anything", ""}) {
        EXPECT_EQ(route_call(permissions(), "get_athletes", label, true), Route::Dispatcher);
        // Names that do not begin with "plugin:" exactly are the dispatcher's to refuse ("not
        // found"), not the gate's.
        for (const char* name : {"get_Athletes", "Plugin:window|close", " plugin:window|close"})
            EXPECT_EQ(route_call(permissions(), name, label, true), Route::Dispatcher) << name;
    }
}

TEST(Permissions, pages_from_another_origin_may_call_nothing) {
    // The window main holds both plugin grants, so the origin alone decides. initialize_database
    // is not registered in this router, yet the answer is a refusal and not "not found": the
    // origin comes before the name lookup.
    for (const char* command : {"get_athletes", "initialize_database", "plugin:app|version", "plugin:dialog|open"})
        EXPECT_EQ(route_call(permissions(), command, "main", false), Route::Refused) << command;
}

TEST(Permissions, only_the_own_origin_itself_counts_as_own) {
    // After the origin the text must end or go on with /, ? or #. A port or a longer host makes
    // another origin, and case counts even in the scheme.
    for (std::string_view origin : {"tallyrook://localhost", "tallyrook://localhost/", "tallyrook://localhost?x",
                                    "tallyrook://localhost#top", "tallyrook://localhost/register"})
        EXPECT_TRUE(is_under_origin(origin, kAppOrigin)) << origin;
    for (std::string_view origin : {"", "tallyrook://localhost.evil", "tallyrook://localhost:8080", "tallyrook://local",
                                    "http://localhost", "TALLYROOK://localhost"})
        EXPECT_FALSE(is_under_origin(origin, kAppOrigin)) << origin;
}

TEST(Permissions, refusal_names_the_command_exactly_as_sent) {
    EXPECT_EQ(refused_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(refused_text("plugin:dialog|confirm "), "Command plugin:dialog|confirm  not allowed by ACL");
}

TEST(LabelPattern, star_stands_for_any_run_and_everything_else_for_itself) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    // The two ends of a pattern may not share a character. For "ab*b" the head takes 2 and the
    // tail needs 1 more, so "ab" is too short and "abb" just fits.
    const Case cases[] = {
        {"main", "main", true},
        {"main", "mai", false},
        {"main", "main ", false},
        {"ranking-display-*", "ranking-display-", true},
        {"ranking-display-*", "ranking-display-12", true},
        {"ranking-display-*", "ranking-display", false},
        {"*", "", true},
        {"*-x", "a-x", true},
        {"*-x", "a-xy", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "a--b--c", true},
        {"a*b*c", "acb", false},
        {"ab*b", "ab", false},
        {"ab*b", "abb", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelPattern(c.pattern).matches(c.label), c.matches) << c.pattern << " / " << c.label;
}

}  // namespace
}  // namespace tallyrook

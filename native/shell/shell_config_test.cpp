/*
 * Checks what the shell starts with: the configuration built over an empty asset table, the
 * helpers that decide on compositing, preload lists and version texts, and the thread that runs
 * the builder. The first tests read the finished configuration as plain values, so a changed
 * setting shows here at once. The thread tests pass in their own builder and a string stream,
 * which shows them the stack the builder ran on and the exact text written when building fails.
 */
#include "shell/shell_config.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tallyrook {
namespace {

TEST(ShellConfig, holds_the_main_window_identity_and_icon) {
    auto config = make_shell_config({});
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->product_name, "Tallyrook");
    EXPECT_EQ(config->version, "0.7.6");
    EXPECT_EQ(config->identifier, "com.tallyrook");
    // An ASSERT, because windows[0] below would read past the end of an empty list.
    ASSERT_EQ(config->windows.size(), 1u);
    const auto& main = config->windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "tallyrook://localhost/");  // the root path, not /index.html
    EXPECT_EQ(main.title, "Tallyrook");
    EXPECT_EQ(std::tie(main.width, main.height, main.min_width, main.min_height), std::make_tuple(1280, 800, 800, 600));
    // The version is held twice, as text and as numbers: "0.7.6" must come out as 0, 7 and 6.
    EXPECT_EQ(std::tie(config->package.version.major, config->package.version.minor, config->package.version.patch),
              std::make_tuple(0u, 7u, 6u));
    // 32 x 32 pixels of 4 bytes each make 4096 bytes.
    EXPECT_EQ(config->icon.rgba.size(), 4096u);
    EXPECT_EQ(std::tie(config->icon.width, config->icon.height), std::make_tuple(32, 32));
    // The grant is asked for by window label, so it depends on the label "main" checked above.
    EXPECT_TRUE(config->permissions.allows("plugin:app|version", "main"));
}

// What the shell applies to GTK, the web engine and the process: web processes that give memory
// back before they hold more than a page keeps in use, scrollbars that stay, and an end as by
// closing the windows on every signal of a session that ends.
TEST(ShellConfig, the_desktop_settings_give_memory_back_keep_scrollbars_and_end_on_the_session_signals) {
    auto config = make_shell_config({});
    ASSERT_TRUE(config) << config.error();
    const auto& desktop = config->desktop;
    const auto& memory = desktop.web_memory;
    EXPECT_GT(memory.poll_seconds, 0);
    // The gentler step must begin at a lower share than the strict one, or it would never get its
    // turn first.
    EXPECT_LT(memory.conservative_share, memory.strict_share);
    EXPECT_LE(memory.strict_share, 1.0);
    // Above the 300 MB that a page drawn without compositing keeps at 5,000 athletes.
    EXPECT_GE(memory.limit_mb * memory.conservative_share, 300);
    EXPECT_FALSE(desktop.overlay_scrollbars);
    // Compared as sets, so the order of the signals does not matter.
    EXPECT_EQ(std::set<int>(desktop.ending_signals.begin(), desktop.ending_signals.end()),
              (std::set<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST(ShellConfig, windows_draw_with_compositing_only_where_a_gpu_renders_or_a_test_driver_asks) {
    struct Case {
        bool render_node, forced, composited;
    };
    // All four combinations: either reason alone is enough, and only the absence of both turns
    // compositing off.
    for (auto c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}})
        EXPECT_EQ(draws_composited(c.render_node, c.forced), c.composited)
            << "render node " << c.render_node << ", forced " << c.forced;
}

TEST(ShellConfig, a_library_to_preload_goes_first_in_the_list_once) {
    struct Case {
        const char* current;
        const char* list;
    };
    const char* lib = "/usr/lib/libfast.so.2";
    // Entries may be parted by colons or spaces, and a blank list counts as empty. A library
    // already listed stays where it is, even in second place. The last case has a longer name that
    // begins with the library's: a plain substring search would take "libfast.so.20" for
    // "libfast.so.2" and leave the library out.
    for (auto c : {Case{"", "/usr/lib/libfast.so.2"}, Case{" ", "/usr/lib/libfast.so.2"},
                   Case{"/opt/a.so", "/usr/lib/libfast.so.2:/opt/a.so"},
                   Case{"/opt/a.so /usr/lib/libfast.so.2", "/opt/a.so /usr/lib/libfast.so.2"},
                   Case{"/usr/lib/libfast.so.2:/opt/a.so", "/usr/lib/libfast.so.2:/opt/a.so"},
                   Case{"/usr/lib/libfast.so.20", "/usr/lib/libfast.so.2:/usr/lib/libfast.so.20"}})
        EXPECT_EQ(preload_list_with(c.current, lib), c.list) << '"' << c.current << '"';
}

TEST(ShellConfig, versions_parse_only_as_plain_semantic_versions) {
    for (const char* good : {"0.7.6", "10.0.123"}) EXPECT_TRUE(parse_version(good)) << good;
    // Exactly three numbers are needed, and a number of several digits may not start with 0:
    // "0.07.6" fails, while the single 0 of "0.7.6" passes.
    for (const char* bad : {"", "0.7", "0.7.6.1", "0.7.6-beta", "v0.7.6", "0.07.6", "0..6", "0.7.x"})
        EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(ConfigThread, builds_on_a_thread_with_an_eight_mebibyte_stack) {
    // Written on the builder's thread and read here afterwards, which works because the call waits
    // for that thread.
    std::size_t stack = 0;
    std::ostringstream err;
    auto result = build_on_config_thread(
        [&] {
            pthread_attr_t attr;
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
            return make_shell_config({});
        },
        err);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.config);
    // At least, not exactly: the system may give a thread more than was asked for.
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_EQ(err.str(), "");
}

TEST(ConfigThread, a_context_that_fails_to_build_ends_with_exit_code_101) {
    std::ostringstream err;
    auto failed = build_on_config_thread([]() -> Outcome<ShellConfig> { return fail("invalid version: x"); }, err);
    EXPECT_EQ(failed.exit_code, 101);
    EXPECT_FALSE(failed.config);
    EXPECT_EQ(err.str(), "the generated shell context failed during creation: invalid version: x\n");

    std::ostringstream err2;
    // An exception that left the thread's function would end the whole process, so it has to come
    // back as the same exit code, with its what() text as the reason.
    auto thrown = build_on_config_thread([]() -> Outcome<ShellConfig> { throw std::bad_alloc(); }, err2);
    EXPECT_EQ(thrown.exit_code, 101);
    EXPECT_EQ(err2.str(), "the generated shell context failed during creation: std::bad_alloc\n");
}

}  // namespace
}  // namespace tallyrook

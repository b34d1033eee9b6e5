/*
 * Checks the context that app_context builds over an empty asset table, the parsing of version
 * texts, and the thread on which a context is built. The expected identity, version and failure
 * texts are the same as those in shell_config_test.cpp, so a change to one of these values has to
 * be made in both places.
 */
#include "shell/shell_context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <sstream>
#include <stdexcept>

namespace tallyrook {
namespace {

TEST(ShellContext, holds_the_main_window_identity_and_icon) {
    auto context = app_context({});
    // Stops the test here on a failure, since the lines below read through the context.
    ASSERT_TRUE(context) << context.error();
    EXPECT_EQ(context->product_name, "Tallyrook");
    EXPECT_EQ(context->version, "0.7.6");
    EXPECT_EQ(context->identifier, "com.tallyrook");
    ASSERT_EQ(context->windows.size(), 1u);
    const auto& main = context->windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "tallyrook://localhost/");  // the root path, not /index.html
    EXPECT_EQ(main.title, "Tallyrook");
    EXPECT_EQ(std::tie(main.width, main.height, main.min_width, main.min_height), std::make_tuple(1280, 800, 800, 600));
    EXPECT_EQ(std::tie(context->package.version.major, context->package.version.minor, context->package.version.patch),
              std::make_tuple(0u, 7u, 6u));
    // Four bytes for each of 32 x 32 pixels: 4096.
    EXPECT_EQ(context->icon.rgba.size(), 4096u);
    EXPECT_EQ(std::tie(context->icon.width, context->icon.height), std::make_tuple(32, 32));
    EXPECT_TRUE(context->permissions.allows("plugin:app|version", "main"));
}

TEST(ShellContext, versions_parse_only_as_plain_semantic_versions) {
    for (const char* good : {"0.7.6", "10.0.123"}) EXPECT_TRUE(parse_version(good)) << good;
    // Each text breaks one rule: too few or too many parts, a suffix, a prefix, a leading zero
    // (07), an empty part, or a letter in place of a number.
    for (const char* bad : {"", "0.7", "0.7.6.1", "0.7.6-beta", "v0.7.6", "0.07.6", "0..6", "0.7.x"})
        EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(ContextThread, builds_on_a_thread_with_an_eight_mebibyte_stack) {
    std::size_t stack = 0;
    std::ostringstream err;
    auto result = build_on_context_thread(
        [&] {
            pthread_attr_t attr;
            // Asks for the attributes of the thread that runs this builder, so the size is the one
            // really in force and not the one requested.
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
            return app_context({});
        },
        err);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(result.context);
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_EQ(err.str(), "");
}

TEST(ContextThread, a_context_that_fails_to_build_ends_with_exit_code_101) {
    std::ostringstream err;
    // A builder can fail in two ways, by returning a failure or by throwing. Both must give exit
    // code 101 and one line on the stream, with the failure's text or the exception's what() after
    // the same opening words.
    auto failed = build_on_context_thread([]() -> Outcome<AppContext> { return fail("invalid version: x"); }, err);
    EXPECT_EQ(failed.exit_code, 101);
    EXPECT_FALSE(failed.context);
    EXPECT_EQ(err.str(), "the generated shell context failed during creation: invalid version: x\n");

    std::ostringstream err2;
    auto thrown = build_on_context_thread([]() -> Outcome<AppContext> { throw std::bad_alloc(); }, err2);
    EXPECT_EQ(thrown.exit_code, 101);
    EXPECT_EQ(err2.str(), "the generated shell context failed during creation: std::bad_alloc\n");
}

}  // namespace
}  // namespace tallyrook

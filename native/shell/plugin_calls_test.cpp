/*
 * Exercises the decoding of page calls and the building of file names, patterns and scripts as
 * plain functions, so no window or print system has to exist. The decoder tests wrap a command
 * name and JSON arguments in a Call, run one decoder on it, and compare either the decoded fields
 * or the exact failure text. The remaining checks pass text or JSON straight in and compare the
 * result. The tests share no state and can run in any order.
 */
#include "shell/plugin_calls.h"

#include <gtest/gtest.h>

namespace tallyrook {
namespace {

using nlohmann::json;

// The window stands for the page that makes the call. It matters where a call may leave out its
// label, so the target_label test passes one of its own and the others keep "main".
Call call(std::string name, json args, std::string window = "main") {
    return Call{std::move(name), std::move(args), std::move(window)};
}

TEST(PluginCalls, open_dialog_reads_multiple_filters_and_default_path) {
    auto options = open_dialog_options(call("plugin:dialog|open", json::parse(R"({"options":{
        "multiple": false,
        "filters": [{"name": "Excel", "extensions": ["xlsx", "xls"]}, {"name": "ทั้งหมด", "extensions": ["*"]}],
        "defaultPath": "/tmp/x.xlsx"}})")));
    // ASSERT ends the test here on a failure, so the lines below do not read a value that is
    // absent, and the decoder's own error text is printed.
    ASSERT_TRUE(options) << options.error();
    EXPECT_FALSE(options->multiple);
    ASSERT_EQ(options->filters.size(), 2u);
    EXPECT_EQ(options->filters[0].name, "Excel");
    EXPECT_EQ(options->filters[0].extensions, (std::vector<std::string>{"xlsx", "xls"}));
    EXPECT_EQ(options->default_path, "/tmp/x.xlsx");

    // The `options` object must be there but may be empty: absent filters decode to an empty list
    // and an absent path to no value, not to failures.
    auto bare = open_dialog_options(call("plugin:dialog|open", json::parse(R"({"options":{}})")));
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_TRUE(bare->filters.empty());
    EXPECT_FALSE(bare->default_path);
}

// The whole text is compared, so any change of wording in the decoders' failures shows up here.
// The rows cover a missing key, a wrong type at the top and inside the object, a missing nested
// field, and two rules that JSON types alone cannot express.
TEST(PluginCalls, ill_formed_options_fail_with_the_bridge_argument_text) {
    struct Case {
        const char* name;
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"plugin:dialog|open", R"({})",
         "invalid args `options` for command `plugin:dialog|open`: command "
         "plugin:dialog|open missing required key options"},
        {"plugin:dialog|save", R"({"options": 3})",
         "invalid args `options` for command `plugin:dialog|save`: invalid type: integer `3`, expected a map"},
        {"plugin:dialog|save", R"({"options": {"filters": [{"name": "x"}]}})",
         "invalid args `options` for command `plugin:dialog|save`: missing field `extensions`"},
        {"plugin:dialog|open", R"({"options": {"multiple": "yes"}})",
         "invalid args `options` for command `plugin:dialog|open`: invalid type: string \"yes\", expected a boolean"},
        {"plugin:webview|create_webview_window", R"({"options": {"url": "index.html"}})",
         "invalid args `options` for command `plugin:webview|create_webview_window`: a window needs a label"},
        {"plugin:webview|create_webview_window", R"({"options": {"label": "x", "url": "https://example.com/"}})",
         "invalid args `options` for command `plugin:webview|create_webview_window`: the page https://example.com/ "
         "is not on the application origin"},
    };
    for (const auto& c : cases) {
        Call k = call(c.name, json::parse(c.args));
        // The command name picks the decoder, and a row with any other name goes to
        // window_options. The decoders return different Outcome types, so the branches meet at
        // their error texts, copied into a string because the Outcome is a temporary that ends
        // with this statement.
        std::string error = std::string_view(c.name) == "plugin:dialog|open"   ? open_dialog_options(k).error()
                            : std::string_view(c.name) == "plugin:dialog|save" ? save_dialog_options(k).error()
                                                                               : window_options(k).error();
        EXPECT_EQ(error, c.error) << c.args;
    }
}

TEST(PluginCalls, a_new_window_gets_its_page_on_the_application_origin) {
    auto options = window_options(call("plugin:webview|create_webview_window", json::parse(R"({"options":{
        "label": "ranking-display-2", "url": "index.html?view=ranking-display&tournament=t1",
        "title": "อันดับ", "width": 1024, "height": 768.5, "x": 10, "y": 20}})")));
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->label, "ranking-display-2");
    // With a query the text is no longer exactly "index.html", so the file name stays in the path
    // instead of collapsing to the root.
    EXPECT_EQ(options->url, "tallyrook://localhost/index.html?view=ranking-display&tournament=t1");
    EXPECT_EQ(options->title, "อันดับ");
    EXPECT_EQ(options->width, 1024);
    // 768.5 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(options->height, 768.5);
    EXPECT_EQ(options->x, 10);
}

TEST(PluginCalls, page_texts_resolve_against_the_origin_and_never_leave_it) {
    struct Case {
        const char* page;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"", "tallyrook://localhost/"},
        {"index.html", "tallyrook://localhost/"},
        {"index.html?view=x", "tallyrook://localhost/index.html?view=x"},
        {"/ranking", "tallyrook://localhost/ranking"},
        {"tallyrook://localhost", "tallyrook://localhost/"},
        {"tallyrook://localhost/a?b", "tallyrook://localhost/a?b"},
        {"tallyrook://localhost.example/", std::nullopt},
        {"tallyrook://other/", std::nullopt},
        {"http://127.0.0.1:8080/", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"//example.com/x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app_url(c.page), c.url) << c.page;
    EXPECT_TRUE(is_app_origin("tallyrook://localhost/register"));
    EXPECT_TRUE(is_app_origin("tallyrook://localhost"));
    // A port makes a different origin, even though the scheme and host are the same.
    EXPECT_FALSE(is_app_origin("tallyrook://localhost:1/"));
    EXPECT_FALSE(is_app_origin("tallyrook://localhostx/"));
    EXPECT_FALSE(is_app_origin("about:blank"));
}

TEST(PluginCalls, window_operations_name_their_window_or_the_caller) {
    EXPECT_EQ(*target_label(call("plugin:window|close", json::parse(R"({"label":"ranking-display-1"})"))),
              "ranking-display-1");
    EXPECT_EQ(*target_label(call("plugin:window|close", json::object(), "ranking-display")), "ranking-display");
    // A label of the wrong type is a failure; it does not fall back to the calling window as an
    // absent one does.
    EXPECT_FALSE(target_label(call("plugin:window|close", json::parse(R"({"label":5})"))));
}

TEST(PluginCalls, a_print_takes_the_page_layout_and_file_name_or_the_general_print_page) {
    auto cards = print_page(call("plugin:webview|print", json::parse(R"({
        "fileName": "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล", "orientation": "landscape", "margin": 6})")));
    ASSERT_TRUE(cards) << cards.error();
    EXPECT_TRUE(cards->landscape);
    EXPECT_EQ(cards->margin_mm, 6);
    EXPECT_EQ(cards->file_name, "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล");

    auto general = print_page(call("plugin:webview|print", json::object()));
    ASSERT_TRUE(general) << general.error();
    EXPECT_FALSE(general->landscape);
    EXPECT_EQ(general->margin_mm, 12);
    EXPECT_FALSE(general->file_name);
    EXPECT_FALSE(general->paper_fault);

    // The \n in the raw string is a JSON escape, so parsing turns it into a real line break, which
    // the line for standard error must show as a blank.
    auto unlaid = print_page(call("plugin:webview|print", json::parse(R"({"paperFault": "the page could not\nbe laid out"})")));
    ASSERT_TRUE(unlaid) << unlaid.error();
    EXPECT_EQ(paper_fault_line(*unlaid->paper_fault), "tallyrook: the page could not be laid out\n");
    // 999 bytes plus a three-byte character make 1,002. A cut at 1,000 would keep one byte of that
    // character, so it is dropped whole. The prefix and the final line break do not count towards
    // the limit.
    EXPECT_EQ(paper_fault_line(std::string(999, 'a') + "ก"), "tallyrook: " + std::string(999, 'a') + "\n")
        << "cut before a character that does not fit whole";

    struct Case {
        const char* args;
        const char* error;
    };
    // The upper bound is a quarter of A4's 210 mm width, 210 / 4 = 52.5, so 60 is refused.
    const Case faults[] = {
        {R"({"orientation": "sideways"})",
         "invalid args `orientation` for command `plugin:webview|print`: expected \"portrait\" or \"landscape\""},
        {R"({"margin": -1})",
         "invalid args `margin` for command `plugin:webview|print`: expected millimetres from 0 to 52.5"},
        {R"({"margin": 60})",
         "invalid args `margin` for command `plugin:webview|print`: expected millimetres from 0 to 52.5"},
        {R"({"margin": "6mm"})",
         "invalid args `margin` for command `plugin:webview|print`: invalid type: string \"6mm\", expected f64"},
        {R"({"fileName": 5})",
         "invalid args `fileName` for command `plugin:webview|print`: invalid type: integer `5`, expected a string"},
        {R"({"paperFault": true})",
         "invalid args `paperFault` for command `plugin:webview|print`: invalid type: boolean `true`, expected a string"},
    };
    for (const auto& c : faults)
        EXPECT_EQ(print_page(call("plugin:webview|print", json::parse(c.args))).error(), c.error);
}

TEST(PluginCalls, a_print_file_name_is_the_proposed_name_made_safe_for_a_file_name) {
    // Counts repetitions, not bytes: 90 times a three-byte character gives 270 bytes.
    auto repeat = [](std::string_view text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    struct Case {
        std::string proposed;
        std::optional<std::string> name;
    };
    // Control characters are removed, not turned into blanks, so a tab joins its neighbours into
    // "hiddenname". In "../../etc/passwd" the leading dots go and the slashes become "-", while
    // the later dots stay because they no longer lead. In the last row 83 characters take 249
    // bytes, and an 84th would make 252, over the 251 allowed.
    const Case cases[] = {
        {"ชิงแชมป์ - ใบบันทึกคะแนน บุคคล", "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล"},
        {"ทีม ก/ข - รายชื่อ", "ทีม ก-ข - รายชื่อ"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {" .hidden\tname\n ", "hiddenname"},
        {"", std::nullopt},
        {" . \x01", std::nullopt},
        // Cut to 251 bytes, leaving room for ".pdf", without splitting a three-byte Thai
        // character: 83 of 90 are left.
        {repeat("ก", 90), repeat("ก", 83)},
    };
    for (const auto& c : cases) EXPECT_EQ(print_file_name(c.proposed), c.name) << c.proposed;
}

TEST(PluginCalls, extension_patterns_ignore_letter_case) {
    EXPECT_EQ(extension_pattern("xlsx"), "*.[xX][lL][sS][xX]");
    EXPECT_EQ(extension_pattern("db"), "*.[dD][bB]");
    // A digit has no letter case and stands without brackets.
    EXPECT_EQ(extension_pattern("7z"), "*.7[zZ]");
    // The lone "*" gets no "*." in front, which would leave out files without a dot in their name.
    EXPECT_EQ(extension_pattern("*"), "*");
    // "?" is a wildcard in file patterns; in brackets it matches just itself.
    EXPECT_EQ(extension_pattern("a?"), "*.[aA][?]");
}

TEST(PluginCalls, event_script_carries_event_and_payload_as_literals) {
    // ordered_json keeps "zeta" before "alpha", where plain json would sort the keys and change
    // the script compared below.
    nlohmann::ordered_json payload = nlohmann::ordered_json::parse(R"({"zeta":1,"alpha":"ก</script>","mid":[true]})");
    std::string script = event_script("ranking-display:show", payload);
    EXPECT_EQ(script,
              "window.dispatchEvent(new CustomEvent(\"tallyrook:event\",{detail:{event:\"ranking-display:show\","
              "payload:{\"zeta\":1,\"alpha\":\"\\u0e01</script>\",\"mid\":[true]}}}));");
}

TEST(PluginCalls, bridge_script_embeds_the_label_as_a_string_literal_and_the_compositing) {
    std::string script = bridge_script("ranking-display-\"1", false);
    // The quote inside the label must arrive escaped, or it would end the JavaScript string early.
    // Searching for fragments leaves the rest of the script free to change.
    EXPECT_NE(script.find(R"(const label = "ranking-display-\"1";)"), std::string::npos);
    EXPECT_NE(script.find("const composited = false;"), std::string::npos);
    EXPECT_NE(script.find("__TALLYROOK__"), std::string::npos);
    EXPECT_NE(bridge_script("main", true).find("const composited = true;"), std::string::npos);
}

}  // namespace
}  // namespace tallyrook

/*
 * Runs the asset lookup against small tables compressed on the spot. The fixture holds a page, a
 * script, a style sheet, a nested index page, a stream that must not decode and a file with an
 * unknown extension, so that each way of choosing a candidate and a content type has a case. A
 * separate test feeds malformed escapes to a table with nothing but the entry page.
 */
#include "core/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

namespace tallyrook {
namespace {

std::vector<unsigned char> brotli(const std::string& text) {
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
    // size goes in as the room available and comes back as the bytes written. The buffer must then
    // be cut to it, because decompress rejects a stream with bytes left over behind it.
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

const std::string kPage = "<!doctype html>\n<html lang=\"th\"><head></head><body><div id=\"root\"></div></body></html>";
const std::string kScript = "console.log('ไทย');\n";
const std::string kStyle = "body{color:red}";

class AssetResolver : public ::testing::Test {
  protected:
    std::vector<unsigned char> page = brotli(kPage), script = brotli(kScript), style = brotli(kStyle),
                               help = brotli("<html><body>help</body></html>"), notes = brotli("plain words\n");
    std::vector<unsigned char> broken = {0x1b, 0xff, 0x00, 0x12};
    // The entries point into the vectors above and the table points into this one, so the members
    // must stay in this order and must not be resized afterwards.
    std::vector<EmbeddedFile> files = {
        {"/assets/index-Ab1.js", script.data(), script.size()},
        {"/assets/index-Ab1.css", style.data(), style.size()},
        {"/index.html", page.data(), page.size()},
        {"/docs/index.html", help.data(), help.size()},
        {"/assets/broken.js", broken.data(), broken.size()},
        {"/assets/notes.xyz", notes.data(), notes.size()},
    };
    AssetTable table{files};
};

TEST_F(AssetResolver, answers_every_address_by_the_candidate_rules) {
    struct Case {
        std::string address, body, type;
    };
    const std::string help_page = "<html><body>help</body></html>";
    // The page answers "/register/" as the fourth candidate, after register, register.html and
    // register/index.html. "/assets/../index.html" gets it the same way: ".." is not resolved, so
    // no key matches before the last candidate.
    const Case cases[] = {
        {"", kPage, "text/html"},
        {"/", kPage, "text/html"},
        {"/index.html", kPage, "text/html"},
        {"/index", kPage, "text/html"},
        {"/ranking", kPage, "text/html"},
        {"/register/", kPage, "text/html"},
        {"/index.html?view=ranking-display&tournament=t1#x", kPage, "text/html"},
        {"/assets/index-Ab1.js", kScript, "text/javascript"},
        {"/assets/index-Ab1.js?v=2", kScript, "text/javascript"},
        {"/assets/index-Ab1.css", kStyle, "text/css"},
        {"/assets/%69ndex-Ab1%2Ejs", kScript, "text/javascript"},
        {"/assets\\index-Ab1.js", kScript, "text/javascript"},
        {"/assets%5Cindex-Ab1.js", kScript, "text/javascript"},
        {"/assets/missing-Zz9.js", kPage, "text/html"},
        {"/assets/broken.js", kPage, "text/html"},
        {"/docs", help_page, "text/html"},
        {"/docs/", help_page, "text/html"},
        {"/assets/../index.html", kPage, "text/html"},
        {"/assets/notes.xyz", "plain words\n", "text/html"},  // an unknown extension counts as none
    };
    for (const auto& c : cases) {
        auto served = resolve_asset(table, c.address);
        EXPECT_EQ(served.body, c.body) << c.address;
        EXPECT_EQ(served.content_type, c.type) << c.address;
    }
}

TEST_F(AssetResolver, lookup_is_by_exact_key) {
    EXPECT_EQ(lookup_asset(table, "/assets/index-Ab1.css"), kStyle);
    // Unlike resolve_asset, the lookup adds no leading slash.
    EXPECT_FALSE(lookup_asset(table, "assets/index-Ab1.css"));
    EXPECT_FALSE(lookup_asset(table, "/ASSETS/index-Ab1.css"));
    EXPECT_FALSE(lookup_asset(table, "/assets/broken.js"));
}

TEST(EmbeddedAssets, invalid_percent_escapes_and_bytes_never_fail) {
    std::vector<unsigned char> page = brotli("<html>x</html>");
    // With a single stored file, each address below has to run through its candidates to the entry
    // page, whatever its escapes decode to.
    EmbeddedFile only[] = {{"/index.html", page.data(), page.size()}};
    for (const char* address : {"/%", "/%zz", "/%FF%FE", "/a%00b", "%2F%2F"})
        EXPECT_EQ(resolve_asset(only, address).body, "<html>x</html>") << address;
}

}  // namespace
}  // namespace tallyrook

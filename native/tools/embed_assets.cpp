// Build-time generator: compresses every file of the web build with brotli and writes the
// C++ source of the embedded asset table. Usage: embed_assets <dist-dir> <output.cpp>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_assets <dist-dir> <output.cpp>\n";
        return 2;
    }
    fs::path dist = argv[1];
    if (!fs::is_regular_file(dist / "index.html")) {
        std::cerr << "embed_assets: " << (dist / "index.html").string() << " is missing; build the web UI first\n";
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::ostringstream src;
    src << "// Generated from the web build; do not edit.\n#include \"core/assets.h\"\n\nnamespace tallyrook "
           "{\nnamespace {\n";
    std::ostringstream table;
    for (std::size_t n = 0; n < files.size(); ++n) {
        std::ifstream in(files[n], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 1024);
        std::size_t out_size = out.size();
        if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                   reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size, out.data())) {
            std::cerr << "embed_assets: cannot compress " << files[n] << "\n";
            return 1;
        }
        src << "const unsigned char f" << n << "[] = {";
        for (std::size_t i = 0; i < out_size; ++i) src << (i % 24 == 0 ? "\n" : "") << unsigned(out[i]) << ",";
        src << "};\n";
        // Appended rather than "/" + text: GCC 12 at -O3 reports a false overlap (-Wrestrict) there.
        std::string key = "/";
        key += fs::relative(files[n], dist).generic_string();
        table << "    {\"" << key << "\", f" << n << ", sizeof f" << n << "},\n";
    }
    src << "const EmbeddedFile kFiles[] = {\n"
        << table.str() << "};\n}  // namespace\n\n"
        << "AssetTable embedded_assets() { return kFiles; }\n\n}  // namespace tallyrook\n";

    std::string text = src.str();
    std::ifstream old(argv[2], std::ios::binary);
    std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (previous != text) std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << text;
    return 0;
}

#include "spreadsheet/zip_package.h"

#include <algorithm>

#include "spreadsheet/workbook.h"

namespace tallyrook {

namespace {

constexpr std::size_t kInflateStep = 256 * 1024;

// "a/b/../c/./d" as "a/c/d"; a ".." above the top is dropped.
std::string normalize_part(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (auto segment : segments) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

std::string folder_of(const std::string& part) {
    auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string{} : part.substr(0, slash + 1);
}

}  // namespace

Outcome<ZipPackage> ZipPackage::open(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    ZipPackage package;
    package.zip_.reset(archive);
    return package;
}

bool ZipPackage::has(const std::string& part) const {
    return zip_name_locate(zip_.get(), part.c_str(), ZIP_FL_NOCASE) >= 0;
}

Outcome<std::string> ZipPackage::read(const std::string& part) const {
    zip_int64_t index = zip_name_locate(zip_.get(), part.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return fail("the workbook has no part " + part);
    zip_file_t* file = zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) return fail(part + ": " + zip_strerror(zip_.get()));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);

    // The stored size is only a hint: the inflated bytes are counted as they come, and the
    // buffer never grows past the limit and one step.
    std::string bytes;
    zip_stat_t st;
    std::size_t hint = 0;
    if (zip_stat_index(zip_.get(), static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        hint = static_cast<std::size_t>(std::min<zip_uint64_t>(st.size, kMaxPartBytes));
    bytes.reserve(hint + kInflateStep);
    std::size_t filled = 0;
    while (true) {
        // Up to the stated size and one byte more, then in steps.
        std::size_t want = filled < hint ? std::min(hint - filled + 1, kInflateStep) : kInflateStep;
        if (filled + want > bytes.capacity())
            bytes.reserve(
                std::min<std::size_t>(std::max(2 * bytes.capacity(), filled + want), kMaxPartBytes + kInflateStep));
        bytes.resize(filled + want);
        zip_int64_t n = zip_fread(file, bytes.data() + filled, want);
        if (n < 0) return fail(part + ": " + zip_file_strerror(file));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
        if (filled > kMaxPartBytes) return fail(part_too_large_text(part));
    }
    bytes.resize(filled);
    return bytes;
}

Outcome<std::unique_ptr<XmlPart>> ZipPackage::read_xml(const std::string& part) const {
    auto bytes = read(part);
    if (!bytes) return bytes.failure();
    auto xml = std::make_unique<XmlPart>();
    xml->bytes = std::move(bytes).value();
    // Whitespace-only text is kept where it is an element's only content: the space of a
    // formatted run such as <t xml:space="preserve"> </t>.
    auto parsed = xml->doc.load_buffer_inplace(xml->bytes.data(), xml->bytes.size(),
                                               pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) return fail(part + ": " + parsed.description() + " at offset " + std::to_string(parsed.offset));
    return xml;
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local) {
    for (auto child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && local_name(child) == local) return child;
    return {};
}

pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view local) {
    for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        auto colon = name.find(':');
        if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == local) return a;
    }
    return {};
}

Outcome<std::vector<Relationship>> read_relationships(const ZipPackage& package, const std::string& source) {
    std::string folder = folder_of(source);
    std::string name = source.substr(folder.size());
    std::string rels_part = folder + "_rels/" + name + ".rels";
    std::vector<Relationship> rels;
    if (!package.has(rels_part)) return rels;
    auto xml = package.read_xml(rels_part);
    if (!xml) return xml.failure();
    for (auto r : child_named((*xml)->doc, "Relationships").children()) {
        if (local_name(r) != "Relationship") continue;
        if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
        std::string_view target = r.attribute("Target").value();
        std::string part =
            target.starts_with('/') ? normalize_part(target) : normalize_part(folder + std::string(target));
        rels.push_back(Relationship{r.attribute("Id").value(), r.attribute("Type").value(), std::move(part)});
    }
    return rels;
}

std::string part_with_id(const std::vector<Relationship>& rels, std::string_view id) {
    for (const auto& r : rels)
        if (r.id == id) return r.part;
    return {};
}

std::string related_part(const std::vector<Relationship>& rels, std::string_view kind) {
    for (const auto& r : rels) {
        std::string_view type = r.type;
        if (type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/')
            return r.part;
    }
    return {};
}

Outcome<std::string> main_part(const ZipPackage& package) {
    auto rels = read_relationships(package, "");
    if (!rels) return rels.failure();
    std::string part = related_part(*rels, "officeDocument");
    if (part.empty()) return fail("the package names no workbook part");
    return part;
}

}  // namespace tallyrook

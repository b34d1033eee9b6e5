/*
 * Finds the parts of an Office package by following its relationships from one part to the next.
 * read_rels streams the rels part of a source through RelationshipsHandler, which hands the
 * relationships inside the package to a callback. main_part uses this to get from the package to
 * the workbook part, and Relationships::read to get from there to the sheets, shared strings and
 * styles. add_sheets has to run before sheet_part, because it fills the parallel lists that are
 * indexed by sheet.
 */
#include "spreadsheet/office_workbook.h"

#include <unordered_set>

#include "spreadsheet/compound_file.h"
#include "spreadsheet/xml_stream.h"

namespace tallyrook {

namespace {

// "a/b/../c/./d" as "a/c/d"; a ".." above the top is dropped.
std::string normalize_part(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipping empty segments also drops a leading slash: "/xl//styles.xml" gives
        // "xl/styles.xml".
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

// Keeps the trailing slash so that a relative target can be appended directly: "xl/workbook.xml"
// gives "xl/", and a name without a slash gives empty text.
std::string folder_of(const std::string& part) {
    auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string{} : part.substr(0, slash + 1);
}

// The kind must be the whole last segment: "x/styles" is of kind "styles", "x/mystyles" is not.
// The size test comes first so that the index of the slash cannot wrap below zero.
bool is_kind(std::string_view type, std::string_view kind) {
    return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

// The <Relationship> elements of a rels part, handed to `keep` with their target resolved
// against `folder`; `keep` answers whether the parse may stop.
template <class Keep>
class RelationshipsHandler final : public XmlHandler {
  public:
    RelationshipsHandler(std::string folder, Keep keep) : folder_(std::move(folder)), keep_(std::move(keep)) {}

    XmlStep start(int depth, std::string_view name, const XmlAttributes& a) override {
        if (depth == 1) {
            in_root_ = local_name(name) == "Relationships";
            return XmlStep::next;
        }
        if (depth != 2 || !in_root_ || local_name(name) != "Relationship") return XmlStep::next;
        const char* mode = a["TargetMode"];
        // An external target lies outside the package, so there is no part name to resolve.
        if (mode != nullptr && std::string_view(mode) == "External") return XmlStep::next;
        // A missing attribute comes as null and is read as empty text, since a string_view must
        // not be built from null.
        auto value = [&](const char* key) { return std::string_view(a[key] ? a[key] : ""); };
        // The target is passed as a callable, so its path is built only for a relationship the
        // callback wants.
        return keep_(value("Id"), value("Type"),
                     [&] {
                         std::string_view target = value("Target");
                         return target.starts_with('/') ? normalize_part(target)
                                                        : normalize_part(folder_ + std::string(target));
                     })
                   ? XmlStep::stop
                   : XmlStep::next;
    }
    XmlStep end(int, std::string_view) override { return XmlStep::next; }
    XmlStep text(std::string_view) override { return XmlStep::next; }

  private:
    std::string folder_;
    Keep keep_;
    bool in_root_ = false;
};

template <class Keep>
Outcome<void> read_rels(const ZipPackage& package, const std::string& source, Keep keep) {
    std::string folder = folder_of(source);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty source gives
    // "_rels/.rels".
    std::string rels_part = folder + "_rels/" + source.substr(folder.size()) + ".rels";
    if (!package.has(rels_part)) return {};
    RelationshipsHandler<Keep> handler(folder, std::move(keep));
    auto parsed = parse_part(package, rels_part, handler);
    if (!parsed) return parsed.failure();
    return {};
}

}  // namespace

Outcome<Relationships> Relationships::read(const ZipPackage& package, const std::string& source,
                                           const std::vector<std::string>& ids, std::vector<std::string_view> kinds) {
    Relationships rels;
    std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
    // Captures by reference, so the copy moved into the handler still fills this `rels` and
    // shortens this `kinds`.
    auto keep = [&](std::string_view id, std::string_view type, auto target) {
        if (wanted.contains(id) && !rels.by_id_.contains(std::string(id)))
            rels.by_id_.emplace(id, Target{target(), is_kind(type, "chartsheet")});
        for (auto kind = kinds.begin(); kind != kinds.end(); ++kind) {
            if (!is_kind(type, *kind)) continue;
            // The kind is kept as a view, so its characters must outlive the result; add_sheets
            // passes literals.
            rels.by_kind_.emplace_back(*kind, target());
            // With the kind struck off, later relationships of it are ignored, which is how the
            // first one wins. Erasing invalidates the iterator, so the loop must end here.
            kinds.erase(kind);
            break;
        }
        return false;
    };
    if (auto read = read_rels(package, source, keep); !read) return read.failure();
    return rels;
}

std::string Relationships::part_with_id(const std::string& id) const {
    auto found = by_id_.find(id);
    return found == by_id_.end() ? std::string{} : found->second.part;
}

bool Relationships::is_chart_sheet(const std::string& id) const {
    auto found = by_id_.find(id);
    return found != by_id_.end() && found->second.chart_sheet;
}

std::string Relationships::related_part(std::string_view kind) const {
    for (const auto& [k, part] : by_kind_)
        if (k == kind) return part;
    return {};
}

Outcome<ZipPackage> open_office_package(const WorkbookFile& file) {
    // Only a successful open of this stream means a password; otherwise the file is tried as a zip
    // and that outcome is returned.
    if (open_compound_stream(file, {u"EncryptedPackage"})) return fail(kPasswordProtected);
    return ZipPackage::open(file);
}

Outcome<std::string> main_part(const ZipPackage& package) {
    std::string part;
    auto keep = [&](std::string_view, std::string_view type, auto target) {
        if (!is_kind(type, "officeDocument")) return false;
        part = target();
        return true;
    };
    if (auto read = read_rels(package, "", keep); !read) return read.failure();
    // Still empty when the rels part is missing, no entry matches, or the target resolves to
    // nothing.
    if (part.empty()) return fail("the package names no workbook part");
    return part;
}

Outcome<OfficeWorkbook::Listing> OfficeWorkbook::add_sheets(const std::string& workbook_part,
                                                            std::vector<ListedSheet> sheets) {
    std::vector<std::string> ids;
    ids.reserve(sheets.size());
    for (const auto& s : sheets) ids.push_back(s.rel_id);
    auto rels = Relationships::read(package_, workbook_part, ids, {"sharedStrings", "styles"});
    if (!rels) return rels.failure();
    // The three lists grow together, so one index serves them all. A sheet whose id has no
    // relationship gets an empty part instead of failing the whole workbook; sheet_part reports it
    // when that sheet is asked for.
    for (auto& s : sheets) {
        names_.push_back(std::move(s.name));
        parts_.push_back(rels->part_with_id(s.rel_id));
        charts_.push_back(rels->is_chart_sheet(s.rel_id));
    }
    return Listing{rels->related_part("sharedStrings"), rels->related_part("styles")};
}

// `index` must be below the number of sheets added, as the list is indexed without a bounds check.
Outcome<std::string> OfficeWorkbook::sheet_part(std::size_t index) const {
    if (parts_[index].empty()) return fail("the workbook names no part for this sheet");
    return parts_[index];
}

Outcome<std::string_view> OfficeWorkbook::shared_string(std::uint64_t index) const {
    // Compared at 64 bits before the cast, so a huge index cannot be narrowed into a valid one.
    if (index >= strings_.size()) return fail("shared string " + std::to_string(index) + " does not exist");
    return strings_[static_cast<std::size_t>(index)];
}

}  // namespace tallyrook

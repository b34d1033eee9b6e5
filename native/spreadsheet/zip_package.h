#pragma once

#include <zip.h>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace tallyrook {

// A parsed XML part; the document points into the part's own bytes.
struct XmlPart {
    std::string bytes;
    pugi::xml_document doc;
};

// A zipped workbook (Office Open XML, Excel binary or OpenDocument), opened read-only. Parts are
// inflated in bounded steps: a part that grows beyond kMaxPartBytes is refused whatever its
// header claims, so a zip bomb costs at most that much memory.
class ZipPackage {
  public:
    static Outcome<ZipPackage> open(const std::string& path);

    bool has(const std::string& part) const;
    Outcome<std::string> read(const std::string& part) const;
    // The part parsed as XML.
    Outcome<std::unique_ptr<XmlPart>> read_xml(const std::string& part) const;

  private:
    struct Close {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };
    std::unique_ptr<zip_t, Close> zip_;
};

// The element's name without its namespace prefix, so that "x:row" and "row" compare alike.
inline std::string_view local_name(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element with that local name, or an empty node.
pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view local);

// The attribute whose name, without its prefix, is `local`, or an empty attribute.
pugi::xml_attribute attribute_named(const pugi::xml_node& node, std::string_view local);

// One relationship of an Open Packaging part, its target resolved to a part name.
struct Relationship {
    std::string id;
    std::string type;
    std::string part;
};

// The relationships of `source` (the package itself when empty), read from its "_rels" part;
// a missing rels part gives none.
Outcome<std::vector<Relationship>> read_relationships(const ZipPackage& package, const std::string& source);

// The part of the relationship with that id, or empty text.
std::string part_with_id(const std::vector<Relationship>& rels, std::string_view id);

// The part of the first relationship whose type ends with "/" + `kind`, or empty text.
std::string related_part(const std::vector<Relationship>& rels, std::string_view kind);

// The main part of an Office package (its officeDocument relationship).
Outcome<std::string> main_part(const ZipPackage& package);

}  // namespace tallyrook

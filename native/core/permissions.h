#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tallyrook {

// A window-label pattern, compiled once: "*" stands for any run of characters (the empty run
// included), every other character for itself. Matched against the whole label, case-sensitively.
class LabelPattern {
  public:
    explicit LabelPattern(std::string_view pattern);
    bool matches(std::string_view label) const;
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    std::vector<std::string> pieces_;  // the literal runs between the stars
    bool leading_star_ = false;
    bool trailing_star_ = false;
};

// Who may call one shell operation: pages of the application's own origin, in windows whose
// label matches one of the patterns.
struct Grant {
    std::vector<LabelPattern> windows;
};

// The resolved permission set of the windows: shell operation keys ("plugin:<plugin>|<command>")
// mapped to their grants. Fixed for the whole run.
class PermissionSet {
  public:
    explicit PermissionSet(std::map<std::string, std::vector<Grant>, std::less<>> granted);

    // True when a page of the application's own origin in the window `label` may call `key`.
    // Keys are compared byte for byte.
    bool allows(std::string_view key, std::string_view label) const;
    const std::map<std::string, std::vector<Grant>, std::less<>>& granted() const { return granted_; }

  private:
    std::map<std::string, std::vector<Grant>, std::less<>> granted_;
};

// The program's permission set: 100 shell operations granted to the windows labelled "main" or
// "ranking-display" or matching "ranking-display-*". No operation named confirm or ask is granted.
PermissionSet window_permissions();

}  // namespace tallyrook

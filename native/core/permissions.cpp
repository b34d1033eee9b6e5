#include "core/permissions.h"

#include <initializer_list>

namespace tallyrook {

namespace {

constexpr std::string_view kShellPrefix = "plugin:";

// The windows every grant holds for, in this order.
constexpr std::string_view kWindowPatterns[] = {"main", "ranking-display", "ranking-display-*"};

// What the windows are granted, as the operation keys each grant resolves to. A key granted by
// two grants (window|is_fullscreen: the window default set and once more by name) gets two
// entries, which changes nothing in the check.
struct GrantGroup {
    std::string_view plugin;
    std::initializer_list<std::string_view> commands;
};

// 1. The default sets of the nine built-in plugins (92 keys).
const GrantGroup kDefaultSets[] = {
    {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "activity_name",
                "scene_identifier",   "internal_toggle_maximize"}},
    {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"app",
     {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
      "supports_multiple_windows"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"resources", {"close"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "is_checked",
      "set_checked",
      "set_icon"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
      "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"}},
};

// 2. The dialog plugin's message, save and open (3 keys); it has no confirm or ask.
const GrantGroup kDialog = {"dialog", {"message", "save", "open"}};

// 3. Single additions: closing, focusing and full screen of a window; creating a window with
// its web view; printing a web view (5 further keys, is_fullscreen being granted already).
const GrantGroup kAdditions[] = {
    {"window", {"close", "set_focus", "set_fullscreen", "is_fullscreen"}},
    {"webview", {"create_webview_window", "print"}},
};

}  // namespace

LabelPattern::LabelPattern(std::string_view pattern) : text_(pattern) {
    leading_star_ = !pattern.empty() && pattern.front() == '*';
    trailing_star_ = !pattern.empty() && pattern.back() == '*';
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t star = pattern.find('*', start);
        std::string_view piece = pattern.substr(start, star == std::string_view::npos ? star : star - start);
        if (!piece.empty()) pieces_.emplace_back(piece);
        if (star == std::string_view::npos) break;
        start = star + 1;
    }
}

bool LabelPattern::matches(std::string_view label) const {
    if (text_.find('*') == std::string::npos) return label == text_;
    // The first piece is anchored at the start unless the pattern begins with "*", the last at
    // the end unless it ends with "*"; the pieces in between are found left to right.
    std::size_t pos = 0;
    std::size_t first = 0, last = pieces_.size();
    if (!leading_star_ && !pieces_.empty()) {
        if (!label.starts_with(pieces_.front())) return false;
        pos = pieces_.front().size();
        first = 1;
    }
    if (!trailing_star_ && last > first) {
        const std::string& tail = pieces_.back();
        if (label.size() < pos + tail.size() || !label.ends_with(tail)) return false;
        label = label.substr(0, label.size() - tail.size());
        --last;
    }
    for (std::size_t i = first; i < last; ++i) {
        std::size_t found = label.find(pieces_[i], pos);
        if (found == std::string_view::npos) return false;
        pos = found + pieces_[i].size();
    }
    return pos <= label.size();
}

PermissionSet::PermissionSet(std::map<std::string, std::vector<Grant>, std::less<>> granted)
    : granted_(std::move(granted)) {}

bool PermissionSet::allows(std::string_view key, std::string_view label) const {
    auto it = granted_.find(key);
    if (it == granted_.end()) return false;
    for (const auto& grant : it->second)
        for (const auto& pattern : grant.windows)
            if (pattern.matches(label)) return true;
    return false;
}

PermissionSet window_permissions() {
    Grant grant;
    for (auto pattern : kWindowPatterns) grant.windows.emplace_back(pattern);
    std::map<std::string, std::vector<Grant>, std::less<>> granted;
    auto add = [&](const GrantGroup& group) {
        for (auto command : group.commands)
            granted[std::string(kShellPrefix) + std::string(group.plugin) + "|" + std::string(command)].push_back(
                grant);
    };
    for (const auto& group : kDefaultSets) add(group);
    add(kDialog);
    for (const auto& group : kAdditions) add(group);
    return PermissionSet(std::move(granted));
}

}  // namespace tallyrook

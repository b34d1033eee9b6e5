#pragma once

#include <string>
#include <string_view>

namespace tallyrook {

// What a host answers, whichever transport the call came through, when no command answers.

// "Command <name> not found": no command and no shell operation has that name.
inline std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

// "Command <name> not allowed by ACL": the calling page may not call it.
inline std::string refused_text(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

// A granted shell operation that this host does not carry out.
inline std::string not_available_text(std::string_view name) {
    return "Command " + std::string(name) + " is not available in this program on Linux";
}

// A script message of the desktop bridge that is not {cmd, args}.
inline constexpr const char* kBadBridgeMessageText = "the bridge takes a JSON text {cmd, args}";

// A request body of the test host that is not JSON.
inline constexpr const char* kBodyNotJsonText = "request body is not JSON";

// Call text that nests arrays and objects deeper than the reader takes (kMaxJsonDepth).
inline std::string json_too_deep_text() { return "the arguments nest arrays and objects deeper than 128 levels"; }

// A request body that could not be read to its end.
inline std::string unreadable_body_text(std::string_view reason) {
    return "the request body could not be read: " + std::string(reason);
}

}  // namespace tallyrook

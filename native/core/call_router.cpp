/*
 * Decides who answers a page's call. The sender's origin is checked before anything else; names
 * with the shell prefix then need a permission for the calling window and an entry in the
 * operation map, and the remaining names go to the dispatcher. Refusals are sent through the same
 * reply function as results.
 */
#include "core/call_router.h"

#include "core/call_texts.h"
#include "core/identity.h"
#include "core/json_writer.h"

namespace tallyrook {

namespace {

constexpr std::string_view kShellPrefix = "plugin:";

}  // namespace

bool is_under_origin(std::string_view uri, std::string_view origin) {
    if (!uri.starts_with(origin)) return false;
    if (uri.size() == origin.size()) return true;
    char next = uri[origin.size()];
    return next == '/' || next == '?' || next == '#';
}

Reply value_reply(const nlohmann::ordered_json& value) { return Reply{true, reply_json(value)}; }

Reply failure_reply(std::string_view text) { return Reply{false, reply_json(std::string(text))}; }

CallRouter::CallRouter(Host& host, std::vector<Command> commands, PermissionSet permissions, std::string own_origin)
    : dispatcher_(host, std::move(commands)), permissions_(std::move(permissions)), own_origin_(std::move(own_origin)) {
    shell_operations_.emplace("plugin:app|version", [](const Call&, ReplyFn reply) { reply(value_reply(kVersion)); });
}

void CallRouter::set_shell_operations(ShellOperations operations) {
    for (auto& [name, operation] : operations) shell_operations_.insert_or_assign(name, std::move(operation));
}

void CallRouter::answer(Call call, ReplyFn reply) {
    if (!is_under_origin(call.origin, own_origin_)) return reply(failure_reply(refused_text(call.name)));
    if (call.name.starts_with(kShellPrefix)) {
        // Asked before the look-up, so a window without the permission gets the same refusal
        // whether or not this host has the operation.
        if (!permissions_.allows(call.name, call.window)) return reply(failure_reply(refused_text(call.name)));
        auto operation = shell_operations_.find(call.name);
        if (operation == shell_operations_.end()) return reply(failure_reply(not_available_text(call.name)));
        return operation->second(call, std::move(reply));
    }
    if (!dispatcher_.dispatch(std::move(call), std::move(reply))) reply(failure_reply(not_found_text(call.name)));
}

}  // namespace tallyrook

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/dispatcher.h"
#include "core/host.h"
#include "core/permissions.h"

namespace tallyrook {

// A shell operation ("plugin:<plugin>|<command>") carried out by the host that received the
// call. It replies exactly once, at once or later (a dialog answers when it is closed).
using ShellOperation = std::function<void(const Call&, ReplyFn)>;
using ShellOperations = std::map<std::string, ShellOperation, std::less<>>;

// True when `uri` lies under `origin` ("scheme://host[:port]"): the origin itself, or it
// followed by a path, a query or a fragment.
bool is_under_origin(std::string_view uri, std::string_view origin);

// The one way a call of a page is answered, whichever transport brought it. The host only
// translates its transport into a Call (name, arguments or bytes, window label, origin) and the
// Reply back; the router checks the sender, then hands the call to a shell operation or to the
// command dispatcher:
// - a page that does not lie under `own_origin` may call nothing ("... not allowed by ACL");
// - a name beginning with "plugin:" is a shell operation: it must be granted to the calling
//   window, and it is answered by the host's operation of that name, or as not available;
// - every other name goes to the dispatcher ("Command <name> not found" when no command has it).
// Every call gets exactly one reply through `reply`.
class CallRouter {
  public:
    // The dispatcher runs `commands` for `host`. The application version is a shell operation of
    // every host; the host adds its own with set_shell_operations before it serves calls.
    CallRouter(Host& host, std::vector<Command> commands, PermissionSet permissions, std::string own_origin);

    void answer(Call call, ReplyFn reply);

    // Adds the host's shell operations (an operation of the same name is replaced).
    void set_shell_operations(ShellOperations operations);

    // How many raw bytes the named command can use now (none: no limit of its own). A
    // transport asks before it holds a body, and marks a longer one `too_long` unread.
    std::optional<std::uint64_t> byte_limit(std::string_view name) const { return dispatcher_.byte_limit(name); }

    // Whether the named command changes something from its start: a window that closes waits
    // for it (Dispatcher::changes_something).
    bool changes_something(std::string_view name) const { return dispatcher_.changes_something(name); }

    // Runs work of the host that the end waits for as for a change (Dispatcher::run_change).
    void run_change(std::function<void()> work) { dispatcher_.run_change(std::move(work)); }
    // Waits for the commands still running as the process ends (Dispatcher::wait_at_end).
    bool wait_at_end(Dispatcher::EndBounds bounds) { return dispatcher_.wait_at_end(bounds); }

    const std::string& own_origin() const { return own_origin_; }
    std::vector<std::string_view> command_names() const { return dispatcher_.names(); }

  private:
    Dispatcher dispatcher_;
    PermissionSet permissions_;
    std::string own_origin_;
    ShellOperations shell_operations_;
};

// The reply of a value or of a failure.
Reply value_reply(const nlohmann::ordered_json& value);
Reply failure_reply(std::string_view text);

}  // namespace tallyrook

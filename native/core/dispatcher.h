#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/command.h"
#include "core/host.h"

namespace tallyrook {

using ReplyFn = std::function<void(Reply)>;

// Matches a call's name byte for byte against the command table and runs the command as one
// task on the worker pool. The task decodes the arguments, runs the body and replies exactly
// once, also when the body ends abnormally.
class Dispatcher {
  public:
    // Refuses a table that names one command twice (std::logic_error).
    Dispatcher(Host& host, std::vector<Command> table);

    // True when a task now owns the call and will reply; false when no command has that name
    // (nothing is replied, and neither argument is moved from).
    bool dispatch(Call&& call, ReplyFn&& reply);

    std::vector<std::string_view> names() const;

    // The byte limit of the named command at this moment, when it has one.
    std::optional<std::uint64_t> byte_limit(std::string_view name) const;

    // Whether the named command changes something from its start (Changes::Something): a
    // window that closes waits for it.
    bool changes_something(std::string_view name) const;

    // How long the end of the process waits for the commands still running, both counted from
    // the end: every command for `reads` at most, and those that change something (a save
    // waiting for a busy tournament file) for `changes` at most.
    struct EndBounds {
        std::chrono::milliseconds reads;
        std::chrono::milliseconds changes;
    };

    // Runs `work` of the host on a thread of its own, counted as a command that changes
    // something: the end of the process waits for it as for such a command (wait_at_end). The
    // desktop shell writes the file of a print to a file so, away from its event loop.
    void run_change(std::function<void()> work);

    // Waits, as the process ends, for the commands dispatched so far, within `bounds`. Answers
    // whether every command has run to its end; when not, the rest are reads that do not end (a
    // file that never answers) or changes past their bound, and the process ends without them.
    bool wait_at_end(EndBounds bounds);

  private:
    // Runs `work` as one task, counted until it has ended (and as a change when `changes`), on a
    // thread of its own when `own_thread`, else on the worker pool.
    void start(bool own_thread, bool changes, std::function<void()> work);

    Host& app_;
    std::vector<Command> table_;
    std::unordered_map<std::string_view, const Command*> by_name_;
    // The tasks not ended yet, and those of them that change something; shared with them, as a
    // task ends after its reply, when the dispatcher may be gone.
    struct Tasks {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t running = 0;
        std::size_t changing = 0;
    };
    std::shared_ptr<Tasks> tasks_ = std::make_shared<Tasks>();
};

// Runs one call to its reply on the calling thread (the worker side of dispatch).
Reply run_command(Host& host, const Command& command, const Call& call);

// Serialises a reply value; text that is not valid UTF-8 gets replacement characters.
std::string reply_json(const nlohmann::ordered_json& value);

}  // namespace tallyrook

/*
 * Looks up a call by name, runs the command as a task on a pool worker or a thread of its own, and
 * hands the result or the failure to the reply function. Tasks are counted in a block shared
 * between the dispatcher and the tasks, under one mutex: all that are running, and those that
 * change something. The wait at the end of the process watches these two counts, and a running
 * task can raise the second through a thread-local pointer.
 */
#include "core/dispatcher.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/json_writer.h"

namespace tallyrook {

namespace {

// Created with the first task, one worker per logical processor. It is never destroyed: its
// workers simply stop with the process (Dispatcher::wait_at_end has let the tasks that must
// finish end first), and a command's task cannot be cancelled.
asio::thread_pool& worker_pool() {
    // hardware_concurrency may answer 0 when the number is not known, hence the floor of one
    // worker.
    static asio::thread_pool* pool = new asio::thread_pool(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

// The task running on this thread, for begin_changes.
struct RunningTask {
    std::mutex& mutex;
    std::size_t& changing;
    bool changes;
};
thread_local RunningTask* t_task = nullptr;

}  // namespace

void begin_changes() {
    RunningTask* task = t_task;
    // Does nothing off a task's thread, and counts a task once however often it is called.
    if (task == nullptr || task->changes) return;
    std::lock_guard hold(task->mutex);
    task->changes = true;
    ++task->changing;
}

std::string argument_failure(std::string_view key, std::string_view command, std::string_view reason) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(reason);
    return text;
}

// The pointer leads into the call's own body and lives no longer than it. A key that holds JSON
// null still gives a pointer; only an absent key or a body that is not an object gives nullptr. A
// body of bytes makes std::get throw.
const nlohmann::json* argument_member(const Call& call, std::string_view key) {
    const auto& body = std::get<0>(call.body);
    if (!body.is_object()) return nullptr;
    auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

std::string reply_json(const nlohmann::ordered_json& value) {
    // Reals in their shortest round-trip text, invalid UTF-8 replaced.
    return compact_json(value);
}

Reply run_command(Host& host, const Command& command, const Call& call) {
    try {
        auto result = command.run(host, call);
        // A successful result is passed on as it is, while an error is turned into JSON here.
        if (result) return Reply{true, std::move(result).value()};
        return Reply{false, reply_json(result.error())};
    } catch (const std::exception& e) {
        return Reply{false, reply_json("command " + std::string(command.name) + " ended abnormally: " + e.what())};
    } catch (...) {
        return Reply{false, reply_json("command " + std::string(command.name) + " ended abnormally")};
    }
}

Dispatcher::Dispatcher(Host& host, std::vector<Command> table) : app_(host), table_(std::move(table)) {
    for (const auto& c : table_) {
        // The map points into table_, so the table must not change after this loop.
        if (!by_name_.emplace(c.name, &c).second)
            throw std::logic_error("command registered twice: " + std::string(c.name));
    }
}

bool Dispatcher::dispatch(Call&& call, ReplyFn&& reply) {
    auto it = by_name_.find(call.name);
    if (it == by_name_.end()) return false;
    const Command* command = it->second;
    start(command->own_thread, command->changes == Changes::Something,
          [&app = app_, command, call = std::move(call), reply = std::move(reply)]() {
              reply(run_command(app, *command, call));
          });
    return true;
}

void Dispatcher::run_change(std::function<void()> work) { start(true, true, std::move(work)); }

void Dispatcher::start(bool own_thread, bool changes, std::function<void()> work) {
    {
        // Counted before the task is handed over, so that a wait begun right after dispatch
        // already sees it.
        std::lock_guard hold(tasks_->mutex);
        ++tasks_->running;
        if (changes) ++tasks_->changing;
    }
    auto task = [tasks = tasks_, changes, work = std::move(work)]() {
        RunningTask running{tasks->mutex, tasks->changing, changes};
        t_task = &running;
        work();
        t_task = nullptr;
        std::lock_guard hold(tasks->mutex);
        --tasks->running;
        // Reads the task's own flag, not the captured `changes`: a task started with false that
        // called begin_changes took the count from 0 to 1 and must bring it back to 0.
        if (running.changes) --tasks->changing;
        tasks->ended.notify_all();
    };
    if (own_thread) {
        try {
            // A copy, so that the task is still whole when no thread could be started.
            std::thread(task).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the pool runs it as it runs the others.
        }
    }
    asio::post(worker_pool(), std::move(task));
}

bool Dispatcher::changes_something(std::string_view name) const {
    auto it = by_name_.find(name);
    return it != by_name_.end() && it->second->changes == Changes::Something;
}

bool Dispatcher::wait_at_end(EndBounds bounds) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock hold(tasks_->mutex);
    tasks_->ended.wait_until(hold, start + bounds.reads, [this] { return tasks_->running == 0; });
    // Both deadlines count from `start`: with 200 ms and 30 s, a hung read uses up the first 200
    // ms and a change then has at most 29.8 s left.
    tasks_->ended.wait_until(hold, start + bounds.changes, [this] { return tasks_->changing == 0; });
    return tasks_->running == 0;
}

std::vector<std::string_view> Dispatcher::names() const {
    std::vector<std::string_view> out;
    for (const auto& c : table_) out.push_back(c.name);
    return out;
}

std::optional<std::uint64_t> Dispatcher::byte_limit(std::string_view name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end() || !it->second->byte_limit) return std::nullopt;
    return it->second->byte_limit(app_);
}

}  // namespace tallyrook

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/host.h"
#include "core/json_read.h"
#include "core/json_writer.h"
#include "core/outcome.h"

namespace tallyrook {

using Bytes = std::vector<std::uint8_t>;

// One call of a page: the command name exactly as sent, the request body (one JSON value,
// or raw bytes), the label of the calling window, the origin of the calling page, and the
// message as the page sent it when it came as one text (the bridge's script messages).
struct Call {
    std::string name;
    std::variant<nlohmann::json, Bytes> body;
    std::string window = "main";
    std::string origin = {};
    std::string text = {};
    // Raw bytes longer than the command's byte limit: the transport stopped reading them and
    // the body holds none.
    bool too_long = false;

    bool has_bytes() const { return body.index() == 1; }
    const Bytes& bytes() const { return std::get<1>(body); }
};

// A command's answer as JSON text: the value on success, the failure text as a JSON string
// otherwise.
struct Reply {
    bool ok;
    std::string json;
};

// What running a command changes: what the program keeps (a tournament, the configuration, the
// prize formulas) or a file the user chose to write. A window that closes and a program that
// ends wait for the commands that change something, and drop the answers of those that do not:
// a read of a file that never answers (on a hung network share) must not keep either.
enum class Changes {
    // A save, or a file written: waited for.
    Something,
    // A list, a look-up, a file read. Such a read may bring what it reads up to the present
    // form (a migration, a missing configuration written with its defaults) in steps that each
    // replace whole and that the next read repeats when one was cut short.
    Nothing,
    // Reads a file the user picked, for as long as that takes, and changes what the program
    // keeps only once the read is done (begin_changes): waited for from then on.
    AfterReading,
};

// One entry of the command table: the name, the argument keys in the order they are read,
// and the function that decodes them and runs the command body.
struct Command {
    std::string_view name;
    std::vector<std::string_view> keys;
    std::function<Outcome<std::string>(Host&, const Call&)> run;  // the reply's JSON text
    // For a command that takes raw bytes: the most bytes it can use now, asked by the transport
    // before it holds a body (a longer one arrives as `too_long`). None: no limit of its own.
    std::function<std::uint64_t(Host&)> byte_limit = {};
    // A command that opens a file the user picked runs on a thread of its own: a file that never
    // answers (on a hung network share) then holds that one command, never the workers that
    // every other command needs.
    bool own_thread = false;
    Changes changes = Changes::Something;
};

// Called by a command of the kind Changes::AfterReading when its read is done and it begins to
// change what the program keeps; from then on the end of the program waits for it as for a
// save. Does nothing in any other command, or outside one.
void begin_changes();

std::string argument_failure(std::string_view key, std::string_view command, std::string_view reason);

// The member under `key` of the call's argument object; null when absent or when the body
// is not an object.
const nlohmann::json* argument_member(const Call& call, std::string_view key);

template <class T>
Outcome<T> decode_argument(const Call& call, std::string_view command, std::string_view key) {
    if (call.has_bytes())
        return fail(argument_failure(key, command,
                                     "command " + std::string(command) + " expected a value for key " +
                                         std::string(key) + " but the IPC call used a bytes payload"));
    const nlohmann::json* member = argument_member(call, key);
    if constexpr (is_optional<T>::value) {
        if (member == nullptr || member->is_null()) return T{};
    } else {
        if (member == nullptr)
            return fail(argument_failure(
                key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
    }
    auto value = Reader<T>::read(*member);
    if (!value) return fail(argument_failure(key, command, value.error()));
    return value;
}

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

// The room the JSON text of one list item takes, about: a record whose text grows with what it
// holds gives its own estimate (`std::size_t json_size_hint(const Record&)`), so that a long
// list is written into one buffer without growing it on the way.
template <class T>
std::size_t reply_room(const T& item) {
    if constexpr (requires { json_size_hint(item); })
        return json_size_hint(item);
    else
        return 320;
}

// The JSON text of a command's answer, written straight from the value into one buffer. A text
// answered on its own is checked (a command may have composed it from anything); the texts
// inside records were checked where they entered. A value without a writer of its own (the
// configuration) is written through its JSON tree.
template <class R>
std::string reply_text(const R& value) {
    std::string out;
    if constexpr (is_list<R>::value) {
        std::size_t room = 64;
        for (const auto& item : value) room += reply_room(item);
        out.reserve(room);
    }
    JsonWriter w(out);
    if constexpr (std::is_same_v<R, std::string>)
        w.any_text(value);
    else if constexpr (JsonWritable<R>)
        write_json(w, value);
    else
        write_json(w, nlohmann::ordered_json(value));
    return out;
}

template <class R>
Outcome<std::string> to_reply_text(Outcome<R>&& result) {
    if (!result) return result.failure();
    if constexpr (std::is_void_v<R>) {
        return std::string("null");
    } else if constexpr (std::is_same_v<R, JsonText>) {
        return std::move(result.value().text);
    } else {
        return reply_text(result.value());
    }
}

namespace detail {

template <class R, class... A, std::size_t... I>
Outcome<std::string> decode_and_run(Outcome<R> (*fn)(Host&, A...), Host& host, const Call& call, std::string_view name,
                                    const std::vector<std::string_view>& keys, std::index_sequence<I...>) {
    std::tuple<std::optional<std::decay_t<A>>...> args;
    std::optional<Failure> failure;
    [[maybe_unused]] auto decode_one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
        if (failure) return;
        using Arg = std::decay_t<std::tuple_element_t<K, std::tuple<A...>>>;
        auto value = decode_argument<Arg>(call, name, keys[K]);
        if (!value)
            failure = value.failure();
        else
            std::get<K>(args).emplace(std::move(value).value());
    };
    (decode_one(std::integral_constant<std::size_t, I>{}), ...);
    if (failure) return *failure;
    return to_reply_text(fn(host, std::move(*std::get<I>(args))...));
}

template <auto Fn>
struct Binder;

template <class R, class... A, Outcome<R> (*Fn)(Host&, A...)>
struct Binder<Fn> {
    static Command make(std::string_view name, std::vector<std::string_view> keys) {
        if (keys.size() != sizeof...(A)) throw std::logic_error("argument keys do not match " + std::string(name));
        Command c{name, keys, {}, {}, false, Changes::Something};
        c.run = [name, keys = std::move(keys)](Host& host, const Call& call) {
            return decode_and_run<R, A...>(Fn, host, call, name, keys, std::index_sequence_for<A...>{});
        };
        return c;
    }
};

}  // namespace detail

// Binds a command function `Outcome<R> fn(Host&, A...)` to its name and argument keys; every
// argument is decoded by its key, in key order, before the body runs.
template <auto Fn>
Command command(std::string_view name, std::vector<std::string_view> keys = {}) {
    return detail::Binder<Fn>::make(name, std::move(keys));
}

// The same command, run on a thread of its own (see Command::own_thread).
inline Command on_own_thread(Command c) {
    c.own_thread = true;
    return c;
}

// The same command, marked as one that changes nothing (see Changes::Nothing).
inline Command reads_only(Command c) {
    c.changes = Changes::Nothing;
    return c;
}

// The same command, marked as one that reads a file the user picked before it changes anything
// (see Changes::AfterReading).
inline Command reads_then_changes(Command c) {
    c.changes = Changes::AfterReading;
    return c;
}

// A command that takes the request body itself (raw bytes) instead of named arguments, with
// the most bytes it can use at the moment of the call.
template <class R>
Command raw_command(std::string_view name, Outcome<R> (*fn)(Host&, const Call&),
                    std::function<std::uint64_t(Host&)> byte_limit = {}) {
    Command c{name, {}, {}, std::move(byte_limit), false, Changes::Something};
    c.run = [fn](Host& host, const Call& call) { return to_reply_text(fn(host, call)); };
    return c;
}

}  // namespace tallyrook

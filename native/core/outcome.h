#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tallyrook {

// A command's own failure: one ready-to-show text. Failures travel as values;
// an exception means the command ended abnormally.
struct Failure {
    std::string text;
    // The operating system's error number behind a failure of the system (0 for any other), for
    // the callers that say more about some causes than the system's text does.
    int os_error = 0;
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }

template <class T>
class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& value() const& { return std::get<0>(v_); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(v_).text; }
    Failure failure() const { return std::get<1>(v_); }

  private:
    std::variant<T, Failure> v_;
};

// Commands without a value answer JSON null.
struct Unit {};

template <>
class [[nodiscard]] Outcome<void> {
  public:
    Outcome() = default;
    Outcome(Unit) {}
    Outcome(Failure failure) : failure_(std::move(failure)), ok_(false) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return failure_.text; }
    Failure failure() const { return failure_; }

  private:
    Failure failure_;
    bool ok_ = true;
};

}  // namespace tallyrook

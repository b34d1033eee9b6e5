#pragma once

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/outcome.h"

namespace tallyrook {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

// A plain, non-reentrant lock around a value, with a failure mark. The mark is set when
// a command ends abnormally (an exception unwinds through a held guard) and stays set for
// the rest of the run: every later attempt to take the lock fails with kPoisonedLockText.
template <class T>
class MarkedLock {
  public:
    class Guard {
      public:
        Guard(Guard&& other) noexcept = default;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) owner_->marked_ = true;
        }
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }

      private:
        friend class MarkedLock;
        explicit Guard(MarkedLock& owner)
            : owner_(&owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}
        MarkedLock* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    MarkedLock() = default;
    explicit MarkedLock(T value) : value_(std::move(value)) {}

    Outcome<Guard> lock() {
        Guard guard(*this);
        if (marked_) {
            guard.lock_.unlock();
            return fail(kPoisonedLockText);
        }
        return Outcome<Guard>(std::move(guard));
    }

    // Only read while holding the mutex or after all tasks are done (tests).
    bool marked() {
        std::lock_guard<std::mutex> hold(mutex_);
        return marked_;
    }

  private:
    std::mutex mutex_;
    bool marked_ = false;
    T value_{};
};

// Sole ownership of a value whose type the core only declares: the layer that knows the type
// hands it over (and with it the way to destroy it), so the core never needs its definition.
template <class T>
class Owned {
  public:
    Owned() = default;
    explicit Owned(std::unique_ptr<T> value) : ptr_(value.release()), destroy_([](T* p) { delete p; }) {}
    Owned(Owned&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)), destroy_(other.destroy_) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            ptr_ = std::exchange(other.ptr_, nullptr);
            destroy_ = other.destroy_;
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    void reset() {
        if (ptr_) destroy_(std::exchange(ptr_, nullptr));
    }
    T* get() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

  private:
    T* ptr_ = nullptr;
    void (*destroy_)(T*) = nullptr;
};

class Connection;  // store/connection.h
struct Asset;      // update/asset.h

// Open tournament databases by tournament id.
using ConnectionCache = std::map<std::string, Owned<Connection>>;

// The state shared by all commands, registered once by setup_app and kept for the whole run.
struct AppState {
    MarkedLock<Owned<Asset>> pending_update;
    MarkedLock<ConnectionCache> connections;
};

}  // namespace tallyrook

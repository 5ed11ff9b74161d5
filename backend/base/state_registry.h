// Shared states, registered once and looked up by type on every command invocation.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "base/result.h"

namespace velmor {

class StateRegistry {
 public:
  // Registers a state of type T built from `args`. A type is registered at most once; a second
  // registration keeps the first and returns it.
  template <class T, class... Args>
  T& manage(Args&&... args) {
    std::unique_lock lock(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return *static_cast<T*>(it->second.get());
  }

  // The registered state of type T, or null.
  template <class T>
  T* try_get() const {
    std::shared_lock lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The state of type T for command `command`, which declares it as `field`.
  template <class T>
  Result<T*> get(std::string_view field, std::string_view command) const {
    if (T* state = try_get<T>()) return state;
    return fail(fmt::format(
        "state not managed for field `{}` on command `{}`. You must call `.manage()` before using "
        "this command",
        field, command));
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace velmor

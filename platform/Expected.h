#pragma once

#include <string>
#include <utility>
#include <variant>

namespace parlex::platform {

// Why an operation failed, as a sentence a person can act on ("FILE: cannot
// be read: Is a directory").
struct Failure {
    std::string reason;
};

// The result of an operation that may fail: its value, or the reason it
// failed. The tools and stores report failures this way rather than with
// out-parameters and message strings beside a bool.
template <typename T>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Empty for a success.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(m_state).reason;
    }

private:
    std::variant<T, Failure> m_state;
};

}  // namespace parlex::platform

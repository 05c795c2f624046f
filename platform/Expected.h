#pragma once

#include <string>
#include <type_traits>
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
// out-parameters and message strings beside a bool. The reason is a
// `Failure` unless a caller needs more than a sentence (the skin compiler's
// positioned errors).
template <typename T, typename E = Failure>
class Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The reason of a failure. A `Failure` gives its sentence, which is
    // empty for a success; any other reason is only there on a failure.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Failure>) {
            static const std::string none;
            return ok() ? none : std::get<1>(m_state).reason;
        } else {
            return (std::get<1>(m_state));
        }
    }

private:
    std::variant<T, E> m_state;
};

}  // namespace parlex::platform

#pragma once

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace parlex::platform {

// Why an operation failed, as a sentence a person can act on. A failure on
// a file names the file, the operation and the system's reason
// ("FILE: cannot be read: Is a directory"); on_file() writes it so.
struct Failure {
    std::string reason;

    static Failure on_file(const std::filesystem::path& file, std::string_view operation,
                           std::string_view system_reason) {
        return Failure{file.string() + ": " + std::string(operation) + ": " + std::string(system_reason)};
    }
    // The same with the reason of an errno value.
    static Failure on_file(const std::filesystem::path& file, std::string_view operation, int error) {
        return on_file(file, operation, std::strerror(error));
    }
};

namespace detail {

// The reason of a failure. A `Failure` gives its sentence, which is empty
// for a success; any other reason is only there on a failure.
template <typename E>
decltype(auto) reason_of(const E* error) {
    if constexpr (std::is_same_v<E, Failure>) {
        static const std::string none;
        return error ? error->reason : none;
    } else {
        return (*error);
    }
}

}  // namespace detail

// The result of an operation that may fail: its value, or the reason it
// failed. The platform, the stores and the tools report every failure that
// carries a reason this way, never with out-parameters, message strings
// beside a bool or an error() that remembers the last failure. The reason
// is a `Failure` unless a caller needs more than a sentence (the skin
// compiler's positioned errors).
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

    decltype(auto) error() const { return detail::reason_of<E>(std::get_if<1>(&m_state)); }

private:
    std::variant<T, E> m_state;
};

// An operation that gives nothing back but may fail: `return {};` is its
// success.
template <typename E>
class Expected<void, E> {
public:
    Expected() = default;
    Expected(E error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    decltype(auto) error() const { return detail::reason_of<E>(m_error ? &*m_error : nullptr); }

private:
    std::optional<E> m_error;
};

}  // namespace parlex::platform

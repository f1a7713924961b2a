#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// A file or platform failure, described for the log.
struct DeviceError {
    std::string message;
};

// The outcome of a device call that returns a value; the caller must look at it.
template <class T>
class [[nodiscard]] DeviceResult {
public:
    DeviceResult(T value)
        : m_outcome(std::move(value)) {}
    DeviceResult(DeviceError error)
        : m_outcome(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    T& value() { return std::get<T>(m_outcome); }
    const T& value() const { return std::get<T>(m_outcome); }
    const DeviceError& error() const { return std::get<DeviceError>(m_outcome); }

private:
    std::variant<T, DeviceError> m_outcome;
};

// The outcome of a device call that returns nothing but may fail.
class [[nodiscard]] DeviceStatus {
public:
    DeviceStatus() = default;
    DeviceStatus(DeviceError error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    const DeviceError& error() const { return *m_error; }

private:
    std::optional<DeviceError> m_error;
};

#pragma once
// The engine's two exceptions. Both are thrown by value and caught by const reference.

#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Exception : public Object, public std::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : m_message(std::move(message)) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

// Carries the operating system's error code of a failed call; its message is empty.
class IOException : public Exception {
public:
    explicit IOException(int32_t errorCode) : m_errorCode(errorCode) {}

    int32_t errorCode() const { return m_errorCode; }

private:
    int32_t m_errorCode = 0;
};

} // namespace engine

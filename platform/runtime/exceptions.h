#pragma once

#include <exception>
#include <string>

// The exception kinds the system raises and catches. Each carries a message
// text; EAbort unwinds without any message being shown.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// Silent abort: handlers let it pass without showing anything.
class EAbort : public Exception {
  public:
    explicit EAbort(std::string message = "Operation aborted") : Exception(std::move(message)) {}
};

class EOutOfMemory : public Exception {
  public:
    explicit EOutOfMemory(std::string message = "Out of memory") : Exception(std::move(message)) {}
};

class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

class EListError : public Exception {
  public:
    using Exception::Exception;
};

class EStringListError : public EListError {
  public:
    using EListError::EListError;
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// Raises EAbort, the way the class library's Abort does.
[[noreturn]] void Abort();

// A program resource that is missing or cannot be loaded.
class EResNotFound : public Exception {
  public:
    using Exception::Exception;
};

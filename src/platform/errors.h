#pragma once
// Typed errors of the system: one base with a message and a number, and the
// kinds callers tell apart (a missing object, a bad cast, an index out of range).
#include <stdexcept>
#include <string>

namespace platform {

class RuntimeException : public std::runtime_error
{
  public:
    // The bare instance without message that misuse of a stream raises.
    RuntimeException() : RuntimeException(std::string()) {}
    explicit RuntimeException(const std::string &message, int number = 0)
        : std::runtime_error(message), number_(number)
    {}
    std::string Message() const { return what(); }
    int ErrorNumber() const { return number_; }

  private:
    int number_;
};

class NilObjectException : public RuntimeException
{
  public:
    explicit NilObjectException(const std::string &message = "Nil object", int number = 0)
        : RuntimeException(message, number)
    {}
};

class IllegalCastException : public RuntimeException
{
  public:
    explicit IllegalCastException(const std::string &message = "Illegal cast", int number = 0)
        : RuntimeException(message, number)
    {}
};

class OutOfBoundsException : public RuntimeException
{
  public:
    explicit OutOfBoundsException(const std::string &message = "Index out of range", int number = 0)
        : RuntimeException(message, number)
    {}
};

// A failed read, write, flush or close of a file or stream.
class IOException : public RuntimeException
{
  public:
    explicit IOException(const std::string &message, int number = 0)
        : RuntimeException(message, number)
    {}
};

// Input in a format the reader does not support.
class UnsupportedFormatException : public RuntimeException
{
  public:
    explicit UnsupportedFormatException(const std::string &message = std::string(), int number = 0)
        : RuntimeException(message, number)
    {}
};

// A database that cannot be opened or a statement that fails.
class DatabaseException : public RuntimeException
{
  public:
    explicit DatabaseException(const std::string &message, int number = 0)
        : RuntimeException(message, number)
    {}
};

} // namespace platform

#pragma once
// The outcome of a step that can fail for a reason worth telling: its value, or
// the text of what went wrong. Steps pass a failure on unchanged; the one caller
// that owns the outcome writes the text to the log once.
//
//   util::Result<Bytes> Read(const Path& p) {
//       if (!open) return util::Failure{p + ": cannot open the file"};
//       return bytes;
//   }
//   auto bytes = Read(p);
//   if (!bytes) return bytes.failure();   // into a Result of any type
#include <optional>
#include <string>
#include <utility>

namespace util {

// A failure's text; converts to every Result.
struct Failure {
    std::string text;
};

inline constexpr const char* kUnfinished = "the step ended by an exception";

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(Failure failure) : error_(std::move(failure.text)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Empty while ok().
    const std::string& error() const { return error_; }
    Failure failure() const { return {error_}; }

    // What awaiting an engine::Task<Result> gives when the task ended by an
    // exception (already logged) instead of returning.
    static Result FromUnfinishedTask() { return Failure{kUnfinished}; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : ok_(false), error_(std::move(failure.text)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }
    Failure failure() const { return {error_}; }

    static Result FromUnfinishedTask() { return Failure{kUnfinished}; }

private:
    bool ok_ = true;
    std::string error_;
};

// A step that gives nothing but success or its failure.
using Status = Result<void>;

}  // namespace util

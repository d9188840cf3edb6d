#pragma once
#include <string_view>

/// Programmer errors: a null where one is never allowed, a component whose world lacks the
/// system it needs. `ZV_CHECK(cond, message)` is true when `cond` holds. When it does not, a
/// debug build prints the line and stops there, at the fault; a release build logs the line
/// and the caller goes on along its safe path:
///
///     if (!ZV_CHECK(physics_, "Rigidbody2D on " + name() + " has no PhysicsWorld")) return;
///
/// The message is only built when the check fails. Bad data from outside (a level file, a
/// network answer, a missing sprite) is not a programmer error: it logs a line of its own and
/// yields a safe value, in every build.
#define ZV_CHECK(cond, message) \
    (static_cast<bool>(cond) || \
     (::zv::detail::CheckFailed(#cond, (message), __FILE_NAME__, __LINE__), false))

namespace zv::detail {

/// Reports a failed ZV_CHECK: in a debug build to standard error (whatever the log's quiet
/// setting) and the log file, then aborts; in a release build as one log line.
[[gnu::cold]] void CheckFailed(const char* condition, std::string_view message, const char* file,
                               int line);

}  // namespace zv::detail

#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace zv::detail {

void CheckFailed(const char* condition, std::string_view message, const char* file, int line) {
    std::string text(message);
    text += " (";
    text += condition;
    text += " failed at ";
    text += file;
    text += ':';
    text += std::to_string(line);
    text += ')';
    Log::Error(text);
#ifndef NDEBUG
    // A debug build stops at the fault, and says why even with the log kept off standard error.
    if (Log::Quiet()) std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
#endif
}

}  // namespace zv::detail

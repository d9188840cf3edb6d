#pragma once
// What a shell command prints on its standard output, for tests that run the game's own
// binary (or a helper tool) as a user would.
#include <cstdio>
#include <string>

namespace zv::test {

/// The command's standard output, whole; empty when it could not be started.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace zv::test

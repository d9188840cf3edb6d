// check-levels runs its levels side by side, each in a process of its own, and reports exactly
// what one process reports, in the same order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string Output(const std::string& command) {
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

TEST(CheckLevelsJobs, SideBySideReportsWhatOneProcessReports) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zv-jobs-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    // Levels out of order: the report keeps the order asked for.
    const std::string base = "env -u DISPLAY ZORVANE_DATA_DIR=" + data.string() + " " +
                             ZORVANE_BINARY_DIR "/zorvane check-levels 4 2 3 --json 2>/dev/null";
    const std::string one = Output("ZORVANE_JOBS=1 " + base);
    const std::string three = Output("ZORVANE_JOBS=3 " + base);
    std::filesystem::remove_all(data);
    ASSERT_NE(one.find("\"level\":4"), std::string::npos) << one;
    EXPECT_LT(one.find("\"level\":4"), one.find("\"level\":2"));
    EXPECT_EQ(one, three);
}

}  // namespace

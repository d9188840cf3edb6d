// check-levels runs its levels side by side, each in a process of its own, and reports exactly
// what one process reports, in the same order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "support/Shell.h"

namespace {

using zv::test::CommandOutput;

TEST(CheckLevelsJobs, SideBySideReportsWhatOneProcessReports) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zv-jobs-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    // Levels out of order: the report keeps the order asked for.
    const std::string base = "env -u DISPLAY ZORVANE_DATA_DIR=" + data.string() + " " +
                             ZORVANE_BINARY_DIR "/zorvane check-levels 4 2 3 --json 2>/dev/null";
    const std::string one = CommandOutput("ZORVANE_JOBS=1 " + base);
    const std::string three = CommandOutput("ZORVANE_JOBS=3 " + base);
    std::filesystem::remove_all(data);
    ASSERT_NE(one.find("\"level\":4"), std::string::npos) << one;
    EXPECT_LT(one.find("\"level\":4"), one.find("\"level\":2"));
    EXPECT_EQ(one, three);
}

}  // namespace

// The leaderboard table on made-up DynamoDB answers, one operation an input: adding or moving a
// time, restoring one, the global or the friends' leaderboard, the version item. Whatever comes,
// nothing throws, every fetch ends in the window or the failure, and only digit ids reach the rows.
#include <cstdlib>

#include "FuzzAnswer.h"
#include "game/online/LeaderboardTable.h"
#include "platform/social/FacebookSdk.h"

using namespace zv;
using namespace zv::fuzz;

namespace {

HttpClient::StandInAnswer Good(const HttpRequestOptions& o) {
    std::string target;
    for (const auto& [name, value] : o.headers)
        if (name == "X-Amz-Target") target = value;
    if (target.ends_with(".Scan") || target.ends_with(".Query"))
        return Json(R"({"Count":1,"ScannedCount":1,"Items":[{"Level":{"S":"5"},)"
                    R"("Time":{"N":"1200"},"UserIds":{"SS":["100","201"]},)"
                    R"("Version":{"S":"1.0.0"}}]})");
    return Json("{}");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StandInNetwork& net = StandInNetwork::Get();
    // Byte 0: the operation in its top bits, the request of it that gets the answer below.
    FuzzAnswer fuzz = ReadFuzzAnswer(data, size, "x-amzn-ErrorType");
    const unsigned op = (fuzz.target >> 4) % 6;
    net.Answer(fuzz, 4, Good);

    LeaderboardTable table(std::make_unique<DynamoDbClient>(AwsCredentials{"AKID", "SECRET", ""},
                                                            "http://dynamodb.invalid", "us-east-1"),
                           "100");
    table.unlockedL = 6;
    table.friendsIds = {"201", "100"};
    int shown = 0, failed = 0, hidden = 0;
    table.showLeaderboard = [&](int) { ++shown; };
    table.leaderboardFailed = [&] { ++failed; };
    table.hideLeaderboard = [&] { ++hidden; };
    table.reloadGame = [] {};

    switch (op) {
        case 0:
            table.AddTimeToTable(5, 100);
            break;
        case 1:
            table.UpdateExistingTimeOnTable(5, 90);
            break;
        case 2:
            table.ScanTable(5);
            break;
        case 3:
            table.GetGlobalLeaderboard(5);
            break;
        case 4:
            table.CheckGameVersion(
                "1.0.0", [] {}, [] {});
            break;
        default:
            Drive(table.GetFriendsLeaderboard(5));
            break;
    }
    net.Settle(16);
    // A leaderboard fetch ends in the window or the failure, once; a restore closes the window.
    if ((op == 3 || op == 5) && shown + failed != 1) std::abort();
    if (op == 2 && hidden != 1) std::abort();
    for (const Players& row : table.globalData)
        if (!FacebookSdk::IsUserId(row.id)) std::abort();
    return 0;
}

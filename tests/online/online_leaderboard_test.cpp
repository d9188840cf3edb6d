// The leaderboard table's requests against dynalite: adding and moving best times, the races
// between players, restoring, the global and friends' leaderboards and the version item.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DynaliteServer.h"
#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/GamePrefs.h"
#include "game/online/AwsManager.h"
#include "game/online/LeaderboardTable.h"

namespace zv {
namespace {

using json = nlohmann::json;
using namespace testing_online;
using Lines = std::vector<std::string>;

// Runs LeaderboardTable against a local dynalite server and checks the stored items, the callbacks
// and the exact log lines. An item is one time on one level, keyed by Level and Time, and its
// UserIds set holds the players who share that time. Requests move on as engine frames run, so a
// test starts an operation, pumps frames through step_ until it has ended, and reads the table
// back with the separate admin_ client. The race tests stop between a player's lookup and its
// write, and put another device's request in between with a blocking post.
constexpr const char* kTable = "ZorvaneLeaderboard";

// Adds nothing to Behaviour; it gives a test a component on which the table's routines can be
// started.
struct RoutineHost : Behaviour {};

class LeaderboardTableTest : public DynaliteSuite {
  protected:
    // The order matters: the reset needs the admin client, and the log is cleared last so that
    // lines from the reset cannot get into the exact comparisons of the tests.
    void SetUp() override {
        Log::SetQuiet(true);
        ZV_REQUIRE_DYNALITE();
        ASSERT_NE(server_, nullptr) << "dynalite did not start";
        admin_ = Client();
        ResetTable(*admin_, kTable, step_);
        log_.Clear();
    }
    // googletest also runs this when SetUp stops early, so the quiet setting does not leak into
    // later tests.
    void TearDown() override { Log::SetQuiet(false); }

    std::unique_ptr<DynamoDbClient> Client() {
        return std::make_unique<DynamoDbClient>(TestCredentials(), server_->Url(), "us-east-1");
    }
    // Each player owns a client, so Pending() and Sent() count that player's requests alone.
    // RunUntilSent depends on this.
    std::unique_ptr<LeaderboardTable> Player(const std::string& id) {
        return std::make_unique<LeaderboardTable>(Client(), id);
    }
    // Runs frames until every given table has nothing in flight (chains end inside callbacks,
    // so a quiet client after a frame has finished its chain).
    void Settle(std::initializer_list<LeaderboardTable*> tables) {
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (auto* t : tables)
                    if (t->client().Pending() > 0) return false;
                return true;
            },
            step_));
    }
    // Every time item of a level: time -> ids.
    std::map<int, std::set<std::string>> Items(int level) {
        // Reads back through the admin client, which leaves the players' request counts alone.
        DynamoDbResult r = Await(
            [&](auto cb) {
                admin_->Query(kTable, {{"Level", "EQ", {{"S", std::to_string(level)}}}}, 0, cb);
            },
            step_);
        EXPECT_TRUE(r.ok) << r.message;
        std::map<int, std::set<std::string>> out;
        for (const json& item : r.Items()) {
            // Expects UserIds on each item, so it does not suit level 0 in the version test, whose
            // item has none. The ids go into a std::set because DynamoDB string sets have no
            // order.
            auto ids = item["UserIds"]["SS"].get<std::vector<std::string>>();
            // DynamoDB sends numbers as text, so the time 2500 arrives as {"N": "2500"} and has to
            // be parsed.
            out[std::stoi(item["Time"]["N"].get<std::string>())] = {ids.begin(), ids.end()};
        }
        return out;
    }
    void Put(int level, int time, std::vector<std::string> ids) {
        // PutItem replaces the whole item with the same Level and Time, so a second Put at one
        // time drops the earlier ids instead of adding to them. The id list must not be empty,
        // since DynamoDB refuses empty sets.
        json item = {{"Level", {{"S", std::to_string(level)}}},
                     {"Time", {{"N", std::to_string(time)}}},
                     {"UserIds", {{"SS", ids}}}};
        ASSERT_TRUE(Await([&](auto cb) { admin_->PutItem(kTable, item, {}, cb); }, step_).ok);
    }
    // Another device's write, sent at once outside the game's HTTP client, so it lands between
    // a lookup that has been answered and the write that is queued after it.
    void OtherDeviceSends(const std::string& op, const json& request) {
        // The port is whatever follows the last colon of the server's URL, so the URL must name
        // its port. The post below blocks and runs no frame, so the player's queued write stays
        // queued meanwhile.
        httplib::Client raw("127.0.0.1",
                            std::stoi(server_->Url().substr(server_->Url().rfind(':') + 1)));
        httplib::Headers headers = {
            {"X-Amz-Target", "DynamoDB_20120810." + op},
            {"X-Amz-Date", "20150830T123600Z"},
            {"Authorization",
             "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/dynamodb/"
             "aws4_request, SignedHeaders=host, Signature=0"}};
        auto r = raw.Post("/", headers, request.dump(), "application/x-amz-json-1.0");
        // The result is empty when the transfer itself failed, so it is checked before the status
        // is read through it.
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    void OtherPlayerJoins(int level, int time, const std::string& id) {
        // ADD puts the id into the set and keeps those already there; it creates the item if there
        // is none, and an id already present changes nothing.
        OtherDeviceSends(
            "UpdateItem",
            {{"TableName", kTable},
             {"Key",
              {{"Level", {{"S", std::to_string(level)}}}, {"Time", {{"N", std::to_string(time)}}}}},
             {"UpdateExpression", "ADD UserIds :u"},
             {"ExpressionAttributeValues", {{":u", {{"SS", {id}}}}}}});
    }
    // Frames until the table has sent `count` requests (the last one queued, not yet out).
    void RunUntilSent(LeaderboardTable& t, size_t count) {
        ASSERT_TRUE(PumpUntil([&] { return t.client().Sent() >= count; }, step_));
        // Catches an overshoot: had one frame taken the count past the wanted number, the gap in
        // which the other device should write would already be gone.
        ASSERT_EQ(t.client().Sent(), count);
    }

    // Members are destroyed in reverse order, so the log capture and the admin client go before
    // the engine. step_ captures this and is the frame pump handed to every wait.
    Engine engine_;
    std::function<void()> step_ = [this] { engine_.Frame(); };
    std::unique_ptr<DynamoDbClient> admin_;
    Log::Capture log_;
};

using Ids = std::set<std::string>;
using Board = std::map<int, std::set<std::string>>;

TEST_F(LeaderboardTableTest, AFirstFinishMakesTheItemAndAnEqualTimeJoinsIt) {
    auto ann = Player("ann"), bob = Player("bob");
    ann->AddTimeToTable(7, 10507);
    Settle({ann.get()});
    EXPECT_EQ(Items(7), (Board{{10507, {"ann"}}}));
    // Log texts are compared letter for letter, spelling included, so rewording one in the game
    // means changing it here too. The line also tells which path ran: a new item here, a join for
    // bob below.
    EXPECT_EQ(log_.Lines(), Lines{"item aded succesfuly"});

    log_.Clear();
    bob->AddTimeToTable(7, 10507);
    Settle({bob.get()});
    EXPECT_EQ(Items(7), (Board{{10507, {"ann", "bob"}}}));
    EXPECT_EQ(log_.Lines(), Lines{"user aded to existing time"});
}

TEST_F(LeaderboardTableTest, ImprovingAloneDeletesTheOldItem) {
    Put(7, 3000, {"ann"});
    Put(7, 2500, {"cid"});
    auto ann = Player("ann");
    ann->UpdateExistingTimeOnTable(7, 2500);
    Settle({ann.get()});
    EXPECT_EQ(Items(7), (Board{{2500, {"ann", "cid"}}}));
    // There are three "found kvp" lines, as many as the old item has attributes. The old item is
    // dealt with first and the new time is added afterwards, here as a join to cid's item.
    EXPECT_EQ(log_.Lines(),
              (Lines{"start update existing time", "found kvp", "found kvp", "found kvp",
                     "deleted old item and adding a new one", "user aded to existing time"}));
}

TEST_F(LeaderboardTableTest, ImprovingFromASharedItemLeavesTheOthersThere) {
    Put(7, 3000, {"ann", "bob", "cid"});
    auto bob = Player("bob");
    bob->UpdateExistingTimeOnTable(7, 2000);
    Settle({bob.get()});
    EXPECT_EQ(Items(7), (Board{{2000, {"bob"}}, {3000, {"ann", "cid"}}}));
    // With others on the old item it is updated instead of deleted. Its success line comes before
    // "item aded succesfuly", so the id leaves 3000 before it is stored at 2000.
    EXPECT_EQ(log_.Lines(),
              (Lines{"start update existing time", "found kvp", "found kvp", "found kvp", "3",
                     "updating time", "recalculating", "start update existing time",
                     "updating existing item", "update async", "item updated succesfuly!!!",
                     "item aded succesfuly"}));
}

// The lookup on level 4 finds no item of ann's, so there is nothing to delete or shrink and the
// call ends as a plain add.
TEST_F(LeaderboardTableTest, ImprovingWithoutAnOldItemJustAddsTheTime) {
    auto ann = Player("ann");
    ann->UpdateExistingTimeOnTable(4, 900);
    Settle({ann.get()});
    EXPECT_EQ(Items(4), (Board{{900, {"ann"}}}));
}

// Both players look the time up before either writes: neither id may be lost.
TEST_F(LeaderboardTableTest, TwoFirstFinishesWithTheSameTimeAtOnceKeepBothIds) {
    auto ann = Player("ann");
    ann->AddTimeToTable(9, 4242);
    RunUntilSent(*ann, 2);  // the lookup found nothing; the new item is queued
    OtherDeviceSends(
        "PutItem",
        {{"TableName", kTable},
         {"Item",
          {{"Level", {{"S", "9"}}}, {"Time", {{"N", "4242"}}}, {"UserIds", {{"SS", {"bob"}}}}}}});
    Settle({ann.get()});
    EXPECT_EQ(Items(9), (Board{{4242, {"ann", "bob"}}}));
    // Only the join is logged, not a new item: ann's queued write met bob's item and ended by
    // adding her id to it. A plain replacing put would have lost bob.
    EXPECT_EQ(log_.Lines(), Lines{"user aded to existing time"});

    // And with both sides in this process, sent in the same frame.
    auto cid = Player("cid"), dan = Player("dan");
    // Which of the two writes first is not fixed, so only the final set is checked, not the log.
    cid->AddTimeToTable(9, 5000);
    dan->AddTimeToTable(9, 5000);
    Settle({cid.get(), dan.get()});
    EXPECT_EQ(Items(9)[5000], (Ids{"cid", "dan"}));
}

// Someone joins the player's old item between its lookup and its change.
TEST_F(LeaderboardTableTest, AJoinDuringAMoveIsNotLost) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
    };
    for (const Case& c :
         {Case{"alone, would delete", {"ann"}}, Case{"shared, would shrink", {"ann", "cid"}}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same level and times, so the 2500 item left by the first would spoil
        // the second.
        ResetTable(*admin_, kTable, step_);
        Put(7, 3000, c.before);
        auto ann = Player("ann");
        ann->UpdateExistingTimeOnTable(7, 2500);
        RunUntilSent(*ann, 2);  // the old item has been read; its change is queued
        OtherPlayerJoins(7, 3000, "bob");
        Settle({ann.get()});
        // Ann is first in each list, so skipping one entry leaves the others: nobody in the first
        // case, cid in the second. With bob added, {"bob"} or {"bob", "cid"} must remain at 3000.
        Ids left(c.before.begin() + 1, c.before.end());
        left.insert("bob");
        EXPECT_EQ(Items(7), (Board{{2500, {"ann"}}, {3000, left}}));
    }
}

TEST_F(LeaderboardTableTest, TheGlobalBoardHoldsTheFiftyFastestTimesWithSharedItemsInARow) {
    // Stored slowest first, from 6000 down to 100, so a sorted board cannot come from the order of
    // insertion.
    for (int t = 60; t >= 1; --t)
        Put(12, t * 100, {std::to_string(1000 + t)});
    Put(12, 700, {"9001", "9002", "9003"});  // replaces p7's item
    auto ann = Player("101");
    std::vector<int> shown;
    ann->showLeaderboard = [&](int level) { shown.push_back(level); };
    ann->GetGlobalLeaderboard(12);
    Settle({ann.get()});
    EXPECT_EQ(shown, std::vector<int>{12});
    EXPECT_EQ(log_.Lines(), (Lines{"50", "show leaderboard"}));
    // The limit of fifty counts items, not rows: 49 items with one id and one with three give 49 +
    // 3 = 52 rows. The fiftieth item is the time 50 * 100 = 5000, checked below as the last row.
    ASSERT_EQ(ann->globalData.size(), 52u);
    std::vector<int> times;
    for (auto& row : ann->globalData)
        times.push_back(row.time);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(times.front(), 100);
    EXPECT_EQ(times.back(), 5000);
    Ids sharers;
    // The times 100 to 600 take rows 0 to 5, so the three sharers of 700 are in rows 6 to 8. Their
    // order within the set is not fixed, hence the comparison as a set.
    for (int i = 6; i < 9; ++i) {
        EXPECT_EQ(ann->globalData[i].time, 700);
        sharers.insert(ann->globalData[i].id);
    }
    EXPECT_EQ(sharers, (Ids{"9001", "9002", "9003"}));
}

// Zero must count as a real time, not as "no time": it is written like any other and sorts ahead
// of 1234.
TEST_F(LeaderboardTableTest, ATimeOfZeroIsStoredAndComesFirst) {
    Put(5, 1234, {"102"});
    auto ann = Player("101");
    ann->AddTimeToTable(5, 0);
    Settle({ann.get()});
    ann->GetGlobalLeaderboard(5);
    Settle({ann.get()});
    EXPECT_EQ(ann->globalData, (std::vector<Players>{{"101", 0}, {"102", 1234}}));
}

TEST_F(LeaderboardTableTest, FriendsAreScannedInTurnAndThoseWithoutATimeAreSkipped) {
    Put(3, 2200, {"201"});
    Put(3, 1800, {"100", "203"});
    auto me = Player("100");
    me->friendsIds = {"201", "202", "203", "100"};
    int shown = 0;
    me->showLeaderboard = [&](int) { ++shown; };
    GameObject* host = engine_.world().CreateObject("host");
    host->AddComponent<RoutineHost>()->StartRoutine(me->GetFriendsLeaderboard(3));
    // Waits for the window instead of a quiet client, because the fetch is a routine spread over
    // frames and a moment with nothing pending does not prove that it has ended.
    ASSERT_TRUE(PumpUntil([&] { return shown > 0; }, step_));
    // Rows keep the order of friendsIds, not of the times: 201 comes first although 2200 is the
    // slowest.
    EXPECT_EQ(me->friendsData, (std::vector<Players>{{"201", 2200}, {"203", 1800}, {"100", 1800}}));
    EXPECT_EQ(me->globalData.size(), 3u);
    Lines lines = log_.Lines();
    // Each line is a friend's index and the last index, so four ids give "0    3" to "3    3",
    // each exactly once. The id without a time is counted here too.
    for (const char* expected : {"0    3", "1    3", "2    3", "3    3"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "friend player adedd"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "0"), 1);  // 202's empty scan
}

TEST_F(LeaderboardTableTest, WithOnlyTheOwnIdOneScanThenTheQuery) {
    Put(3, 1800, {"100"});
    auto me = Player("100");
    me->friendsIds = {"100"};
    int shown = 0;
    me->showLeaderboard = [&](int) { ++shown; };
    GameObject* host = engine_.world().CreateObject("host");
    host->AddComponent<RoutineHost>()->StartRoutine(me->GetFriendsLeaderboard(3));
    ASSERT_TRUE(PumpUntil([&] { return shown > 0; }, step_));
    EXPECT_EQ(me->client().Sent(), 2u);
    EXPECT_EQ(me->friendsData, (std::vector<Players>{{"100", 1800}}));
    // The query is sent before the last index is printed; its answer comes after.
    EXPECT_EQ(log_.Lines(),
              (Lines{"1", "found kvp", "found kvp", "found time attribute", "friend player adedd",
                     "found kvp", "0    0", "1", "show leaderboard"}));
}

// Every way of the fetch ends in the window or in the failure's message, so that the window's
// loading state never stays: a failed scan ends it at once (the rest would only time out one
// after the other), and so does a failed query; a table without a client shows the window.
TEST_F(LeaderboardTableTest, EveryWayOfTheFetchEndsInTheWindowOrTheFailure) {
    struct Case {
        const char* name;
        bool serverUp;
        std::vector<std::string> friends;
        bool hasClient;
        size_t sent;
        int shown, failed;
    };
    const Case cases[] = {
        {"a failed scan ends the fetch", false, {"201", "100"}, true, 1, 0, 1},
        {"no friends' list: the global query alone", true, {}, true, 1, 1, 0},
        {"no friends' list and a failed query", false, {}, true, 1, 0, 1},
        {"no client: the window at once", true, {"100"}, false, 0, 1, 0},
    };
    GameObject* host = engine_.world().CreateObject("host");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        LeaderboardTable table;
        if (c.hasClient)
            table.SetClient(c.serverUp ? Client()
                                       : std::make_unique<DynamoDbClient>(
                                             TestCredentials(), "http://127.0.0.1:9", "us-east-1"));
        table.fbId = "100";
        table.friendsIds = c.friends;
        int shown = 0, failed = 0;
        table.showLeaderboard = [&](int) { ++shown; };
        table.leaderboardFailed = [&] { ++failed; };
        host->AddComponent<RoutineHost>()->StartRoutine(table.GetFriendsLeaderboard(3));
        ASSERT_TRUE(PumpUntil([&] { return shown + failed > 0; }, step_));
        // The wait ends at the first callback; the extra frames give a second callback or a late
        // request time to show up in the counts.
        engine_.Frames(3);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(failed, c.failed);
        // Without a client there is no request count to read, so the log line further down is
        // checked instead.
        if (c.hasClient) {
            EXPECT_EQ(table.client().Sent(), c.sent);
        }
        EXPECT_TRUE(table.friendsData.empty());
        if (!c.hasClient) {
            EXPECT_TRUE(log_.Contains("the leaderboard table has no client: nobody is signed in"));
        }
    }
}

TEST_F(LeaderboardTableTest, RestoringStoresOwnTimesAndTheHighestLevelReloads) {
    Put(2, 1500, {"ann"});
    Put(3, 2500, {"ann", "bob"});
    // Cleared first, so the 1500 expected later can only have come from the scan.
    GamePrefs::SetInt("Level2Time", 0);
    auto ann = Player("ann");
    // The reload goes with the level just below unlockedL: with 4 it follows the scan of level 3
    // and not that of level 2, hence one reload for two scans. The newcomer below has 3, so level
    // 2 sets it off.
    ann->unlockedL = 4;
    int reloads = 0, hides = 0;
    ann->reloadGame = [&] { ++reloads; };
    ann->hideLeaderboard = [&] { ++hides; };
    ann->ScanTable(2);
    ann->ScanTable(3);
    Settle({ann.get()});
    EXPECT_EQ(GamePrefs::GetInt("Level2Time"), 1500);
    EXPECT_EQ(GamePrefs::GetInt("Level3Time"), 2500);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(log_.Contains("closing loading anim"));
    EXPECT_TRUE(log_.Contains("reloading game"));

    // A level the player has no item on stores nothing, yet the reload still follows it.
    auto newcomer = Player("new");
    newcomer->unlockedL = 3;
    newcomer->reloadGame = [&] { ++reloads; };
    // A value other than zero shows that the empty scan leaves the stored time alone instead of
    // overwriting it with 0.
    GamePrefs::SetInt("Level2Time", 777);
    newcomer->ScanTable(2);
    Settle({newcomer.get()});
    EXPECT_EQ(GamePrefs::GetInt("Level2Time"), 777);
    EXPECT_EQ(reloads, 2);
}

TEST_F(LeaderboardTableTest, TheVersionItemIsComparedWithTheGame) {
    OtherDeviceSends(
        "PutItem",
        {{"TableName", kTable},
         {"Item", {{"Level", {{"S", "0"}}}, {"Time", {{"N", "0"}}}, {"Version", {{"S", "1.2"}}}}}});
    auto ann = Player("ann");
    // The stored version is "1.2", so the first callback must run for "1.3" alone, while the
    // second must run in both rounds, whatever the comparison gave.
    for (auto [version, differs] : {std::pair{"1.2", false}, std::pair{"1.3", true}}) {
        bool said = false, checked = false;
        log_.Clear();
        ann->CheckGameVersion(
            version, [&] { said = true; }, [&] { checked = true; });
        Settle({ann.get()});
        EXPECT_EQ(said, differs) << version;
        EXPECT_TRUE(checked);
        EXPECT_EQ(log_.Contains("version not equal"), differs);
    }
}

TEST_F(LeaderboardTableTest, AFailedLookupLogsItsMessageAndWritesNothing) {
    LeaderboardTable offline(
        std::make_unique<DynamoDbClient>(TestCredentials(), "http://127.0.0.1:9", "us-east-1"),
        "ann");
    offline.AddTimeToTable(7, 100);
    offline.UpdateExistingTimeOnTable(7, 100);
    Settle({&offline});
    // One lookup for each operation and nothing after it: a failed lookup must not be taken for
    // "no item found", which would lead to a write.
    EXPECT_EQ(offline.client().Sent(), 2u);
    // The game's own lines (the HTTP client adds one of its own per failed transfer).
    Lines lines;
    for (const std::string& l : log_.Lines())
        if (l.rfind("http: ", 0) != 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    // This line is logged by the call itself, before any frame runs, so its place is fixed. The
    // failures arrive during frames, so they are counted without regard to order.
    EXPECT_EQ(lines[0], "start update existing time");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "error scan"), 1);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](auto& l) { return l.find("Couldn't connect") != std::string::npos; }),
        2);
}

// Before a sign-in the online manager's table has no client: its operations send nothing.
TEST_F(LeaderboardTableTest, TheManagerSendsNothingBeforeSignIn) {
    GameObject* obj = engine_.world().CreateObject("AwsManager");
    AwsManager* manager = obj->AddComponent<AwsManager>();
    manager->AddTimeToTable(7, 100);
    manager->UpdateExistingTimeOnTable(7, 90);
    manager->ScanTable(7);
    obj->AddComponent<RoutineHost>()->StartRoutine(manager->GetFriendsLeaderboard(7));
    // A fixed number of frames, because Settle reads the table's client and there is none before
    // sign-in.
    engine_.Frames(3);
    EXPECT_FALSE(manager->table().HasClient());
    EXPECT_TRUE(Items(7).empty());
    EXPECT_TRUE(log_.Contains("the leaderboard table has no client: nobody is signed in"));
}

}  // namespace
}  // namespace zv

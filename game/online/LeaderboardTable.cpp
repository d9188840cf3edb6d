#include "game/online/LeaderboardTable.h"

#include <climits>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "platform/json/JsonFields.h"
#include "platform/social/FacebookSdk.h"

namespace zv {

namespace {

using json = nlohmann::json;

const char* Table() {
    return Constants::ZORVANE_LEADERBOARD;
}

json S(const std::string& s) {
    return {{"S", s}};
}
json N(int n) {
    return {{"N", std::to_string(n)}};
}

json Key(int level, const json& time) {
    return {{Constants::LEVEL_ATTRIBUTE_ID, S(std::to_string(level))},
            {Constants::TIME_ATTRIBUTE_ID, time}};
}

// The items of a Scan or Query answer that are objects (others are skipped with a line).
std::vector<JsonFields> ItemsOf(const DynamoDbResult& r) {
    return JsonFields(r.body, "leaderboard table answer").Objects("Items");
}

// An item's "Time" as an int; a missing or malformed value logs a line and yields nothing.
std::optional<int> TimeOf(const JsonFields& item) {
    std::optional<int64_t> t = item.Object(Constants::TIME_ATTRIBUTE_ID, JsonFields::Required)
                                   .Integer("N", 0, INT32_MAX, JsonFields::Required);
    if (!t) return std::nullopt;
    return static_cast<int>(*t);
}

// An item's "UserIds" in the order returned; empty when missing or malformed.
std::vector<std::string> IdsOf(const JsonFields& item) {
    return item.Object(Constants::USER_IDS_ATTRIBUTE_ID).Strings("SS");
}

// The ids of an item that are Facebook user ids: only those are shown (their pictures are
// asked for by id), anything else is skipped with a line.
std::vector<std::string> UserIdsOf(const JsonFields& item) {
    std::vector<std::string> ids = IdsOf(item);
    const size_t before = ids.size();
    std::erase_if(ids, [](const std::string& id) { return !FacebookSdk::IsUserId(id); });
    if (ids.size() != before)
        item.Reject(Constants::USER_IDS_ATTRIBUTE_ID,
                    "holds " + std::to_string(before - ids.size()) +
                        " id(s) that are not Facebook user ids, skipped");
    return ids;
}

}  // namespace

LeaderboardTable::LeaderboardTable(std::unique_ptr<DynamoDbClient> client, std::string fbId)
    : fbId(std::move(fbId)), client_(std::move(client)) {}

bool LeaderboardTable::Ready() const {
    if (client_) return true;
    Log::Print("the leaderboard table has no client: nobody is signed in");
    return false;
}

void LeaderboardTable::ScanOwnItem(const std::string& id, int level, DynamoDbClient::Callback cb) {
    client_->Scan(Table(),
                  {{Constants::LEVEL_ATTRIBUTE_ID, "EQ", S(std::to_string(level))},
                   {Constants::USER_IDS_ATTRIBUTE_ID, "CONTAINS", S(id)}},
                  std::move(cb));
}

// ---- adding a time ----

void LeaderboardTable::AddTimeToTable(int level, int time) {
    if (!Ready()) return;
    client_->Scan(Table(),
                  {{Constants::LEVEL_ATTRIBUTE_ID, "EQ", S(std::to_string(level))},
                   {Constants::TIME_ATTRIBUTE_ID, "EQ", N(time)}},
                  [this, level, time](const DynamoDbResult& r) {
                      if (!r.ok) {
                          Log::Print(r.message);
                          return;
                      }
                      if (!r.Items().empty()) {
                          AddNewUserToExistingTime(level, time);
                      } else {
                          AddNewTimeToTable(level, time);
                      }
                  });
}

void LeaderboardTable::AddNewTimeToTable(int level, int time) {
    json item = Key(level, N(time));
    item[Constants::USER_IDS_ATTRIBUTE_ID] = {{"SS", {fbId}}};
    // Someone may have made this time item since the lookup: then join it instead of
    // overwriting the ids it already holds.
    DynamoDbExpression onlyNew{"attribute_not_exists(#l)", {{"#l", Constants::LEVEL_ATTRIBUTE_ID}}};
    client_->PutItem(Table(), item, onlyNew, [this, level, time](const DynamoDbResult& r) {
        if (r.ConditionFailed()) {
            AddNewUserToExistingTime(level, time);
            return;
        }
        if (!r.ok) {
            Log::Print("error " + r.message);
            return;
        }
        Log::Print("item aded succesfuly");
    });
}

void LeaderboardTable::AddNewUserToExistingTime(int level, int time) {
    client_->UpdateItem(Table(), Key(level, N(time)), "ADD UserIds :u", {{":u", {{"SS", {fbId}}}}},
                        {}, [](const DynamoDbResult& r) {
                            if (!r.ok) {
                                Log::Print(r.message);
                                return;
                            }
                            Log::Print("user aded to existing time");
                        });
}

// ---- moving to a better time ----

void LeaderboardTable::UpdateExistingTimeOnTable(int level, int time) {
    if (!Ready()) return;
    MoveTime(level, time, 1);
}

void LeaderboardTable::MoveTime(int level, int time, int attempt) {
    Log::Print("start update existing time");
    ScanOwnItem(fbId, level, [this, level, time, attempt](const DynamoDbResult& r) {
        if (!r.ok) {
            Log::Print("error scan");
            Log::Print(r.message);
            return;
        }
        if (r.Items().empty()) {
            // No old item to leave (it was never uploaded): the better time is simply added.
            AddTimeToTable(level, time);
            return;
        }
        std::vector<JsonFields> items = ItemsOf(r);
        if (items.empty()) return;  // none of them an item: skipped with a line
        const JsonFields& item = items.front();
        std::optional<int> oldTime = TimeOf(item);
        if (!oldTime) return;
        json key = Key(level, N(*oldTime));
        bool remove = false;
        std::vector<std::string> ids;
        for (auto it = item.json().begin(); it != item.json().end(); ++it) {
            Log::Print("found kvp");
            if (it.key() != Constants::USER_IDS_ATTRIBUTE_ID) continue;
            ids = IdsOf(item);
            if (ids.size() == 1) {
                remove = true;
            } else {
                Log::Print(std::to_string(ids.size()));
                Log::Print("updating time");
            }
        }
        // The condition of the write that follows: the set as it was read.
        json oldIds = {{"SS", ids}};
        if (ids.empty()) {
            item.Reject(Constants::USER_IDS_ATTRIBUTE_ID, "holds no ids");
        } else if (remove) {
            DeleteItemFromTable(level, time, key, oldIds, attempt);
        } else {
            RecalculateItem(ids, key, level, time, oldIds, attempt);
        }
    });
}

void LeaderboardTable::DeleteItemFromTable(int level, int time, const json& key, const json& oldIds,
                                           int attempt) {
    // Only while the player is still alone on it: whoever joined since the lookup keeps the item.
    DynamoDbExpression unchanged{"UserIds = :old", json::object(), {{":old", oldIds}}};
    client_->DeleteItem(Table(), key, unchanged,
                        [this, level, time, attempt](const DynamoDbResult& r) {
                            if (r.ConditionFailed() && attempt < kMoveAttempts) {
                                MoveTime(level, time, attempt + 1);
                                return;
                            }
                            if (!r.ok) {
                                Log::Print("error deleting item " + r.message);
                                return;
                            }
                            Log::Print("deleted old item and adding a new one");
                            AddTimeToTable(level, time);
                        });
}

void LeaderboardTable::RecalculateItem(const std::vector<std::string>& ids, const json& key,
                                       int level, int time, const json& oldIds, int attempt) {
    Log::Print("recalculating");
    std::vector<std::string> remaining;
    for (const std::string& id : ids)
        if (id != fbId) remaining.push_back(id);
    Log::Print("start update existing time");
    UpdateItem(level, time, key, remaining, oldIds, attempt);
}

void LeaderboardTable::UpdateItem(int level, int time, const json& key,
                                  const std::vector<std::string>& ids, const json& oldIds,
                                  int attempt) {
    Log::Print("updating existing item");
    // The set is replaced whole, so it must still be the one the remaining ids came from.
    DynamoDbExpression unchanged{"UserIds = :old", json::object(), {{":old", oldIds}}};
    client_->UpdateItem(Table(), key, "SET UserIds = :u", {{":u", {{"SS", ids}}}}, unchanged,
                        [this, level, time, attempt](const DynamoDbResult& r) {
                            if (r.ConditionFailed() && attempt < kMoveAttempts) {
                                MoveTime(level, time, attempt + 1);
                                return;
                            }
                            if (!r.ok) {
                                Log::Print("error updating time " + r.message);
                                return;
                            }
                            Log::Print("item updated succesfuly!!!");
                            AddTimeToTable(level, time);
                        });
    Log::Print("update async");
}

// ---- restoring ----

void LeaderboardTable::ScanTable(int level) {
    if (!Ready()) return;
    ScanOwnItem(fbId, level, [this, level](const DynamoDbResult& r) {
        // A failed scan stores no time, but the scan of the highest level still closes the
        // window and reloads: the levels, stars and balls are restored already, and the
        // window's dark background would otherwise stay over the game.
        if (!r.ok) {
            Log::Print(r.message);
        } else if (std::vector<JsonFields> items = ItemsOf(r); !items.empty()) {
            if (auto t = TimeOf(items.front()))
                GamePrefs::SetInt("Level" + std::to_string(level) + "Time", *t);
        }
        if (level + 1 == unlockedL) {
            Log::Print("closing loading anim");
            if (hideLeaderboard) hideLeaderboard();
            Log::Print("reloading game");
            if (reloadGame) reloadGame();
        }
    });
}

// ---- reading the leaderboards ----

void LeaderboardTable::GetGlobalLeaderboard(int level) {
    if (!Ready()) {
        // Nobody is signed in: the window shows what it has, its sign-in row among it.
        if (showLeaderboard) showLeaderboard(level);
        return;
    }
    client_->Query(Table(), {{Constants::LEVEL_ATTRIBUTE_ID, "EQ", S(std::to_string(level))}}, 50,
                   [this, level](const DynamoDbResult& r) {
                       if (!r.ok) {
                           Log::Print(r.message);
                           if (leaderboardFailed) leaderboardFailed();
                           return;
                       }
                       Log::Print(std::to_string(r.Items().size()));
                       for (const JsonFields& item : ItemsOf(r)) {
                           auto t = TimeOf(item);
                           if (!t) continue;
                           for (const std::string& id : UserIdsOf(item))
                               globalData.emplace_back(id, *t);
                       }
                       Log::Print("show leaderboard");
                       if (showLeaderboard) showLeaderboard(level);
                   });
}

Routine LeaderboardTable::GetFriendsLeaderboard(int level) {
    if (!Ready()) {
        if (showLeaderboard) showLeaderboard(level);
        co_return;
    }
    if (friendsIds.empty()) {
        // The friends' list never came (its request failed): the global leaderboard alone.
        GetGlobalLeaderboard(level);
        co_return;
    }
    // The answer may come after this routine has ended (its object destroyed): the flags
    // outlive it.
    auto finished = std::make_shared<bool>(false);
    auto failed = std::make_shared<bool>(false);
    const int last = static_cast<int>(friendsIds.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        *finished = false;
        std::string id = friendsIds[i];
        ScanOwnItem(id, level, [this, finished, failed, id](const DynamoDbResult& r) {
            if (!r.ok) {
                Log::Print(r.message);
                *failed = true;
                *finished = true;
                return;
            }
            std::vector<JsonFields> items = ItemsOf(r);
            Log::Print(std::to_string(items.size()));
            if (!items.empty()) {
                const JsonFields& item = items.front();
                for (auto it = item.json().begin(); it != item.json().end(); ++it) {
                    Log::Print("found kvp");
                    if (it.key() != Constants::TIME_ATTRIBUTE_ID) continue;
                    Log::Print("found time attribute");
                    if (auto t = TimeOf(item)) {
                        friendsData.emplace_back(id, *t);
                        Log::Print("friend player adedd");
                    }
                }
            }
            *finished = true;
        });
        // The frame owns the flag; the predicate only looks at it.
        const bool* done = finished.get();
        WaitUntil scanAnswered([done] { return *done; });
        co_await scanAnswered;
        if (*failed) {
            // The table cannot be read now: the rest would fail the same way, one timeout after
            // another, while the window waits. The player is told at once instead.
            if (leaderboardFailed) leaderboardFailed();
            co_return;
        }
        if (i == last) GetGlobalLeaderboard(level);
        Log::Print(std::to_string(i) + "    " + std::to_string(last));
    }
}

// ---- version ----

void LeaderboardTable::CheckGameVersion(const std::string& appVersion,
                                        std::function<void()> differs,
                                        std::function<void()> checked) {
    if (!Ready()) return;
    client_->Scan(Table(), {{Constants::LEVEL_ATTRIBUTE_ID, "EQ", S("0")}},
                  [appVersion, differs, checked](const DynamoDbResult& r) {
                      if (!r.ok) {
                          Log::Print(r.message);
                          return;
                      }
                      std::vector<JsonFields> items = ItemsOf(r);
                      if (!items.empty()) {
                          std::optional<std::string> published =
                              items.front().Object("Version").String("S");
                          if (published && *published != appVersion) {
                              Log::Print("version not equal");
                              if (differs) differs();
                          }
                      }
                      if (checked) checked();
                  });
}

}  // namespace zv

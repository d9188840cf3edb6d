#include "game/online/LeaderboardTable.h"

#include <charconv>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"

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

// An item's "Time" as an int; a missing or malformed value logs a line and yields nothing.
std::optional<int> TimeOf(const json& item) {
    auto t = item.find(Constants::TIME_ATTRIBUTE_ID);
    if (t != item.end() && t->is_object() && t->contains("N") && (*t)["N"].is_string()) {
        const std::string& text = (*t)["N"].get_ref<const std::string&>();
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) return value;
    }
    Log::Print("leaderboard item with a bad Time: " + item.dump());
    return std::nullopt;
}

// An item's "UserIds" in the order returned; empty when missing or malformed.
std::vector<std::string> IdsOf(const json& item) {
    std::vector<std::string> ids;
    auto u = item.find(Constants::USER_IDS_ATTRIBUTE_ID);
    if (u == item.end() || !u->is_object() || !u->contains("SS") || !(*u)["SS"].is_array())
        return ids;
    for (const json& id : (*u)["SS"])
        if (id.is_string()) ids.push_back(id.get<std::string>());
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
        const json& item = r.Items().front();
        auto oldTime = item.find(Constants::TIME_ATTRIBUTE_ID);
        if (oldTime == item.end()) {
            Log::Print("leaderboard item without a Time: " + item.dump());
            return;
        }
        json key = Key(level, *oldTime);
        bool remove = false;
        std::vector<std::string> ids;
        for (auto it = item.begin(); it != item.end(); ++it) {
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
        json oldIds = item.value(Constants::USER_IDS_ATTRIBUTE_ID, json::object());
        if (ids.empty()) {
            Log::Print("leaderboard item without ids: " + item.dump());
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
        } else if (!r.Items().empty()) {
            if (auto t = TimeOf(r.Items().front()))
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
    if (!Ready()) return;
    client_->Query(Table(), {{Constants::LEVEL_ATTRIBUTE_ID, "EQ", S(std::to_string(level))}}, 50,
                   [this, level](const DynamoDbResult& r) {
                       if (!r.ok) {
                           Log::Print(r.message);
                           return;
                       }
                       Log::Print(std::to_string(r.Items().size()));
                       for (const json& item : r.Items()) {
                           auto t = TimeOf(item);
                           if (!t) continue;
                           for (const std::string& id : IdsOf(item))
                               globalData.emplace_back(id, *t);
                       }
                       Log::Print("show leaderboard");
                       if (showLeaderboard) showLeaderboard(level);
                   });
}

Routine LeaderboardTable::GetFriendsLeaderboard(int level) {
    if (!Ready()) co_return;
    // The answer may come after this routine has ended (its object destroyed): the flag outlives
    // it.
    auto finished = std::make_shared<bool>(false);
    const int last = static_cast<int>(friendsIds.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        *finished = false;
        std::string id = friendsIds[i];
        ScanOwnItem(id, level, [this, finished, id](const DynamoDbResult& r) {
            if (!r.ok) {
                // This friend is skipped; the others and the window still follow.
                Log::Print(r.message);
                *finished = true;
                return;
            }
            Log::Print(std::to_string(r.Items().size()));
            if (!r.Items().empty()) {
                const json& item = r.Items().front();
                for (auto it = item.begin(); it != item.end(); ++it) {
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
                      if (!r.Items().empty()) {
                          const json& item = r.Items().front();
                          auto v = item.find("Version");
                          if (v != item.end() && v->is_object() && v->contains("S") &&
                              (*v)["S"] != appVersion) {
                              Log::Print("version not equal");
                              if (differs) differs();
                          }
                      }
                      if (checked) checked();
                  });
}

}  // namespace zv

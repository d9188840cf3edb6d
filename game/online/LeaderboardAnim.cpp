/*
 * Fills the leaderboard's two tables whenever the table object is enabled. For a signed-in player
 * one synchronous chain runs from OnEnable: sort the friends, build their rows, request their
 * pictures and write their times, then do the same for the global list without sorting it. A Table
 * value points at one side's members, so one row builder serves both tables. Pictures arrive later
 * through a Graph request, a download and a decode. Each of those waits compares a saved
 * generation number with the current one, because the rows may have been cleared or rebuilt in the
 * meantime.
 */
#include "game/online/LeaderboardAnim.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "platform/json/JsonFields.h"
#include "platform/social/FacebookGraphResult.h"
#include "platform/social/FacebookSdk.h"

namespace zv {

namespace {

constexpr float kPictureSize = 128;

// Reuses the object's RectTransform or adds one, so it works on new row parts and on the existing
// invite button alike. Where the anchors span the parent's width, size.x is a difference from that
// width, so 0 means full width.
RectTransform* Layout(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                      Vec2 position) {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

void SetShown(const Ref<GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

// Caps the count at the length of the per-row vectors, so that a row index below it is a valid
// index into them: 12 players give 12, 250 give 101.
int ShownRows(const std::vector<Players>& players) {
    return std::min(static_cast<int>(players.size()), LeaderboardAnim::kMaxRows);
}

}  // namespace

/// One table's parts, so that the friends' and the global table share their code.
struct LeaderboardAnim::Table {
    bool friends;
    Ref<GameObject> container;
    // These pointers lead into the LeaderboardAnim that made the Table, so a Table must not
    // outlive that component.
    std::vector<Players>* players;
    std::vector<Ref<GameObject>>* rows;
    std::vector<Ref<Image>>* pictures;
    std::vector<Ref<Text>>* times;
    // Pointers rather than copies: BuildRows moves the component's own offsets down as it adds
    // rows, and the invite button is placed from the result.
    Vec2* offsetMin;
    Vec2* offsetMax;
};

// The values are matched to the fields of Table by position, so a change in the field order there
// must be made here and in GlobalTable too.
LeaderboardAnim::Table LeaderboardAnim::FriendTable() {
    return {true,
            friendContainer,
            &friendPlayers,
            &friendTopPositions,
            &friendProfileImages,
            &friendPLayerTimes,
            &friendOffsetMin,
            &friendOffsetMax};
}

LeaderboardAnim::Table LeaderboardAnim::GlobalTable() {
    return {false,
            globalContainer,
            &globalPlayers,
            &globalTopPositions,
            &globalProfileImages,
            &globalPlayerTimes,
            &globalOffsetMin,
            &globalOffsetMax};
}

// A signedIn function, when set, decides alone. Otherwise a missing online manager counts as
// signed out.
bool LeaderboardAnim::SignedIn() const {
    if (signedIn) return signedIn();
    AwsManager* aws = AwsManager::instance.get();
    return aws && aws->facebook().IsLoggedIn();
}

// ---- showing ----

void LeaderboardAnim::OnEnable() {
    // Makes picture answers still under way for an earlier showing stale before new rows take over
    // the same indices.
    ++generation_;
    // Rows are cleared by HideLeaderboard; a table shown again without it starts over rather
    // than stacking a second set of rows under the first.
    bool stale = false;
    // One live row in either table is enough to start both over. Null entries and rows already
    // destroyed do not count.
    for (auto* rows : {&friendTopPositions, &globalTopPositions})
        for (const Ref<GameObject>& row : *rows)
            stale = stale || (row && !row->destroyed());
    if (stale) {
        DropRows(friendTopPositions);
        DropRows(globalTopPositions);
        // The first row's edges: top at 0, bottom at -150. Without this, new rows after an
        // uncleared set of four would start at -600.
        friendOffsetMax = globalOffsetMax = {0, 0};
        friendOffsetMin = globalOffsetMin = {0, -kRowHeight};
    }

    // Full length from the start, because BuildRows assigns by index and does not append. Entries
    // past the last player stay null, so readers must check for null.
    friendTopPositions.assign(kMaxRows, nullptr);
    globalTopPositions.assign(kMaxRows, nullptr);
    friendProfileImages.assign(kMaxRows, nullptr);
    globalProfileImages.assign(kMaxRows, nullptr);
    friendPLayerTimes.assign(kMaxRows, nullptr);
    globalPlayerTimes.assign(kMaxRows, nullptr);

    // The invite button comes back after the friends' rows, when there are rows to build.
    SetShown(fbInviteButton, false);
    // Brings both tables back to their top, since scrolling moves the container itself.
    for (GameObject* c : {globalContainer.get(), friendContainer.get()})
        if (auto* rt = c ? c->GetComponent<RectTransform>() : nullptr)
            rt->SetAnchoredPosition({0, 0});
    ShowTable(false);

    // An empty global table says why instead of showing a blank panel.
    if (globalEmptyNote) {
        // Shown for now in either case. With a signed-in player, CreateGlobalLeaderboardEntry
        // hides it again if the global list has players; signed out, no rows are built and it
        // stays.
        globalEmptyNote->text = SignedIn() ? "No times on this level yet:\nbe the first!"
                                           : "Sign in to see the fastest\ntimes of every player";
        globalEmptyNote->gameObject()->SetActive(true);
    }
    if (SignedIn()) {
        SetShown(fbLoginButton, false);
        OrderFriends();
    } else if (fbLoginButton) {
        fbLoginButton->SetActive(true);
        // As a child of the friends' container the button is seen only when that table is on
        // screen, which is not the case at first.
        if (friendContainer)
            fbLoginButton->transform().SetParent(&friendContainer->transform(), false);
        if (globalButton) globalButton->SetInteractable(false);
    }
}

void LeaderboardAnim::ShowTable(bool friends) {
    SetShown(friendContainer, friends);
    SetShown(globalContainer, !friends);
    if (auto* scroll = gameObject()->GetComponent<ScrollRect>()) {
        // Stopped before the content changes, so that a scroll still running on one table does not
        // carry over to the other.
        scroll->StopMovement();
        const Ref<GameObject>& shown = friends ? friendContainer : globalContainer;
        scroll->SetContent(shown ? &shown->transform() : nullptr);
    }
    if (friendButton) friendButton->SetInteractable(!friends);
    if (globalButton) globalButton->SetInteractable(friends);
    // The switch of the table on screen is lit, the other one dimmed.
    auto look = [](const Ref<Button>& button, bool onScreen) {
        if (Image* face = button ? button->targetGraphic() : nullptr)
            face->SetColor(onScreen ? Color::White() : Color{0.55f, 0.6f, 0.8f, 1});
    };
    look(friendButton, friends);
    look(globalButton, !friends);
}

// The containers' active flags are the only record of which table is on screen. With neither
// active, nothing happens.
void LeaderboardAnim::SwitchLeaderboard() {
    if (friendContainer && friendContainer->activeSelf())
        ShowTable(false);
    else if (globalContainer && globalContainer->activeSelf())
        ShowTable(true);
}

// Sorts the manager's own list by ascending time, then copies it. Packed times compare correctly
// as plain integers because minutes outweigh seconds and seconds outweigh hundredths. For 2345,
// 1690, 3120, 10507 the first comparison swaps, and the list is then in order.
void LeaderboardAnim::OrderFriends() {
    AwsManager* aws = AwsManager::instance.get();
    if (aws) {
        std::vector<Players>& list = aws->friendsData;
        // An exchange sort, as the game has always ordered its friends: equal times may swap.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (list[i].time > list[j].time) {
                    std::swap(list[i], list[j]);
                    // After the swap index j holds the slower time, so the example logs 2345.
                    Log::Print(std::to_string(list[j].time));
                }
        friendPlayers = list;
    } else {
        friendPlayers.clear();
    }
    // Runs with an empty list too, because the global table is built from the end of this call.
    CreateFriendLeaderboardEntry();
}

void LeaderboardAnim::CreateFriendLeaderboardEntry() {
    const std::string count = std::to_string(friendPlayers.size());
    Log::Print(count);
    Log::Print("creating friends leaderboard");
    Log::Print(count);
    const Table table = FriendTable();
    // Must come before the button is placed: it leaves friendOffsetMin and friendOffsetMax at the
    // free slot under the last row.
    BuildRows(table);

    const int rows = ShownRows(friendPlayers);
    if (fbInviteButton) {
        fbInviteButton->SetActive(true);
        Layout(fbInviteButton.get(), {0, 1}, {1, 1}, {0.5f, 1}, {0, kRowHeight}, {0, 0});
        auto* rt = fbInviteButton->GetComponent<RectTransform>();
        // The offsets replace the size and position just given by Layout. After four friends they
        // are -750 and -600, the fifth slot.
        rt->SetOffsetMin(friendOffsetMin);
        rt->SetOffsetMax(friendOffsetMax);
    }
    // One row more than there are friends, for the invite button: four friends give a height of
    // 750.
    friendContainerSizeDelta = {0, (rows + 1) * kRowHeight};
    if (auto* rt = friendContainer ? friendContainer->GetComponent<RectTransform>() : nullptr)
        rt->SetSizeDelta(friendContainerSizeDelta);
    // Needs the rows in place, since it writes into the time texts that BuildRows stored.
    CalculateFriendLeaderboardOrder();
    CreateGlobalLeaderboardEntry();
}

// Takes the manager's list in the order it has; places follow from that order alone.
void LeaderboardAnim::CreateGlobalLeaderboardEntry() {
    Log::Print("creating global leaderboard");
    AwsManager* aws = AwsManager::instance.get();
    if (aws)
        globalPlayers = aws->globalData;
    else
        globalPlayers.clear();
    Log::Print(std::to_string(globalPlayers.size()));
    if (globalEmptyNote) globalEmptyNote->gameObject()->SetActive(globalPlayers.empty());
    BuildRows(GlobalTable());

    // No extra row here: 12 players give 1800, and a list over the limit stops at 101 rows, 15150.
    globalContainerSizeDelta = {0, ShownRows(globalPlayers) * kRowHeight};
    if (auto* rt = globalContainer ? globalContainer->GetComponent<RectTransform>() : nullptr)
        rt->SetSizeDelta(globalContainerSizeDelta);
    CalculateGlobalLeaderboardOrder();
}

// Builds each row as a chain of children, place, picture, hourglass, time, so every position is
// relative to the part before it and moving one part moves those after it. Without a container no
// rows are made and the vectors keep their nulls.
void LeaderboardAnim::BuildRows(const Table& table) {
    if (!table.container) return;
    AwsManager* aws = AwsManager::instance.get();
    const std::string ownId = aws ? aws->fbId : std::string();
    Transform* parent = &table.container->transform();
    const int rows = ShownRows(*table.players);
    for (int k = 0; k < rows; ++k) {
        const Players& player = (*table.players)[k];
        const int place = k + 1;

        GameObject* row = GameObject::Create("Row " + std::to_string(place), parent);
        auto* rowRect = Layout(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, kRowHeight}, {0, 0});
        // The first row spans 0 to -150, the second -150 to -300, as the shared offsets drop by
        // one row height at the end of each pass.
        rowRect->SetOffsetMin(*table.offsetMin);
        rowRect->SetOffsetMax(*table.offsetMax);
        auto* background = row->AddComponent<Image>();
        // The player's own row is green whatever its place; the others alternate. An empty own id
        // is ruled out first, or it would match a player whose id is empty too.
        background->sprite = !ownId.empty() && player.id == ownId ? greenBackground
                             : place % 2 == 1                     ? redBackground
                                                                  : bluBackground;

        GameObject* placeObj = GameObject::Create("Place", &row->transform());
        // Centred 84 from the row's left edge and 128 wide, it covers 20 to 148. The picture, 84
        // past that right edge, covers 168 to 296, which keeps a gap of 20.
        Layout(placeObj, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {kPictureSize, kPictureSize}, {84, 0});
        if (place <= 3) {
            auto* medal = placeObj->AddComponent<Image>();
            medal->sprite = place == 1 ? gold : place == 2 ? silver : bronze;
        } else {
            auto* number = placeObj->AddComponent<Text>();
            number->text = std::to_string(place);
            number->bold = true;
            number->SetColor(Color::Black());
            number->resizeTextForBestFit = true;
            number->resizeTextMinSize = 10;
            number->resizeTextMaxSize = 100;
            number->fontSize = 100;
            number->alignment = TextAnchor::MiddleCenter;
        }

        GameObject* picture = GameObject::Create("Picture", &placeObj->transform());
        Layout(picture, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {kPictureSize, kPictureSize}, {84, 0});
        auto* pictureImage = picture->AddComponent<Image>();
        // Empty until the picture arrives: a clear image, not a white square.
        pictureImage->SetColor(Color::Clear());

        GameObject* glass = GameObject::Create("Hourglass", &picture->transform());
        Layout(glass, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {50, 50}, {45, 33});
        auto* glassImage = glass->AddComponent<Image>();
        glassImage->sprite = houreGlass;
        glassImage->preserveAspect = true;

        GameObject* timeObj = GameObject::Create("Time", &glass->transform());
        // Anchored to the hourglass's left edge and lower half, then moved down, so the time
        // starts in line with the hourglass and sits beneath it.
        Layout(timeObj, {0, 0}, {0, 0.5f}, {0, 0.5f}, {150, 50}, {0, -38});
        auto* time = timeObj->AddComponent<Text>();
        time->bold = true;
        time->resizeTextForBestFit = true;
        time->resizeTextMinSize = 10;
        time->resizeTextMaxSize = 100;
        time->fontSize = 100;
        time->alignment = TextAnchor::MiddleLeft;

        (*table.rows)[k] = row;
        (*table.pictures)[k] = pictureImage;
        (*table.times)[k] = time;
        *table.offsetMax -= Vec2{0, kRowHeight};
        *table.offsetMin -= Vec2{0, kRowHeight};
    }
}

// ---- filling the rows ----

void LeaderboardAnim::CalculateFriendLeaderboardOrder() {
    for (int k = 0; k < ShownRows(friendPlayers); ++k) {
        // The index passed as place counts from 0, unlike the place shown on the row, and picks
        // the image to fill later.
        GetFriendPictureUrl(friendPlayers[k].id, k);
        if (Text* t = friendPLayerTimes[k].get())
            t->text = Leaderboard::CalculateIntToStringTime(friendPlayers[k].time);
    }
}

void LeaderboardAnim::CalculateGlobalLeaderboardOrder() {
    for (int k = 0; k < ShownRows(globalPlayers); ++k) {
        GetGlobalPictureUrl(globalPlayers[k].id, k);
        if (Text* t = globalPlayerTimes[k].get())
            t->text = Leaderboard::CalculateIntToStringTime(globalPlayers[k].time);
    }
}

void LeaderboardAnim::GetFriendPictureUrl(const std::string& id, int place) {
    GetPictureUrl(true, id, place);
}

void LeaderboardAnim::GetGlobalPictureUrl(const std::string& id, int place) {
    GetPictureUrl(false, id, place);
}

// Asks the Graph API where the picture is, then starts the download. Any failure on the way leaves
// the row with its clear image.
void LeaderboardAnim::GetPictureUrl(bool friends, const std::string& id, int place) {
    Log::Print("geting picture");
    AwsManager* aws = AwsManager::instance.get();
    if (!aws) return;
    // The id goes into a Graph path: anything but a user id could name another path and query,
    // sent with the player's token.
    if (!FacebookSdk::IsUserId(id)) {
        Log::Print("Leaderboard: a row whose id is not a Facebook user id gets no picture");
        return;
    }
    // Both are captured for the callback, which may run after this call has returned.
    Ref<LeaderboardAnim> self = this;
    const unsigned generation = generation_;
    aws->facebook().Api(
        "/" + id + "/picture?type=square&height=128&width=128&redirect=false",
        [self, generation, friends, place](const FacebookGraphResult& result) {
            LeaderboardAnim* anim = self.get();
            // Rows cleared (or built again) since the request: the answer is not theirs.
            if (!anim || anim->generation_ != generation) return;
            if (!result.error.empty()) return;
            Log::Print("got picture");
            // With redirect=false Graph answers with JSON that holds the address under data.url,
            // not with the image itself.
            std::optional<std::string> url = JsonFields(result.resultDictionary, "Facebook picture")
                                                 .Object("data", JsonFields::Required)
                                                 .String("url", JsonFields::Required);
            if (!url) return;
            anim->StartRoutine(friends ? anim->FetchFriendProfilePicture(std::move(*url), place)
                                       : anim->FetchGlobalProfilePicture(std::move(*url), place));
        });
}

Routine LeaderboardAnim::FetchFriendProfilePicture(std::string url, int place) {
    return FetchProfilePicture(true, std::move(url), place);
}

Routine LeaderboardAnim::FetchGlobalProfilePicture(std::string url, int place) {
    return FetchProfilePicture(false, std::move(url), place);
}

// The address is taken by value because the routine goes on after its caller has returned. It
// waits twice, for the download and for the decode, and checks the generation after each wait.
Routine LeaderboardAnim::FetchProfilePicture(bool friends, std::string url, int place) {
    const unsigned generation = generation_;
    HttpClient* http = HttpClient::Current();
    if (!http) co_return;
    std::shared_ptr<HttpRequest> request = http->Get(url);
    co_await request;
    if (generation != generation_) co_return;
    // Two kinds of failure: no valid response, logged with its error text, or a response other
    // than 200, logged with its status.
    if (!request->ok() || request->status() != 200) {
        Log::Print(
            "Leaderboard: picture download failed (" +
            (request->ok() ? "HTTP " + std::to_string(request->status()) : request->error()) + ")");
        co_return;
    }
    // Decoded on the worker thread: a large picture costs the frames nothing. The routine ends
    // with this table, and a decode that nobody waits for any more is dropped.
    std::shared_ptr<ImageDecodeJob> job = ImageDecodeJob::Start(request->body());
    // Gives up this routine's hold on the request before the second wait.
    request.reset();
    co_await job;
    if (generation != generation_) co_return;
    std::optional<DecodedImage> decoded = job->Take();
    if (!decoded) co_return;
    // The rectangle matches the 128 by 128 pixels asked for in GetPictureUrl.
    std::shared_ptr<Sprite> sprite =
        Sprite::FromPixels(decoded->rgba, decoded->width, decoded->height,
                           Rect{0, 0, kPictureSize, kPictureSize}, {0, 0});
    if (!sprite) co_return;
    std::vector<Ref<Image>>& pictures = friends ? friendProfileImages : globalProfileImages;
    if (place < 0 || place >= static_cast<int>(pictures.size())) co_return;
    Image* image = pictures[place].get();
    if (!image || image->gameObject()->destroyed()) co_return;
    image->sprite = std::move(sprite);
    // White replaces the clear tint set by BuildRows; without it the picture would stay invisible.
    image->SetColor(Color::White());
    Log::Print("done" + std::to_string(place));
}

// ---- the window's controls ----

void LeaderboardAnim::FbInit() {
    SetShown(closeLeaderboardButton, false);
    SetShown(fbLoginButton, false);
    // Puts the waiting window up before sign-in starts.
    if (Leaderboard* board = Leaderboard::instance.get()) board->ResetCamera();
    if (AwsManager* aws = AwsManager::instance.get()) aws->InitializeFb();
}

void LeaderboardAnim::FbInvite() {
    AwsManager* aws = AwsManager::instance.get();
    // A desktop game cannot send the request itself: the request dialog opens in the browser,
    // and what there is to tell is whether it did.
    const bool opened = aws && aws->facebook().AppRequest(kInviteMessage);
    // Hidden whether or not the dialog opened; it returns when the friends' rows are next built.
    SetShown(fbInviteButton, false);
    Log::Print(opened ? "app request dialog opened in the browser"
                      : "app request dialog could not be opened");
}

// Raises the generation as well, so pictures still loading for these rows are dropped. The offsets
// go back to the first slot, ready for the next showing.
void LeaderboardAnim::ClearOldLeaderboard() {
    ++generation_;
    friendOffsetMax = globalOffsetMax = {0, 0};
    friendOffsetMin = globalOffsetMin = {0, -kRowHeight};
    DropRows(friendTopPositions);
    DropRows(globalTopPositions);
    friendPlayers.clear();
    globalPlayers.clear();
}

// Leaves the vector's length and entries alone; OnEnable refills it with nulls. Null or already
// destroyed entries are skipped, so partly filled tables are fine.
void LeaderboardAnim::DropRows(std::vector<Ref<GameObject>>& rows) {
    for (Ref<GameObject>& row : rows)
        if (GameObject* o = row.get(); o && !o->destroyed()) o->world().Destroy(o);
}

}  // namespace zv

// The leaderboard window driven headless with the real online manager and a loopback Graph API:
// the rows and their order, backgrounds, medals and layout, the tables' switches, the signed-out
// table, profile pictures (and answers that come too late), closing, sign-in and invitation.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeServices.h"
#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/online/LeaderboardAnim.h"
#include "platform/social/FacebookSdk.h"

namespace zv {
namespace {

using namespace testing_online;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using Lines = std::vector<std::string>;

// Drives the leaderboard window inside a real engine, while a fake Graph API on the loopback
// answers the requests. Tests that need a signed-in player call LogIn first. Open then puts rows
// straight into the manager's two lists and shows the window, which builds its rows from them.
// Settle pumps frames until answers and pictures have arrived, and the checks read the window's
// objects and the captured log. The fixture's engine, clock, log and list of opened addresses are
// shared by its helpers. An id equal to this constant marks a row as the player's own.
constexpr const char* kOwn = FakeFacebook::kUserId;

// Every T in an object's subtree, hidden ones too.
template <class T>
void InTree(GameObject* o, std::vector<T*>& out) {
    // An object's own components come before those of its children, so the result is in
    // depth-first tree order. The search for the Cancel button depends on that order.
    for (T* c : o->GetComponents<T>())
        out.push_back(c);
    for (Transform* child : o->transform().children())
        InTree(child->gameObject(), out);
}
// Starts the recursion with an empty list. The pointers it returns are plain ones, good only while
// the components live.
template <class T>
std::vector<T*> InTree(const Ref<GameObject>& o) {
    std::vector<T*> out;
    InTree(o.get(), out);
    return out;
}

class LeaderboardWindow : public testing::Test {
  protected:
    // Settings are written before the manager is created, so whenever it reads them it finds the
    // loopback addresses. A fatal failure in here keeps the test body from running, which is why
    // the tests use anim_ unchecked.
    void SetUp() override {
        Log::SetQuiet(true);
        Settings::Get().Reset();
        Settings::Get().Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        Settings::Get().Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        Settings::Get().Set("facebook.graph_url", fake_.Url());
        Settings::Get().Set("facebook.dialog_url", fake_.Url() + "/dialog/apprequests");
        World& w = engine_.world();
        GameObject* cam = w.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        aws_ = w.CreateObject("AwsManager")->AddComponent<AwsManager>();
        board_ = w.CreateObject("Leaderboard")->AddComponent<Leaderboard>();
        // No frame has run yet, so the board has to have built its table by the time AddComponent
        // returns.
        anim_ = board_->leaderboardTable->GetComponent<LeaderboardAnim>();
        ASSERT_NE(anim_, nullptr);
        FacebookSdk& fb = aws_->facebook();
        // The SDK's time comes from now_, which moves only when a test adds to it. Timed steps of
        // the login can thus fall due without a real wait.
        fb.SetClock([this] { return now_; });
        // Addresses are recorded instead of reaching a browser, and each one is answered with
        // true.
        fb.SetBrowserOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        // Drops what was logged while the objects were being built, so that counts and exact
        // comparisons see only the test's own lines.
        log_.Clear();
    }
    void TearDown() override {
        Settings::Get().Reset();
        Log::SetQuiet(false);
    }

    // Frames until no request is in flight and no picture is being decoded, then two more for
    // the routines that wait on them.
    void Settle() {
        // Quiet for a few frames: an answer's routine starts its decode a frame later.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Three idle frames in a row are needed, and one busy frame starts the count again: idle,
        // idle, busy, idle, idle, idle ends after the sixth. The ten-second limit uses the real
        // clock, since now_ stands still here. Reaching it is not a failure in itself; the loop
        // just ends and the test's own checks decide.
        for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < deadline;) {
            engine_.Frame();
            std::this_thread::sleep_for(1ms);
            const bool busy = engine_.http().Pending() > 0 || ImageDecodeJob::Queued() > 0;
            quiet = busy ? 0 : quiet + 1;
        }
        engine_.Frames(2);
    }
    // The first Settle lets the request that starts the login get its answer. The clock then jumps
    // five seconds, so that what the SDK has timed from now_ falls due during the second Settle.
    void LogIn() {
        FacebookSdk& fb = aws_->facebook();
        fake_.script = {"ok"};
        fb.Init(nullptr);
        fb.LogInWithReadPermissions({"public_profile"}, [](const FacebookLoginResult&) {});
        Settle();
        now_ += 5s;
        Settle();
        ASSERT_TRUE(fb.IsLoggedIn());
        // The manager's own login callback would take the code panel down; this one does not.
        board_->HideLoginCode();
        // The login callback above is empty, so the player's id is set by hand. Without it the own
        // rows could not be told from the others.
        aws_->fbId = kOwn;
        log_.Clear();
        opened_.clear();
    }
    // The lists must be filled before ShowLeaderboard, which builds the rows from them. The
    // default level is the one the signed-out test looks for in the "Level 5" label.
    void Open(std::vector<Players> friends, std::vector<Players> global, int level = 5) {
        aws_->friendsData = std::move(friends);
        aws_->globalData = std::move(global);
        board_->ResetCamera();
        board_->ShowLeaderboard(level);
    }
    // Places count from 1 and times rise with them, so the rows are already sorted and place p
    // ends up at index p - 1. Rows(5, 2) gives times 1010 to 1050 with the player's id at index 1.
    // An ownPlace of 0 matches no place, so no row is the player's.
    static std::vector<Players> Rows(int n, int ownPlace = 0) {
        std::vector<Players> rows;
        for (int p = 1; p <= n; ++p)
            rows.emplace_back(p == ownPlace ? std::string(kOwn) : std::to_string(30000 + p),
                              1000 + p * 10);
        return rows;
    }
    std::shared_ptr<Sprite> Background(const Ref<GameObject>& row) {
        return row->GetComponent<Image>()->sprite;
    }
    // The place marker, a medal or a number, is found by position: it has to stay the first child
    // of its row.
    GameObject* PlaceOf(const Ref<GameObject>& row) {
        return row->transform().children().at(0)->gameObject();
    }
    // Rows and buttons shown in a container (the empty table's note is not a row).
    static size_t ActiveChildren(const Ref<GameObject>& o) {
        // Only an object's own active flag is asked for, so the count also works while the
        // container itself is hidden, as the friends' one is when the window opens. Destroyed rows
        // are left out because they can stay in the child list until a later frame.
        size_t n = 0;
        for (Transform* c : o->transform().children())
            n += c->gameObject()->activeSelf() && !c->gameObject()->destroyed() &&
                 c->gameObject()->name() != "Empty Note";
        return n;
    }
    // Whether `lines` appear in the log in this order, one after the other.
    bool LoggedInOrder(const Lines& lines) {
        Lines all = log_.Lines();
        return std::search(all.begin(), all.end(), lines.begin(), lines.end()) != all.end();
    }

    // Members are destroyed in reverse order, so the engine goes before the fake service and the
    // log capture. Keep those two above engine_, or the engine would be shut down with its server
    // already gone.
    FakeFacebook fake_;
    Log::Capture log_;
    Engine engine_;
    AwsManager* aws_ = nullptr;
    Leaderboard* board_ = nullptr;
    LeaderboardAnim* anim_ = nullptr;
    Clock::time_point now_ = Clock::time_point(1'800'000'000s);
    std::vector<std::string> opened_;
};

TEST_F(LeaderboardWindow, FriendsRowsAreSortedWithMedalsAndOwnRowsAreGreen) {
    LogIn();
    // The times go in unsorted, and the player, with the lowest, is second in the list.
    Open({{"20002", 300}, {kOwn, 100}, {"20003", 400}, {"20004", 200}}, Rows(5, 2));

    // The exchange sort prints the time moved out of position i at each swap.
    EXPECT_TRUE(LoggedInOrder({"300", "300", "400", "4", "creating friends leaderboard", "4"}));
    EXPECT_TRUE(LoggedInOrder({"creating global leaderboard", "5"}));
    EXPECT_EQ(aws_->friendsData,
              (std::vector<Players>{{kOwn, 100}, {"20004", 200}, {"20002", 300}, {"20003", 400}}))
        << "the manager's own list is sorted";
    EXPECT_EQ(anim_->friendPlayers, aws_->friendsData);

    // A stored time of 100 is shown as 0:01:00, so each further hundred adds one to the middle
    // field.
    const char* texts[] = {"0:01:00", "0:02:00", "0:03:00", "0:04:00"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(anim_->friendTopPositions[k]);
        EXPECT_EQ(anim_->friendPLayerTimes[k]->text, texts[k]);
        GameObject* place = PlaceOf(anim_->friendTopPositions[k]);
        // Places 1 to 3 carry a medal image and no text, later places a number and no image. With
        // four rows, only k = 3 reaches the second branch.
        if (k < 3) {
            auto medal = place->GetComponent<Image>()->sprite;
            EXPECT_EQ(medal, k == 0 ? anim_->gold : k == 1 ? anim_->silver : anim_->bronze);
            EXPECT_EQ(place->GetComponent<Text>(), nullptr);
        } else {
            Text* number = place->GetComponent<Text>();
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->text, "4");
            EXPECT_EQ(number->color(), Color::Black());
            EXPECT_EQ(place->GetComponent<Image>(), nullptr);
        }
    }
    EXPECT_FALSE(anim_->friendTopPositions[4]);

    // Own rows green wherever they stand; the others red on odd places, blue on even ones.
    EXPECT_EQ(Background(anim_->friendTopPositions[0]), anim_->greenBackground);
    EXPECT_EQ(Background(anim_->friendTopPositions[1]), anim_->bluBackground);
    EXPECT_EQ(Background(anim_->friendTopPositions[2]), anim_->redBackground);
    EXPECT_EQ(Background(anim_->friendTopPositions[3]), anim_->bluBackground);
    // Here the player stands at place 2, where blue would be due, and in the friends table at
    // place 1, where red would be. Green is thus seen to win over both colours.
    const std::shared_ptr<Sprite> global[] = {anim_->redBackground, anim_->greenBackground,
                                              anim_->redBackground, anim_->bluBackground,
                                              anim_->redBackground};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Background(anim_->globalTopPositions[k]), global[k]) << k;
}

TEST_F(LeaderboardWindow, RowsAndInviteButtonStackDownTheContainers) {
    struct Case {
        const char* name;
        int friends, global;
        Vec2 friendDelta, globalDelta;
        int globalRows;  // rows built
    };
    // Each row is 150 high, and the friends container has one more slot for the invite button:
    // three friends make (3 + 1) * 150 = 600. The global container has no such slot, so twelve
    // rows make 1800. It holds at most 101 rows, so 104 entries give 101 * 150 = 15150.
    const Case cases[] = {
        {"three friends, twelve global", 3, 12, {0, 600}, {0, 1800}, 12},
        {"no friends yet", 0, 0, {0, 150}, {0, 0}, 0},
        {"more global rows than the table holds", 1, 104, {0, 300}, {0, 15150}, 101},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout does not wait for the pictures; those still on their way when the next
        // case opens are dropped.
        Open(Rows(c.friends), Rows(c.global));
        engine_.Frame();
        EXPECT_EQ(anim_->friendContainerSizeDelta, c.friendDelta);
        EXPECT_EQ(anim_->globalContainerSizeDelta, c.globalDelta);
        EXPECT_EQ(anim_->friendContainer->GetComponent<RectTransform>()->sizeDelta(),
                  c.friendDelta);
        EXPECT_EQ(anim_->globalContainer->GetComponent<RectTransform>()->sizeDelta(),
                  c.globalDelta);
        EXPECT_EQ(ActiveChildren(anim_->globalContainer), static_cast<size_t>(c.globalRows));
        // The slot list keeps its 101 places however many rows are built.
        ASSERT_EQ(anim_->globalTopPositions.size(), 101u);

        for (int k = 0; k < c.friends; ++k) {
            auto* rt = anim_->friendTopPositions[k]->GetComponent<RectTransform>();
            // Rows hang from the container's top edge and span its width, so offsets count
            // downwards from the top. Row 2 reaches from -300 to -450.
            EXPECT_EQ(rt->anchorMin(), Vec2(0, 1));
            EXPECT_EQ(rt->anchorMax(), Vec2(1, 1));
            EXPECT_EQ(rt->pivot(), Vec2(0.5f, 1));
            EXPECT_EQ(rt->offsetMax(), Vec2(0, -150.f * k));
            EXPECT_EQ(rt->offsetMin(), Vec2(0, -150.f * (k + 1)));
        }
        // The invite button is one more row, in the first free slot.
        ASSERT_TRUE(anim_->fbInviteButton->activeSelf());
        auto* invite = anim_->fbInviteButton->GetComponent<RectTransform>();
        // With three friends the button lies from -450 to -600, which is exactly the bottom of the
        // 600-high container.
        EXPECT_EQ(invite->offsetMax(), Vec2(0, -150.f * c.friends));
        EXPECT_EQ(invite->offsetMin(), Vec2(0, -150.f * (c.friends + 1)));
        EXPECT_FALSE(anim_->fbLoginButton->activeSelf());

        board_->HideLeaderboard();
        engine_.Frame();
        // Closing puts the running offsets back to the first slot, top 0 and bottom -150.
        // Otherwise the next case's rows would start below where these ended.
        EXPECT_EQ(anim_->friendOffsetMin, Vec2(0, -150));
        EXPECT_EQ(anim_->globalOffsetMax, Vec2(0, 0));
        EXPECT_EQ(ActiveChildren(anim_->globalContainer), 0u) << "rows destroyed";
    }
}

TEST_F(LeaderboardWindow, GlobalTableComesFirstAndTheSwitchesTakeTurns) {
    LogIn();
    Open(Rows(2, 1), Rows(3, 3));
    auto* scroll = board_->leaderboardTable->GetComponent<ScrollRect>();
    auto expectShown = [&](bool friends) {
        EXPECT_EQ(anim_->friendContainer->activeSelf(), friends);
        EXPECT_EQ(anim_->globalContainer->activeSelf(), !friends);
        // The scroll area has to be pointed at the table on screen, or a drag would move the
        // hidden one.
        EXPECT_EQ(scroll->content(),
                  &(friends ? anim_->friendContainer : anim_->globalContainer)->transform());
        // The switch of the table on screen is the one that cannot be pressed.
        EXPECT_EQ(anim_->friendButton->interactable(), !friends);
        EXPECT_EQ(anim_->globalButton->interactable(), friends);
    };
    expectShown(false);
    anim_->friendButton->Click();
    expectShown(true);
    anim_->globalButton->Click();
    expectShown(false);

    // Opened again (after a close) it starts on the global table.
    anim_->SwitchLeaderboard();
    board_->HideLeaderboard();
    Open(Rows(1), Rows(1));
    expectShown(false);
}

TEST_F(LeaderboardWindow, TheTableScrollsByDraggingItsRows) {
    LogIn();
    Open({}, Rows(12));
    engine_.Frame();
    auto* content = anim_->globalContainer->GetComponent<RectTransform>();
    ASSERT_EQ(content->anchoredPosition().y, 0.f);
    // Screen points: 1080 x 1920 from the bottom-left; the rows' viewport is in the middle.
    InputRouter& input = engine_.input();
    // Each pointer event gets a frame of its own, so the drag is handled as a series of steps and
    // not as one jump.
    input.PointerDown({540, 500});
    engine_.Frame();
    for (float y : {560.f, 700.f, 900.f}) {
        input.PointerMove({540, y});
        engine_.Frame();
    }
    input.PointerUp({540, 900});
    engine_.Frame();
    EXPECT_GE(content->anchoredPosition().y, 400.f) << "the rows moved up with the drag";
    // The pointer travels 400 points, less than the 660 the content can move. These frames give
    // the rows time to run on after the release and come to rest at the end.
    engine_.Frames(120);
    // 12 rows of 150 in a 1140-tall viewport go no further than their last row.
    EXPECT_NEAR(content->anchoredPosition().y, 1800.f - 1140.f, 1.f);
}

TEST_F(LeaderboardWindow, SignedOutShowsOnlyTheSignInButtonAndSignsInFromThere) {
    // There is no LogIn before this, and both lists are empty.
    Open({}, {});
    EXPECT_TRUE(board_->leaderboardTable->activeSelf());
    EXPECT_TRUE(anim_->globalContainer->activeSelf());
    EXPECT_EQ(ActiveChildren(anim_->globalContainer), 0u);
    // The empty table says why it is empty.
    ASSERT_TRUE(anim_->globalEmptyNote);
    EXPECT_TRUE(anim_->globalEmptyNote->gameObject()->activeInHierarchy());
    EXPECT_NE(anim_->globalEmptyNote->text.find("Sign in"), std::string::npos);
    EXPECT_FALSE(anim_->globalButton->interactable());
    EXPECT_TRUE(anim_->fbLoginButton->activeSelf());
    // The button belongs to the friends container, which is still hidden at this point, so only
    // its own active flag can be checked.
    EXPECT_EQ(anim_->fbLoginButton->transform().parent(), &anim_->friendContainer->transform());
    EXPECT_EQ(ActiveChildren(anim_->friendContainer), 1u) << "only the sign-in button";
    EXPECT_FALSE(log_.Contains("creating friends leaderboard"));
    EXPECT_EQ(board_->levelText->text, "Level 5");
    EXPECT_TRUE(board_->closeLeadeboardButton->activeSelf());
    EXPECT_FALSE(board_->loadingAnim->activeSelf());

    // The sign-in button: the window waits, and the code the player must enter is shown.
    anim_->fbLoginButton->GetComponent<Button>()->Click();
    // No frame runs between the click and these checks: the handler must have switched the window
    // over by the time Click returns. The backdrop and the loading animation stay up while table,
    // border and close button go.
    EXPECT_FALSE(anim_->fbLoginButton->activeSelf());
    EXPECT_FALSE(board_->closeLeadeboardButton->activeSelf());
    EXPECT_FALSE(board_->leaderboardTable->activeSelf());
    EXPECT_FALSE(board_->leaderboardBorder->activeSelf());
    EXPECT_TRUE(board_->leaderboardDB->activeSelf());
    EXPECT_TRUE(board_->loadingAnim->activeSelf());
    // The text has to be spelled just as the program logs it; correcting it only here would make
    // the check fail.
    EXPECT_TRUE(log_.Contains("initializing facebok"));
    Settle();
    ASSERT_TRUE(board_->loginCodePanel->activeSelf());
    bool codeShown = false;
    // Every text in the panel is searched, so the code may move to another label without breaking
    // the test.
    for (Text* t : InTree<Text>(board_->loginCodePanel))
        codeShown = codeShown || t->text == "ABCD1";
    EXPECT_TRUE(codeShown);

    // Its Cancel ends the login and takes the waiting window down.
    GameObject* cancel = nullptr;
    // The last button in tree order wins, whatever its label says. A button added after Cancel
    // would be the one pressed.
    for (Button* b : InTree<Button>(board_->loginCodePanel))
        cancel = b->gameObject();
    ASSERT_NE(cancel, nullptr);
    cancel->GetComponent<Button>()->Click();
    EXPECT_FALSE(aws_->facebook().LoginInProgress());
    EXPECT_FALSE(board_->loginCodePanel->activeSelf());
    EXPECT_FALSE(board_->leaderboardDB->activeSelf());
    EXPECT_FALSE(board_->loadingAnim->activeSelf());

    // Nothing to clear: closing prints none of the clearing lines.
    log_.Clear();
    board_->HideLeaderboard();
    EXPECT_FALSE(log_.Contains("cleared"));
}

TEST_F(LeaderboardWindow, PicturesAreCutToTheirRowsAndErrorsLeaveRowsEmpty) {
    LogIn();
    // The service answers the picture request for this one id with an error.
    fake_.pictureErrors = {"20003"};
    Open({{"20002", 100}, {"20003", 200}, {"20004", 300}}, {{"20005", 100}});
    Settle();

    // Three friends and one global row ask for four pictures, and the failing one never reaches
    // "got picture". The number after "done" is the row's index: both tables have a row 0, row 1
    // failed, and only the friends have a row 2.
    EXPECT_EQ(log_.Count("geting picture"), 4);
    EXPECT_EQ(log_.Count("got picture"), 3);
    EXPECT_EQ(log_.Count("done0"), 2);  // both tables' first rows
    EXPECT_EQ(log_.Count("done1"), 0);
    EXPECT_EQ(log_.Count("done2"), 1);
    auto queries = fake_.PictureQueries();
    EXPECT_NE(std::find(queries.begin(), queries.end(),
                        "20002?type=square&height=128&width=128&redirect=false"),
              queries.end());

    struct Want {
        const std::vector<Ref<Image>>* images;
        int row;
        int red;  // -1: no picture
    };
    // The first byte of a fake picture is the user id modulo 251, so it tells whose picture a row
    // received: 20002 gives 173 and 20004 gives 175.
    const Want wants[] = {{&anim_->friendProfileImages, 0, 20002 % 251},
                          {&anim_->friendProfileImages, 1, -1},
                          {&anim_->friendProfileImages, 2, 20004 % 251},
                          {&anim_->globalProfileImages, 0, 20005 % 251}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.row);
        Image* image = (*w.images)[w.row].get();
        ASSERT_NE(image, nullptr);
        if (w.red < 0) {
            EXPECT_EQ(image->sprite, nullptr);
            continue;
        }
        ASSERT_NE(image->sprite, nullptr);
        // The sprite shows a 128 by 128 part of an image that is 160 pixels wide, so the picture
        // is cropped and not squeezed.
        EXPECT_EQ(image->sprite->size(), Vec2(128, 128));
        EXPECT_EQ(image->sprite->pivot(), Vec2(0, 0));
        EXPECT_EQ(image->sprite->pixelRect(), (Rect{0, 0, 128, 128}));
        EXPECT_EQ(image->sprite->pixelWidth(), 160);
        EXPECT_EQ(static_cast<int>(image->sprite->pixels()->at(0)), w.red);
    }
}

TEST_F(LeaderboardWindow, ClosingClearsEverythingAndLateDownloadsAreDropped) {
    LogIn();
    // Both tables list this id, so two slow pictures are on their way when the window closes.
    fake_.pictureDelayMs["20002"] = 400;
    Open({{"20002", 100}}, {{"20002", 100}});
    // Settle would wait until the pictures had landed, and the close has to come before that. The
    // loop stops once "got picture" has been logged twice, or after 600 rounds of at least a
    // millisecond each.
    for (int i = 0; i < 600 && log_.Count("got picture") < 2; ++i) {
        engine_.Frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(log_.Count("got picture"), 2) << "both downloads under way";
    Ref<GameObject> oldRow = anim_->friendTopPositions[0];

    log_.Clear();
    board_->HideLeaderboard();
    // The whole log is compared, so an extra line or another order fails as well.
    EXPECT_EQ(log_.Lines(), (Lines{"cleared global data", "cleared friends data",
                                   "dark background off", "cleared old leaderboard"}));
    EXPECT_TRUE(aws_->friendsData.empty());
    EXPECT_TRUE(aws_->globalData.empty());
    EXPECT_TRUE(anim_->friendPlayers.empty());
    for (const Ref<GameObject>* o : {&board_->leaderboardDB, &board_->leaderboardTable,
                                     &board_->leaderboardBorder, &board_->closeLeadeboardButton})
        EXPECT_FALSE((*o)->activeSelf()) << (*o)->name();
    // Destruction is complete only after a frame; then the reference to the old row tests false.
    engine_.Frame();
    EXPECT_FALSE(oldRow) << "the row was destroyed";

    // Open again at once with someone else in the same slots: the late pictures of the first
    // showing must not land on the new rows.
    Open({{"20006", 100}}, {{"20006", 100}});
    // Also waits for the first showing's requests, so a late picture has had its chance to do harm
    // before the checks.
    Settle();
    EXPECT_EQ(log_.Count("done0"), 2) << "only the new rows' pictures";
    for (auto* images : {&anim_->friendProfileImages, &anim_->globalProfileImages}) {
        ASSERT_NE((*images)[0]->sprite, nullptr);
        // The new id gives 177; a picture left over from the first showing would give 173.
        EXPECT_EQ(static_cast<int>((*images)[0]->sprite->pixels()->at(0)), 20006 % 251);
    }
}

TEST_F(LeaderboardWindow, InviteOpensTheRequestDialogAndHidesItsButton) {
    LogIn();
    Open({{kOwn, 100}}, {});
    ASSERT_TRUE(anim_->fbInviteButton->activeSelf());
    anim_->fbInviteButton->GetComponent<Button>()->Click();
    // LogIn emptied the list, so the single address in it comes from this click.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_NE(opened_[0].find("message=Come%20play%20this%20great%20game%21"), std::string::npos)
        << opened_[0];
    EXPECT_TRUE(log_.Contains("app request dialog opened in the browser"));
    EXPECT_FALSE(anim_->fbInviteButton->activeSelf());
}

}  // namespace
}  // namespace zv

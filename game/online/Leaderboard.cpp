/*
 * Builds the leaderboard window in code and switches its parts between waiting, showing and
 * hidden. A level's request enters through OpenFromLevel, which puts up the waiting state, asks
 * the connectivity probe and then either starts the fetch on AwsManager or shows the no-connection
 * message. ShowLeaderboard turns the waiting state into the finished window, and HideLeaderboard
 * empties the rows held by the manager and hides everything but the message and the login code
 * panel. Button callbacks look the window up through `instance` when pressed, so they hold no
 * pointer to it.
 */
#include "game/online/Leaderboard.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/art/ArtKit.h"
#include "game/art/LeaderboardArt.h"
#include "game/base/GameEvents.h"
#include "game/base/SceneKit.h"
#include "game/base/TimeText.h"
#include "game/online/AwsManager.h"
#include "game/online/InternetMessage.h"
#include "game/online/LeaderboardAnim.h"
#include "platform/social/FacebookSdk.h"

namespace zv {

namespace {

// The window's layout, in canvas units from the screen's centre.
constexpr Vec2 kFramePos{0, -30}, kFrameSize{980, 1600};
constexpr Vec2 kTablePos{0, -100}, kTableSize{860, 1320};
constexpr float kViewportHeight = 1140;
constexpr Color kPale = {0.86f, 0.88f, 1.f, 1.f};
constexpr Color kGold = {1.f, 0.86f, 0.42f, 1.f};

void Show(const Ref<GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

// A rect along the top edge of its parent, spanning its width, growing downwards.
void TopStretch(GameObject* o) {
    auto* rt = kit::Rect(o);
    // Both anchors sit on the parent's top corners, so a size delta of 0 in x means exactly the
    // parent's width. The height starts at 0 and has to be set by whoever fills the rect.
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
}

GameObject* Label(const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
                  const std::string& text, int fontSize, bool bold, Color color) {
    GameObject* o = kit::Ui(name, parent, pos, size);
    kit::AddText(o, text, fontSize, bold, color);
    return o;
}

}  // namespace

Ref<Leaderboard> Leaderboard::instance;

void Leaderboard::Awake() {
    instance = this;
    // Only an object without a parent is kept across scenes; a window placed under another object
    // lives and dies with that object.
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
    BuildWindow();
    // Should two windows exist at once, both hear the event, but only the one `instance` points to
    // reacts. The same test guards the request below.
    GameEvent<events::NoConnection>::Listen(this, [this](const auto&) {
        if (instance.get() == this) ShowInternetMessage();
    });
    GameEvent<events::LeaderboardRequested>::Listen(this,
                                                    [this](const events::LeaderboardRequested& e) {
                                                        if (instance.get() == this)
                                                            OpenFromLevel(e.level);
                                                    });
}

void Leaderboard::OpenFromLevel(int level) {
    // The waiting state goes up before the probe starts, so the player sees a reaction at once,
    // whatever the answer is.
    ResetCamera();
    // The answer may come after this window has been destroyed; the handle then reads as null and
    // the callback returns.
    Ref<Leaderboard> self(this);
    auto answer = [self, level](bool connected) {
        Leaderboard* board = self.get();
        if (!board) return;
        if (connected) {
            // The fetch routine runs on the manager's object, not on the window's, so its life
            // does not hang on this window.
            if (AwsManager* online = AwsManager::instance.get())
                online->StartRoutine(online->GetFriendsLeaderboard(level));
        } else {
            board->ShowInternetMessage();
        }
    };
    if (AdManager* ads = AdManager::instance.get())
        StartRoutine(ads->CheckInternetConnection(answer));
    else
        answer(false);  // no probe in this run: nothing can be fetched
}

// Builds only the parts whose fields are still empty, so parts that were already set are kept. The
// order matters: the table comes before the close button, which is handed to the table's
// LeaderboardAnim, and the message comes last because it takes handles to four of the parts made
// before it.
void Leaderboard::BuildWindow() {
    art::RegisterLeaderboardArt();
    // The window lies over every scene's own screen, under the advert banner.
    if (!gameObject()->GetComponent<Canvas>())
        gameObject()->AddComponent<Canvas>()->sortingOrder = 800;
    Transform* root = &gameObject()->transform();
    if (!leaderboardDB) {
        GameObject* dark = kit::Fill("Leaderboard DB", root);
        // The dimmed panel covers the screen and takes the presses, so that they do not reach what
        // lies behind the window.
        kit::AddImage(dark, "", kit::Dim(0.72f))->raycastTarget = true;
        dark->SetActive(false);
        leaderboardDB = dark;
    }
    if (!loadingAnim) {
        GameObject* spinner = kit::Ui("Loading Anim", root, {0, 0}, {200, 200});
        kit::AddImage(spinner, "Sprites/Leaderboard/spinner");
        auto* anim = spinner->AddComponent<Animator>();
        // Real time: the game's clock stops while the sign-in prompt covers it.
        anim->updateMode = AnimatorUpdateMode::UnscaledTime;
        AnimationClip spin("spin", 1.2f, true);
        // One full turn in 1.2 seconds: the last angle looks the same as the first, so a repeat
        // shows no jump.
        spin.Angle("", {{0, 0}, {1.2f, -360}});
        anim->AddState("spin", spin);
        spinner->SetActive(false);
        loadingAnim = spinner;
    }
    if (!leaderboardBorder) {
        GameObject* frame = kit::Ui("Leaderboard Border", root, kFramePos, kFrameSize);
        kit::AddImage(frame, "Sprites/Leaderboard/frame");
        // The position is relative to the frame: 1600 / 2 - 38 - 85 = 677 above its centre.
        GameObject* title =
            kit::Ui("Level Text", &frame->transform(), {0, kFrameSize.y / 2 - 38 - 85}, {620, 120});
        levelText = kit::AddText(title, "Level", 86, true, Color::White());
        frame->SetActive(false);
        leaderboardBorder = frame;
    }
    if (!leaderboardTable) BuildTable(root);
    if (!closeLeadeboardButton) {
        // The button hangs on the root, not on the frame, so the frame's own offset has to be
        // added: x is 980 / 2 - 70 = 420 and y is -30 + 677 = 647, on the same height as the
        // title.
        GameObject* close =
            kit::MakeButton("Close Leaderboard Button", root,
                            {kFrameSize.x / 2 - 70, kFramePos.y + kFrameSize.y / 2 - 38 - 85},
                            {130, 130}, "Sprites/Leaderboard/close", [] {
                                if (Leaderboard* board = Leaderboard::instance.get())
                                    board->HideLeaderboard();
                            });
        close->GetComponent<Button>()->BindKey(Key::Escape);
        close->SetActive(false);
        closeLeadeboardButton = close;
        // The table was built above without a close button, so its LeaderboardAnim receives the
        // handle here.
        if (auto* anim =
                leaderboardTable ? leaderboardTable->GetComponent<LeaderboardAnim>() : nullptr)
            anim->closeLeaderboardButton = close;
    }
    if (!loginCodePanel) BuildLoginCodePanel(root);
    if (!internetMessage) {
        GameObject* panel = kit::Ui("Internet Message", root, {0, 0}, {860, 240});
        Image* image = kit::AddImage(panel, "", Color::Black());
        // The shape is drawn in white so that the image's colour decides what is seen;
        // InternetMessage::Paint sets that colour to black with the current alpha.
        image->sprite = Sprite::Create({860, 240}, [](cairo_t* cr, double w, double h) {
            art::RoundedRect(cr, 0, 0, w, h, 48);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        });
        GameObject* words = kit::Ui("Message Text", &panel->transform(), {0, 0}, {780, 180});
        Text* text = kit::AddText(words, kNoConnectionText, 52, true, Color::White());
        auto* message = panel->AddComponent<InternetMessage>();
        message->image = image;
        message->text = text;
        // When the message has faded it switches these four off, which is how a wait that found no
        // connection ends. They must exist by now, since the handles are copied as they stand.
        message->leaderboardDB = leaderboardDB;
        message->leaderboardTable = leaderboardTable;
        message->loadingAnim = loadingAnim;
        message->leaderboardBorder = leaderboardBorder;
        panel->SetActive(false);
        internetMessage = panel;
    }
}

// Assembles the table while it is inactive and fills in all of LeaderboardAnim's fields before the
// table can first be shown. The field leaderboardTable is set at the very end, when the table is
// complete.
void Leaderboard::BuildTable(Transform* root) {
    GameObject* table = kit::Ui("Leaderboard Table", root, kTablePos, kTableSize);
    // Hidden before LeaderboardAnim joins it: the rows are built when the table first shows,
    // not now.
    table->SetActive(false);
    Transform* t = &table->transform();

    // The switches, side by side above the rows. The one of the table on screen cannot be
    // pressed; it keeps its full colour and the other is dimmed.
    auto tab = [&](const char* name, float x, const char* caption) {
        // The tabs are made without an action because LeaderboardAnim does not exist yet; their
        // listeners are added at the end of this method.
        GameObject* o = kit::MakeButton(name, t, {x, kTableSize.y / 2 - 70}, {390, 120},
                                        "Sprites/Leaderboard/tab", nullptr, caption, 56);
        auto* button = o->GetComponent<Button>();
        button->disabledTint = Color::White();
        return button;
    };
    Button* friends = tab("Friends Button", -205, "Friends");
    Button* global = tab("Global Button", 205, "Global");

    // The centre lies at 660 - 140 - 570 = -50, so the viewport reaches from 520 down to -620. The
    // tabs end at 530, which leaves 10 units above the rows, and 40 remain to the table's lower
    // edge.
    GameObject* viewport = kit::Ui("Viewport", t, {0, kTableSize.y / 2 - 140 - kViewportHeight / 2},
                                   {art::kLeaderboardRowWidth, kViewportHeight});
    viewport->AddComponent<RectMask2D>();
    // The viewport catches drags between and below the rows too.
    kit::AddImage(viewport, "", Color::Clear())->raycastTarget = true;
    // Both row containers lie in the same viewport at the same place, so only one may be active at
    // a time. The global one starts active, and the scroll content set below has to match that
    // choice.
    GameObject* globalRows = GameObject::Create("Global Container", &viewport->transform());
    globalRows->AddComponent<RectTransform>();
    TopStretch(globalRows);
    GameObject* friendRows = GameObject::Create("Friend Container", &viewport->transform());
    friendRows->AddComponent<RectTransform>();
    TopStretch(friendRows);
    friendRows->SetActive(false);

    auto* scroll = table->AddComponent<ScrollRect>();
    scroll->vertical = true;
    scroll->horizontal = false;
    scroll->SetViewport(kit::Rect(viewport));
    scroll->SetContent(&globalRows->transform());

    // The sign-in button waits under the table until a signed-out showing moves it into the
    // friends' table; its layout is the one it keeps there.
    GameObject* login = kit::Ui("Fb Login Button", t, {0, -70}, {680, 150});
    {
        auto* rt = kit::Rect(login);
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetAnchoredPosition({0, -70});
        kit::AddImage(login, "Sprites/Leaderboard/signIn");
        GameObject* caption = kit::Ui("Caption", &login->transform(), {45, 4}, {520, 100});
        kit::AddText(caption, "Sign in with Facebook", 52, true, Color::White());
        // The hint is a child of the button, so it appears, moves and disappears with it.
        Label("Hint", &login->transform(), {0, -150}, {760, 120},
              "Sign in to compare your times\nwith your friends", 44, false, kPale);
        login->SetActive(false);
    }
    // As a child of the friends' container the invite button can be seen only while that container
    // is active, even once it is switched on itself.
    GameObject* invite = GameObject::Create("Fb Invite Button", &friendRows->transform());
    invite->AddComponent<RectTransform>();
    TopStretch(invite);
    kit::AddImage(invite, "Sprites/Leaderboard/invite");
    GameObject* inviteCaption = kit::Ui("Caption", &invite->transform(), {40, 4}, {440, 90});
    kit::AddText(inviteCaption, "Invite friends", 54, true, Color::White());
    invite->SetActive(false);

    // Lies in the global container, and so shows only with the global rows. It starts blank and
    // hidden; LeaderboardAnim gets its text component below.
    GameObject* emptyNote =
        Label("Empty Note", &globalRows->transform(), {0, 0}, {760, 140}, "", 44, false, kPale);
    {
        auto* rt = kit::Rect(emptyNote);
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetAnchoredPosition({0, -80});
        emptyNote->SetActive(false);
    }

    auto* anim = table->AddComponent<LeaderboardAnim>();
    anim->globalEmptyNote = emptyNote->GetComponent<Text>();
    anim->globalContainer = globalRows;
    anim->friendContainer = friendRows;
    anim->fbLoginButton = login;
    anim->fbInviteButton = invite;
    anim->friendButton = friends;
    anim->globalButton = global;
    anim->redBackground = Sprite::Load("Sprites/Leaderboard/rowRed");
    anim->bluBackground = Sprite::Load("Sprites/Leaderboard/rowBlue");
    anim->greenBackground = Sprite::Load("Sprites/Leaderboard/rowGreen");
    anim->houreGlass = Sprite::Load("Sprites/Leaderboard/hourglass");
    anim->gold = Sprite::Load("Sprites/Leaderboard/gold");
    anim->silver = Sprite::Load("Sprites/Leaderboard/silver");
    anim->bronze = Sprite::Load("Sprites/Leaderboard/bronze");

    // The controls call the table's operations through a handle: the table outlives no button,
    // but a click may come in the frame it is destroyed.
    friends->AddListener(kit::Call(anim, &LeaderboardAnim::SwitchLeaderboard));
    global->AddListener(kit::Call(anim, &LeaderboardAnim::SwitchLeaderboard));
    kit::AddButton(login, "", kit::Call(anim, &LeaderboardAnim::FbInit));
    kit::AddButton(invite, "", kit::Call(anim, &LeaderboardAnim::FbInvite));
    leaderboardTable = table;
}

// Lays out the device sign-in panel once. The address and the code are left blank, and their text
// components are kept so that ShowLoginCode can fill them for each new sign-in.
void Leaderboard::BuildLoginCodePanel(Transform* root) {
    GameObject* panel = kit::Ui("Login Code Panel", root, {0, 0}, {900, 1180});
    kit::AddImage(panel, "Sprites/Leaderboard/panel");
    Transform* p = &panel->transform();
    Label("Title", p, {0, 590 - 38 - 75}, {700, 100}, "Sign in with Facebook", 60, true,
          Color::White());
    Label("Visit", p, {0, 320}, {780, 70}, "On your phone or computer, go to", 46, false, kPale);
    loginAddressText_ =
        Label("Address", p, {0, 235}, {800, 90}, "", 60, true, kGold)->GetComponent<Text>();
    Label("Enter", p, {0, 140}, {780, 70}, "and enter this code:", 46, false, kPale);
    GameObject* box = kit::Ui("Code Box", p, {0, -40}, {700, 220});
    kit::AddImage(box, "Sprites/Leaderboard/codeBox");
    GameObject* code = kit::Ui("Code", &box->transform(), {0, 6}, {600, 150});
    loginCodeText_ = kit::AddText(code, "", 120, true, Color::Rgb(30, 22, 80));
    Label("Waiting", p, {0, -230}, {780, 70}, "The game goes on once you have signed in", 38, false,
          Color{0.86f, 0.88f, 1.f, 0.75f});
    kit::MakeButton(
        "Cancel Button", p, {0, -420}, {420, 130}, "Sprites/Leaderboard/cancel",
        [] {
            // The pending login is cancelled first, then the panel goes. Each step tests its own
            // object, so the panel still closes when there is no manager.
            if (AwsManager* aws = AwsManager::instance.get()) aws->facebook().CancelLogin();
            if (Leaderboard* board = Leaderboard::instance.get()) board->HideLoginCode();
        },
        "Cancel", 56);
    panel->SetActive(false);
    loginCodePanel = panel;
}

void Leaderboard::OnDestroy() {
    // Clears the shared handle only if it still points here; a newer window that has taken it over
    // in Awake stays reachable.
    if (instance.get() == this) instance.reset();
}

void Leaderboard::ResetCamera() {
    // The window's canvas is a screen overlay that follows whichever camera is the main one, so
    // there is no camera to bind to the new scene: what is left is putting the window in its
    // waiting state.
    Show(leaderboardBorder, false);
    // Frame and table go off while the dimmed panel and the spinner come on. ShowLeaderboard
    // reverses this apart from the dimmed panel, which stays on in both states.
    Show(leaderboardTable, false);
    Show(leaderboardDB, true);
    Show(loadingAnim, true);
}

// Ends the wait and opens the window for a level. The table is activated after the frame, and its
// rows are built from the data present at that moment, so the manager's lists should be filled
// before this is called.
void Leaderboard::ShowLeaderboard(int level) {
    Show(loadingAnim, false);
    Show(leaderboardDB, true);
    Show(leaderboardBorder, true);
    Show(leaderboardTable, true);
    if (levelText) levelText->text = "Level " + std::to_string(level);
    Show(closeLeadeboardButton, true);
}

void Leaderboard::HideLeaderboard() {
    AwsManager* aws = AwsManager::instance.get();
    // The rows are cleared only when the manager holds some; the hiding below runs in either case,
    // so this can also be called with no manager or for a window that never got its data.
    if (aws && (!aws->globalData.empty() || !aws->friendsData.empty())) {
        // globalData and friendsData are references into the manager's LeaderboardTable, so
        // clearing them here empties the table's own lists and the next level does not start with
        // old rows.
        aws->globalData.clear();
        Log::Print("cleared global data");
        aws->friendsData.clear();
        Log::Print("cleared friends data");
        Log::Print("dark background off");
        // The row objects are removed while the table has not yet been switched off by this
        // method.
        if (auto* anim =
                leaderboardTable ? leaderboardTable->GetComponent<LeaderboardAnim>() : nullptr)
            anim->ClearOldLeaderboard();
        Log::Print("cleared old leaderboard");
    }
    Show(leaderboardDB, false);
    Show(leaderboardTable, false);
    Show(leaderboardBorder, false);
    Show(closeLeadeboardButton, false);
    // A window closed while it still waits must not leave its loading animation on screen.
    Show(loadingAnim, false);
}

void Leaderboard::LeaderboardTableActive() {
    Show(leaderboardTable, true);
}

void Leaderboard::ShowInternetMessage() {
    ShowMessage(kNoConnectionText);
}

// Shows any short text on the shared message panel. The text stays on the panel afterwards, which
// is why ShowInternetMessage passes its own words every time instead of relying on those set at
// building.
void Leaderboard::ShowMessage(const std::string& text) {
    if (!internetMessage) return;
    if (auto* message = internetMessage->GetComponent<InternetMessage>())
        if (message->text) message->text->text = text;
    // Shown again while it fades: it starts over at full opacity.
    if (internetMessage->activeSelf()) internetMessage->SetActive(false);
    // Activation runs InternetMessage::OnEnable, which puts time back to 0 and alpha to 1. A panel
    // that is already active would not get that call, hence the switch-off just before.
    internetMessage->SetActive(true);
}

// The texts are written before the panel appears, so a code from an earlier sign-in is not seen
// first.
void Leaderboard::ShowLoginCode(const std::string& userCode, const std::string& address) {
    if (loginCodeText_) loginCodeText_->text = userCode;
    if (loginAddressText_) loginAddressText_->text = address;
    Show(loginCodePanel, true);
}

// Hides only the panel and leaves the login itself running; the Cancel button cancels that
// separately.
void Leaderboard::HideLoginCode() {
    Show(loginCodePanel, false);
}

std::string Leaderboard::CalculateIntToStringTime(int time) {
    return PackedTimeText(time);
}

}  // namespace zv

// Review scenes for the leaderboard window, with sample rows and drawn profile pictures:
// "LeaderboardGallery" shows the global table (12 rows, the player's own row green),
// "LeaderboardGalleryFriends" the friends' table with the invite button, "LeaderboardGallerySignIn"
// the friends' table of a player who is not signed in ("LeaderboardGallerySignedOut" the global
// table seen first), "LeaderboardGalleryWaiting" the window
// waiting for its data, "LeaderboardGalleryCode" the sign-in code panel over it.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/art/ArtKit.h"
#include "game/art/GameArt.h"
#include "game/art/Palette.h"
#include "game/base/SceneKit.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/online/LeaderboardAnim.h"

namespace zv {

namespace {

enum class Page { Global, Friends, SignIn, SignedOut, Waiting, Code };

constexpr const char* kOwnId = "10001";

// A cartoon face on a coloured disc, one look per index.
std::shared_ptr<Sprite> Avatar(int index) {
    using namespace art;
    static const Rgb backs[] = {kPurple, kTeal, kOrange, kBlue, kPink, kGreen};
    static const uint32_t skins[] = {0xffd7b0, 0xe8b088, 0xc08860, 0x8a5a3a};
    static const uint32_t hairs[] = {0x3a2418, 0xf0c040, 0x1a1a2a, 0xb04a20, 0x6a4a3a};
    const Rgb back = backs[index % 6], skin = Hex(skins[index % 4]),
              hair = Hex(hairs[(index * 3 + 1) % 5]);
    return Sprite::Create({128, 128}, [=](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        SourceLinear(cr, 0, 0, 0, h, {{0, Lighten(back, 0.25)}, {1, Darken(back, 0.2)}});
        cairo_fill(cr);
        const double cx = w / 2;
        Ellipse(cr, cx, h * 1.02, w * 0.42, h * 0.3);
        SetColor(cr, Darken(back, 0.45));
        cairo_fill(cr);
        Circle(cr, cx, h * 0.46, w * 0.27);
        SetColor(cr, skin);
        cairo_fill(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, h * 0.43, w * 0.29, art::kPi * 1.05, art::kPi * 1.95);
        cairo_close_path(cr);
        SetColor(cr, hair);
        cairo_fill(cr);
        for (int side : {-1, 1}) {
            Circle(cr, cx + side * w * 0.1, h * 0.48, w * 0.032);
            SetColor(cr, kInk);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, w * 0.03);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, cx, h * 0.55, w * 0.09, art::kPi * 0.15, art::kPi * 0.85);
        SetColor(cr, Hex(0x8a2a3a));
        cairo_stroke(cr);
    });
}

// Fills the window once the table has built its rows (its first showing wakes it at the end
// of the scene's build).
struct GallerySetup : Behaviour {
    Page page = Page::Global;
    void Start() override {
        Leaderboard* board = Leaderboard::instance.get();
        if (!board) return;
        if (page == Page::Waiting || page == Page::Code) {
            board->ResetCamera();
            if (page == Page::Code) board->ShowLoginCode("F7KQ-2MXA", "facebook.com/device");
            return;
        }
        board->ShowLeaderboard(7);
        auto* anim = board->leaderboardTable->GetComponent<LeaderboardAnim>();
        if (!anim) return;
        int face = 0;
        for (auto* pictures : {&anim->globalProfileImages, &anim->friendProfileImages})
            for (Ref<Image>& image : *pictures)
                if (image) {
                    image->sprite = Avatar(face++);
                    image->SetColor(Color::White());
                }
        if (page != Page::Global && page != Page::SignedOut) anim->SwitchLeaderboard();
    }
};

void Build(World& w, Page page) {
    RegisterGameArt();
    kit::MainCamera(w);
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    kit::AddImage(kit::Fill("Backdrop", &canvas->transform()), "Sprites/Start/wall_1");

    // The run's managers come from the loading scene; a world without them gets its own.
    AwsManager* aws = AwsManager::instance.get();
    if (!aws) aws = w.CreateObject("AwsManager")->AddComponent<AwsManager>();
    Leaderboard* board = Leaderboard::instance.get();
    if (!board) board = w.CreateObject("Leaderboard")->AddComponent<Leaderboard>();

    aws->fbId = kOwnId;
    aws->friendsData = {{"20002", 2345}, {kOwnId, 1690}, {"20003", 3120}, {"20004", 10507}};
    aws->globalData.clear();
    const int times[] = {1211, 1388, 1502, 1690, 1988, 2345, 2410, 2877, 3120, 3655, 4102, 10507};
    for (int i = 0; i < 12; ++i)
        aws->globalData.emplace_back(i == 3 ? std::string(kOwnId) : std::to_string(30000 + i),
                                     times[i]);
    if (page == Page::SignIn || page == Page::SignedOut) {
        aws->friendsData.clear();
        aws->globalData.clear();
    }
    if (auto* anim = board->leaderboardTable->GetComponent<LeaderboardAnim>())
        anim->signedIn = [page] { return page != Page::SignIn && page != Page::SignedOut; };
    w.CreateObject("Gallery Setup")->AddComponent<GallerySetup>()->page = page;
}

const int kGlobal = RegisterScene("LeaderboardGallery", [](World& w) { Build(w, Page::Global); });
const int kFriends =
    RegisterScene("LeaderboardGalleryFriends", [](World& w) { Build(w, Page::Friends); });
const int kSignedOut =
    RegisterScene("LeaderboardGallerySignedOut", [](World& w) { Build(w, Page::SignedOut); });
const int kSignIn =
    RegisterScene("LeaderboardGallerySignIn", [](World& w) { Build(w, Page::SignIn); });
const int kWaiting =
    RegisterScene("LeaderboardGalleryWaiting", [](World& w) { Build(w, Page::Waiting); });
const int kCode = RegisterScene("LeaderboardGalleryCode", [](World& w) { Build(w, Page::Code); });

}  // namespace
}  // namespace zv

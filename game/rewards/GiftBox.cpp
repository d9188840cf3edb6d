// The gift box of a level's result panel, with its four animations.
#include "game/rewards/GiftBox.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/SceneKit.h"
#include "game/base/SceneParts.h"
#include "game/rewards/Gift.h"
#include "game/rewards/GiftCanvas.h"

namespace zv {

namespace {

// The box: hidden until "start"; it pops in and bobs, shakes (spinning sound) once revealed,
// bursts open on "gift" to show the prize, and "none" puts it back to rest.
void AddAnimations(Animator* anim) {
    AnimationClip rest("rest", 0.1f);
    rest.Scale("", {{0, {0, 0}}}).Alpha("Rays", {{0, 0}});
    AnimationClip appear("appear", 0.45f);
    appear.Scale("", {{0, {0.2f, 0.2f}}, {0.3f, {1.12f, 1.12f}}, {0.45f, {1, 1}}}, Ease::EaseInOut)
        .Alpha("Rays", {{0, 0}, {0.45f, 0.55f}})
        .Active("Tap Hint", {{0, 1}})
        .Active("Collect Hint", {{0, 0}})
        .Active("Amount", {{0, 0}});
    AnimationClip wait("wait", 1.4f, true);
    wait.Scale("Image", {{0, {1, 1}}, {0.7f, {1.06f, 0.96f}}, {1.4f, {1, 1}}}, Ease::EaseInOut)
        .Angle("Rays", {{0, 0}, {1.4f, 12}})
        .Alpha("Rays", {{0, 0.55f}});
    AnimationClip shakeStart("shakeStart", 0.01f);
    shakeStart.Event(0, "PlayGiftSound");
    AnimationClip shake("shake", 0.36f, true);
    shake.Angle("Image", {{0, 0}, {0.09f, 9}, {0.18f, 0}, {0.27f, -9}, {0.36f, 0}})
        .Scale("Image", {{0, {1.08f, 1.08f}}})
        .Angle("Rays", {{0, 0}, {0.36f, 8}})
        .Alpha("Rays", {{0, 0.8f}});
    AnimationClip open("open", 0.5f);
    // The prize shows a little smaller than the box, clear of its amount.
    open.Scale("Image", {{0, {0.25f, 0.25f}}, {0.3f, {1.0f, 1.0f}}, {0.5f, {0.8f, 0.8f}}},
               Ease::EaseInOut)
        .Angle("Image", {{0, 0}})
        .Scale("Rays", {{0, {0.6f, 0.6f}}, {0.5f, {1.15f, 1.15f}}}, Ease::EaseInOut)
        .Alpha("Rays", {{0, 1}})
        .Active("Tap Hint", {{0, 0}})
        .Active("Collect Hint", {{0, 1}})
        .Active("Amount", {{0, 1}})
        .Event(0.1f, "PlayStarSound");
    AnimationClip prize("prize", 2.f, true);
    prize.Angle("Rays", {{0, 0}, {2.f, 20}})
        .Scale("Image", {{0, {0.8f, 0.8f}}, {1.f, {0.84f, 0.84f}}, {2.f, {0.8f, 0.8f}}},
               Ease::EaseInOut);
    anim->AddState("rest", rest);
    anim->AddState("appear", appear, "wait");
    anim->AddState("wait", wait);
    anim->AddState("shakeStart", shakeStart, "shake");
    anim->AddState("shake", shake);
    anim->AddState("open", open, "prize");
    anim->AddState("prize", prize);
    anim->AddTransition(Animator::kAnyState, "start", "appear");
    anim->AddTransition(Animator::kAnyState, "reveal", "shakeStart");
    anim->AddTransition(Animator::kAnyState, "gift", "open");
    anim->AddTransition(Animator::kAnyState, "none", "rest");
    anim->SetEntryState("rest");
}

}  // namespace

GameObject* BuildGiftBox(Transform* canvas) {
    GameObject* box = kit::Ui("Gift", canvas, {0, 40}, {540, 540});
    // An invisible face over the whole box takes the taps; the pictures below it do not.
    kit::AddImage(box, "", Color{1, 1, 1, 0})->raycastTarget = true;
    Transform* bt = &box->transform();
    kit::AddImage(kit::Ui("Plate", bt, {0, 0}, {560, 560}), "Sprites/Reward/giftPlate");
    GameObject* rays = kit::Ui("Rays", bt, {0, 30}, {760, 760});
    kit::AddImage(rays, "Sprites/UI/winRays");
    GameObject* image = kit::Ui("Image", bt, {0, 40}, {360, 360});
    Image* giftImage = kit::AddImage(image, "Sprites/Reward/gift");
    giftImage->preserveAspect = true;
    GameObject* amount = kit::Ui("Amount", bt, {0, -150}, {400, 100});
    Text* text = kit::AddText(amount, "", 84, true, kit::kPaleGold);
    GameObject* tapHint = kit::Ui("Tap Hint", bt, {0, -165}, {460, 64});
    kit::AddText(tapHint, "Tap the gift!", 50, true, Color::White());
    GameObject* collectHint = kit::Ui("Collect Hint", bt, {0, -215}, {460, 50});
    kit::AddText(collectHint, "Tap to collect", 40, false, kit::kPaleBlue);
    collectHint->SetActive(false);

    // The animator goes first, so that showing the box starts it over before Gift asks for
    // its "start".
    AddAnimations(box->AddComponent<Animator>());
    auto* gift = box->AddComponent<Gift>();
    gift->giftCanvas = Canvas::Of(box);
    gift->text = text;
    gift->giftImage = giftImage;
    gift->giftSprite = Sprite::Load("Sprites/Reward/gift");
    gift->coinSprite = Sprite::Load("Sprites/Reward/coin");
    gift->glassSprite = Sprite::Load("Sprites/Reward/glass");
    gift->bombSprite = Sprite::Load(Constants::BOMB_PATH);
    gift->bowlingBallSprite = Sprite::Load(Constants::BOWLING_BALL_PATH);
    box->SetActive(false);
    if (GiftCanvas* holder = GiftCanvas::instance.get()) holder->gift = box;
    return box;
}

const int kGiftPart = SceneParts::Register("GiftBox", BuildGiftBox);

namespace {

// Taps the gallery's gift at 1 s (reveal) and opens it at 2 s on two bowling balls.
class GalleryTaps : public Behaviour {
  public:
    Ref<Gift> gift;
    void Update() override {
        elapsed += Time::deltaTime();
        if (!gift || taps >= 2 || elapsed < static_cast<float>(taps + 1)) return;
        if (++taps == 1) {
            gift->OnPointerDown(PointerEventData{});
        } else {
            // The opening without a draw, so that looking at it stores nothing.
            gift->giftImage->sprite = gift->bowlingBallSprite;
            gift->text->text = "X 2";
            gift->gameObject()->GetComponent<Animator>()->SetTrigger("gift");
        }
    }

  private:
    float elapsed = 0;
    int taps = 0;
};

// A page to look at the gift: a three-star result panel with the box offered. Its frame count
// picks the moment: it shakes from 1 s and shows its prize from 2 s.
const int kGallery = RegisterScene("GiftGallery", [](World& w) {
    kit::MainCamera(w);
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Transform* ct = &canvas->transform();
    kit::AddImage(kit::Fill("Backdrop", ct), Constants::BACKGROUND_1);
    kit::AddImage(kit::Fill("Dark", ct), "", kit::Dim(0.72f));
    GameObject* panel = kit::Ui("Portrait", ct, {0, 20}, {900, 1420});
    kit::AddImage(panel, "Sprites/UI/panel");
    kit::AddText(kit::Ui("Title", &panel->transform(), {0, 630}, {700, 110}), "Level 7", 72);
    for (int i = 0; i < 3; ++i)
        kit::AddImage(kit::Ui("Star", ct, {(i - 1) * 250.f, i == 1 ? 490.f : 450.f}, {200, 200}),
                      "Sprites/UI/starGold");
    kit::AddText(kit::Ui("Attempt Time", ct, {0, -300}, {600, 110}), "0:12:48", 80);
    const char* buttons[] = {"Sprites/UI/menu", "Sprites/UI/replay", "Sprites/UI/next"};
    for (int i = 0; i < 3; ++i)
        kit::AddImage(kit::Ui("Button", ct, {(i - 1) * 250.f, -560}, {190, 190}), buttons[i]);
    GameObject* box = BuildGiftBox(ct);
    box->SetActive(true);
    w.CreateObject("Taps")->AddComponent<GalleryTaps>()->gift = box->GetComponent<Gift>();
});

}  // namespace
}  // namespace zv

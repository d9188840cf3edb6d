#pragma once

namespace zv {

class GameObject;
class Transform;

/// Builds the gift box that a three-star result offers, under the level's screen canvas over
/// the result panel, and hands it to the run's GiftCanvas. It is built hidden; the result's
/// star chain shows it through GiftCanvas::EnableGift. Returns the box (it carries Gift).
GameObject* BuildGiftBox(Transform* canvas);

}  // namespace zv

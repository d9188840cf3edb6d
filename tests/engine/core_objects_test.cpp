// Objects, transforms, tags and weak handles.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace zv;

namespace {

// Builds small object trees in a new World and checks poses, sibling order, tag search, weak
// handles and component lookup through the public calls. GameObject::Create is given no world, so
// the tests construct a World before creating anything. Destroy leaves its target findable, and
// the removal takes effect in w.Frame(), which is why checks come in pairs around that call. The
// small behaviour classes give the lookups distinct types to search for, one of them reachable
// through its base class.
class Marker : public Behaviour {};

class Part : public Behaviour {};
class Wheel : public Part {
  public:
    // What the object offers as its Part while this one is being taken off.
    Part** seenOnDestroy = nullptr;
    // Looks up Part from inside the removal, so a test can see which component the object offers
    // at that moment.
    void OnDestroy() override {
        if (seenOnDestroy) *seenOnDestroy = gameObject()->GetComponent<Part>();
    }
};

TEST(Transform, WorldPoseThroughScaledAndTurnedParents) {
    World w;
    GameObject* canvas = GameObject::Create("canvas");
    canvas->transform().SetLocalScale({1.f / 96, 1.f / 96, 1});
    canvas->transform().SetLocalPosition({0, 2, 0});
    GameObject* board = GameObject::Create("board", &canvas->transform());
    board->transform().SetLocalPosition({96, 0, 0});
    board->transform().SetLocalAngle(90);
    GameObject* pin = GameObject::Create("pin", &board->transform());
    pin->transform().SetLocalPosition({96, 0, 0});

    // Local x 96 times the canvas scale 1/96 is 1 unit, added to the canvas position (0, 2).
    EXPECT_NEAR(board->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(board->transform().position().y, 2, 1e-5);
    // The board is turned a quarter: its local x axis points up.
    EXPECT_NEAR(pin->transform().position().x, 1, 1e-5);
    // The pin's local (96, 0) turns to (0, 96), shrinks to (0, 1), and added to the board's (1, 2)
    // gives (1, 3).
    EXPECT_NEAR(pin->transform().position().y, 3, 1e-5);
    EXPECT_NEAR(pin->transform().angle(), 90, 1e-5);
    // Neither the board nor the pin sets a scale, so the canvas's 1/96 comes through unchanged.
    EXPECT_NEAR(pin->transform().lossyScale().x, 1.f / 96, 1e-7);

    // Setting a world position goes back through the chain.
    pin->transform().SetPosition({-2, 5, 0});
    // The offset from the board, (-3, 3), is multiplied by 96 and turned back by 90 degrees, which
    // makes the local position (288, 288). The tolerance is wider than above because the round
    // trip runs through these larger numbers.
    EXPECT_NEAR(pin->transform().position().x, -2, 1e-4);
    EXPECT_NEAR(pin->transform().position().y, 5, 1e-4);

    // A moved ancestor moves the whole subtree and bumps every version.
    uint32_t v = pin->transform().version();
    canvas->transform().SetLocalPosition({0, 0, 0});
    EXPECT_GT(pin->transform().version(), v);
    // The pin keeps its local position, so lowering the canvas from y 2 to 0 takes it from 5 to 3.
    EXPECT_NEAR(pin->transform().position().y, 3, 1e-4);
}

TEST(Transform, QuaternionViewOfTheViewAxisRotation) {
    World w;
    GameObject* gear = GameObject::Create("gear");
    gear->transform().SetLocalAngle(90);
    Quaternion q = gear->transform().rotation();
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.y, 0);
    // A quaternion holds the half angle: for 90 degrees both z and w are the sine and cosine of
    // 45, the square root of 0.5.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6);
    gear->transform().SetRotation(Quaternion::Identity());
    EXPECT_FLOAT_EQ(gear->transform().rotation().z, 0);
    gear->transform().SetLocalAngle(-30);
    // eulerZ reports -30 as 330, while angle() below keeps its sign and answers -90.
    EXPECT_NEAR(gear->transform().eulerZ(), 330, 1e-4);
    gear->transform().SetUp({1, 0});  // up along +x: turned -90
    EXPECT_NEAR(gear->transform().angle(), -90, 1e-4);
}

TEST(Transform, SiblingOrderAndReparenting) {
    World w;
    GameObject* root = GameObject::Create("root");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c", "d"})
        kids.push_back(GameObject::Create(n, &root->transform()));
    // The index is the place after the move: d leaves slot 3 for slot 1, and b and c each shift up
    // by one.
    kids[3]->transform().SetSiblingIndex(1);
    auto names = [&] {
        std::string s;
        for (Transform* t : root->transform().children())
            s += t->gameObject()->name();
        return s;
    };
    EXPECT_EQ(names(), "adbc");
    kids[0]->transform().SetAsLastSibling();
    EXPECT_EQ(names(), "dbca");
    EXPECT_EQ(kids[2]->transform().GetSiblingIndex(), 2);
    EXPECT_EQ(root->transform().Find("c"), &kids[2]->transform());

    // Reparenting keeps the world pose by default.
    GameObject* other = GameObject::Create("other");
    other->transform().SetLocalPosition({10, 0, 0});
    kids[1]->transform().SetLocalPosition({1, 1, 0});
    kids[1]->transform().SetParent(&other->transform());
    EXPECT_NEAR(kids[1]->transform().position().x, 1, 1e-5);
    // The new parent stands at x 10, so keeping world x 1 needs local x 1 - 10 = -9.
    EXPECT_NEAR(kids[1]->transform().localPosition().x, -9, 1e-5);
    EXPECT_EQ(names(), "dca");

    // A cycle is refused with a line that says why.
    Log::Capture log;
    other->transform().SetParent(&kids[1]->transform());
    // The refused call must leave the old state whole: other stays a root, and the child stays
    // under it.
    EXPECT_EQ(other->transform().parent(), nullptr);
    EXPECT_TRUE(log.Contains("own descendant"));
}

TEST(Objects, TagsFindOnlyLiveActiveObjectsInCreationOrder) {
    World w;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    c->SetTag("bumper");
    a->SetTag("bumper");
    b->SetTag("bumper");
    EXPECT_EQ(GameObject::FindWithTag("bumper"), a);
    // Tags were given in the order c, a, b, so this result shows that creation order decides, not
    // tagging order.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("bumper"), (std::vector<GameObject*>{a, b, c}));

    a->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("bumper"), b);

    // A destroyed object is still found until the frame ends, then never.
    w.Destroy(b);
    EXPECT_EQ(GameObject::FindWithTag("bumper"), b);
    EXPECT_TRUE(b->destroyed());
    w.Frame();
    // a is still inactive and b is gone by now, which leaves c.
    EXPECT_EQ(GameObject::FindWithTag("bumper"), c);
    c->SetTag("saw");
    // An object has one tag at a time, so setting "saw" also takes c out of the "bumper" results.
    EXPECT_EQ(GameObject::FindWithTag("bumper"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("saw"), c);
}

TEST(Objects, WeakHandlesReadNullOnceTheObjectIsGone) {
    World w;
    GameObject* ball = GameObject::Create("ball");
    GameObject* child = GameObject::Create("fire", &ball->transform());
    Marker* m = child->AddComponent<Marker>();
    Ref<GameObject> rb = ball, rc = child;
    Ref<Marker> rm = m;
    // Only the root is destroyed, yet the child and the child's component must go with it.
    w.Destroy(ball);
    EXPECT_TRUE(rb && rc && rm);  // still there during the frame
    w.Frame();
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rm);
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(Objects, ComponentsFoundByClassUpAndDownTheTree) {
    World w;
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", &root->transform());
    GameObject* leaf = GameObject::Create("leaf", &mid->transform());
    Marker* m = leaf->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
    EXPECT_EQ(w.FindObjectOfType<Marker>(), m);
    mid->SetActive(false);
    // The leaf itself was never switched off; an inactive parent is enough to hide it from the
    // search. Passing true, as below, includes inactive objects.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
    EXPECT_EQ(w.FindObjectOfType<Marker>(), nullptr);
}

TEST(Objects, ComponentLookupsFollowEveryAddAndRemoval) {
    World w;
    GameObject* cart = GameObject::Create("cart");
    cart->AddComponent<Marker>();
    // This null answer must not stick: the next lookup has to see the Wheel added in between.
    EXPECT_EQ(cart->GetComponent<Part>(), nullptr);  // asked before there is one
    Wheel* front = cart->AddComponent<Wheel>();
    EXPECT_EQ(cart->GetComponent<Part>(), front);  // found through its base class
    Wheel* back = cart->AddComponent<Wheel>();
    EXPECT_EQ(cart->GetComponents<Part>(), (std::vector<Part*>{front, back}));

    // While a component is taken off, lookups already skip it.
    Part* seen = front;
    // seen starts out as front, so the later check for back fails both if OnDestroy never runs and
    // if the lookup still offers the component being removed.
    front->seenOnDestroy = &seen;
    w.Destroy(front);
    EXPECT_EQ(cart->GetComponent<Wheel>(), front);  // until the frame's end
    w.Frame();
    EXPECT_EQ(seen, back);
    EXPECT_EQ(cart->GetComponent<Part>(), back);
    EXPECT_EQ(cart->GetComponents<Wheel>(), (std::vector<Wheel*>{back}));
    w.Destroy(back);
    w.Frame();
    EXPECT_EQ(cart->GetComponent<Part>(), nullptr);
    EXPECT_NE(cart->GetComponent<Marker>(), nullptr);
    // The world-wide search must forget removed components too, not only the lookup on the object.
    EXPECT_EQ(w.FindObjectOfType<Part>(), nullptr);
}

}  // namespace

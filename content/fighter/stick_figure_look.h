#pragma once
// How a fighter's stick figure is drawn, apart from its physics.
//  - Joined limbs: each limb and the belly are drawn from a point fixed on one segment to a point
//    fixed on the next (the joint positions of the rest pose), so the figure stays joined however
//    far a blow stretches a joint; the bodies themselves are never touched.
//  - Depth: the limbs of the side turned away from the camera are drawn thinner and hazed, so two
//    legs and two arms read as two in the side view.
//  - Hits: a segment that takes a push flashes white for `flashSeconds`.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class MeshRenderer;
}
namespace game {
class BodyPart;
}

namespace content {

class StickFigureLook : public engine::Component {
public:
    // A capsule mesh (along its own y, `height` tip to tip, of `radius`) spanning two points, each
    // fixed in the space of a segment. The capsule's round ends reach `radius` past both points.
    struct Span {
        engine::Handle<engine::GameObject> mesh;
        engine::Handle<engine::GameObject> from, to;
        engine::Vec3 fromPoint{0}, toPoint{0};
        float radius = 0, height = 1;
        float side = 0;   // +1 / −1: a limb of the body's +x / −x side; 0: the trunk
    };
    // A visible part of one side of the figure: `side` is +1 for a part on the body's +x side.
    struct SidePart {
        engine::Handle<engine::MeshRenderer> renderer;
        float side = 1;
    };

    // A segment that flashes when hit, with the renderers that show it.
    struct FlashPart {
        engine::Handle<game::BodyPart> part;
        std::vector<engine::Handle<engine::MeshRenderer>> renderers;
        float left = 0;   // seconds of the flash still to show
    };

    std::vector<Span> spans;
    std::vector<SidePart> sideParts;
    std::vector<FlashPart> flashParts;
    // The segment whose x axis tells the sides apart (the hip).
    engine::Handle<engine::GameObject> hip;

    float farThickness = 0.75f;   // width of a far-side limb relative to a near one
    // How far a far-side part's colour moves away from its own: towards black for a light skin,
    // towards a grey haze for a dark one (a dark limb cannot be drawn darker).
    float farHaze = 0.4f;
    float flashSeconds = 0.15f;
    engine::Color flashColor{1.0f, 0.95f, 0.85f, 0.85f}; // alpha: the strength at the hit

    // `local` (in `owner`'s space) expressed in `space`'s space, as the two stand now: the
    // template takes the joint positions of the rest pose with it.
    static engine::Vec3 PointIn(const engine::GameObject& space, const engine::GameObject& owner,
                                const engine::Vec3& local);

    // Whether the side `side` (+1 or −1) faces away from the active camera this frame.
    bool IsFarSide(float side) const;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnPartImpacted(game::BodyPart* part);
    // The side (+1 or −1) that faces away from the active camera now; 0 without a hip.
    int FarSide() const;
    static bool IsFar(float side, int far) { return side != 0 && far != 0 && (side > 0 ? 1 : -1) == far; }
    void PlaceSpans(int far);
    void Shade(int far);
    bool subscribed_ = false;
};

} // namespace content

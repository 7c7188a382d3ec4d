#pragma once
// Line and trail renderers: flat strips that turn to face the camera.
#include <deque>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A polyline through `positions` (world space, or the object's space when !useWorldSpace), its
// width and colour blending from start to end along the line. An arbalest's string is one.
class LineRenderer : public Component {
public:
    bool useWorldSpace = true;
    float startWidth = 0.05f, endWidth = 0.05f;
    Color startColor = Color::White(), endColor = Color::White();

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count), Vec3(0)); }
    // Out-of-range indices are ignored (reading one gives zero).
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    const std::vector<Vec3>& positions() const { return positions_; }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vec3> positions_;
};

// A fading strip left behind a moving object. Points older than `time` seconds (scaled time) drop
// off. `emitting` false stops adding points; disabling the component hides the trail.
class TrailRenderer : public Component {
public:
    struct Point {
        Vec3 position;
        double time;
    };
    float time = 0.4f;
    float startWidth = 0.15f, endWidth = 0.0f;
    Color startColor = Color::White(), endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Clear() { points_.clear(); }
    // Oldest first.
    const std::deque<Point>& points() const { return points_; }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::deque<Point> points_;
};

} // namespace engine

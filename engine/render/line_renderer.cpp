/*
 * Keeps the point lists behind lines and trails: bounds-checked access and world conversion for
 * lines, ageing and sampling for trails.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vec3(0);
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<Vec3> out;
    out.reserve(positions_.size());
    for (const Vec3& p : positions_) out.push_back(transform().TransformPoint(p));
    return out;
}

// Old points expire before the emitting check, so a trail that stopped emitting still shrinks
// away. Distance is measured from the last stored point, so slow movement adds up until it reaches
// minVertexDistance.
void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    if (!emitting) return;
    const Vec3 p = transform().position();
    if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance) points_.push_back({p, now});
}

} // namespace engine

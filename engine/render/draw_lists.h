#pragma once
// Private to engine/render: every drawn component (mesh renderers, blob shadows, particles, lines,
// trails, 3D text, the light) keeps itself in its scene's list of its kind from OnEnable to
// OnDisable, as cameras do. A frame reads those lists, so objects that draw nothing cost the
// renderer nothing, and a renderer that draws nothing reads none of them.
#include <algorithm>

#include "engine/core/scene.h"

namespace engine {

template <class T>
void EnterDrawList(T& c) {
    c.scene().template Registered<T>().push_back(&c);
}

// Keeps the order of the others: the order they entered is the order they draw in.
template <class T>
void LeaveDrawList(T& c) {
    auto& list = c.scene().template Registered<T>();
    if (auto it = std::find(list.begin(), list.end(), &c); it != list.end()) list.erase(it);
}

} // namespace engine

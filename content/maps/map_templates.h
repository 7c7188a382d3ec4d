#pragma once
// The maps: each a template whose root carries a Map with its own sky, a ground tagged "Ground"
// (wide enough for zombies entering from x = -25 and 24), trees and props, a backdrop that fills
// the horizon, and a fall volume below.
#include <vector>

namespace content {

struct MapEntry {
    const char* id;
    const char* name;
    const char* templateName;
};

// Every map, in display order.
const std::vector<MapEntry>& Maps();

// Height of the top of every map's ground.
inline constexpr float kMapGroundTop = 0.0f;
// Half the width of the fighting ground along x.
inline constexpr float kMapGroundHalfWidth = 40.0f;

void RegisterMapTemplates();

} // namespace content

#pragma once
// Ready-made animator clips for widgets (the animator's track on its own object, bone ""):
// a pop (scale overshoot), a slide in from an offset, and a hold-then-fade-out-by-sliding.
#include <string>

#include "engine/ui/animator.h"

namespace engine::tweens {

// Grows from `from` to a little over full size and settles at 1, in `seconds`.
AnimationClip Pop(const std::string& name, float seconds = 0.3f, float from = 0.6f);
// Slides from `offset` (reference units, y down) to the widget's place, in `seconds`.
AnimationClip SlideIn(const std::string& name, const Vec2& offset, float seconds = 0.3f);
// Pops in, stays, then slides up by `rise` while shrinking, over `seconds` in all.
AnimationClip PopAndRise(const std::string& name, float seconds, float rise);

} // namespace engine::tweens

/*
 * Builds short key-framed clips that animate a widget through its own transform. Key makes the
 * poses and SelfTrack says which channels play.
 */
#include "engine/ui/tweens.h"

namespace engine::tweens {

namespace {
AnimationKey Key(float t, const Vec3& position, float scale) {
    AnimationKey k;
    k.time = t;
    k.position = position;
    k.scale = Vec3(scale);
    return k;
}
// Channels left off here are not animated, so the values their keys still carry are fillers.
AnimationTrack SelfTrack(bool position, bool scale) {
    AnimationTrack track;
    track.bone = "";
    track.animatesRotation = false;
    track.animatesPosition = position;
    track.animatesScale = scale;
    return track;
}
} // namespace

AnimationClip Pop(const std::string& name, float seconds, float from) {
    AnimationTrack track = SelfTrack(false, true);
    track.keys = {Key(0, Vec3(0), from), Key(seconds * 0.6f, Vec3(0), 1.08f), Key(seconds, Vec3(0), 1.0f)};
    return {name, {track}};
}

AnimationClip SlideIn(const std::string& name, const Vec2& offset, float seconds) {
    AnimationTrack track = SelfTrack(true, false);
    track.keys = {Key(0, Vec3(offset, 0), 1), Key(seconds, Vec3(0), 1)};
    return {name, {track}};
}

AnimationClip PopAndRise(const std::string& name, float seconds, float rise) {
    AnimationTrack track = SelfTrack(true, true);
    // Offsets are negative because y points down. With seconds 2 and rise 100, the pop settles at
    // 0.5 s, the widget drifts up 30 by 1.6 s, then covers the other 70 by 2 s.
    track.keys = {Key(0, Vec3(0), 0.5f), Key(0.15f * seconds, Vec3(0), 1.1f), Key(0.25f * seconds, Vec3(0), 1.0f),
                  Key(0.8f * seconds, Vec3(0, -rise * 0.3f, 0), 1.0f), Key(seconds, Vec3(0, -rise, 0), 0.8f)};
    return {name, {track}};
}

} // namespace engine::tweens

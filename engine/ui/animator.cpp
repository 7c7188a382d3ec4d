/*
 * Plays one keyframe clip at a time on the transforms at or below the animator's object.
 * SetTrigger only queues; Update takes one trigger per frame, puts back the bones of an
 * interrupted clip, records the base pose for additive tracks and then writes sampled keys until
 * the clip's length is reached. Bones are cached by path together with the pose they had at the
 * first lookup. Start looks up the bones of the clips added so far, so that their rest poses are
 * taken before a clip moves them.
 */
#include "engine/ui/animator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

float AnimationClip::length() const {
    float len = 0;
    for (const auto& t : tracks)
        if (!t.keys.empty()) len = std::max(len, t.keys.back().time);
    return len;
}

void Animator::AddClip(AnimationClip clip) {
    std::string n = clip.name;
    clips_[n] = std::move(clip);
}

void Animator::AddTrigger(const std::string& trigger, const std::string& clipName) { triggers_[trigger] = clipName; }

void Animator::SetTrigger(const std::string& trigger) {
    if (!triggers_.count(trigger)) {
        Log::Warning(name() + ": no animation for the trigger \"" + trigger + "\"");
        return;
    }
    // A trigger that is already waiting is not queued twice; different ones play in the order they
    // were set.
    if (std::find(pending_.begin(), pending_.end(), trigger) == pending_.end()) pending_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), trigger), pending_.end());
}

Animator::Bone* Animator::FindBone(const std::string& path) {
    auto it = bones_.find(path);
    if (it != bones_.end()) return it->second.object ? &it->second : nullptr;
    Transform* t = path.empty() ? &transform() : transform().Find(path);
    Bone bone;
    if (t) {
        bone.object = &t->gameObject();
        bone.restRotation = t->localRotation();
        bone.restPosition = t->localPosition();
        bone.restScale = t->localScale();
    }
    // A failed lookup is stored too, with no object, so a path that was missing once is not
    // searched again. The returned pointer survives later insertions because unordered_map does
    // not move its elements.
    auto& stored = bones_[path] = bone;
    return stored.object ? &stored : nullptr;
}

void Animator::Start() {
    started_ = true;
    for (const auto& [n, clip] : clips_)
        for (const auto& track : clip.tracks) FindBone(track.bone);
}

AnimationKey Animator::Sample(const AnimationTrack& track, float t) {
    if (track.keys.empty()) return {};
    if (t <= track.keys.front().time) return track.keys.front();
    if (t >= track.keys.back().time) return track.keys.back();
    for (size_t i = 1; i < track.keys.size(); ++i) {
        const AnimationKey& b = track.keys[i];
        if (t > b.time) continue;
        const AnimationKey& a = track.keys[i - 1];
        const float span = b.time - a.time;
        // Keys at 0.2 and 0.6 sampled at 0.3 give u = 0.25 and s = 0.0625 * 2.5, about 0.156: a
        // quarter of the time covers a sixth of the way.
        const float u = span > 0 ? (t - a.time) / span : 1.0f;
        // Smoothstep between keys: the bones ease in and out of each pose.
        const float s = u * u * (3 - 2 * u);
        AnimationKey k;
        k.time = t;
        k.rotation = Slerp(a.rotation, b.rotation, s);
        k.position = a.position + (b.position - a.position) * s;
        k.scale = a.scale + (b.scale - a.scale) * s;
        return k;
    }
    return track.keys.back();
}

void Animator::Apply(const AnimationClip& clip, float t) {
    for (const auto& track : clip.tracks) {
        Bone* bone = FindBone(track.bone);
        if (!bone) continue;
        const AnimationKey k = Sample(track, t);
        Transform& tr = bone->object->transform();
        if (track.additive) {
            // The key is multiplied on the right, so it turns the bone about its own axes as they
            // stood when the clip started.
            if (track.animatesRotation) tr.SetLocalRotation(bone->clipBaseRotation * k.rotation);
            if (track.animatesPosition) tr.SetLocalPosition(bone->clipBasePosition + k.position);
        } else {
            if (track.animatesRotation) tr.SetLocalRotation(k.rotation);
            if (track.animatesPosition) tr.SetLocalPosition(k.position);
        }
        // Scale has no additive form: it is set outright, which is why ApplyRest returns it to the
        // rest scale for both kinds of track.
        if (track.animatesScale) tr.SetLocalScale(k.scale);
    }
}

void Animator::ApplyRest(const AnimationClip& clip) {
    // Additive bones go back to where the clip found them, the others to their rest pose.
    for (const auto& track : clip.tracks) {
        Bone* bone = FindBone(track.bone);
        if (!bone) continue;
        Transform& tr = bone->object->transform();
        // Rotation and position are written back even when the track animates neither, so other
        // changes made to them during the clip are lost.
        tr.SetLocalRotation(track.additive ? bone->clipBaseRotation : bone->restRotation);
        tr.SetLocalPosition(track.additive ? bone->clipBasePosition : bone->restPosition);
        if (track.animatesScale) tr.SetLocalScale(bone->restScale);
    }
}

// Has to run after an interrupted clip was put back and before the first Apply; otherwise additive
// tracks would build on a half-played pose.
void Animator::CaptureClipBase(const AnimationClip& clip) {
    for (const auto& track : clip.tracks) {
        Bone* bone = FindBone(track.bone);
        if (!bone) continue;
        bone->clipBaseRotation = bone->object->transform().localRotation();
        bone->clipBasePosition = bone->object->transform().localPosition();
    }
}

void Animator::Update() {
    if (!pending_.empty()) {
        const std::string trigger = pending_.front();
        pending_.erase(pending_.begin());
        // A clip cut short leaves its bones at rest before the next one starts.
        if (!current_.empty() && clips_.count(current_)) ApplyRest(clips_[current_]);
        current_ = triggers_[trigger];
        time_ = 0;
        if (!clips_.count(current_)) {
            Log::Warning(name() + ": no clip named \"" + current_ + "\"");
            current_.clear();
        } else {
            CaptureClipBase(clips_[current_]);
        }
    }
    if (current_.empty()) return;
    const AnimationClip& clip = clips_[current_];
    // Time advances before sampling, so a clip's first visible pose is one frame in, not at 0.
    time_ += unscaledTime ? scene().time().unscaledDeltaTime : scene().time().deltaTime;
    if (time_ >= clip.length()) {
        // Clearing the name leaves the clip itself in clips_, so the reference is still valid for
        // ApplyRest.
        current_.clear();
        time_ = 0;
        ApplyRest(clip);
        return;
    }
    Apply(clip, time_);
}

} // namespace engine

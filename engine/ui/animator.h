#pragma once
// A small keyframe animator: plays named clips that move child transforms (local rotation and
// optionally local position), started by named triggers. Between clips the bones rest in the pose
// they had at start. Sampling runs every frame on scaled time; a time scale of 0 holds the clip.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

struct AnimationKey {
    float time = 0;          // seconds from the clip's start
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0};        // used by tracks that animate the position
    Vec3 scale{1};           // used by tracks that animate the scale
};

// One bone's keys. `bone` is a path of child names below the animator's object ('/'-separated);
// an empty path is the animator's own object (user-interface widgets animate themselves).
struct AnimationTrack {
    std::string bone;
    bool animatesPosition = false;
    bool animatesScale = false;
    bool animatesRotation = true;
    // Additive tracks turn the bone relative to the local rotation it had when the clip started
    // (a move authored once plays from whatever pose the bone is in); others set it outright.
    bool additive = false;
    std::vector<AnimationKey> keys;  // in time order
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationTrack> tracks;
    float length() const;
};

class Animator : public Component {
public:
    // Plays on unscaled time (menus animate while the game is paused).
    bool unscaledTime = false;

    void AddClip(AnimationClip clip);
    // A trigger starts its clip at the next frame's update (from the beginning, also when it is
    // already playing).
    void AddTrigger(const std::string& trigger, const std::string& clipName);
    // Unknown triggers log one warning and do nothing.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool HasTrigger(const std::string& trigger) const { return triggers_.count(trigger) != 0; }

    bool isPlaying() const { return !current_.empty(); }
    const std::string& currentClip() const { return current_; }
    float clipTime() const { return time_; }

    void Start() override;
    void Update() override;

    // Samples a track at time t (clamped to its keys).
    static AnimationKey Sample(const AnimationTrack& track, float t);

private:
    struct Bone {
        Handle<GameObject> object;
        Quat restRotation{1, 0, 0, 0};
        Vec3 restPosition{0};
        Vec3 restScale{1};
        Quat clipBaseRotation{1, 0, 0, 0};  // local rotation when the current clip started
        Vec3 clipBasePosition{0};
    };
    Bone* FindBone(const std::string& path);
    void ApplyRest(const AnimationClip& clip);
    void CaptureClipBase(const AnimationClip& clip);
    void Apply(const AnimationClip& clip, float t);

    std::unordered_map<std::string, AnimationClip> clips_;
    std::unordered_map<std::string, std::string> triggers_;
    std::unordered_map<std::string, Bone> bones_;
    std::vector<std::string> pending_;
    std::string current_;
    float time_ = 0;
    bool started_ = false;
};

} // namespace engine

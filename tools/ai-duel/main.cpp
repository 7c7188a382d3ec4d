// ai-duel [--seconds S] [--seed N]
// Runs the "ai-duel" scene headless (two computer fighters in the test arena, the camera rig
// framing them) and prints one JSON line: when they met, how close they came, what they asked
// for, whether any pose turned non-finite, and where the front camera ended up.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/ai/ai_content.h"
#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/headless_loop.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/presentation/camera_controller.h"

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;

int Usage() {
    std::fprintf(stderr, "usage: ai-duel [--seconds S] [--seed N]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    double seconds = 6;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        char* end = nullptr;
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtod(argv[++i], &end);
            if (*end || !(seconds > 0)) return Usage();
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], &end, 10));
            if (*end) return Usage();
        } else {
            return Usage();
        }
    }
    engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    engine::Random::InitState(seed);
    content::RegisterAllContent();
    engine::Scene scene;
    scene.AddOwnedSystem<engine::NullRenderer>();
    if (!scene.Instantiate(content::kAiDuelScene)) return 1;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = static_cast<long long>(seconds / kFrameSeconds + 0.5);
    engine::RunHeadless(scene, loop);

    const content::DuelRecord* record = content::FindDuelRecord(scene);
    if (!record) return 1;
    const game::CameraController* rig = scene.FindObjectOfType<game::CameraController>();
    const engine::Camera* front = rig ? rig->frontCam.get() : nullptr;
    const engine::Vec3 at = front ? front->transform().position() : engine::Vec3(0);
    const std::string json = content::DuelRecordJson(*record);
    std::printf("{\"seed\":%u,\"record\":%s,\"front_camera\":{\"x\":%.2f,\"y\":%.2f,\"z\":%.2f,\"fov\":%.1f}}\n", seed,
                json.c_str(), at.x, at.y, at.z, front ? front->fieldOfView : 0.0f);
    return record->nan ? 3 : 0;
}

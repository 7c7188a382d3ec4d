#pragma once
// A canvas in a scene with the null renderer, fed fingers and keys frame by frame.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace engine::test {

class UiTest : public ::testing::Test {
protected:
    Scene scene;
    Canvas* canvas = nullptr;

    void SetUp() override {
        Input::Reset();
        Screen::SetSize(1920, 1080);
        scene.AddOwnedSystem<NullRenderer>();
        canvas = scene.CreateGameObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override {
        Input::Reset();
        Screen::SetSize(1920, 1080);
    }

    template <class W>
    W* Add(const char* name, GameObject* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name, parent ? &parent->transform() : &canvas->transform());
        return go->AddComponent<W>();
    }
    // One frame; `feed` runs after the input's frame begins (touches, keys).
    template <class F>
    void Frame(F feed) {
        Input::BeginFrame();
        feed();
        scene.Tick(1.0f / 60.0f);
    }
    void Frame() {
        Frame([] {});
    }
    // Reference units to the pixels the input reports.
    static Vec2 Px(const Vec2& reference) { return Screen::ReferenceToScreen(reference); }
    void Tap(long long finger, const Vec2& at) {
        Frame([&] { Input::TouchDown(finger, Px(at)); });
        Frame([&] { Input::TouchUp(finger, Px(at)); });
        Frame();
    }
    void Key(engine::Key key) {
        Frame([&] { Input::KeyChange(key, true); });
        Frame([&] { Input::KeyChange(key, false); });
    }
};

} // namespace engine::test

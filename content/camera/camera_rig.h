#pragma once
// The camera rig template: a root with the CameraController and its two cameras, "FrontCamera"
// (tagged "MainCamera", the normal view) and "SideCamera" (the slow-motion view).
namespace content {

inline constexpr const char* kCameraRigTemplate = "CameraRig";

// Registers the template (idempotent).
void RegisterCameraRig();

} // namespace content

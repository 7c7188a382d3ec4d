#pragma once
// The hit effects: "VfxBlood" (a red splash) and "VfxWeaponHit" (a spark burst), and the
// "VfxManager" template that pools them. Each effect plays once when activated and is over well
// within the three seconds its pool lends it out for.

namespace content {

void RegisterVfxContent();

} // namespace content

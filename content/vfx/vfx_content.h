#pragma once
// The hit effects: "VfxBlood" (a red splash), "VfxWeaponHit" (a spark burst), "VfxHitFlash" (the
// flash over a struck part) and "DamageNumber" (the pop-up number), and the "VfxManager" template
// that pools them and carries the hit feedback. Each effect plays once when activated and is over well
// within the three seconds its pool lends it out for.

namespace content {

void RegisterVfxContent();

} // namespace content

/*
 * Puts six kinds of drawn component into their scene's draw lists while they are enabled: each
 * enable hook appends the component's own address through EnterDrawList, and the matching disable
 * hook removes it through LeaveDrawList, which does nothing if it is absent.
 */
#include "engine/render/draw_lists.h"

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"

namespace engine {

void MeshRenderer::OnEnable() { EnterDrawList(*this); }
void MeshRenderer::OnDisable() { LeaveDrawList(*this); }
void DirectionalLight::OnEnable() { EnterDrawList(*this); }
void DirectionalLight::OnDisable() { LeaveDrawList(*this); }
void BlobShadow::OnEnable() { EnterDrawList(*this); }
void BlobShadow::OnDisable() { LeaveDrawList(*this); }
void LineRenderer::OnEnable() { EnterDrawList(*this); }
void LineRenderer::OnDisable() { LeaveDrawList(*this); }
void TrailRenderer::OnEnable() { EnterDrawList(*this); }
void TrailRenderer::OnDisable() { LeaveDrawList(*this); }
void TextLabel::OnEnable() { EnterDrawList(*this); }
void TextLabel::OnDisable() { LeaveDrawList(*this); }

} // namespace engine

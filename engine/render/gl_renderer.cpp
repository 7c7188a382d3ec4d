/*
 * Turns a gathered RenderQueue and a list of 2D commands into one frame through GL. Draw fills the
 * font atlases, then draws sky, opaque meshes, transparent meshes, effects and GUI into a
 * multisampled framebuffer, and copies that to a single-sampled one which Present and ReadPixels
 * use. Meshes are culled, given a level of detail and drawn instanced from one shared buffer; flat
 * things go through a single batch of textured quads, flushed when its texture or mode changes.
 * GPU copies are made on first use, keyed by object address, and dropped some frames after their
 * owner dies.
 */
#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"

namespace engine {

bool gl::Api::Load(void* (*loader)(const char*), const char** missing) {
#define BRAWLORA_GL_LOAD_COUNTED(type, name, n)                                   \
    Counted<n, type>::real = reinterpret_cast<type>(loader("gl" #name));          \
    if (!Counted<n, type>::real) {                                                \
        if (missing) *missing = "gl" #name;                                       \
        return false;                                                             \
    }                                                                             \
    name = &Counted<n, type>::Call;
// __COUNTER__ goes in as an argument so that it becomes one number, which the body then uses three
// times. Written straight into the body it would give a new number at each use, and the pointer
// would be stored in one Counted while Call read another.
#define BRAWLORA_GL_LOAD(type, name) BRAWLORA_GL_LOAD_COUNTED(type, name, __COUNTER__)
    BRAWLORA_GL_FUNCTIONS(BRAWLORA_GL_LOAD)
#undef BRAWLORA_GL_LOAD
#undef BRAWLORA_GL_LOAD_COUNTED
    return true;
}

namespace {

// Shaders are written once; a prefix picks the dialect.
// Meshes are drawn instanced: each instance brings its own model and normal matrices, colour,
// overlay, lit flag and stretch (a primitive drawn as its base, see Mesh::Form).
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;  // locations 3 to 6, a column each
layout(location = 7) in mat3 iNormal; // 7 to 9
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iOverlay;
layout(location = 12) in vec2 iParams; // lit (0 or 1), stretch (see Mesh::Form)
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
flat out vec4 vOverlay;
flat out float vLit;
void main() {
    vNormal = iNormal * aNormal;
    vColor = iColor * aColor;
    vOverlay = iOverlay;
    vLit = iParams.x;
    vec3 p = aPos;
    p.y += sign(p.y) * iParams.y;
    gl_Position = uViewProj * iModel * vec4(p, 1.0);
})";
const char* kLitFS = R"(
in vec3 vNormal;
in vec4 vColor;
flat in vec4 vOverlay;    // mixed over the result by its alpha
flat in float vLit;
out vec4 fragColor;
uniform vec3 uLightDir;   // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbEquator;
uniform vec3 uAmbGround;
uniform vec3 uFillDir;    // the way the fill light travels
uniform vec3 uFillColor;
void main() {
    vec3 n = normalize(vNormal);
    vec4 base = vColor;
    // Hemisphere ambient, dimmed on faces turned away from the key so that a face in shadow still
    // reads apart from its neighbour, the key light, and a weaker fill from the other side.
    vec3 ambient = n.y >= 0.0 ? mix(uAmbEquator, uAmbSky, n.y) : mix(uAmbEquator, uAmbGround, -n.y);
    float key = dot(n, -uLightDir);
    ambient *= 0.85 + 0.15 * key;
    vec3 light = ambient + uLightColor * max(key, 0.0) + uFillColor * max(dot(n, -uFillDir), 0.0);
    vec3 lit = base.rgb * light;
    // A soft shoulder above 0.8 (on the brightest channel, keeping the hue), so two bright faces
    // never clip to the same colour.
    float peak = max(lit.r, max(lit.g, lit.b));
    if (peak > 0.8) lit *= (0.8 + 0.2 * (1.0 - exp((0.8 - peak) / 0.2))) / peak;
    vec3 shaded = mix(base.rgb, lit, vLit);
    fragColor = vec4(mix(shaded, vOverlay.rgb, vOverlay.a), base.a);
})";
// One triangle covers the screen with no vertex buffer: vertices 0, 1 and 2 land at (-1, -1), (3,
// -1) and (-1, 3), and clipping keeps the square from -1 to 1.
const char* kSkyVS = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
})";
// Each pixel is taken back to its near and far points in the world, and their difference is the
// view ray, so the camera's position cancels out. The square root makes the colour leave the
// horizon quickly: at dir.y 0.25 it is already half way to the top colour.
const char* kSkyFS = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(dir.y)) : mix(uHorizon, uBottom, sqrt(-dir.y));
    fragColor = vec4(c, 1.0);
})";
const char* kSpriteVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";
// One shader serves images, coverage fonts and distance-field fonts. A single-channel texture
// samples as (r, 0, 0, 1), which is why coverage is moved into alpha over white. uField is tested
// first, and when it is set uCoverage has no effect. The floor of 0.001 on w keeps the two edges
// of smoothstep apart where the field is flat; with equal edges its result is undefined.
const char* kSpriteFS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform float uCoverage; // 1: the texture's red channel is coverage (font atlases)
uniform float uField;    // 1: the red channel is a distance field (0.5 on the outline) cut at uEdge
uniform float uEdge;
void main() {
    vec4 t = texture(uTex, vUV);
    if (uField > 0.5) {
        // A smooth edge about one screen pixel wide, whatever size the text is drawn at.
        float w = max(fwidth(t.r) * 0.7, 0.001);
        fragColor = vec4(vColor.rgb, vColor.a * smoothstep(uEdge - w, uEdge + w, t.r));
    } else {
        fragColor = vColor * mix(t, vec4(1.0, 1.0, 1.0, t.r), uCoverage);
    }
})";

struct SpriteVertex {
    Vec3 pos;
    Vec2 uv;
    Color color;
};

// The GPU copy of a mesh, held in Impl::meshes under the mesh's address. The weak owner tells a
// live mesh from a new one allocated at a dead one's address, and count 0 marks a mesh with
// nothing to draw.
struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};
// One mesh renderer's share of an instanced draw (attributes 3 to 12 of the lit shader).
struct Instance {
    Mat4 model;
    glm::mat3 normal;
    Color color;
    Color overlay;
    Vec2 params; // lit, stretch
};
constexpr GLuint kFirstInstanceAttribute = 3;
// Instances of one mesh drawn together: `count` of them from `first` in the frame's instance buffer.
struct MeshBatch {
    // Points into Impl::meshes. An unordered_map does not move its elements when it grows, so
    // pointers taken early in a frame stay good while later meshes are added; only erasing the
    // entry ends them.
    const GpuMesh* mesh;
    int first, count;
};
struct GpuTexture {
    std::weak_ptr<const void> owner;
    GLuint id = 0;
    std::uint64_t version = 0; // a font atlas's version when uploaded
};

} // namespace

struct GLRenderer::Impl {
    gl::Api gl;
    bool ok = false, gles = false;
    int width = 1, height = 1, samples = 0;
    GLint maxSamples = 0;
    // Gives 0, not 1, for no multisampling, which is the value that makes plain renderbuffer
    // storage. With maxSamples 4, asking for 8 gives 4, for 2 gives 2 and for 1 gives 0.
    int SamplesFor(int asked) const { return asked > 1 ? std::min(asked, static_cast<int>(maxSamples)) : 0; }
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0, resolveFbo = 0, resolveColor = 0;
    GLuint lit = 0, sky = 0, sprite = 0;
    GLuint spriteVao = 0, spriteVbo = 0, skyVao = 0;
    GLuint whiteTex = 0, discTex = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GLuint instanceVbo = 0;
    // The frame's mesh instances: the opaque batches (one per mesh drawn), then the transparent
    // ones (in gathering order, a run of one mesh drawn together).
    std::vector<Instance> instances, sorted;
    std::vector<MeshBatch> opaqueBatches, transparentBatches;
    std::vector<int> batchOf; // per instance while sorting
    std::unordered_map<const GpuMesh*, int> opaqueBatchOf;
    std::unordered_map<const void*, GpuTexture> textures;
    std::vector<SpriteVertex> batch;
    GLuint batchTex = 0;
    bool batchCoverage = false;
    bool batchField = false;
    float batchEdge = 0.5f;
    Mat4 batchViewProj{1};
    int drawCalls = 0;
    long long triangles = 0;
    unsigned long long frame = 0;

    // Lit uniforms.
    GLint uViewProj = -1, uLightDir = -1, uLightColor = -1, uAmbSky = -1, uAmbEquator = -1, uAmbGround = -1,
          uFillDir = -1, uFillColor = -1;

    GLuint Compile(const char* vs, const char* fs, const char* name);
    void CreateTargets();
    void DestroyTargets();
    GLuint MakeTexture(int w, int h, const std::uint8_t* data, bool singleChannel, bool smooth);
    GpuMesh* Upload(const MeshPtr& mesh);
    GLuint TextureFor(const TexturePtr& tex);
    GLuint AtlasFor(const FontPtr& font);
    // Every glyph the frame's text uses gets into its atlas first, so each atlas uploads at most
    // once a frame.
    static void PrepareText(const RenderQueue& q, const std::vector<Draw2D::Command>& gui);

    // Drops any quads not yet drawn, so the batch before it must have been flushed, as DrawEffects
    // and DrawGui do at their end. The matrix is read only in Flush and so holds for the whole
    // batch.
    void BeginBatch(const Mat4& viewProj) {
        batch.clear();
        batchViewProj = viewProj;
    }
    // Call before AddQuad. Waiting quads belong to the old state, so they are drawn before it
    // changes, while an unchanged state lets quads gather into one draw call. A run of GUI
    // rectangles costs one draw, but rectangle, text, rectangle costs three.
    void UseSprite(GLuint tex, bool coverage, bool field = false, float edge = 0.5f) {
        if ((tex != batchTex || coverage != batchCoverage || field != batchField || edge != batchEdge) &&
            !batch.empty())
            Flush();
        batchTex = tex;
        batchCoverage = coverage;
        batchField = field;
        batchEdge = edge;
    }
    // Text from a font atlas: coverage, or a distance field cut at `edge`.
    void UseFont(const FontPtr& font, float edge = 0.5f) { UseSprite(AtlasFor(font), !font->sdf(), font->sdf(), edge); }
    // Corners go round the quad: a takes uv0, c the opposite corner uv1, and the diagonal from a
    // to c splits it into two triangles. Winding does not matter because Draw turns face culling
    // off.
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& ca, const Color& cb,
                 const Color& cc, const Color& cd, Vec2 uv0 = Vec2(0), Vec2 uv1 = Vec2(1)) {
        batch.push_back({a, uv0, ca});
        batch.push_back({b, Vec2(uv1.x, uv0.y), cb});
        batch.push_back({c, uv1, cc});
        batch.push_back({a, uv0, ca});
        batch.push_back({c, uv1, cc});
        batch.push_back({d, Vec2(uv0.x, uv1.y), cd});
    }
    void Flush();

    void DrawSky(const Camera& camera, const Mat4& viewProj);
    // What the camera sees, for culling and levels of detail.
    struct Frustum {
        Mat4 view{1};
        float nearClip = 0.1f, farClip = 500.0f;
        float cosX = 1, sinX = 0, cosY = 1, sinY = 0; // the side planes' half angles
        float pixelsAtUnitDistance = 1;               // screen pixels one world unit covers 1 unit away
    };
    // What to draw for `shown` (its base's, if it has one): the coarsest level of detail whose
    // outline strays less than kOutlineErrorPixels from the true curve at the size the mesh covers
    // on screen; nullptr when the mesh's bounding sphere is out of view.
    const MeshPtr* LevelFor(const MeshPtr& shown, const Mat4& model, const Frustum& view);
    void PrepareMeshes(const RenderQueue& q, const Camera& camera);
    void UseLit(const RenderQueue& q, const Mat4& viewProj);
    void DrawBatches(const std::vector<MeshBatch>& batches);
    void DrawEffects(const RenderQueue& q, const Camera& camera, const Mat4& viewProj);
    void DrawGui(const std::vector<Draw2D::Command>& gui);
    void Strip(const std::vector<Vec3>& points, const Vec3& eye, float w0, float w1, const Color& c0, const Color& c1);
};

// Joins the dialect prefix to the shared body, compiles both stages and links them. It returns 0
// after logging a failure, and the constructor then leaves ok false. Both stages are compiled
// before either is checked, so errors in both reach the log together.
GLuint GLRenderer::Impl::Compile(const char* vsBody, const char* fsBody, const char* name) {
    // #version has to come first in the source, and GLSL ES gives fragment shaders no default
    // float precision, so the prefix supplies both.
    const std::string prefix = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    auto stage = [&](GLenum type, const char* body) -> GLuint {
        const GLuint s = gl.CreateShader(type);
        const std::string src = prefix + body;
        const char* p = src.c_str();
        gl.ShaderSource(s, 1, &p, nullptr);
        gl.CompileShader(s);
        GLint okFlag = 0;
        gl.GetShaderiv(s, GL_COMPILE_STATUS, &okFlag);
        if (!okFlag) {
            char info[1024] = {};
            gl.GetShaderInfoLog(s, sizeof info, nullptr, info);
            Log::Error(std::string("GLRenderer: shader \"") + name + "\" does not compile: " + info);
            gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint vs = stage(GL_VERTEX_SHADER, vsBody), fs = stage(GL_FRAGMENT_SHADER, fsBody);
    if (!vs || !fs) return 0;
    const GLuint prog = gl.CreateProgram();
    gl.AttachShader(prog, vs);
    gl.AttachShader(prog, fs);
    gl.LinkProgram(prog);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        char info[1024] = {};
        gl.GetProgramInfoLog(prog, sizeof info, nullptr, info);
        Log::Error(std::string("GLRenderer: shader \"") + name + "\" does not link: " + info);
        gl.DeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Builds both framebuffers from width, height and samples in place of the old ones, whose picture
// is lost. Only the multisampled one has a depth buffer, because the resolve copies colour alone.
// Both colour buffers are RGBA8, since a multisample resolve in GL ES needs equal formats.
void GLRenderer::Impl::CreateTargets() {
    DestroyTargets();
    gl.GenFramebuffers(1, &resolveFbo);
    gl.GenRenderbuffers(1, &resolveColor);
    gl.BindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);

    gl.GenFramebuffers(1, &msaaFbo);
    gl.GenRenderbuffers(1, &msaaColor);
    gl.GenRenderbuffers(1, &msaaDepth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    // Setting samples to 0 before calling again both drops multisampling and rules out a second
    // retry, so the recursion goes one level deep. The inner call first deletes the buffers made
    // above.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && samples > 0) {
        Log::Warning("GLRenderer: multisampled target unavailable; drawing without MSAA");
        samples = 0;
        CreateTargets();
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// GL ignores zero names, so a partly built set can be deleted in one go. The names are zeroed
// afterwards, which makes a second call do nothing.
void GLRenderer::Impl::DestroyTargets() {
    GLuint fbos[] = {msaaFbo, resolveFbo};
    GLuint rbs[] = {msaaColor, msaaDepth, resolveColor};
    if (msaaFbo || resolveFbo) gl.DeleteFramebuffers(2, fbos);
    if (msaaColor || msaaDepth || resolveColor) gl.DeleteRenderbuffers(3, rbs);
    msaaFbo = resolveFbo = msaaColor = msaaDepth = resolveColor = 0;
}

GLuint GLRenderer::Impl::MakeTexture(int w, int h, const std::uint8_t* data, bool singleChannel, bool smooth) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // The default alignment of 4 would expect padded rows and skew a single-channel image whose
    // width is not a multiple of 4.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, singleChannel ? GL_R8 : GL_RGBA8, w, h, 0, singleChannel ? GL_RED : GL_RGBA,
                  GL_UNSIGNED_BYTE, data);
    // No mipmaps are made, and GL's default minifying filter needs them, so without this line the
    // texture would be incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Returns the GPU copy of mesh, making or refreshing it when the entry is new, belonged to a dead
// mesh at the same address, or holds another version. The pointer stays good until Draw erases the
// entry. Data that fails IsConsistent gets count 0, which PrepareMeshes skips.
GpuMesh* GLRenderer::Impl::Upload(const MeshPtr& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    const bool stale = g.owner.expired() || g.owner.lock() != mesh;
    if (!stale && g.version == mesh->version() && g.vao) return &g;
    const MeshData& d = mesh->data();
    if (!d.IsConsistent()) {
        if (g.version != mesh->version()) Log::Error("GLRenderer: mesh with inconsistent data skipped");
        g.owner = mesh;
        g.version = mesh->version();
        g.count = 0;
        return &g;
    }
    if (!g.vao) {
        gl.GenVertexArrays(1, &g.vao);
        gl.GenBuffers(1, &g.vbo);
        gl.GenBuffers(1, &g.ibo);
    }
    struct V {
        Vec3 p, n;
        Color c;
    };
    std::vector<V> verts(d.vertices.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        verts[i].p = d.vertices[i];
        // Missing normals point up and missing colours are white, with float colours taken before
        // colors32, so a mesh that carries only positions and triangles still draws.
        verts[i].n = i < d.normals.size() ? d.normals[i] : Vec3(0, 1, 0);
        verts[i].c = i < d.colors.size() ? d.colors[i] : i < d.colors32.size() ? Color(d.colors32[i]) : Color::White();
    }
    std::vector<GLuint> idx(d.triangles.begin(), d.triangles.end());
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
    // The element buffer binding is stored in the bound vertex array, so this must come after
    // BindVertexArray; DrawBatches then need not bind the indices itself.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, p)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, n)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
    // The per-instance attributes; each draw points them into the frame's instance buffer.
    for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + 10; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribDivisor(a, 1);
    }
    gl.BindVertexArray(0);
    g.owner = mesh;
    g.version = mesh->version();
    g.count = static_cast<GLsizei>(idx.size());
    return &g;
}

// A null texture gives the white one, so the quad still draws in its own colour. If a new texture
// now has the address of a dead one, the owner check fails and the old copy is replaced.
GLuint GLRenderer::Impl::TextureFor(const TexturePtr& tex) {
    if (!tex) return whiteTex;
    GpuTexture& g = textures[tex.get()];
    if (g.id && g.owner.lock() == tex) return g.id;
    if (g.id) gl.DeleteTextures(1, &g.id);
    g.id = MakeTexture(tex->width(), tex->height(), tex->pixels().data(), false, true);
    g.owner = tex;
    return g.id;
}

// Uploads the whole atlas again whenever its version has changed, deleting the old texture.
// Waiting quads may still name that texture, so the version must not change in mid-frame;
// PrepareText adds the glyphs beforehand for this. Distance fields need linear filtering to be cut
// smoothly between texels, while the built-in coverage font uses nearest.
GLuint GLRenderer::Impl::AtlasFor(const FontPtr& font) {
    GpuTexture& g = textures[font.get()];
    if (g.id && g.owner.lock() == font && g.version == font->atlasVersion()) return g.id;
    if (g.id) gl.DeleteTextures(1, &g.id);
    g.id = MakeTexture(font->atlasWidth(), font->atlasHeight(), font->atlas().data(), true, !font->builtIn());
    g.owner = font;
    g.version = font->atlasVersion();
    return g.id;
}

void GLRenderer::Impl::PrepareText(const RenderQueue& q, const std::vector<Draw2D::Command>& gui) {
    for (const TextLabel* label : q.labels)
        if (!label->text.empty()) label->ResolvedFont()->PrepareGlyphs(label->text);
    for (const Draw2D::Command& c : gui)
        if (c.kind == Draw2D::Command::Kind::Text && c.font) c.font->PrepareGlyphs(c.text);
}

// Draws the waiting quads with the state last set by UseSprite and the matrix from BeginBatch,
// then empties the batch. Depth, blend, scissor and polygon offset are whatever GL has at this
// moment, so callers must flush before changing those. uTex is not set: a sampler starts at 0,
// which is the unit made active here.
void GLRenderer::Impl::Flush() {
    if (batch.empty()) return;
    gl.UseProgram(sprite);
    gl.UniformMatrix4fv(gl.GetUniformLocation(sprite, "uViewProj"), 1, GL_FALSE, glm::value_ptr(batchViewProj));
    gl.Uniform1f(gl.GetUniformLocation(sprite, "uCoverage"), batchCoverage ? 1.0f : 0.0f);
    gl.Uniform1f(gl.GetUniformLocation(sprite, "uField"), batchField ? 1.0f : 0.0f);
    gl.Uniform1f(gl.GetUniformLocation(sprite, "uEdge"), batchEdge);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, batchTex ? batchTex : whiteTex);
    gl.BindVertexArray(spriteVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(SpriteVertex)), batch.data(),
                  GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    ++drawCalls;
    triangles += static_cast<long long>(batch.size() / 3);
    batch.clear();
}

// Leaves depth testing and depth writes off, so the sky lies behind all that follows without
// touching the depth buffer; Draw turns both on again before the meshes.
void GLRenderer::Impl::DrawSky(const Camera& camera, const Mat4& viewProj) {
    const Mat4 inv = glm::inverse(viewProj);
    const SkyMaterial& s = RenderSettings::sky();
    gl.UseProgram(sky);
    gl.UniformMatrix4fv(gl.GetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    gl.Uniform3fv(gl.GetUniformLocation(sky, "uTop"), 1, &s.top.r);
    gl.Uniform3fv(gl.GetUniformLocation(sky, "uHorizon"), 1, &s.horizon.r);
    gl.Uniform3fv(gl.GetUniformLocation(sky, "uBottom"), 1, &s.bottom.r);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.BindVertexArray(skyVao);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    ++triangles;
}

// An outline within a pixel of the true curve: with 4x MSAA the steps do not show.
constexpr float kOutlineErrorPixels = 1.0f;

// Culling uses the bounds of shown itself, but the mesh returned is its base or one of the base's
// levels, for which PrepareMeshes adds the form's scale. The result points at an existing MeshPtr
// and takes no ownership, so the mesh must outlive its use.
const MeshPtr* GLRenderer::Impl::LevelFor(const MeshPtr& shown, const Mat4& model, const Frustum& view) {
    const Vec3 lo = shown->boundsMin(), hi = shown->boundsMax();
    const Vec3 centre = Vec3(model * Vec4((lo + hi) * 0.5f, 1));
    // The sphere grows by the longest of the three axis scales, so under uneven scale it errs on
    // the large side.
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float bound = glm::length(hi - lo) * 0.5f * scale;
    // Off screen: a bounding sphere wholly outside one of the side planes.
    const Vec3 v = Vec3(view.view * Vec4(centre, 1));
    const float distance = -v.z;
    if (distance + bound < view.nearClip || distance - bound > view.farClip) return nullptr;
    // This is how far the centre lies outside a side plane; abs tests left and right at once. At a
    // half angle of 45 degrees, x 12 and distance 10 give (12 - 10) * 0.707, about 1.41, so a
    // bound of 1 is culled and one of 2 is kept.
    if (std::abs(v.x) * view.cosX - distance * view.sinX > bound) return nullptr;
    if (std::abs(v.y) * view.cosY - distance * view.sinY > bound) return nullptr;
    const MeshPtr& full = shown->form().base ? shown->form().base : shown;
    const auto& levels = full->levels();
    // At or inside the near plane the pixel size below would grow without limit or turn negative,
    // so the full mesh is taken.
    if (levels.empty() || distance <= view.nearClip) return &full;
    // The radius about the mesh's axis (y), in world units and then in pixels.
    const float across = std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    const float radius = std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f * across;
    const float pixels = radius * view.pixelsAtUnitDistance / distance;
    // A circle of radius r drawn with n sides strays r (1 - cos(pi / n)) ~ r pi^2 / (2 n^2) from it.
    const float needed = kPi * std::sqrt(pixels / (2.0f * kOutlineErrorPixels));
    // The first level that is fine enough wins, so the list must run from coarse to fine; when
    // none is, the full mesh is drawn.
    for (const Mesh::Level& level : levels)
        if (static_cast<float>(level.segments) >= needed) return &level.mesh;
    return &full;
}

// Builds the frame's instance buffer and the two batch lists that DrawBatches walks. A first pass
// over the queue culls, uploads and counts instances per batch; a second lays them out so that
// each batch is one unbroken range, as an instanced draw needs. Opaque instances come first and
// transparent ones after, in a single upload.
void GLRenderer::Impl::PrepareMeshes(const RenderQueue& q, const Camera& camera) {
    instances.clear();
    batchOf.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    opaqueBatchOf.clear();
    Frustum view;
    view.view = q.view;
    view.nearClip = camera.nearClipPlane;
    view.farClip = camera.farClipPlane;
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = tanY * static_cast<float>(width) / static_cast<float>(height);
    // The side planes' normals in view space, (cos, -sin) of the half angles.
    view.cosX = 1.0f / std::sqrt(1 + tanX * tanX);
    view.sinX = tanX * view.cosX;
    view.cosY = 1.0f / std::sqrt(1 + tanY * tanY);
    view.sinY = tanY * view.cosY;
    // A 90 degree field of view has tanY 1, so with 1080 rows one unit covers 540 pixels at
    // distance 1 and 54 at distance 10.
    view.pixelsAtUnitDistance = static_cast<float>(height) / (2.0f * tanY);
    // Opaque instances are grouped by mesh (the depth test makes their order free); transparent
    // ones keep the order they were gathered in.
    std::vector<Instance> transparent;
    for (size_t k = 0; k < q.meshes.size(); ++k) {
        const MeshRenderer* m = q.meshes[k];
        const Material& mat = m->material();
        Mat4 model = q.meshModels[k];
        const MeshPtr* level = LevelFor(m->mesh(), model, view);
        if (!level) continue;
        const GpuMesh* g = Upload(*level);
        if (!g->count) continue;
        const Mesh::Form& form = m->mesh()->form();
        // The scale goes on the right, so it acts on the base's own axes before the renderer's
        // transform. The shader adds the stretch ahead of this matrix, in unscaled base units: y
        // 0.5 with stretch 0.5 becomes 1.0 and is then scaled. The normal matrix below is taken
        // from the result, so it includes the scale.
        if (form.base) model = model * glm::scale(Mat4(1), form.scale);
        const Instance inst{model, glm::transpose(glm::inverse(glm::mat3(model))), mat.color, mat.overlay,
                            Vec2(mat.lit ? 1.0f : 0.0f, form.base ? form.stretch : 0.0f)};
        // Only a mesh equal to the last one extends a batch: cube, cube, ball, cube make three
        // batches of 2, 1 and 1. Joining the last cube to the first two would draw it before the
        // ball and change how they blend.
        if (mat.color.a < 0.999f) {
            if (transparentBatches.empty() || transparentBatches.back().mesh != g)
                transparentBatches.push_back({g, static_cast<int>(transparent.size()), 0});
            ++transparentBatches.back().count;
            transparent.push_back(inst);
            continue;
        }
        // try_emplace stores the next free index only for a mesh not yet seen, so the index and
        // the push below stay in step. An index is kept, not a pointer, because the vector may
        // move as it grows.
        auto [it, added] = opaqueBatchOf.try_emplace(g, static_cast<int>(opaqueBatches.size()));
        if (added) opaqueBatches.push_back({g, 0, 0});
        ++opaqueBatches[static_cast<size_t>(it->second)].count;
        batchOf.push_back(it->second);
        instances.push_back(inst);
    }
    // Each opaque batch's instances together, in gathering order within it; then the transparent.
    int first = 0;
    // Turns counts into starts and sets each count back to 0, because the next loop uses it as a
    // write position and so counts it up again. Batches of 3 and 2 start at 0 and 3, and the
    // transparent instances follow at 5.
    for (MeshBatch& b : opaqueBatches) {
        b.first = first;
        first += b.count;
        b.count = 0;
    }
    sorted.resize(instances.size() + transparent.size());
    for (size_t i = 0; i < instances.size(); ++i) {
        MeshBatch& b = opaqueBatches[static_cast<size_t>(batchOf[i])];
        sorted[static_cast<size_t>(b.first + b.count++)] = instances[i];
    }
    std::copy(transparent.begin(), transparent.end(), sorted.begin() + first);
    for (MeshBatch& b : transparentBatches) b.first += first;
    if (sorted.empty()) return;
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sorted.size() * sizeof(Instance)), sorted.data(),
                  GL_STREAM_DRAW);
}

// Sets the uniforms shared by the opaque and transparent batches, which both rely on this one
// call. Without a light the key and fill are black and only the ambient remains, still dimmed on
// faces that look down because the default direction points down.
void GLRenderer::Impl::UseLit(const RenderQueue& q, const Mat4& viewProj) {
    gl.UseProgram(lit);
    gl.UniformMatrix4fv(uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    Vec3 lightDir(0, -1, 0), lightColor(0);
    if (q.light) {
        lightDir = Normalized(q.light->transform().forward());
        lightColor = Vec3(q.light->color.r, q.light->color.g, q.light->color.b) * q.light->intensity;
    }
    const float ai = RenderSettings::ambientIntensity();
    auto amb = [ai](const Color& c) { return Vec3(c.r, c.g, c.b) * ai; };
    const Vec3 skyLight = amb(RenderSettings::ambientSky()), eq = amb(RenderSettings::ambientEquator()),
               ground = amb(RenderSettings::ambientGround());
    gl.Uniform3fv(uLightDir, 1, glm::value_ptr(lightDir));
    gl.Uniform3fv(uLightColor, 1, glm::value_ptr(lightColor));
    gl.Uniform3fv(uAmbSky, 1, glm::value_ptr(skyLight));
    gl.Uniform3fv(uAmbEquator, 1, glm::value_ptr(eq));
    gl.Uniform3fv(uAmbGround, 1, glm::value_ptr(ground));
    // The fill comes from the key's other side across the view (the scene is watched along z),
    // low, at 0.4 of the key's strength, so the face the key misses is not left to the ambient.
    Vec3 fillDir(-lightDir.x, 0, lightDir.z);
    // A light pointing straight down has no sideways part to mirror, so x is used instead. The
    // next line then gives (1, -0.35, 0) normalised, about (0.94, -0.33, 0).
    fillDir = glm::length(fillDir) > 1e-4f ? Normalized(fillDir) : Vec3(1, 0, 0);
    fillDir = Normalized(fillDir + Vec3(0, -0.35f, 0));
    const Vec3 fillColor = lightColor * 0.4f;
    gl.Uniform3fv(uFillDir, 1, glm::value_ptr(fillDir));
    gl.Uniform3fv(uFillColor, 1, glm::value_ptr(fillColor));
}

// Points the ten instance attributes at the batch's part of the shared buffer, then draws. The
// start is put into the attribute offsets because neither GL ES 3.0 nor GL 3.3 core has a draw
// call with a base instance. The pointers live in the mesh's vertex array and must be set anew for
// each batch.
void GLRenderer::Impl::DrawBatches(const std::vector<MeshBatch>& batches) {
    for (const MeshBatch& b : batches) {
        gl.BindVertexArray(b.mesh->vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const auto at = [&](size_t offset) {
            return reinterpret_cast<void*>(static_cast<size_t>(b.first) * sizeof(Instance) + offset);
        };
        const GLsizei stride = sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            gl.VertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                                   at(offsetof(Instance, model) + c * sizeof(Vec4)));
        for (GLuint c = 0; c < 3; ++c)
            gl.VertexAttribPointer(kFirstInstanceAttribute + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                   at(offsetof(Instance, normal) + c * sizeof(Vec3)));
        gl.VertexAttribPointer(kFirstInstanceAttribute + 7, 4, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(Instance, color)));
        gl.VertexAttribPointer(kFirstInstanceAttribute + 8, 4, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(Instance, overlay)));
        gl.VertexAttribPointer(kFirstInstanceAttribute + 9, 2, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(Instance, params)));
        gl.DrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr, b.count);
        ++drawCalls;
        triangles += static_cast<long long>(b.mesh->count / 3) * b.count;
    }
}

// Draws a line as a ribbon turned to face the eye, with width and colour changing evenly by point
// number, not by length. Each side direction comes from the points before and after, so
// neighbouring quads compute the same edge at their shared point and leave no gap. Fewer than two
// points draw nothing.
void GLRenderer::Impl::Strip(const std::vector<Vec3>& pts, const Vec3& eye, float w0, float w1, const Color& c0,
                             const Color& c1) {
    if (pts.size() < 2) return;
    const float n = static_cast<float>(pts.size() - 1);
    auto side = [&](size_t i) {
        const Vec3 along = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        Vec3 s = Normalized(glm::cross(along, eye - pts[i]));
        return s;
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const float ta = static_cast<float>(i) / n, tb = static_cast<float>(i + 1) / n;
        const Vec3 sa = side(i) * (Lerp(w0, w1, ta) * 0.5f), sb = side(i + 1) * (Lerp(w0, w1, tb) * 0.5f);
        const Color ca = Color::Lerp(c0, c1, ta), cb = Color::Lerp(c0, c1, tb);
        AddQuad(pts[i] - sa, pts[i + 1] - sb, pts[i + 1] + sb, pts[i] + sa, ca, cb, cb, ca);
    }
}

// Draws the scene's flat, blended things through the sprite batch: shadows, lines, trails, labels
// and particles, each over those before. Depth is tested but not written, so opaque meshes hide
// them while they do not hide each other. It relies on Draw having turned depth testing on.
void GLRenderer::Impl::DrawEffects(const RenderQueue& q, const Camera& camera, const Mat4& viewProj) {
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    BeginBatch(viewProj);
    const Vec3 eye = q.eye, right = q.right, up = q.up;

    // Blob shadows lie on the ground, pulled slightly towards the camera so they win the depth test.
    UseSprite(discTex, false);
    for (size_t n = 0; n < q.shadows.size(); ++n) {
        const BlobShadow* s = q.shadows[n];
        const Vec3 p = q.shadowPositions[n];
        const float above = p.y - s->groundHeight;
        if (above < -0.05f) continue;
        // On the ground k is 1, giving full radius and opacity. Half way up fadeHeight it is 0.5,
        // giving 0.75 of the radius and half the opacity, and from fadeHeight up the shadow is
        // invisible. The 0.01 floor avoids a division by zero.
        const float k = Clamp01(1.0f - above / std::max(0.01f, s->fadeHeight));
        const float r = s->radius * (0.5f + 0.5f * k);
        const Color c(0, 0, 0, s->opacity * k);
        const Vec3 centre(p.x, s->groundHeight + 0.01f, p.z);
        AddQuad(centre + Vec3(-r, 0, -r), centre + Vec3(r, 0, -r), centre + Vec3(r, 0, r), centre + Vec3(-r, 0, r), c,
                c, c, c);
    }
    // The offset is read at draw time, so the shadows are flushed while it is on, and it goes off
    // before other quads are drawn.
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(-1, -4);
    Flush();
    gl.Disable(GL_POLYGON_OFFSET_FILL);

    UseSprite(whiteTex, false);
    for (LineRenderer* l : q.lines)
        Strip(l->WorldPositions(), eye, l->startWidth, l->endWidth, l->startColor, l->endColor);
    for (TrailRenderer* t : q.trails) {
        // While the trail emits, the object's present position is added in front once it has moved
        // from the newest point, so the ribbon reaches the object between stored points.
        std::vector<Vec3> pts;
        for (auto it = t->points().rbegin(); it != t->points().rend(); ++it) pts.push_back(it->position);
        // Newest point first, so the start width and colour sit at the object.
        if (!pts.empty() && glm::length(t->transform().position() - pts.front()) > 1e-4f && t->emitting)
            pts.insert(pts.begin(), t->transform().position());
        Strip(pts, eye, t->startWidth, t->endWidth, t->startColor, t->endColor);
    }

    for (size_t k = 0; k < q.labels.size(); ++k) {
        const TextLabel* label = q.labels[k];
        if (label->text.empty()) continue;
        const FontPtr font = label->ResolvedFont();
        UseFont(font);
        std::vector<Font::Quad> quads;
        const Vec2 block = font->Layout(label->text, label->characterSize, label->alignment, quads);
        Mat4 m = q.labelModels[k];
        const float lineHeight = label->characterSize * label->transform().lossyScale().y;
        // As Camera::PixelsPerUnitAt, from the camera as drawn.
        const float distance = -(q.view * m[3]).z;
        const float pixels = distance > 0 ? lineHeight * static_cast<float>(height) /
                                                (2.0f * distance * std::tan(glm::radians(camera.fieldOfView) * 0.5f))
                                          : 0.0f;
        // Text that would be 6 pixels high with a minimum of 12 is doubled. The scale is applied
        // on the right, so the label grows about its own origin. A label behind the eye has pixels
        // 0 and is left alone.
        if (pixels > 0 && pixels < label->minPixelHeight)
            m = m * glm::scale(Mat4(1), Vec3(label->minPixelHeight / pixels));
        // Layout measures y down from the top of the block; this turns it upwards and centres the
        // block on the label's origin.
        auto at = [&](float x, float y) { return Vec3(m * Vec4(x, block.y * 0.5f - y, 0, 1)); };
        for (const Font::Quad& g : quads)
            AddQuad(at(g.p0.x, g.p0.y), at(g.p1.x, g.p0.y), at(g.p1.x, g.p1.y), at(g.p0.x, g.p1.y), label->color,
                    label->color, label->color, label->color, g.uv0, g.uv1);
    }

    UseSprite(discTex, false);
    for (ParticleSystem* ps : q.particles)
        for (const ParticleSystem::Particle& p : ps->particles()) {
            const float h = ps->SizeOf(p) * 0.5f;
            const Color c = ps->ColorOf(p);
            const Vec3 r = right * h, u = up * h;
            AddQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c, c, c, c);
        }
    // Flushed before depth writes go back on, or the last quads would write depth.
    Flush();
    gl.DepthMask(GL_TRUE);
}

// Draws the 2D commands in list order, later ones over earlier, with depth testing off. Nothing is
// sorted here: a change of layer only resets the clip, so the list must arrive in layer order.
// Positions are in reference units; at scale 2 a target 1280 pixels wide is 640 units across.
void GLRenderer::Impl::DrawGui(const std::vector<Draw2D::Command>& gui) {
    if (gui.empty()) return;
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Reference units to clip space: x right, y down, origin top left.
    const float s = Screen::referenceScale();
    const Mat4 ortho =
        glm::ortho(0.0f, static_cast<float>(width) / s, static_cast<float>(height) / s, 0.0f, -1.0f, 1.0f);
    BeginBatch(ortho);
    int layer = gui.front().layer;
    // Flushes first, because waiting quads belong under the old clip. A negative width means no
    // clip. The box is rounded outwards to whole pixels and flipped, since GL's scissor starts at
    // the bottom: at scale 2 and height 720, y 10 to 60 becomes rows 20 to 120, so the scissor
    // starts at 600 and is 100 high.
    auto clip = [&](const Rect& r) {
        Flush();
        if (r.width < 0) {
            gl.Disable(GL_SCISSOR_TEST);
            return;
        }
        // Reference units (y down) to framebuffer pixels (y up).
        const int x0 = static_cast<int>(std::floor(r.x * s)), x1 = static_cast<int>(std::ceil(r.xMax() * s));
        const int y0 = static_cast<int>(std::floor(r.y * s)), y1 = static_cast<int>(std::ceil(r.yMax() * s));
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    for (const Draw2D::Command& c : gui) {
        if (c.layer != layer) {
            clip({0, 0, -1, -1}); // each layer starts unclipped
            layer = c.layer;
        }
        const Rect& r = c.rect;
        auto quad = [&](float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, const Color& color) {
            AddQuad(Vec3(x0, y0, 0), Vec3(x1, y0, 0), Vec3(x1, y1, 0), Vec3(x0, y1, 0), color, color, color, color, uv0,
                    uv1);
        };
        switch (c.kind) {
        case Draw2D::Command::Kind::Clip: clip(r); break;
        case Draw2D::Command::Kind::Rect:
            UseSprite(whiteTex, false);
            quad(r.x, r.y, r.x + r.width, r.y + r.height, Vec2(0), Vec2(1), c.color);
            break;
        case Draw2D::Command::Kind::Image:
            UseSprite(TextureFor(c.texture), false);
            quad(r.x, r.y, r.x + r.width, r.y + r.height, Vec2(c.uv.x, c.uv.y),
                 Vec2(c.uv.x + c.uv.width, c.uv.y + c.uv.height), c.color);
            break;
        case Draw2D::Command::Kind::Text: {
            std::vector<Font::Quad> quads;
            c.font->Layout(c.text, c.size, c.align, quads);
            // Draws all the glyphs once, moved by offset and cut at edge. Passes run from back to
            // front: shadow, outline, fill. A change of edge flushes the batch, while passes at
            // the same edge, such as a shadow without an outline and the fill, can share one draw.
            auto pass = [&](const Vec2& offset, const Color& color, float edge) {
                UseFont(c.font, edge);
                for (const Font::Quad& g : quads)
                    quad(r.x + offset.x + g.p0.x, r.y + offset.y + g.p0.y, r.x + offset.x + g.p1.x,
                         r.y + offset.y + g.p1.y, g.uv0, g.uv1, color);
            };
            const TextEffect& e = c.effect;
            const bool outlined = e.outlineWidth > 0 && e.outlineColor.a > 0;
            // When there is an outline the shadow is cut at this edge too, so it has the shape of
            // the whole outlined text.
            const float outerEdge = c.font->sdf() ? c.font->EdgeFor(e.outlineWidth, c.size) : 0.5f;
            if (e.shadowColor.a > 0 && (e.shadowOffset.x != 0 || e.shadowOffset.y != 0))
                pass(e.shadowOffset, e.shadowColor, outlined ? outerEdge : 0.5f);
            if (outlined) {
                if (c.font->sdf()) {
                    pass(Vec2(0), e.outlineColor, outerEdge);
                } else {
                    // Coverage fonts: the glyphs stamped around the text.
                    const float w = e.outlineWidth;
                    for (const Vec2 d : {Vec2(-w, 0), Vec2(w, 0), Vec2(0, -w), Vec2(0, w)})
                        pass(d, e.outlineColor, 0.5f);
                }
            }
            pass(Vec2(0), c.color, 0.5f);
            break;
        }
        }
    }
    Flush();
    // The scissor also limits blits and clears, so a clip left on would cut the resolve in Draw
    // and the next frame's clear.
    gl.Disable(GL_SCISSOR_TEST);
}

// Needs a current GL context. Entry points are loaded first, as all the rest calls through them;
// if that fails, it logs the missing name and returns with ok still false. If a shader fails, the
// textures and targets are still made, so Draw can clear and resolve a plain background.
GLRenderer::GLRenderer(ProcLoader loader, bool gles, int width, int height, int msaaSamples) : impl_(new Impl) {
    Impl& i = *impl_;
    i.gles = gles;
    i.width = std::max(1, width);
    i.height = std::max(1, height);
    const char* missing = nullptr;
    if (!loader || !i.gl.Load(loader, &missing)) {
        Log::Error(std::string("GLRenderer: GL function missing: ") + (missing ? missing : "no loader") +
                   "; drawing nothing");
        return;
    }
    i.gl.GetIntegerv(GL_MAX_SAMPLES, &i.maxSamples);
    i.samples = i.SamplesFor(msaaSamples);
    i.lit = i.Compile(kLitVS, kLitFS, "lit");
    i.sky = i.Compile(kSkyVS, kSkyFS, "sky");
    i.sprite = i.Compile(kSpriteVS, kSpriteFS, "sprite");
    if (!i.lit || !i.sky || !i.sprite) {
        Log::Error("GLRenderer: shaders unavailable; drawing the clear colour only");
    }
    i.uViewProj = i.gl.GetUniformLocation(i.lit, "uViewProj");
    i.uLightDir = i.gl.GetUniformLocation(i.lit, "uLightDir");
    i.uLightColor = i.gl.GetUniformLocation(i.lit, "uLightColor");
    i.uAmbSky = i.gl.GetUniformLocation(i.lit, "uAmbSky");
    i.uAmbEquator = i.gl.GetUniformLocation(i.lit, "uAmbEquator");
    i.uAmbGround = i.gl.GetUniformLocation(i.lit, "uAmbGround");
    i.uFillDir = i.gl.GetUniformLocation(i.lit, "uFillDir");
    i.uFillColor = i.gl.GetUniformLocation(i.lit, "uFillColor");
    i.gl.GenBuffers(1, &i.instanceVbo);

    i.gl.GenVertexArrays(1, &i.skyVao);
    i.gl.GenVertexArrays(1, &i.spriteVao);
    i.gl.GenBuffers(1, &i.spriteVbo);
    // The vertex array records this layout together with spriteVbo. Flush refills that same
    // buffer, so the layout stays valid and is set only here.
    i.gl.BindVertexArray(i.spriteVao);
    i.gl.BindBuffer(GL_ARRAY_BUFFER, i.spriteVbo);
    i.gl.EnableVertexAttribArray(0);
    i.gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                             reinterpret_cast<void*>(offsetof(SpriteVertex, pos)));
    i.gl.EnableVertexAttribArray(1);
    i.gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                             reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    i.gl.EnableVertexAttribArray(2);
    i.gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                             reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    i.gl.BindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    i.whiteTex = i.MakeTexture(1, 1, white, false, false);
    // A soft disc for particles and blob shadows.
    constexpr int kDisc = 64;
    std::vector<std::uint8_t> disc(kDisc * kDisc * 4, 255);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            const float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is full out to two thirds of the radius, then falls evenly to 0 at the edge:
            // at d 0.8 it is 0.6, or about 153. The colour stays white so that the quad's colour
            // tints it.
            disc[(y * kDisc + x) * 4 + 3] = static_cast<std::uint8_t>(255.0f * Clamp01((1.0f - d) * 3.0f));
        }
    i.discTex = i.MakeTexture(kDisc, kDisc, disc.data(), false, true);
    i.CreateTargets();
    i.ok = i.lit && i.sky && i.sprite;
    Screen::SetSize(i.width, i.height);
}

// The GL context must still be current. Entries for meshes that were never uploaded have zero
// names, which GL ignores.
GLRenderer::~GLRenderer() {
    Impl& i = *impl_;
    if (!i.gl.DeleteProgram) return;
    for (auto& [key, m] : i.meshes) {
        i.gl.DeleteVertexArrays(1, &m.vao);
        i.gl.DeleteBuffers(1, &m.vbo);
        i.gl.DeleteBuffers(1, &m.ibo);
    }
    for (auto& [key, t] : i.textures) i.gl.DeleteTextures(1, &t.id);
    i.gl.DeleteTextures(1, &i.whiteTex);
    i.gl.DeleteTextures(1, &i.discTex);
    i.gl.DeleteBuffers(1, &i.spriteVbo);
    i.gl.DeleteBuffers(1, &i.instanceVbo);
    i.gl.DeleteVertexArrays(1, &i.spriteVao);
    i.gl.DeleteVertexArrays(1, &i.skyVao);
    for (GLuint p : {i.lit, i.sky, i.sprite})
        if (p) i.gl.DeleteProgram(p);
    i.DestroyTargets();
}

bool GLRenderer::ok() const { return impl_->ok; }
int GLRenderer::width() const { return impl_->width; }
int GLRenderer::height() const { return impl_->height; }
int GLRenderer::msaaSamples() const { return impl_->samples; }

// Compares after clamping, so asking for 8 where the limit is 4 does nothing once 4 is in use. A
// real change rebuilds both targets, and the last picture is gone until the next Draw.
void GLRenderer::SetMsaaSamples(int samples) {
    Impl& i = *impl_;
    samples = i.SamplesFor(samples);
    if (samples == i.samples || !i.gl.GenFramebuffers) return;
    i.samples = samples;
    i.CreateTargets();
}

// Sizes below 1 become 1, which keeps the aspect ratio from dividing by zero. Screen is told even
// when nothing changed, but the targets are rebuilt only for a new size.
void GLRenderer::Resize(int width, int height) {
    Impl& i = *impl_;
    width = std::max(1, width);
    height = std::max(1, height);
    Screen::SetSize(width, height);
    if (width == i.width && height == i.height) return;
    i.width = width;
    i.height = height;
    if (i.gl.GenFramebuffers) i.CreateTargets();
}

// The order matters: glyphs enter the atlases before text is batched, opaque meshes write depth
// before blended ones test against it, and the GUI comes last, over everything. Without a camera
// only the GUI is drawn, and with failed shaders only the clear colour. glCalls is the growth of
// the shared counter, so it includes the clean-up below.
void GLRenderer::Draw(const RenderQueue& q, const std::vector<Draw2D::Command>& gui, RenderStats& stats) {
    Impl& i = *impl_;
    if (!i.gl.Clear) return;
    i.drawCalls = 0;
    i.triangles = 0;
    const unsigned long long callsBefore = gl::g_calls;
    i.PrepareText(q, gui);
    i.gl.BindFramebuffer(GL_FRAMEBUFFER, i.msaaFbo);
    i.gl.Viewport(0, 0, i.width, i.height);
    // A clear obeys the depth mask, so with writes off the old depth would survive.
    i.gl.DepthMask(GL_TRUE);
    const Color bg =
        q.camera && q.camera->clearFlags == Camera::Clear::SolidColor ? q.camera->backgroundColor : Color::Black();
    i.gl.ClearColor(bg.r, bg.g, bg.b, 1);
    i.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (i.ok && q.camera) {
        // Uses the queue's view, the same one PrepareMeshes culls with, so what is culled agrees
        // with what is drawn.
        const Mat4 viewProj = q.camera->ProjectionMatrix(static_cast<float>(i.width) / static_cast<float>(i.height)) *
                              q.view;
        if (q.camera->clearFlags == Camera::Clear::Sky) i.DrawSky(*q.camera, viewProj);
        i.gl.Enable(GL_DEPTH_TEST);
        i.gl.DepthFunc(GL_LEQUAL);
        i.gl.DepthMask(GL_TRUE);
        i.gl.Disable(GL_BLEND);
        i.gl.Disable(GL_CULL_FACE);
        i.PrepareMeshes(q, *q.camera);
        i.UseLit(q, viewProj);
        i.DrawBatches(i.opaqueBatches);
        i.gl.Enable(GL_BLEND);
        i.gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        i.gl.DepthMask(GL_FALSE);
        i.DrawBatches(i.transparentBatches);
        i.DrawEffects(q, *q.camera, viewProj);
    }
    if (i.ok) i.DrawGui(gui);
    // Resolve the multisampled frame; presenting and screenshots read the resolved copy.
    i.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, i.msaaFbo);
    i.gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, i.resolveFbo);
    // A multisample resolve in GL ES needs equal source and target rectangles, so any scaling is
    // left to Present.
    i.gl.BlitFramebuffer(0, 0, i.width, i.height, 0, 0, i.width, i.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    i.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    i.gl.BindVertexArray(0);

    // Drop GPU copies of meshes and images nobody holds any more.
    if (++i.frame % 120 == 0) {
        // The batches still hold pointers to these entries, but PrepareMeshes clears them before
        // they are used again. erase returns the next position, so the iterator steps on only when
        // nothing was erased.
        for (auto it = i.meshes.begin(); it != i.meshes.end();) {
            if (it->second.owner.expired()) {
                i.gl.DeleteVertexArrays(1, &it->second.vao);
                i.gl.DeleteBuffers(1, &it->second.vbo);
                i.gl.DeleteBuffers(1, &it->second.ibo);
                it = i.meshes.erase(it);
            } else ++it;
        }
        for (auto it = i.textures.begin(); it != i.textures.end();) {
            if (it->second.owner.expired()) {
                i.gl.DeleteTextures(1, &it->second.id);
                it = i.textures.erase(it);
            } else ++it;
        }
    }
    stats.drawCalls = i.drawCalls;
    stats.triangles = i.triangles;
    stats.glCalls = static_cast<long long>(gl::g_calls - callsBefore);
}

void GLRenderer::Finish() {
    if (impl_->gl.Finish) impl_->gl.Finish();
}

// Copies the resolved frame to the default framebuffer without drawing it again. A target size of
// 0 or less means the frame's own. Linear filtering is used only when the sizes differ, so an
// equal copy stays exact.
void GLRenderer::Present(int targetWidth, int targetHeight) {
    Impl& i = *impl_;
    if (!i.gl.BlitFramebuffer) return;
    const int w = targetWidth > 0 ? targetWidth : i.width, h = targetHeight > 0 ? targetHeight : i.height;
    i.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, i.resolveFbo);
    i.gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    i.gl.BlitFramebuffer(0, 0, i.width, i.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                         w == i.width && h == i.height ? GL_NEAREST : GL_LINEAR);
    i.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns RGBA rows from top to bottom without padding, width * height * 4 bytes, or zeros when
// ReadPixels is not loaded. It reads the resolved copy because GL cannot read pixels straight from
// a multisampled framebuffer.
std::vector<std::uint8_t> GLRenderer::ReadPixels() const {
    const Impl& i = *impl_;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(i.width) * i.height * 4, 0);
    if (!i.gl.ReadPixels) return pixels;
    i.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, i.resolveFbo);
    i.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    i.gl.ReadPixels(0, 0, i.width, i.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    i.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows start at the bottom.
    const size_t row = static_cast<size_t>(i.width) * 4;
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int y = 0; y < i.height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                         pixels.begin() + (i.height - 1 - y) * row);
    return pixels;
}

bool GLRenderer::SaveScreenshot(const std::string& path) const {
    return WritePng(path, impl_->width, impl_->height, ReadPixels());
}

} // namespace engine

/*
 * Holds a table of GL function pointers that is filled at run time, with a counter in front of
 * each call. One macro list names the entry points; it is expanded once to declare the table's
 * members and once, in Load, to fetch them. After loading, a member points at a small static
 * function that raises g_calls and then calls the driver's function kept beside it. The table must
 * therefore be loaded before it is called through, and the counter's growth over a frame is that
 * frame's number of calls.
 */
#pragma once
// Private to engine/render: the GL entry points the renderer uses, loaded at run time through the
// platform's loader (the same names exist in GL ES 3.0 and GL 3.3 core).
#include <GL/glcorearb.h>

namespace engine::gl {

// Each X(type, name) pair gives the pointer type from glcorearb.h and the function's name without
// its gl prefix. A new entry point needs only a pair here, since the declaration and the loading
// both come from this list, but it also becomes required: Load fails when the loader returns null
// for it.
#define BRAWLORA_GL_FUNCTIONS(X)                                                                   \
    X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
    X(PFNGLGETERRORPROC, GetError) X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLCLEARPROC, Clear)          \
    X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable)      \
    X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDEPTHFUNCPROC, DepthFunc) \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLCREATESHADERPROC, CreateShader)                \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLUSEPROGRAMPROC, UseProgram)                    \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)            \
    X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM3FVPROC, Uniform3fv)                            \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv) X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)              \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                          \
    X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f) \
    X(PFNGLDRAWELEMENTSPROC, DrawElements) X(PFNGLDRAWARRAYSPROC, DrawArrays)                      \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                       \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                           \
    X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)                      \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)              \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers) X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                 \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                     \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer) \
    X(PFNGLREADPIXELSPROC, ReadPixels) X(PFNGLREADBUFFERPROC, ReadBuffer) X(PFNGLFINISHPROC, Finish)      \
    X(PFNGLSCISSORPROC, Scissor)

// Every call through a loaded entry point is counted here (the renderer's frame statistics read it).
inline unsigned long long g_calls = 0;

// An entry point's counting stand-in: one per entry point (N tells them apart).
template <int N, class F>
struct Counted;
// Matching F as a function pointer recovers its result and argument types, so Call has the same
// signature and its address fits a member of type F. N matters because types repeat: GenBuffers
// and GenTextures are both void(GLsizei, GLuint*), and without it they would share one real
// pointer.
template <int N, class R, class... A>
struct Counted<N, R (*)(A...)> {
    // Static, so every Api object shares it and a later Load replaces the target for them all.
    static inline R (*real)(A...) = nullptr;
    static R Call(A... a) {
        ++g_calls;
        return real(a...);
    }
};

struct Api {
#define BRAWLORA_GL_DECLARE(type, name) type name = nullptr;
    BRAWLORA_GL_FUNCTIONS(BRAWLORA_GL_DECLARE)
#undef BRAWLORA_GL_DECLARE
    // Loads every entry point; false when one is missing.
    bool Load(void* (*loader)(const char*), const char** missing);
};

} // namespace engine::gl

/*
 * Draws the emulated screen through OpenGL in three stages that share one context, one program and
 * four textures. Create makes the context, fills the function table and has Build set up
 * everything that does not depend on the window's size. Replan fits the picture to the window and
 * uploads the taps for that size; it has to succeed before Present or ReadBack has anything valid
 * to draw with. Present then uploads only indices and palette, draws and swaps. Each texture keeps
 * its own texture unit throughout, so later code selects a unit and never binds again.
 */
#include "frontends/sdl/gl_presenter.h"

#include <SDL_opengl.h>

#include <array>
#include <string>

#include "display/emulated/vga_dac.h"
#include "frontends/render/picture_frag.h"
#include "frontends/sdl/gl_driver_kept.h"

// The table is filled by LoadAll while the context is current, and the presenter owns it for as
// long as it owns the context. A function added here needs its line in LoadAll too, or its pointer
// stays null.
struct GlFunctions {
  PFNGLACTIVETEXTUREPROC ActiveTexture;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
  void(APIENTRY* BindTexture)(GLenum, GLuint);
  void(APIENTRY* Clear)(GLbitfield);
  void(APIENTRY* ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLDELETESHADERPROC DeleteShader;
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*);
  void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  void(APIENTRY* GenTextures)(GLsizei, GLuint*);
  void(APIENTRY* GetIntegerv)(GLenum, GLint*);
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  const GLubyte*(APIENTRY* GetString)(GLenum);
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLLINKPROGRAMPROC LinkProgram;
  void(APIENTRY* PixelStorei)(GLenum, GLint);
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  PFNGLSHADERSOURCEPROC ShaderSource;
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                             const void*);
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint);
  void(APIENTRY* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                const void*);
  PFNGLUNIFORM1IPROC Uniform1i;
  PFNGLUNIFORM2FPROC Uniform2f;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
};

namespace {

// The looked-up address takes its type from the member it is stored in, so a wrong signature in
// the table would not be noticed here.
template <typename F>
bool Load(F& function, const char* name) {
  function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return function != nullptr;
}

// Stops at the first name that is not found and leaves the later pointers null, so after a false
// result the table must not be used at all.
bool LoadAll(GlFunctions& gl) {
  return Load(gl.ActiveTexture, "glActiveTexture") && Load(gl.AttachShader, "glAttachShader") &&
         Load(gl.BindAttribLocation, "glBindAttribLocation") &&
         Load(gl.BindTexture, "glBindTexture") && Load(gl.Clear, "glClear") &&
         Load(gl.ClearColor, "glClearColor") && Load(gl.CompileShader, "glCompileShader") &&
         Load(gl.CreateProgram, "glCreateProgram") && Load(gl.CreateShader, "glCreateShader") &&
         Load(gl.DeleteProgram, "glDeleteProgram") && Load(gl.DeleteShader, "glDeleteShader") &&
         Load(gl.DeleteTextures, "glDeleteTextures") && Load(gl.DrawArrays, "glDrawArrays") &&
         Load(gl.EnableVertexAttribArray, "glEnableVertexAttribArray") &&
         Load(gl.GenTextures, "glGenTextures") && Load(gl.GetIntegerv, "glGetIntegerv") &&
         Load(gl.GetProgramiv, "glGetProgramiv") &&
         Load(gl.GetProgramInfoLog, "glGetProgramInfoLog") &&
         Load(gl.GetShaderiv, "glGetShaderiv") && Load(gl.GetShaderInfoLog, "glGetShaderInfoLog") &&
         Load(gl.GetString, "glGetString") && Load(gl.GetUniformLocation, "glGetUniformLocation") &&
         Load(gl.LinkProgram, "glLinkProgram") && Load(gl.PixelStorei, "glPixelStorei") &&
         Load(gl.ReadPixels, "glReadPixels") && Load(gl.ShaderSource, "glShaderSource") &&
         Load(gl.TexImage2D, "glTexImage2D") && Load(gl.TexParameteri, "glTexParameteri") &&
         Load(gl.TexSubImage2D, "glTexSubImage2D") && Load(gl.Uniform1i, "glUniform1i") &&
         Load(gl.Uniform2f, "glUniform2f") && Load(gl.UseProgram, "glUseProgram") &&
         Load(gl.VertexAttribPointer, "glVertexAttribPointer") && Load(gl.Viewport, "glViewport");
}

// The corners are already in clip space and pass through unchanged; it is the viewport set in Draw
// that places them in the window.
constexpr const char* kVertexShader = R"(#version 120
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)";

// The GLSL of OpenGL 2.1, the first line of the picture's fragment shader
// (frontends/render/picture.frag) here.
constexpr const char* kGlslVersion = "#version 120\n";

// Bottom left, bottom right, top left, top right: in this order a triangle strip of four vertices
// covers the whole viewport. Build hands GL the address and not a copy, so the array has to
// outlive every draw.
constexpr GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};

// On success the caller owns the shader and has to delete it. On failure the log is read before
// the shader is deleted, since it goes with it; a log longer than 1023 characters is cut off,
// still with its closing zero.
Result<unsigned> Compile(const GlFunctions& gl, GLenum type, const char* text) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::array<char, 1024> log{};
    gl.GetShaderInfoLog(shader, log.size(), nullptr, log.data());
    gl.DeleteShader(shader);
    return WorldFailure(std::string("a shader does not compile: ") + log.data());
  }
  return unsigned{shader};
}

}  // namespace

Result<std::unique_ptr<GlPresenter>> GlPresenter::Create(SDL_Window* window,
                                                         std::string& renderer) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    return WorldFailure(std::string("no OpenGL context: ") + SDL_GetError());
  }
  KeepGlDriverLoaded();
  auto gl = std::make_unique<GlFunctions>();
  if (!LoadAll(*gl)) {
    // No presenter owns the context yet, so it is given back by hand; from the constructor on, the
    // destructor does it.
    SDL_GL_DeleteContext(context);
    return WorldFailure("OpenGL 2.1 is not there");
  }
  const GLubyte* name = gl->GetString(GL_RENDERER);
  renderer = name == nullptr ? "" : reinterpret_cast<const char*>(name);
  std::unique_ptr<GlPresenter> presenter(new GlPresenter(window, context, std::move(gl)));
  // A failure here destroys the half-built presenter on return, and the context with it.
  if (const Outcome built = presenter->Build(); !built) {
    return built.failure();
  }
  return presenter;
}

GlPresenter::GlPresenter(SDL_Window* window, SDL_GLContext context, std::unique_ptr<GlFunctions> gl)
    : window_(window), context_(context), gl_(std::move(gl)) {}

// Also runs after a Build that stopped early: texture names still 0 are ignored by
// glDeleteTextures, and the program is checked for. The context goes last, because the deletions
// before it need it.
GlPresenter::~GlPresenter() {
  const GLuint textures[] = {indices_, palette_, columns_, rows_};
  gl_->DeleteTextures(4, textures);
  if (program_ != 0) {
    gl_->DeleteProgram(program_);
  }
  SDL_GL_DeleteContext(context_);
}

Outcome GlPresenter::Build() {
  const GlFunctions& gl = *gl_;
  const Result<unsigned> vertex = Compile(gl, GL_VERTEX_SHADER, kVertexShader);
  if (!vertex) {
    return vertex.failure();
  }
  const std::string fragmentShader = std::string(kGlslVersion) + kPictureFragmentShader;
  const Result<unsigned> fragment = Compile(gl, GL_FRAGMENT_SHADER, fragmentShader.c_str());
  if (!fragment) {
    return fragment.failure();
  }
  program_ = gl.CreateProgram();
  gl.AttachShader(program_, *vertex);
  gl.AttachShader(program_, *fragment);
  // Takes effect only at the next link, so it has to come before LinkProgram. Location 0 is the
  // one the corner array is attached to below.
  gl.BindAttribLocation(program_, 0, "corner");
  gl.LinkProgram(program_);
  // Shaders still attached are only marked for deletion and go when the program does, so the
  // program's name is all there is to keep.
  gl.DeleteShader(*vertex);
  gl.DeleteShader(*fragment);
  GLint linked = 0;
  gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::array<char, 1024> log{};
    gl.GetProgramInfoLog(program_, log.size(), nullptr, log.data());
    return WorldFailure(std::string("the shaders do not link: ") + log.data());
  }
  // Uniform calls act on the program in use, here and in Replan. It stays in use from now on, so
  // Draw does not select it again.
  gl.UseProgram(program_);
  GLuint textures[4];
  gl.GenTextures(4, textures);
  indices_ = textures[0];
  palette_ = textures[1];
  columns_ = textures[2];
  rows_ = textures[3];
  const char* names[] = {"indices", "palette", "columns", "rows"};
  // Texture, sampler name and unit share one index, so the two lists must keep the same order.
  // Filtering has to be nearest because the texels are numbers, not colours: halfway between
  // palette indices 10 and 20 a linear filter would give 15, an unrelated colour. The default
  // minifying filter would also expect mipmaps, which are never made.
  for (int unit = 0; unit < 4; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, textures[unit]);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.Uniform1i(gl.GetUniformLocation(program_, names[unit]), unit);
  }
  // Rows are uploaded without padding between them. Rows read back are 4 bytes a pixel, so an
  // alignment of 4 adds none either, and ReadBack can count on w * 4 bytes a row.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ActiveTexture(GL_TEXTURE0);
  // Only reserves the storage; Present fills it, and the palette's below, with TexSubImage2D,
  // which needs a texture of this size to exist.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kScreenWidth, kScreenHeight, 0, GL_LUMINANCE,
                GL_UNSIGNED_BYTE, nullptr);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPaletteEntries, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                nullptr);
  gl.Uniform2f(gl.GetUniformLocation(program_, "source"), kScreenWidth, kScreenHeight);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
  gl.ClearColor(0, 0, 0, 1);
  return Done{};
}

// False means that there is nothing to draw: the window has no area, or the picture is too large
// for the tap textures. The window size, and in the second case the rectangle, are already the new
// ones by then while the taps are still the old, so drawing has to wait for a Replan that returns
// true.
bool GlPresenter::Replan() {
  SDL_GL_GetDrawableSize(window_, &windowW_, &windowH_);
  if (windowW_ <= 0 || windowH_ <= 0) {
    return false;
  }
  // The tap textures hold one texel for each destination column or row, so the rectangle's sides
  // are bound by the texture limit: with a limit of 2048, a picture 2880 wide is refused.
  GLint largest = 0;
  gl_->GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  rect_ = FitWithinLimit(windowW_, windowH_);
  if (rect_.w > largest || rect_.h > largest) {
    return false;
  }
  const std::vector<uint8_t> across =
      PictureScaler::TapTexels(PictureScaler::PlanAxis(kScreenWidth, rect_.w));
  const std::vector<uint8_t> down =
      PictureScaler::TapTexels(PictureScaler::PlanAxis(kScreenHeight, rect_.h));
  gl_->ActiveTexture(GL_TEXTURE2);
  // Allocated anew each time, since the width follows the window.
  gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rect_.w, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  across.data());
  gl_->ActiveTexture(GL_TEXTURE3);
  gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rect_.h, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, down.data());
  // GL counts rows from the bottom, the rectangle from the top: in a window 1000 high, y = 20 and
  // h = 900 give 80. Draw's viewport uses the same sum, and the two must agree.
  const GLint bottom = windowH_ - rect_.y - rect_.h;
  gl_->Uniform2f(gl_->GetUniformLocation(program_, "origin"), static_cast<GLfloat>(rect_.x),
                 static_cast<GLfloat>(bottom));
  gl_->Uniform2f(gl_->GetUniformLocation(program_, "size"), static_cast<GLfloat>(rect_.w),
                 static_cast<GLfloat>(rect_.h));
  return true;
}

void GlPresenter::Present(const Screen& screen) {
  const IndexedPicture picture = PictureToShow(screen);
  uint8_t colors[kPaletteEntries][4];
  // The palette is converted afresh for each picture, so a palette change shows even when the
  // indices stay the same.
  for (int e = 0; e < kPaletteEntries; ++e) {
    const DacColor& c = picture.palette->entry[e];
    colors[e][0] = DacLevelTo8Bit(c.red);
    colors[e][1] = DacLevelTo8Bit(c.green);
    colors[e][2] = DacLevelTo8Bit(c.blue);
    colors[e][3] = 0xFF;
  }
  gl_->ActiveTexture(GL_TEXTURE0);
  gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kScreenWidth, kScreenHeight, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, picture.pixels);
  gl_->ActiveTexture(GL_TEXTURE1);
  gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteEntries, 1, GL_RGBA, GL_UNSIGNED_BYTE, colors);
  Draw();
  SDL_GL_SwapWindow(window_);
}

void GlPresenter::Draw() {
  gl_->Viewport(0, 0, windowW_, windowH_);
  // Blackens the whole window, so that the bars beside the picture hold nothing left over from
  // earlier frames.
  gl_->Clear(GL_COLOR_BUFFER_BIT);
  gl_->Viewport(rect_.x, windowH_ - rect_.y - rect_.h, rect_.w, rect_.h);
  gl_->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Returns the picture alone, without the bars, top row first, each pixel as 0x00RRGGBB. It does
// not swap, so the window keeps showing what it showed.
std::vector<uint32_t> GlPresenter::ReadBack() {
  // What was swapped out is gone: the same textures are drawn again.
  Draw();
  std::vector<uint8_t> rgba(static_cast<size_t>(rect_.w) * static_cast<size_t>(rect_.h) * 4);
  gl_->ReadPixels(rect_.x, windowH_ - rect_.y - rect_.h, rect_.w, rect_.h, GL_RGBA,
                  GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> pixels(static_cast<size_t>(rect_.w) * static_cast<size_t>(rect_.h));
  for (int y = 0; y < rect_.h; ++y) {
    // ReadPixels delivers the bottom row first, so the rows are turned over: at a height of 600, y
    // = 0 takes row 599.
    const uint8_t* row = rgba.data() + static_cast<size_t>(rect_.h - 1 - y) * rect_.w * 4;
    for (int x = 0; x < rect_.w; ++x) {
      const uint8_t* p = row + x * 4;
      // Bytes 0x12, 0x34, 0x56 become 0x123456; alpha is dropped.
      pixels[static_cast<size_t>(y) * rect_.w + x] =
          static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
  }
  return pixels;
}

// With an interval of 1 the swap in Present is tied to the vertical retrace, with 0 it happens at
// once. The setting belongs to the current context, so it can be made only after Create.
void GlPresenter::WaitForRefresh(bool wait) {
  SDL_GL_SetSwapInterval(wait ? 1 : 0);
}

#include "frontends/web/page.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, JsPresent, (const uint8_t* rgba, int w, int h), {
  advertPage.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
});

EM_ASYNC_JS(void, JsWaitForAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_JS(void, JsStandardOutput, (const char* utf8, size_t size), {
  advertPage.standardOutput(UTF8ToString(utf8, size));
});

EM_JS(void, JsEnded, (int code), {
  advertPage.ended(code);
});

EM_JS(void, JsRefused, (const char* message), {
  advertPage.refused(UTF8ToString(message));
});
// clang-format on

namespace page {

void Present(const uint8_t* rgba, int w, int h) {
  JsPresent(rgba, w, h);
}
void WaitForAnimationFrame() {
  JsWaitForAnimationFrame();
}
void StandardOutput(const char* utf8, size_t size) {
  JsStandardOutput(utf8, size);
}
void Ended(int code) {
  JsEnded(code);
}
void Refused(const char* message) {
  JsRefused(message);
}

}  // namespace page

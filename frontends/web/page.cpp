/*
 * Carries pictures, keys, waits and words between the C++ program and the page's JavaScript
 * objects. EM_JS bodies run at once and return, while the EM_ASYNC_JS ones suspend the C++ caller
 * until their promise settles and the browser goes on meanwhile. Pointers arrive as byte offsets
 * into HEAPU8, so the functions in the page namespace break rectangles, bools and strings down to
 * plain numbers and build results back up. Given words take three steps: count, size, then bytes.
 */
#include "frontends/web/page.h"

#include <emscripten/emscripten.h>

#include <vector>

// clang-format off
EM_JS(void, JsPresent, (const uint8_t* rgba, int w, int h, int x, int y, int cw, int ch), {
  advertPage.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h, x, y, cw, ch);
});

EM_JS(int, JsScalesItself, (), {
  return advertPage.scalesItself() ? 1 : 0;
});

// There is one 4-byte tap for each destination column and row, so a picture 640 wide reads 2560
// bytes from columns. subarray makes a view of the program's memory, not a copy.
EM_JS(void, JsPlanScaling, (int canvasW, int canvasH, int x, int y, int w, int h,
                            const uint8_t* columns, const uint8_t* rows, int sourceW, int sourceH), {
  advertPage.planScaling(canvasW, canvasH, x, y, w, h, HEAPU8.subarray(columns, columns + w * 4),
                         HEAPU8.subarray(rows, rows + h * 4), sourceW, sourceH);
});

// One byte for each source pixel, and 1024 bytes for 256 colors of 4 bytes each.
EM_JS(void, JsPresentSource, (const uint8_t* indices, int sourceW, int sourceH, const uint8_t* colors), {
  advertPage.presentSource(HEAPU8.subarray(indices, indices + sourceW * sourceH), sourceW, sourceH,
                           HEAPU8.subarray(colors, colors + 1024));
});

EM_ASYNC_JS(void, JsWaitForAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_ASYNC_JS(void, JsWaitMilliseconds, (double milliseconds), {
  await new Promise(resolve => setTimeout(resolve, milliseconds));
});

EM_JS(int, JsBrowsersKey, (const char* code, int ctrl, int meta), {
  return advertEarly.browsersKey(UTF8ToString(code), ctrl !== 0, meta !== 0) ? 1 : 0;
});

EM_JS(void, JsStarted, (char* code, int size), {
  stringToUTF8(advertPage.started(), code, size);
});

// Awaits a promise rather than an event, so a request made before this call is not missed.
EM_ASYNC_JS(void, JsWaitForPlay, (), {
  await advertPage.playAsked;
});

EM_JS(int, JsRestDue, (), {
  return advertPage.restDue() ? 1 : 0;
});

EM_ASYNC_JS(void, JsRestUntilActivity, (), {
  await advertPage.restUntilActivity();
});

// The size bounds the read, so the text needs no NUL at its end.
EM_JS(void, JsStandardOutput, (const char* utf8, size_t size), {
  advertPage.standardOutput(UTF8ToString(utf8, size));
});

EM_JS(void, JsEnded, (int code), {
  advertPage.ended(code);
});

EM_JS(void, JsRefused, (const char* message), {
  advertPage.refused(UTF8ToString(message));
});

// The given words as lists: 0 the upper message's pieces, 1 the lower's,
// 2 the closing lines. A text's size is its UTF-8 bytes, any NUL among
// them, which the check then refuses as it refuses any control character.
EM_JS(int, JsGivenTextCount, (int list), {
  const texts = advertPage.givenTexts();
  return texts === null ? -1 : texts[list].length;
});

EM_JS(int, JsGivenTextSize, (int list, int i), {
  return lengthBytesUTF8(advertPage.givenTexts()[list][i]);
});

EM_JS(void, JsGivenText, (int list, int i, char* into, int size), {
  stringToUTF8(advertPage.givenTexts()[list][i], into, size);
});
// clang-format on

namespace page {

void Present(const uint8_t* rgba, int w, int h, const PictureRect& changed) {
  JsPresent(rgba, w, h, changed.x, changed.y, changed.w, changed.h);
}
bool ScalesItself() {
  return JsScalesItself() != 0;
}
void PlanScaling(int canvasW, int canvasH, const PictureRect& rect, const uint8_t* columns,
                 const uint8_t* rows, int sourceW, int sourceH) {
  JsPlanScaling(canvasW, canvasH, rect.x, rect.y, rect.w, rect.h, columns, rows, sourceW, sourceH);
}
void PresentSource(const uint8_t* indices, int sourceW, int sourceH, const uint8_t* colors) {
  JsPresentSource(indices, sourceW, sourceH, colors);
}
void WaitForAnimationFrame() {
  JsWaitForAnimationFrame();
}
void WaitMilliseconds(double milliseconds) {
  JsWaitMilliseconds(milliseconds);
}
bool BrowsersKey(const char* code, bool ctrl, bool meta) {
  return JsBrowsersKey(code, ctrl ? 1 : 0, meta ? 1 : 0) != 0;
}
std::string Started() {
  // KeyboardEvent.code names are short ASCII words: longer is no key of ours.
  char code[32] = {};
  // stringToUTF8 writes at most 31 bytes and a NUL here, so the result is terminated even when
  // cut.
  JsStarted(code, sizeof code);
  return code;
}
void WaitForPlay() {
  JsWaitForPlay();
}
bool RestDue() {
  return JsRestDue() != 0;
}
void RestUntilActivity() {
  JsRestUntilActivity();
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

namespace {

std::vector<std::string> GivenList(int list) {
  std::vector<std::string> texts;
  const int count = JsGivenTextCount(list);
  for (int i = 0; i < count; ++i) {
    const int size = JsGivenTextSize(list, i);
    // For "é", size is 2 and the buffer 3 bytes; the resize below drops the NUL again. Cutting by
    // the counted size, not at the first NUL, keeps a NUL inside the text.
    std::string text(static_cast<size_t>(size) + 1, '\0');  // and the NUL it writes
    JsGivenText(list, i, text.data(), size + 1);
    text.resize(static_cast<size_t>(size));
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

std::optional<BoardTexts> GivenTexts() {
  // A count of -1 means no words were given, which differs from an empty list: that still yields a
  // BoardTexts for the caller to check.
  if (JsGivenTextCount(0) < 0) {
    return std::nullopt;
  }
  BoardTexts texts;
  texts.upper = GivenList(0);
  texts.lower = GivenList(1);
  const std::vector<std::string> closing = GivenList(2);
  // Bounded by the list's length too, so a single closing line leaves closing[1] as it was
  // initialised.
  for (size_t l = 0; l < 2 && l < closing.size(); ++l) {
    texts.closing[l] = closing[l];
  }
  return texts;
}

}  // namespace page

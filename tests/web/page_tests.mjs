// The web page in the system's Chromium, headless, driven by puppeteer-core:
// its pictures against the native advert's, a real key through to the text
// screen, the rate of retraces, and a page that fetches only its own files
// and logs no error; then a table of the conditions a page meets (opened
// from a file, no WebAssembly, no JavaScript, ...), each judged by what a
// user sees, in Chromium and, where it is installed, Firefox: among them
// a board's own words, in the address, in the maker page (make.html) and
// in the page of one file that advert-make writes.
//
//   node page_tests.mjs SITE_DIR ADVERT_DUMP ADVERT_RECORD ADVERT_MAKE
//
// CHROMIUM names the browser when it is not /usr/bin/chromium or on PATH;
// FIREFOX names Firefox when it is not /usr/bin/firefox-esr (FIREFOX=none
// leaves it out). ONLY=words runs only the cases whose names hold them.
// Each case prints ok or FAIL with its name; the exit code is the number
// of failures.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { findChromium, findFirefox, launchChromium, launchFirefox, serveSite } from "./chromium_page.mjs";
import { decodePng } from "./png.mjs";

const [siteDir, advertDump, advertRecord, advertMake] = process.argv.slice(2);
if (!siteDir || !advertDump || !advertRecord || !advertMake) {
  console.error("usage: node page_tests.mjs SITE_DIR ADVERT_DUMP ADVERT_RECORD ADVERT_MAKE");
  process.exit(2);
}
if (!existsSync(join(siteDir, "advert.wasm"))) {
  console.error(`no site in ${siteDir}: build it first (cmake --build --preset web)`);
  process.exit(2);
}
const chromium = findChromium();
if (chromium === null) {
  console.error("Chromium is missing: install Debian's chromium package, or set CHROMIUM");
  process.exit(2);
}
const server = await serveSite(siteDir);
const origin = server.origin;
const browser = await launchChromium(chromium);

// A browser without WebGL, where the page draws through the canvas's 2D
// context the pixels of the program's own scaler, which the cases below
// read back.
const kNoWebGl = `{
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/.test(type) ? null : get.call(this, type, ...rest);
  };
}`;

// Here WebGL is Chromium's software GL, which the page leaves alone as
// too slow; the WebGL cases take it as if it were a GPU's.
const kSoftwareGlTaken = `{
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, options) {
    return get.call(this, type, /webgl/.test(type) ? { ...options, failIfMajorPerformanceCaveat: false } : options);
  };
  const extension = WebGLRenderingContext.prototype.getExtension;
  WebGLRenderingContext.prototype.getExtension = function (name) {
    return name === "WEBGL_debug_renderer_info" ? null : extension.call(this, name);
  };
}`;

const problems = [];  // console errors and foreign requests, from every page
async function open(query, viewport = { width: 1280, height: 960 }, { webGl = false } = {}) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(webGl ? kSoftwareGlTaken : kNoWebGl);
  // The GL driver's notes on the screenshots' read-backs are the browser's, not the page's.
  page.on("console", (m) => {
    if ((m.type() === "error" || m.type() === "warn") && !m.text().includes("GL Driver Message")) {
      problems.push(`console ${m.type()}: ${m.text()}`);
    }
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("request", (r) => { if (!r.url().startsWith(origin + "/")) problems.push(`request for ${r.url()}`); });
  page.on("requestfailed", (r) => problems.push(`failed request for ${r.url()}`));
  await page.setViewport(viewport);
  await page.goto(`${origin}/${query}`, { waitUntil: "load" });
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What a user sees: the screenshot (and, further down, the visible text).
async function screenshot(page) {
  return decodePng(Buffer.from(await page.screenshot({ encoding: "base64" }), "base64"));
}

// The native picture after N column steps, as RGBA; with the words of a
// texts file, where one is named.
function nativePicture(steps, texts = null) {
  const dump = execFileSync(advertDump, [...(texts ? ["--texts", texts] : []), String(steps)]);
  const level = (v) => (v << 2) | (v >> 4);
  const rgba = new Uint8Array(320 * 200 * 4);
  for (let i = 0; i < 64000; ++i) {
    const e = 64000 + 3 * dump[i];
    rgba.set([level(dump[e]), level(dump[e + 1]), level(dump[e + 2]), 255], 4 * i);
  }
  return rgba;
}

// The native closing lines, as text with line feeds.
let closingLines = null;
function nativeClosingLines() {
  if (closingLines !== null) return closingLines;
  const dir = mkdtempSync(join(tmpdir(), "advert-web-"));
  try {
    execFileSync(advertRecord, ["--key-at-step", "5", "--closing-lines", join(dir, "lines"), join(dir, "run.raw")]);
    closingLines = execFileSync("python3", ["-c", "import sys; sys.stdout.write(open(sys.argv[1], 'rb').read().decode('cp437').replace('\\r', ''))", join(dir, "lines")]).toString();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  return closingLines;
}

function firstDifference(a, b, width) {
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) {
      const p = i >> 2;
      return `first difference at (${p % width}, ${Math.floor(p / width)}): ${a[i]} against ${b[i]}`;
    }
  }
  return null;
}

let failures = 0;
async function check(name, body) {
  if (process.env.ONLY && !name.includes(process.env.ONLY)) return;  // ONLY=words runs those cases alone
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    ++failures;
    console.log(`FAIL ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// Steps 1160 and 1460 show the board's two dial-up numbers in the upper band.
for (const [n, steps] of [0, 100, 1160, 1460, 1904].entries()) {
  await check(`step ${steps}: the picture is the native one, 5 x 6 pixels each at 1600 x 1200${n % 2 ? "" : " (800 x 600 at 2 device pixels to one)"}`, async () => {
    // Half of them on a display of two device pixels to the CSS pixel:
    // the canvas is as sharp there.
    const viewport = n % 2 ? { width: 1600, height: 1200 } : { width: 800, height: 600, deviceScaleFactor: 2 };
    const page = await open(`?step=${steps}`, viewport);
    const native = nativePicture(steps);
    // Each pixel 5 x 6 screen pixels, nothing blended: every screen pixel
    // is its pixel's own colour.
    const scaled = await page.evaluate(() => {
      const c = document.getElementById("screen");
      if (c.width !== 1600 || c.height !== 1200) throw new Error(`the canvas is ${c.width} x ${c.height}`);
      return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
    });
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        for (let d = 0; d < 30; ++d) {
          const dx = d % 5, dy = Math.floor(d / 5);
          const at = ((y * 6 + dy) * 1600 + x * 5 + dx) * 4;
          const want = (y * 320 + x) * 4;
          for (let c = 0; c < 3; ++c) {
            if (scaled[at + c] !== native[want + c]) {
              throw new Error(`pixel (${x}, ${y}) at +(${dx}, ${dy}) is ${scaled.slice(at, at + 3)}, ` +
                              `not ${native.slice(want, want + 3)}`);
            }
          }
        }
      }
    }
    await page.close();
  });
}

// The GPU's picture is the software scaler's, pixel for pixel, at a size
// that blends seams both ways and at one of whole multiples.
for (const viewport of [{ width: 1366, height: 768 }, { width: 1600, height: 1200 }]) {
  await check(`WebGL at ${viewport.width} x ${viewport.height}: the same picture as the software scaler`, async () => {
    for (const steps of [100, 1160]) {
      const gpu = await open(`?step=${steps}`, viewport, { webGl: true });
      expect(await gpu.evaluate(() => advertPage.scalesItself()), "the page has no WebGL here");
      const soft = await open(`?step=${steps}`, viewport);
      expect(!(await soft.evaluate(() => advertPage.scalesItself())), "the page without WebGL still scales itself");
      const [a, b] = [await screenshot(gpu), await screenshot(soft)];
      const difference = firstDifference(a.rgba, b.rgba, a.width);
      expect(difference === null, `step ${steps}: ${difference} (WebGL against the scaler)`);
      await gpu.close();
      await soft.close();
    }
  });
}

await check("a bad step is refused with a message, not run", async () => {
  const page = await browser.newPage();
  await page.goto(`${origin}/?step=12x`, { waitUntil: "load" });
  await page.waitForFunction(() => !document.getElementById("refused").hidden, { timeout: 10000 });
  const text = await page.$eval("#refused", (e) => e.textContent);
  expect(text.includes("column steps"), text);
  await page.close();
  problems.splice(0, problems.length, ...problems.filter((p) => !p.includes("column steps")));
});

await check("retraces come at 70.086 Hz, every one lived through", async () => {
  const page = await open("");
  const sample = () => page.evaluate(() => [performance.now(), Module._advert_newest_retrace(),
                                             Module._advert_retraces_shown(), advertPage.timing.presented]);
  await sleep(500);
  const [t0, newest0, shown0, presented0] = await sample();
  await sleep(3000);
  const [t1, newest1, shown1, presented1] = await sample();
  const rate = ((newest1 - newest0) * 1000) / (t1 - t0);
  expect(Math.abs(rate / 70.086 - 1) < 0.01, `${rate.toFixed(3)} retraces a second`);
  expect(shown1 - shown0 === newest1 - newest0, `${newest1 - newest0} retraces came, ${shown1 - shown0} were lived through`);
  const pictures = ((presented1 - presented0) * 1000) / (t1 - t0);
  console.log(`     ${rate.toFixed(3)} retraces and ${pictures.toFixed(1)} pictures a second`);
  await page.close();
});

await check("after a stall the clock jumps to the present, with no burst of catch-up", async () => {
  const page = await open("");
  await sleep(1500);
  const sample = () => page.evaluate(() => [Module._advert_newest_retrace(), Module._advert_retraces_shown()]);
  const [newest0, shown0] = await sample();
  await page.evaluate(() => { const t = performance.now(); while (performance.now() - t < 700); });
  await sleep(100);
  const [newest1, shown1] = await sample();
  // 0.8 s is 56 retraces; of those the page can have run only the few
  // before and after the stall.
  expect(newest1 - newest0 >= 50, `${newest1 - newest0} retraces on`);
  expect(shown1 - shown0 <= 20, `${shown1 - shown0} retraces lived through`);
  await page.close();
});

await check("a key: the fade-out, then the text screen with the native closing lines", async () => {
  const page = await open("");
  await sleep(1500);  // past the fade-in
  const atKey = await page.evaluate(() => Module._advert_newest_retrace());
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(() => document.getElementById("after").classList.contains("shown"), { timeout: 5000 });
  const atEnd = await page.evaluate(() => Module._advert_newest_retrace());
  expect(atEnd - atKey >= 64, `the run ended ${atEnd - atKey} retraces after the key`);

  const native = nativeClosingLines();
  const shown = await page.$eval("#closing-lines", (e) => e.textContent);
  expect(shown === native, `the page shows ${JSON.stringify(shown)}, the advert writes ${JSON.stringify(native)}`);

  // The text screen at 1280 x 960: each of its 25 rows is 38.4 pixels
  // high. The two lines in light grey on rows 0 and 1; below them nothing
  // but the cursor, under the third.
  const screen = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const lit = (y0, y1, level) => {
      let n = 0;
      for (let y = y0; y < y1; ++y) for (let x = 0; x < c.width; ++x) if (data[(y * c.width + x) * 4] > level) ++n;
      return n;
    };
    return { w: c.width, h: c.height, lines: lit(0, 77, 160), below: lit(116, 960, 8),
             grey: data[(10 * c.width + 0) * 4 + 1] };
  });
  expect(screen.w === 1280 && screen.h === 960, `the canvas is ${screen.w} x ${screen.h}`);
  expect(screen.lines > 2000 && screen.below === 0, JSON.stringify(screen));
  await page.screenshot({ path: join(tmpdir(), "advert-web-text-screen.png") });
  await page.close();
});

await check("the full-screen button makes the page full screen and is not a key", async () => {
  const page = await open("");
  await sleep(1000);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
  await sleep(300);
  const ended = await page.evaluate(() => document.getElementById("after").classList.contains("shown"));
  expect(!ended, "the click on the button ended the advert");
  const focused = await page.evaluate(() => document.activeElement.id);
  expect(focused === "screen", `focus is on ${focused}, not the picture`);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("after").classList.contains("shown"), { timeout: 5000 });
  await page.close();
});

await check("a tap on the picture ends the advert too", async () => {
  const page = await open("", { width: 390, height: 844, isMobile: true, hasTouch: true });
  await sleep(1000);
  await page.tap("#screen");
  await page.waitForFunction(() => document.getElementById("after").classList.contains("shown"), { timeout: 5000 });
  await page.screenshot({ path: join(tmpdir(), "advert-web-phone.png") });
  await page.close();
});

await check("the page logs no error and fetches nothing but its own files", async () => {
  expect(problems.length === 0, problems.join("; "));
});

const visibleText = (page) => page.evaluate(() => document.body.innerText);

// The screenshot of a page of 800 x 600 at two device pixels to one is
// the native picture after `steps` column steps, each pixel 5 x 6, but
// where the page's controls and bars stand over it.
const kShotViewport = { width: 800, height: 600, deviceScaleFactor: 2 };
async function showsNativeStep(page, steps, texts = null) {
  const shot = await screenshot(page);
  expect(shot.width === 1600 && shot.height === 1200, `a screenshot of ${shot.width} x ${shot.height}`);
  const over = await page.$$eval("#controls, #still, #after", (all) => all.flatMap((e) => {
    const r = e.getBoundingClientRect();
    return getComputedStyle(e).opacity === "0" || r.width === 0
      ? [] : [[Math.floor(r.left), Math.floor(r.top), Math.ceil(r.right), Math.ceil(r.bottom)]];
  }));
  const covered = (x, y) => over.some((b) => x >= 2 * b[0] && x < 2 * b[2] && y >= 2 * b[1] && y < 2 * b[3]);
  const native = nativePicture(steps, texts);
  for (let y = 0; y < 1200; ++y) {
    for (let x = 0; x < 1600; ++x) {
      if (covered(x, y)) continue;
      const at = (y * 1600 + x) * 4, want = (Math.floor(y / 6) * 320 + Math.floor(x / 5)) * 4;
      for (let c = 0; c < 3; ++c) {
        if (shot.rgba[at + c] !== native[want + c]) {
          throw new Error(`the screen at (${x}, ${y}) is ${shot.rgba.slice(at, at + 3)}, ` +
                          `not ${native.slice(want, want + 3)}`);
        }
      }
    }
  }
}

// The page says why in its own words, the closing lines below to read.
async function saysWhy(page, words) {
  const text = await visibleText(page);
  expect(text.includes(words), `the page says ${JSON.stringify(text)}`);
  for (const line of nativeClosingLines().trim().split("\n")) {
    expect(text.includes(line), `the closing line ${JSON.stringify(line)} is not on the page: ${JSON.stringify(text)}`);
  }
}

const shown = (id) => `document.getElementById("${id}").classList.contains("shown")`;
const focusedText = (page) => page.evaluate(() => document.activeElement.textContent);

// A key ends the run; then the browser has its keys again, "Watch again"
// has the focus, the canvas says what it shows, and the button plays it.
async function keysAfterTheEnd(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await sleep(500);
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  expect(await focusedText(page) === "Watch again", `the focus is on ${JSON.stringify(await focusedText(page))}`);
  const label = await page.$eval("#screen", (e) => e.getAttribute("aria-label"));
  expect(label.includes("text screen") && !label.includes("Press"), `the picture is labelled ${JSON.stringify(label)}`);
  await page.evaluate(() => {
    window.cancelled = [];
    window.addEventListener("keydown", (e) => setTimeout(() => e.defaultPrevented && cancelled.push(e.key)));
  });
  for (const key of ["Escape", "ArrowDown", "PageDown", "Home", "KeyA", "Tab"]) await page.keyboard.press(key);
  await sleep(100);
  const cancelled = await page.evaluate(() => cancelled);
  expect(cancelled.length === 0, `the page cancelled ${cancelled.join(", ")}`);
  expect(await focusedText(page) !== "Watch again", "Tab left the focus on Watch again");
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#again")]);
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null && !document.getElementById("after").classList.contains("shown"),
                             { timeout: 10000 });
}

// Less motion asked for: the page holds a still picture, the same a while
// later, with a button that plays the advert.
async function stillUntilPlayed(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await showsNativeStep(page, 1160);
  await sleep(1000);
  await showsNativeStep(page, 1160);
  expect(await focusedText(page) === "Play the advert", `the focus is on ${JSON.stringify(await focusedText(page))}`);
  expect((await visibleText(page)).includes("less motion"), "the page does not say why it is still");
  await page.click("#play");
  await sleep(1500);
  const first = await screenshot(page);
  await sleep(300);
  const second = await screenshot(page);
  expect(firstDifference(first.rgba, second.rgba, first.width) !== null, "the picture did not move after Play");
  expect(!(await visibleText(page)).includes("less motion"), "the still's bar stayed after Play");
}

// On a slow link: a word that the page is loading, and a key pressed
// before the first picture ends the advert once it runs.
async function keyBeforeTheFirstPicture(page) {
  await sleep(700);
  expect(await page.evaluate(() => advertPage.timing.firstPicture === null), "the picture came before the key");
  expect((await visibleText(page)).includes("Loading"), "the page gives no sign of loading");
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(shown("after"), { timeout: 10000 });
  const text = await visibleText(page);
  expect(text.includes(nativeClosingLines().split("\n")[0]), `the page says ${JSON.stringify(text)}`);
  expect(!text.includes("Loading"), "the loading sign stayed");
}

// Two device pixels to one where there was one, with no resize: the canvas
// follows, as sharp as ever.
async function followsThePixelRatio(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.setViewport(kShotViewport);
  await sleep(500);
  await showsNativeStep(page, 1160);
}

// The focus ring shows where the keys go: around Watch again after the end.
async function ringAroundWatchAgain(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  await sleep(300);
  const box = await page.$eval("#again", (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
  const shot = await screenshot(page);
  let ring = 0;
  for (let y = Math.floor(box[1]) - 6; y < box[3] + 6; ++y) {
    for (let x = Math.floor(box[0]) - 6; x < box[2] + 6; ++x) {
      const at = (y * shot.width + x) * 4;
      ring += shot.rgba[at] === 0x88 && shot.rgba[at + 1] === 0xcc && shot.rgba[at + 2] === 0xff;
    }
  }
  expect(ring > 2 * (box[2] - box[0]), `${ring} pixels of the focus ring around Watch again`);
}

// On a phone the closing lines keep to one line each.
async function linesWholeOnAPhone(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.tap("#screen");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  const lines = await page.$eval("#closing-lines", (e) => {
    const range = document.createRange();
    range.selectNodeContents(e);
    const rects = [...range.getClientRects()];
    return { tops: new Set(rects.map((r) => Math.round(r.top))).size, right: Math.max(...rects.map((r) => r.right)) };
  });
  const expected = nativeClosingLines().trim().split("\n").length;
  expect(lines.tops === expected, `the ${expected} closing lines take ${lines.tops} lines`);
  expect(lines.right <= 390, `the lines reach ${lines.right} px on a screen of 390`);
}

// A link so slow that the page's own scripts are still coming after its
// head has run: the canvas is there, page.js has not run yet.
async function beforeThePageScripts(page) {
  await page.waitForFunction(() => document.getElementById("screen") !== null && typeof advertPage === "undefined",
                             { timeout: 10000, polling: 20 });
}

// A key pressed then is kept like any early key: it ends the advert once
// it runs.
async function keyBeforeThePageScripts(page) {
  await beforeThePageScripts(page);
  await page.keyboard.press("KeyQ");
  expect(await page.evaluate(() => typeof advertPage === "undefined"), "page.js ran before the key");
  await page.waitForFunction(shown("after"), { timeout: 10000 });
  const text = await visibleText(page);
  expect(text.includes(nativeClosingLines().split("\n")[0]), `the page says ${JSON.stringify(text)}`);
}

// The word that the page is loading shows at half a second, whether or
// not its scripts have come.
async function loadingBeforeThePageScripts(page) {
  await beforeThePageScripts(page);
  await sleep(900);
  expect(await page.evaluate(() => typeof advertPage === "undefined"), "page.js ran before the loading sign was due");
  expect((await visibleText(page)).includes("Loading"), "the page is blank while its scripts load");
  await page.waitForFunction(() => typeof advertPage === "object" && advertPage.timing.firstPicture !== null,
                             { timeout: 10000 });
  expect(!(await visibleText(page)).includes("Loading"), "the loading sign stayed");
}

// On a phone the closing lines as text read whole where they stand: no
// line runs past the box that shows them, nor needs a sideways scroll.
async function linesReadWholeOnAPhone(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.tap("#screen");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  const box = await page.$eval("#closing-lines", (e) => {
    const range = document.createRange();
    range.selectNodeContents(e);
    const shows = e.getBoundingClientRect();
    return { scroll: e.scrollWidth, width: e.clientWidth, shows: [shows.left, shows.left + e.clientWidth],
             text: [...range.getClientRects()].map((r) => [r.left, r.right]) };
  });
  expect(box.scroll <= box.width, `the lines need a sideways scroll: ${box.scroll} px in a box of ${box.width}`);
  for (const [left, right] of box.text) {
    expect(left >= box.shows[0] - 0.5 && right <= box.shows[1] + 0.5,
           `a line spans ${left.toFixed(1)} to ${right.toFixed(1)} px, the box shows ${box.shows[0].toFixed(1)} to ${box.shows[1].toFixed(1)}`);
  }
}

// The cursor on the end screen at 1280 x 960: the underline of the third
// row's first cell (cells 16 x 38.4 pixels, its scan lines 13 and 14).
async function cursorShown(page) {
  const shot = await screenshot(page);
  let lit = 0;
  for (let y = 104; y < 116; ++y) {
    for (let x = 0; x < 16; ++x) lit += shot.rgba[(y * shot.width + x) * 4] > 160;
  }
  return lit > 20;
}

// A minute with nothing done (here shortened by ?rest=) and the end
// screen rests with its cursor shown; the pointer moved, it blinks again.
const kRestMs = 1000;
async function endScreenRests(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  await sleep(kRestMs + 600);
  for (let i = 0; i < 8; ++i) {
    expect(await cursorShown(page), `the cursor went off ${i * 150} ms into the rest`);
    await sleep(150);
  }
  // The pointer kept moving, so that the page does not rest again; a
  // screenshot may take as long as a blink, so the waits between them
  // vary, not to keep to the cursor's phase.
  let off = false;
  for (let i = 0; i < 16 && !off; ++i) {
    await page.mouse.move(600 + 10 * i, 300);
    off = !(await cursorShown(page));
    await sleep(20 + 37 * (i % 5));
  }
  expect(off, "the cursor did not blink again after the pointer moved");
}

// The page says what it is to those who search and those who hear it: a
// description, a heading, and all it shows within its main landmark,
// while the picture is as it was.
async function describedAndInLandmarks(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  const found = await page.evaluate(() => {
    const shows = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
    const outside = [...document.body.querySelectorAll("*")]
      .filter((e) => !["SCRIPT", "NOSCRIPT", "STYLE"].includes(e.tagName) && shows(e) && e.closest("main") === null);
    return { description: document.querySelector('meta[name="description"]')?.content || "",
             mains: document.querySelectorAll("main").length,
             heading: [...document.querySelectorAll("h1")].map((h) => h.textContent.trim()).join("|"),
             outside: outside.map((e) => e.id || e.tagName) };
  });
  expect(found.description.length > 20, `the description is ${JSON.stringify(found.description)}`);
  expect(found.mains === 1, `${found.mains} main landmarks`);
  expect(found.heading.length > 0, "no h1");
  expect(found.outside.length === 0, `outside the landmarks: ${found.outside.join(", ")}`);
  await showsNativeStep(page, 1160);
}

// The browser's own keys (its shortcuts, its tools) are not kept before
// the page's scripts run, and while the advert runs the page leaves them
// to the browser, where it takes every other key for itself.
async function browsersKeysLeftAlone(page) {
  const browsers = async () => {
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.up("Control");
    await page.keyboard.press("F12");
  };
  await beforeThePageScripts(page);
  await browsers();
  await page.waitForFunction(() => typeof advertPage === "object" && advertPage.timing.firstPicture !== null,
                             { timeout: 10000 });
  await sleep(1000);
  expect(!(await page.evaluate(shown("after"))), "a key of the browser's was kept and ended the advert");
  await page.evaluate(() => {
    window.cancelled = [];
    window.addEventListener("keydown", (e) => setTimeout(() => e.defaultPrevented && cancelled.push(e.code)));
  });
  await browsers();
  await page.keyboard.press("KeyQ");
  await sleep(100);
  const cancelled = await page.evaluate(() => cancelled.join(" "));
  expect(cancelled === "KeyQ", `the page cancelled ${JSON.stringify(cancelled)}, not Q alone`);
  await page.waitForFunction(shown("after"), { timeout: 5000 });
}

// WebGL that will not do, after the page has its context: each fault is
// made before the page's scripts run (over the software GL taken as a
// GPU's), and says in window.glFault that it struck.
const kGlFaults = {
  "a fragment shader without highp floats does not compile": `{
    const source = WebGLRenderingContext.prototype.shaderSource;
    WebGLRenderingContext.prototype.shaderSource = function (shader, text) {
      if (text.includes("highp")) window.glFault = true;
      source.call(this, shader, text.replace(/highp/g, "no_such_precision"));
    };
  }`,
  "the shaders do not link": `{
    const parameter = WebGLRenderingContext.prototype.getProgramParameter;
    WebGLRenderingContext.prototype.getProgramParameter = function (program, name) {
      if (name !== this.LINK_STATUS) return parameter.call(this, program, name);
      window.glFault = true;
      return false;
    };
  }`,
  "the context is lost from the start": `{
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      const context = get.call(this, type, ...rest);
      if (context !== null && /webgl/.test(type)) {
        context.getExtension("WEBGL_lose_context").loseContext();
        window.glFault = true;
      }
      return context;
    };
  }`,
};

// The page falls back to the program's own scaler: the picture is there,
// the native one, as without WebGL.
async function fallsBackFromWebGl(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  const [fault, scales] = await page.evaluate(() => [window.glFault === true, advertPage.scalesItself()]);
  expect(fault, "the fault never struck: the page was given no WebGL");
  expect(!scales, "the page still scales through WebGL");
  await showsNativeStep(page, 1160);
}

// A board's own words: the texts file the other suites use, read as JSON
// (Python's tomllib), and what advert-make makes of it, the DOS program and
// the page of one file, in a folder of their own that a server serves as
// a board's web site would.
const kBoardTextsFile = fileURLToPath(new URL("../texts/board_texts.toml", import.meta.url));
const boardTexts = JSON.parse(execFileSync("python3", ["-c",
  "import json, sys, tomllib; print(json.dumps(tomllib.load(open(sys.argv[1], 'rb'))))", kBoardTextsFile]).toString());
const piecesOf = (message) => (typeof message === "string" ? [message] : message);
const boardClosingLines = `${boardTexts.closing[0]}\n${boardTexts.closing[1]}\n`;
const madeDir = mkdtempSync(join(tmpdir(), "advert-web-made-"));
function advertMade(textsFile, name) {
  execFileSync(advertMake, ["--texts", textsFile, "--force", join(madeDir, name)], { stdio: "pipe" });
  return join(madeDir, name);
}
const boardCom = readFileSync(advertMade(kBoardTextsFile, "BOARD.COM"));
advertMade(kBoardTextsFile, "board.html");
// Words that would be markup or script, were they not kept as text.
const kMarkupTexts = {
  upper: "<b>",
  lower: "</script><script>window.injected = 1</script><img src=x onerror=\"window.injected = 2\"> & <b>bold</b>",
  closing: ["<i>One</i> & \"two\" &amp;", "'three' </pre><!-- four"],
};
writeFileSync(join(madeDir, "markup.toml"),
              Object.entries(kMarkupTexts).map(([k, v]) => `${k} = ${JSON.stringify(v)}\n`).join(""));
advertMade(join(madeDir, "markup.toml"), "markup.html");
const madeServer = await serveSite(madeDir);
const madeFileUrl = (name, query = "") => pathToFileURL(join(madeDir, name)).href + query;

// Words in the address, as the maker's link carries them.
const textsFragment = (texts) => `#texts=${Buffer.from(JSON.stringify(texts)).toString("base64url")}`;

// The run ended by a key shows the words' closing lines, and the page is
// named by the first.
async function endsWithLines(page, lines) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await page.keyboard.press("KeyQ");
  await page.waitForFunction(shown("after"), { timeout: 5000 });
  const text = await page.$eval("#closing-lines", (e) => e.textContent);
  expect(text === lines, `the page shows ${JSON.stringify(text)}, not ${JSON.stringify(lines)}`);
  const title = await page.title();
  expect(title === lines.split("\n")[0], `the page is called ${JSON.stringify(title)}`);
}

// The board's words played: their picture after 1160 column steps (the
// address asks for it), then, played, their closing lines.
async function playsTheBoardsWords(page) {
  await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  await showsNativeStep(page, 1160, kBoardTextsFile);
  await page.evaluate(() => { location.search = ""; });
  await page.waitForFunction(() => typeof advertPage === "object" && location.search === "", { timeout: 10000 });
  await endsWithLines(page, boardClosingLines);
}

// Words the page cannot take: it says why, plainly, and plays nothing.
const refusesWords = (words) => async (page) => {
  await page.waitForFunction(() => !document.getElementById("refused").hidden, { timeout: 10000 });
  const text = await page.$eval("#refused", (e) => e.textContent);
  expect(text.includes(words), `the page says ${JSON.stringify(text)}`);
  await page.keyboard.press("KeyQ");
  await sleep(700);
  const [picture, ended] = await page.evaluate(() => [advertPage.timing.firstPicture, document.getElementById("after").classList.contains("shown")]);
  expect(picture === null && !ended, "the advert ran all the same");
  expect(!(await visibleText(page)).includes("Loading"), "the loading sign stayed");
};

// The page of one file that advert-make writes: outside words stay text.
async function keepsWordsAsText(page) {
  await endsWithLines(page, `${kMarkupTexts.closing[0]}\n${kMarkupTexts.closing[1]}\n`);
  const found = await page.evaluate(() => ({ injected: window.injected, elements: document.querySelectorAll("b, i, img").length,
                                             unable: document.getElementById("unable-lines").textContent }));
  expect(found.injected === undefined && found.elements === 0, `the words became markup: ${JSON.stringify(found)}`);
  expect(found.unable === kMarkupTexts.closing.join("\n"), `the lines for when it cannot run are ${JSON.stringify(found.unable)}`);
}

// The page of one file on a web site of its own asks for nothing else.
async function asksForNothingElse(page) {
  await endsWithLines(page, boardClosingLines);
  const asked = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
  expect(asked.length === 0, `the page asked for ${asked.join(", ")}`);
}

// Every download the page makes, kept as it is handed to the browser.
const kKeepDownloads = `{
  const create = URL.createObjectURL;
  window.downloads = [];
  URL.createObjectURL = function (blob) { window.downloads.push(blob); return create.call(URL, blob); };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) window.downloadName = this.download;
    if (!this.download || window.downloadsSaved) click.call(this);  // else no dialogue to answer
  };
}`;

const makerReady = async (page) => {
  await page.waitForFunction(() => !document.getElementById("maker").hidden, { timeout: 10000 });
};
// Types into a field what was there replaced, as its user would.
async function typeInto(page, id, text) {
  await page.focus(`#${id}`);
  await page.$eval(`#${id}`, (e) => { e.select(); });
  await page.keyboard.press("Backspace");
  await page.type(`#${id}`, text);
}
const statusOf = (page, id) => page.$eval(`#${id}-status`, (e) => e.textContent);

// The maker shows a character that code page 437 has not where it stands,
// as the command line says it, and makes nothing until it is gone.
async function makerRefusesACharacter(page) {
  await makerReady(page);
  await typeInto(page, "closing1", "Price 5 €");
  await sleep(100);
  const status = await statusOf(page, "closing1");
  expect(status === "'€' (U+20AC) has no code page 437 form (character 9)", `the field says ${JSON.stringify(status)}`);
  const [problem, disabled] = await page.evaluate(() => [document.getElementById("problem").textContent,
                                                         document.getElementById("download").disabled]);
  writeFileSync(join(madeDir, "euro.toml"), 'upper = "a"\nlower = "b"\nclosing = ["Price 5 €", "d"]\n');
  let command = "";
  try {
    advertMade(join(madeDir, "euro.toml"), "EURO.COM");
  } catch (error) {
    command = error.stderr.toString().trim();
  }
  const said = command.replace(/^advert-make: [^ ]+ /, "");
  expect(said.length > 0 && problem === `Not yet: ${said}.`, `the maker says ${JSON.stringify(problem)}, advert-make ${JSON.stringify(command)}`);
  expect(disabled, "Download for DOS is still offered");
  const left = await statusOf(page, "closing2");
  expect(/^\d+ of 255 characters left$/.test(left), `the second closing line's count is ${JSON.stringify(left)}`);
}

// The maker given the board's words, typed: its download is advert-make's
// file byte for byte, the focus stays in the fields while the advert
// beside them starts again, which plays them, and its link plays them too.
async function makerMakesTheBoardsAdvert(page) {
  await makerReady(page);
  await typeInto(page, "upper", piecesOf(boardTexts.upper).join("\n"));
  await typeInto(page, "lower", piecesOf(boardTexts.lower).join("\n"));
  await typeInto(page, "closing1", boardTexts.closing[0]);
  await typeInto(page, "closing2", boardTexts.closing[1]);
  const lowerLeft = await statusOf(page, "lower");
  expect(lowerLeft === "0 of 255 characters left", `the lower message's count is ${JSON.stringify(lowerLeft)}`);
  await sleep(1500);  // the advert beside the fields starts again with them
  const focused = await page.evaluate(() => document.activeElement.id);
  expect(focused === "closing2", `the focus went to ${JSON.stringify(focused)}`);
  // Chromium saves the download too, into a folder of the test's own.
  const saveIn = (await page.browser().version()).includes("Chrom") ? mkdtempSync(join(tmpdir(), "advert-web-saved-")) : null;
  if (saveIn !== null) {
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: saveIn });
    await page.evaluate(() => { window.downloadsSaved = true; });
  }
  await page.click("#download");
  await page.waitForFunction(() => window.downloads.length > 0, { timeout: 5000 });
  const [name, base64] = await page.evaluate(async () => {
    const bytes = new Uint8Array(await window.downloads.at(-1).arrayBuffer());
    let binary = "";
    for (const b of bytes) binary += String.fromCharCode(b);
    return [window.downloadName, btoa(binary)];
  });
  const downloaded = Buffer.from(base64, "base64");
  expect(name === "ADVERT.COM", `the download is called ${JSON.stringify(name)}`);
  const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
  expect(downloaded.equals(boardCom), `the download is ${downloaded.length} bytes, advert-make's ${boardCom.length}, ` +
         `first difference at ${downloaded.findIndex((b, i) => b !== boardCom[i])}`);
  console.log(`     the download: ${downloaded.length} bytes, sha256 ${sha256(downloaded)}; ` +
              `advert-make's: ${boardCom.length} bytes, sha256 ${sha256(boardCom)}`);
  if (saveIn !== null) {
    const file = join(saveIn, "ADVERT.COM");
    for (let i = 0; i < 50 && !(existsSync(file) && readFileSync(file).length === boardCom.length); ++i) await sleep(100);
    const saved = existsSync(file) ? readFileSync(file) : Buffer.alloc(0);
    rmSync(saveIn, { recursive: true, force: true });
    expect(saved.equals(boardCom), `the file saved is ${saved.length} bytes, not advert-make's`);
    console.log(`     saved as ADVERT.COM: ${saved.length} bytes, sha256 ${sha256(saved)}`);
  }
  const link = await page.$eval("#link", (e) => e.href);
  const frame = page.frames().find((f) => f.url() === link);
  expect(frame !== undefined, `the advert beside the fields is not the link's (${page.frames().map((f) => f.url()).join(", ")})`);
  await frame.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
  const framed = await frame.evaluate(() => document.title);
  expect(framed === boardTexts.closing[0], `the advert beside the fields is called ${JSON.stringify(framed)}`);
  await page.goto(link.replace("#", "?step=1160#"), { waitUntil: "load" });
  await playsTheBoardsWords(page);
}

// Less motion asked for: the advert beside the fields holds still too.
async function makerPreviewHoldsStill(page) {
  await makerReady(page);
  await sleep(300);
  const frame = page.frames().find((f) => f.url().includes("#texts="));
  expect(frame !== undefined, "no advert beside the fields");
  await frame.waitForFunction(() => advertPage.timing.firstPicture !== null && !document.getElementById("still").hidden,
                              { timeout: 10000 });
  const focused = await page.evaluate(() => document.activeElement.tagName);
  expect(focused === "BODY", `the advert beside the fields took the focus to ${focused}`);
}

const kBadFragments = [
  ["not base64url", "#texts=ab$c", "not base64url"],
  ["not UTF-8", `#texts=${Buffer.from([0x7b, 0xff, 0x7d]).toString("base64url")}`, "not UTF-8"],
  ["not JSON", `#texts=${Buffer.from("{upper").toString("base64url")}`, "not JSON"],
  ["with one closing line", textsFragment({ upper: "a", lower: "b", closing: ["c"] }), "closing is not two strings"],
  ["with a key no texts file has", textsFragment({ upper: "a", lower: "b", closing: ["c", "d"], colour: 1 }), "colour is no key"],
  ["with a character code page 437 has not", textsFragment({ upper: "a", lower: "Price 5 €", closing: ["c", "d"] }),
   "These words cannot be shown: the lower message: '€' (U+20AC) has no code page 437 form"],
  ["with an upper message longer than the lower", textsFragment({ upper: "abc", lower: "a", closing: ["c", "d"] }),
   "would never be shown"],
];

const missingServer = await serveSite(siteDir, { missing: ["advert.wasm"] });
const slowServer = await serveSite(siteDir, { slow: { "advert.wasm": 1500 } });
// The page's scripts come late, the program later still.
const slowScriptsServer = await serveSite(siteDir, { slow: { "picture_gl.js": 1500, "page.js": 1500, "advert.wasm": 2500 } });
const fileUrl = (query) => pathToFileURL(join(resolve(siteDir), "index.html")).href + query;

// Each condition: how the page is opened (address, scripts run before the
// page's, whether JavaScript runs, a browser of its own with other flags)
// and what the user then sees; `only` names the one browser a case runs in.
const conditions = [
  { name: "opened from a file, the picture is there",
    url: async () => fileUrl("?step=1160"), viewport: kShotViewport,
    see: async (page) => {
      await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
      await showsNativeStep(page, 1160);
    } },
  { name: "with WebAssembly removed, the page says so",
    url: async () => `${origin}/`, before: "delete globalThis.WebAssembly;",
    see: (page) => saysWhy(page, "WebAssembly") },
  { name: "with WebAssembly turned off in the browser, the page says so",
    url: async () => `${origin}/`, chromiumArgs: ["--js-flags=--jitless"],
    firefoxPrefs: { "javascript.options.wasm": false },
    see: (page) => saysWhy(page, "WebAssembly") },
  { name: "without JavaScript, the page says so",
    url: async () => `${origin}/`, chromiumArgs: ["--blink-settings=scriptEnabled=false"],
    firefoxPrefs: { "javascript.enabled": false },
    see: (page) => saysWhy(page, "JavaScript") },
  { name: "when the program does not load, the page says so",
    url: async () => `${missingServer.origin}/`,
    see: (page) => saysWhy(page, "did not load") },
  { name: "with less motion asked for, a still picture until Play",
    url: async () => `${origin}/`, viewport: kShotViewport,
    chromiumArgs: ["--force-prefers-reduced-motion"], firefoxPrefs: { "ui.prefersReducedMotion": 1 },
    see: stillUntilPlayed },
  { name: "a key before the first picture is kept and ends the advert",
    url: async () => `${slowServer.origin}/`, waitUntil: "domcontentloaded", see: keyBeforeTheFirstPicture },
  { name: "a key before the page's scripts have run is kept and ends the advert",
    url: async () => `${slowScriptsServer.origin}/`, early: true, see: keyBeforeThePageScripts },
  { name: "on a slow link the loading word shows before the page's scripts have run",
    url: async () => `${slowScriptsServer.origin}/`, early: true, see: loadingBeforeThePageScripts },
  ...[[390, 844], [360, 740], [320, 568]].map(([width, height]) => (
    { name: `at ${width} x ${height} the closing lines read whole, with no sideways scroll`,
      url: async () => `${origin}/`, viewport: { width, height, isMobile: true, hasTouch: true },
      see: linesReadWholeOnAPhone })),
  { name: "the end screen rests, its cursor shown, after a while with nothing done, and blinks again on a move",
    url: async () => `${origin}/?rest=${kRestMs}`, see: endScreenRests },
  { name: "a description, a heading, and all the page shows in its main landmark, the picture unchanged",
    url: async () => `${origin}/?step=1160`, viewport: kShotViewport, see: describedAndInLandmarks },
  { name: "the browser's own keys are not kept before the page's scripts run, nor cancelled while it runs",
    url: async () => `${slowScriptsServer.origin}/`, early: true, see: browsersKeysLeftAlone },
  ...Object.entries(kGlFaults).map(([fault, script]) => (
    { name: `where ${fault}, the picture is drawn without WebGL`,
      url: async () => `${origin}/?step=1160`, viewport: kShotViewport,
      before: kSoftwareGlTaken + script, see: fallsBackFromWebGl,
      only: "Chromium" })),  // headless Firefox here has no WebGL at all
  { name: "a change of device pixel ratio is followed",
    url: async () => `${origin}/?step=1160`, viewport: { ...kShotViewport, deviceScaleFactor: 1 },
    see: followsThePixelRatio },
  { name: "a focus ring shows around Watch again",
    url: async () => `${origin}/`, see: ringAroundWatchAgain },
  { name: "on a phone each closing line is one line",
    url: async () => `${origin}/`, viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
    see: linesWholeOnAPhone },
  { name: "after the end, the keys are the browser's and Watch again has the focus",
    url: async () => `${origin}/`, see: keysAfterTheEnd },
  { name: "the board's words in the address are played",
    url: async () => `${origin}/?step=1160${textsFragment(boardTexts)}`, viewport: kShotViewport, see: playsTheBoardsWords },
  { name: "the board's words in the address are played, opened from a file",
    url: async () => fileUrl(`?step=1160${textsFragment(boardTexts)}`), viewport: kShotViewport, see: playsTheBoardsWords },
  { name: "other words in the address start the advert again with them",
    url: async () => `${origin}/${textsFragment({ upper: "a", lower: "b", closing: ["One", "Two"] })}`,
    see: async (page) => {
      await page.waitForFunction(() => advertPage.timing.firstPicture !== null, { timeout: 10000 });
      await page.evaluate((hash) => { location.hash = hash; }, textsFragment(boardTexts));
      await page.waitForFunction(() => typeof advertPage === "object" && document.title !== "One", { timeout: 10000 });
      await endsWithLines(page, boardClosingLines);
    } },
  { name: "a bad step: refused, plainly, with no loading sign left, and nothing played",
    url: async () => `${origin}/?step=12x`, see: refusesWords("column steps") },
  ...kBadFragments.map(([what, fragment, says]) => (
    { name: `words in the address ${what}: refused, plainly, and nothing played`,
      url: async () => `${origin}/${fragment}`, see: refusesWords(says) })),
  { name: "advert-make's page of one file plays the board's words, opened from a file",
    url: async () => madeFileUrl("board.html", "?step=1160"), viewport: kShotViewport, see: playsTheBoardsWords },
  { name: "advert-make's page of one file, on a web site of its own, asks for nothing else",
    url: async () => `${madeServer.origin}/board.html`, see: asksForNothingElse },
  { name: "advert-make's page of one file keeps words that look like markup as text",
    url: async () => madeFileUrl("markup.html"), see: keepsWordsAsText },
  { name: "advert-make's page of one file without JavaScript says so, with the board's closing lines",
    url: async () => madeFileUrl("board.html"), chromiumArgs: ["--blink-settings=scriptEnabled=false"],
    firefoxPrefs: { "javascript.enabled": false },
    see: async (page) => {
      const text = await visibleText(page);
      expect(text.includes("JavaScript") && text.includes(boardTexts.closing[0]) && text.includes(boardTexts.closing[1]),
             `the page says ${JSON.stringify(text)}`);
    } },
  { name: "the maker shows a character code page 437 has not, in the command line's words",
    url: async () => `${origin}/make.html`, see: makerRefusesACharacter },
  { name: "the maker, the board's words typed: its download is advert-make's file, and its link plays them",
    url: async () => `${origin}/make.html`, before: kKeepDownloads, viewport: kShotViewport, see: makerMakesTheBoardsAdvert },
  { name: "the maker opened from a file, the board's words typed: its download is advert-make's file, and its link plays them",
    url: async () => pathToFileURL(join(resolve(siteDir), "make.html")).href, before: kKeepDownloads, viewport: kShotViewport,
    see: makerMakesTheBoardsAdvert },
  { name: "the maker with less motion asked for: the advert beside the fields holds still, and leaves the focus",
    url: async () => `${origin}/make.html`,
    chromiumArgs: ["--force-prefers-reduced-motion"], firefoxPrefs: { "ui.prefersReducedMotion": 1 },
    see: makerPreviewHoldsStill },
  { name: "the maker without JavaScript says so",
    url: async () => `${origin}/make.html`, chromiumArgs: ["--blink-settings=scriptEnabled=false"],
    firefoxPrefs: { "javascript.enabled": false },
    see: async (page) => {
      const text = await visibleText(page);
      expect(text.includes("JavaScript") && !text.includes("Download"), `the page says ${JSON.stringify(text)}`);
    } },
  { name: "the maker with WebAssembly removed says so",
    url: async () => `${origin}/make.html`, before: "delete globalThis.WebAssembly;",
    see: async (page) => {
      const text = await visibleText(page);
      expect(text.includes("WebAssembly") && !text.includes("Download"), `the page says ${JSON.stringify(text)}`);
    } },
];

const browsers = [{ name: "Chromium", launch: (c) => launchChromium(chromium, c.chromiumArgs || []) }];
const firefox = process.env.FIREFOX === "none" ? null : findFirefox();
if (firefox !== null) browsers.push({ name: "Firefox", launch: (c) => launchFirefox(firefox, c.firefoxPrefs || {}) });

for (const b of browsers) {
  let shared = null;
  for (const c of conditions.filter((c) => !c.only || c.only === b.name)) {
    await check(`${b.name}: ${c.name}`, async () => {
      const own = (b.name === "Chromium" ? c.chromiumArgs : c.firefoxPrefs) !== undefined;
      const instance = own ? await b.launch(c) : (shared ??= await b.launch({}));
      try {
        const page = await instance.newPage();
        if (c.before) await page.evaluateOnNewDocument(c.before);
        await page.setViewport(c.viewport || { width: 1280, height: 960 });
        // Early cases look at the page while it is still coming.
        const navigated = page.goto(await c.url(), { waitUntil: c.waitUntil || "load" });
        if (c.early) {
          navigated.catch(() => {});
        } else {
          await navigated;
          if (!c.waitUntil) await sleep(300);
        }
        await c.see(page);
        await navigated;
        await page.close();
      } finally {
        if (own) await instance.close();
      }
    });
  }
  if (shared) await shared.close();
}

missingServer.close();
madeServer.close();
rmSync(madeDir, { recursive: true, force: true });
slowServer.close();
slowScriptsServer.close();
await browser.close();
server.close();
process.exit(failures);

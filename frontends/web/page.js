// The page around the advert: the canvas it is shown in, the fullscreen
// control, what follows the run, and what the page says when the advert
// cannot run here. The program (advert.js and advert.wasm, from
// web_run.cpp) calls the functions of advertPage and draws the canvas's
// every pixel; the page loads it, tells it the canvas's size and, for its
// tests and measurements, reads its retrace count.
"use strict";

const advertPage = (() => {
  // The page in another's frame (the maker's, which shows it beside its
  // fields) leaves the focus where its user has it.
  const framed = window.top !== window;

  // The words the advert is shown with, where the page is given some: the
  // page's own where advert-make wrote it (#advert-texts), else its
  // address's, #texts= and the words as JSON with the keys of a texts file
  // (upper and lower a string or a list of strings, closing two strings),
  // in base64url (RFC 4648), which mail and chat carry whole, as they do
  // not always a link of %-escapes, and at most half its length where the
  // words are mostly outside ASCII. Checked by the program, as every
  // program checks them; here only read.
  const kMostTextsInAddress = 16384;
  const carriedTexts = document.getElementById("advert-texts");
  function textsFromJson(json) {
    let value;
    try {
      value = JSON.parse(json);
    } catch {
      throw new Error("they are not JSON");
    }
    if (value === null && carriedTexts !== null) return null;  // the built-in words
    const strings = (list) => Array.isArray(list) && list.every((s) => typeof s === "string");
    const message = (key) => {
      const m = value[key];
      if (typeof m === "string") return [m];
      if (strings(m)) return m;
      throw new Error(`${key} is not a string or a list of strings`);
    };
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
      throw new Error("they are not an object of upper, lower and closing");
    }
    const unknown = Object.keys(value).filter((k) => !["upper", "lower", "closing"].includes(k));
    if (unknown.length > 0) throw new Error(`${unknown[0]} is no key of theirs`);
    if (!strings(value.closing) || value.closing.length !== 2) {
      throw new Error("closing is not two strings");
    }
    return [message("upper"), message("lower"), value.closing];
  }
  function readTexts() {
    if (carriedTexts !== null) return textsFromJson(carriedTexts.textContent);
    if (!location.hash.startsWith("#texts=")) return null;
    const given = location.hash.slice("#texts=".length);
    if (given.length > kMostTextsInAddress) throw new Error("they are too long for any advert");
    if (!/^[A-Za-z0-9_-]*$/.test(given) || given.length % 4 === 1) throw new Error("they are not base64url");
    const bytes = Uint8Array.from(atob(given.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));
    let json;
    try {
      json = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      throw new Error("they are not UTF-8");
    }
    return textsFromJson(json);
  }
  let givenTexts = null;
  let textsRefusal = null;
  try {
    givenTexts = readTexts();
  } catch (error) {
    textsRefusal = `The words in this ${carriedTexts !== null ? "page" : "address"} cannot be read ` +
                   `(${error.message}), so the advert is not shown.`;
  }
  // A board's words are its page's: its name where a reader of the page
  // looks for one (the first closing line, which is the board's name and
  // number), and the lines it ends with where it cannot run.
  if (givenTexts !== null) {
    const [first, second] = givenTexts[2];
    if (/[^ ]/.test(first)) {  // as advert-make names its page
      document.title = first;
      document.querySelector("h1").textContent = first;
    }
    document.getElementById("unable-lines").textContent = `${first}\n${second}`;
  }
  // Other words in the address are another advert: the page starts again
  // with them, never going on with the words it had.
  window.addEventListener("hashchange", (event) => {
    if (carriedTexts === null && /#texts=/.test(`${event.oldURL} ${event.newURL}`)) location.reload();
  });

  // The GPU scales the picture where there is WebGL drawn by one; else the
  // program scales it and the canvas's 2D context shows the pixels. Asking
  // for WebGL keeps this thread busy a while (13 ms for a software one
  // here), so it is asked once the program is on its way and compiling
  // meanwhile, and at the latest before the program runs, so that this
  // finds in place the canvas it draws on and takes taps from. A canvas
  // refused WebGL is replaced by a fresh one.
  let screen = document.getElementById("screen");
  let glPicture = null;
  let context = null;
  let pathChosen = false;
  function choosePath() {
    if (pathChosen) return;
    pathChosen = true;
    const focused = document.activeElement === screen;
    glPicture = makeGlPicture(screen);
    screen = document.getElementById("screen");
    if (focused) screen.focus({ focusVisible: false });
    context = glPicture ? null : screen.getContext("2d", { alpha: false });
  }
  const timing = { firstPicture: null, presented: 0 };

  // The canvas has as many pixels as the screen shows there; the program
  // draws the whole of it, picture and black bars, at that size.
  function resize() {
    const w = Math.max(1, Math.round(screen.clientWidth * devicePixelRatio));
    const h = Math.max(1, Math.round(screen.clientHeight * devicePixelRatio));
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    if (Module.calledRun) {
      Module._advert_canvas_size(w, h);
    }
  }

  // Only the part that changed goes to the canvas: on the text screen,
  // the cursor's cell.
  function present(rgba, w, h, x, y, changedW, changedH) {
    if (screen.width !== w || screen.height !== h) {
      return;  // drawn for a size the canvas no longer has: the next one will do
    }
    context.putImageData(new ImageData(rgba, w, h), 0, 0, x, y, changedW, changedH);
    shown();
  }

  function shown() {
    timing.presented += 1;
    if (timing.firstPicture === null) {
      timing.firstPicture = performance.now();
      advertEarly.loaded();
    }
  }
  let planned = null;  // the canvas size the GPU's plan is for
  function planScaling(canvasW, canvasH, x, y, w, h, columns, rows, sourceW, sourceH) {
    planned = { w: canvasW, h: canvasH };
    if (screen.width === canvasW && screen.height === canvasH) {
      glPicture.plan(x, y, w, h, columns, rows, sourceW, sourceH);
    }
  }
  function presentSource(indices, sourceW, sourceH, colors) {
    if (planned === null || screen.width !== planned.w || screen.height !== planned.h) {
      return;  // planned for a size the canvas no longer has: the next one will do
    }
    glPicture.draw(indices, sourceW, sourceH, colors);
    shown();
  }

  // A key or a tap before the program runs, kept from the page's head
  // (index.html), ends the advert as soon as that starts, as it would have
  // a moment later. The program starts taking keys itself: the code of the
  // key kept, or "".
  const started = () => advertEarly.taken();

  function standardOutput(text) {
    document.getElementById("closing-lines").textContent += text.replace(/\r/g, "");
  }

  // After the run the canvas shows the PC's text screen and the page is
  // an ordinary one: the next thing to do has the focus.
  function ended() {
    document.getElementById("after").classList.add("shown");
    screen.setAttribute("aria-label", "The PC's text screen after the advert, with its closing lines, " +
                        "which are below as text too.");
    screen.classList.add("ended");
    document.getElementById("again").focus({ focusVisible: true });
  }

  // The end screen rests once its user has done nothing for a minute (no
  // key, tap or pointer movement), and wakes when they do. ?rest=MS makes
  // the minute shorter, for the measurements and tests, which cannot wait.
  const kRestAfterMs = 60000;
  const restAfterMs = (() => {
    const asked = new URLSearchParams(location.search).get("rest");
    return asked !== null && /^[0-9]{1,7}$/.test(asked) ? Number(asked) : kRestAfterMs;
  })();
  let lastActivity = performance.now();
  let wake = null;
  function activity() {
    lastActivity = performance.now();
    if (wake !== null) {
      wake();
      wake = null;
    }
  }
  for (const type of ["keydown", "pointerdown", "pointermove"]) {
    window.addEventListener(type, activity, { capture: true, passive: true });
  }
  const restDue = () => performance.now() - lastActivity >= restAfterMs;
  const restUntilActivity = () => new Promise((resolve) => { wake = resolve; });

  function refused(message) {
    advertEarly.loaded();  // no picture is coming: no word that one is
    const box = document.getElementById("refused");
    box.textContent = message;
    box.hidden = false;
    console.warn(message);
  }

  // Why the advert is not shown, in place of the picture, with the lines it
  // ends with (written into the page) still there to read and copy.
  function unable(why) {
    advertEarly.loaded();
    document.getElementById("unable-why").textContent = why;
    document.getElementById("unable").classList.add("shown");
    screen.hidden = true;
    document.getElementById("controls").hidden = true;
  }
  function failed(what) {
    unable(`The advert's program did not load (${what}), so it cannot be shown; reloading the ` +
           "page may help. It would end with these lines:");
  }

  // The compiled program: fetched and compiled from the page's head; from
  // a file, where a page may not fetch, read from a script.
  let takeProgram = null;
  function compileProgram() {
    if (advertProgramInScript) {
      return new Promise((resolve, reject) => {
        takeProgram = (base64) => resolve(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        load("advert-wasm.js", reject);
      }).then((bytes) => WebAssembly.compile(bytes));
    }
    return advertProgram;
  }

  function load(src, onError) {
    const script = document.createElement("script");
    // The page of one file carries the scripts it would load.
    const carried = document.querySelector(`script[type="text/plain"][data-file="${src}"]`);
    if (carried !== null) {
      script.textContent = carried.textContent;
    } else {
      script.src = src;
      script.onerror = () => onError(new Error(`${src} did not load`));
    }
    document.body.appendChild(script);
  }

  function start() {
    if (textsRefusal !== null) {
      refused(textsRefusal);
      return;
    }
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      unable("The advert is a small program compiled to WebAssembly, which this browser does not " +
             "run (it may be turned off), so it cannot be shown here. It would end with these lines:");
      return;
    }
    const program = compileProgram();
    Module.instantiateWasm = (imports, receive) => {
      program.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => {
          choosePath();
          receive(instance);
        })
        .catch((error) => failed(error.message));
      return {};
    };
    Module.onAbort = (what) => failed(String(what));
    load("advert.js", (error) => failed(error.message));
    setTimeout(choosePath);
  }

  // Where the browser asks for less motion the advert starts still, at a
  // chosen picture, until its user asks for it to play.
  let play = null;
  const playAsked = new Promise((resolve) => { play = resolve; });
  function holdStill() {
    started();  // keys are the browser's until Play
    document.getElementById("still").hidden = false;
    screen.setAttribute("aria-label", "The advert, held still at one of its pictures. " +
                        "The button below plays it.");
    firstFocus = document.getElementById("play");
    if (!framed) firstFocus.focus();
  }
  document.getElementById("play").addEventListener("click", () => {
    document.getElementById("still").hidden = true;
    screen.setAttribute("aria-label", "The advert. Press any key, or click, to end it.");
    screen.focus({ focusVisible: false });
    play();
  });

  window.addEventListener("resize", resize);
  // A change of device pixels per CSS pixel (the window moved to another
  // screen, the page zoomed) comes with no resize: the canvas follows it.
  function followPixelRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`)
      .addEventListener("change", () => { resize(); followPixelRatio(); }, { once: true });
  }
  followPixelRatio();

  // The full-screen control shows while the pointer moves, and a while after.
  const kControlsAwakeMs = 2500;
  const controls = document.getElementById("controls");
  let controlsTimer = 0;
  window.addEventListener("pointermove", (event) => {
    if (event.pointerType === "touch") return;
    controls.classList.add("awake");
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => controls.classList.remove("awake"), kControlsAwakeMs);
  });
  document.getElementById("fullscreen").addEventListener("click", (event) => {
    event.stopPropagation();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
    screen.focus({ focusVisible: false });
  });
  document.getElementById("again").addEventListener("click", () => location.reload());
  // The keys go to the picture from the start (or to Play, when still).
  let firstFocus = null;
  // Focused by the page, not by the user's keys: no ring over the picture.
  if (!framed) {
    window.addEventListener("load", () => (firstFocus || screen).focus({ focusVisible: firstFocus !== null }));
    screen.focus({ focusVisible: false });
  }

  return { present, planScaling, presentSource, scalesItself: () => glPicture !== null, standardOutput, ended, restDue, restUntilActivity, refused, resize, start, started, holdStill, playAsked, timing,
           takeProgram: (base64) => takeProgram && takeProgram(base64),
           givenTexts: () => givenTexts, textsRefused: () => textsRefusal !== null };
})();

// The address may hold a column step to stop at: ?step=N. Otherwise the
// advert plays, or starts still where the browser asks for less motion;
// with the words it was given, if any (#texts=, above).
var Module = (() => {
  const step = new URLSearchParams(location.search).get("step");
  const still = step === null && matchMedia("(prefers-reduced-motion: reduce)").matches;
  if (still && !advertPage.textsRefused()) {
    advertPage.holdStill();
  }
  return {
    arguments: step !== null ? ["--step", step] : still ? ["--still"] : [],
    onRuntimeInitialized() {
      Module._advert_take_texts();  // the words it was given, before it runs
      advertPage.resize();  // the program's first picture is drawn at the canvas's size
    },
  };
})();
advertPage.start();

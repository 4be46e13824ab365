// The page around the advert: the canvas it is shown in, scaled sharply to
// the window at 4:3, the fullscreen control, and what follows the run.
// The program (advert.js and advert.wasm, from web_run.cpp) calls the
// functions of advertPage; the page calls the program's exports only to
// place the picture and, for its tests, to read the retrace count.
"use strict";

const advertPage = (() => {
  const screen = document.getElementById("screen");
  const context = screen.getContext("2d", { alpha: false });
  // The picture at its own size, and at whole multiples of it.
  const source = document.createElement("canvas");
  const sourceContext = source.getContext("2d");
  const multiple = document.createElement("canvas");
  const multipleContext = multiple.getContext("2d");
  let image = null;
  let shown = false;
  const timing = { firstPicture: null, presented: 0 };

  function fit(w, h) {
    if (!Module.calledRun) {
      return null;
    }
    const at = Module._advert_fit_picture(w, h) >> 2;
    return Module.HEAP32.subarray(at, at + 4);
  }

  // Nearest neighbour to the largest whole multiple that fits, then the
  // rest smoothed: sharp pixels, even steps, no blur but at the seams.
  function draw() {
    if (!shown) {
      return;
    }
    const w = Math.max(1, Math.round(screen.clientWidth * devicePixelRatio));
    const h = Math.max(1, Math.round(screen.clientHeight * devicePixelRatio));
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    const rect = fit(w, h);
    if (rect === null) {
      return;
    }
    const [x, y, rw, rh] = rect;
    const mx = Math.max(1, Math.floor(rw / source.width));
    const my = Math.max(1, Math.floor(rh / source.height));
    if (multiple.width !== source.width * mx || multiple.height !== source.height * my) {
      multiple.width = source.width * mx;
      multiple.height = source.height * my;
    }
    multipleContext.imageSmoothingEnabled = false;
    multipleContext.drawImage(source, 0, 0, multiple.width, multiple.height);
    context.fillStyle = "#000";
    context.fillRect(0, 0, w, h);
    context.imageSmoothingEnabled = multiple.width !== rw || multiple.height !== rh;
    context.imageSmoothingQuality = "low";
    context.drawImage(multiple, x, y, rw, rh);
  }

  function present(rgba, w, h) {
    if (image === null || image.width !== w || image.height !== h) {
      source.width = w;
      source.height = h;
      image = new ImageData(w, h);
    }
    image.data.set(rgba);
    sourceContext.putImageData(image, 0, 0);
    shown = true;
    draw();
    timing.presented += 1;
    if (timing.firstPicture === null) {
      timing.firstPicture = performance.now();
    }
  }

  function standardOutput(text) {
    document.getElementById("closing-lines").textContent += text.replace(/\r/g, "");
  }

  function ended() {
    document.getElementById("after").classList.add("shown");
  }

  function refused(message) {
    const box = document.getElementById("refused");
    box.textContent = message;
    box.hidden = false;
    console.warn(message);
  }

  window.addEventListener("resize", draw);
  document.getElementById("fullscreen").addEventListener("click", (event) => {
    event.stopPropagation();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
    screen.focus();
  });
  document.getElementById("again").addEventListener("click", () => location.reload());
  window.addEventListener("load", () => screen.focus());
  screen.focus();

  return { present, standardOutput, ended, refused, draw, source, timing };
})();

// The address may hold a column step to stop at: ?step=N.
var Module = (() => {
  const step = new URLSearchParams(location.search).get("step");
  return { arguments: step === null ? [] : ["--step", step], canvas: null };
})();

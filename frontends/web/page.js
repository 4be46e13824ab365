// The page around the advert: the canvas it is shown in, the fullscreen
// control, and what follows the run. The program (advert.js and
// advert.wasm, from web_run.cpp) calls the functions of advertPage and
// draws the canvas's every pixel; the page tells it the canvas's size and,
// for its tests and measurements, reads its retrace count.
"use strict";

const advertPage = (() => {
  const screen = document.getElementById("screen");
  const context = screen.getContext("2d", { alpha: false });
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

  function present(rgba, w, h) {
    if (screen.width !== w || screen.height !== h) {
      return;  // drawn for a size the canvas no longer has: the next one will do
    }
    context.putImageData(new ImageData(rgba, w, h), 0, 0);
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

  window.addEventListener("resize", resize);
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

  return { present, standardOutput, ended, refused, resize, timing };
})();

// The address may hold a column step to stop at: ?step=N.
var Module = (() => {
  const step = new URLSearchParams(location.search).get("step");
  return {
    arguments: step === null ? [] : ["--step", step],
    onRuntimeInitialized() {
      advertPage.resize();  // the program's first picture is drawn at the canvas's size
    },
  };
})();

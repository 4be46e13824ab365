// The page's picture through WebGL: the program hands over only the
// source picture's palette indices, its 256 colors and, when the size
// changes, the scaler's taps for each column and row; the GPU scales, by
// the very arithmetic of the software scaler (frontends/render), so the
// picture is the same pixel for pixel. Null where the browser has no WebGL,
// or only a software one (which spends far more drawing each frame than
// the program's own scaler), or one that cannot take the shaders (a GPU
// whose fragment shaders have no highp floats, a context lost from the
// start): the page then draws through the canvas's 2D context, on the
// canvas that then has the id "screen".
"use strict";

const kGlOptions = { alpha: false, antialias: false, depth: false, stencil: false,
                     premultipliedAlpha: false, failIfMajorPerformanceCaveat: true };

function makeGlPicture(canvas) {
  const gl = canvas.getContext("webgl", kGlOptions);
  if (gl === null) return null;
  // A canvas that once gave WebGL gives no 2D context: where WebGL will
  // not do, a fresh one takes its place.
  function refuse() {
    gl.getExtension("WEBGL_lose_context")?.loseContext();
    canvas.replaceWith(canvas.cloneNode(false));
    return null;
  }
  if (gl.isContextLost()) return refuse();
  // A browser that draws WebGL in software may not count it a caveat.
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  if (info && /SwiftShader|llvmpipe|softpipe|software/i.test(gl.getParameter(info.UNMASKED_RENDERER_WEBGL))) {
    return refuse();
  }

  const vertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // The picture's fragment shader, frontends/render/picture.frag, put in
  // here by the build; WebGL's fragment shaders name their precision.
  const fragmentShader = `precision highp float;
@PICTURE_FRAGMENT_SHADER@`;

  // The shader, or null where it does not compile (or the context is lost).
  function compile(type, text) {
    const shader = gl.createShader(type);
    if (shader === null) return null;
    gl.shaderSource(shader, text);
    gl.compileShader(shader);
    return gl.getShaderParameter(shader, gl.COMPILE_STATUS) ? shader : null;
  }
  const vertex = compile(gl.VERTEX_SHADER, vertexShader);
  const fragment = vertex && compile(gl.FRAGMENT_SHADER, fragmentShader);
  const program = fragment && gl.createProgram();
  if (!program) return refuse();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.bindAttribLocation(program, 0, "corner");
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return refuse();
  gl.useProgram(program);

  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);

  const names = ["indices", "palette", "columns", "rows"];
  const textures = names.map((name, unit) => {
    const texture = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
    for (const p of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) gl.texParameteri(gl.TEXTURE_2D, p, gl.CLAMP_TO_EDGE);
    gl.uniform1i(gl.getUniformLocation(program, name), unit);
    return texture;
  });
  const uniform = (name) => gl.getUniformLocation(program, name);
  const origin = uniform("origin"), size = uniform("size"), source = uniform("source");
  let rect = null;

  function upload(unit, format, w, h, data) {
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, textures[unit]);
    gl.texImage2D(gl.TEXTURE_2D, 0, format, w, h, 0, format, gl.UNSIGNED_BYTE, data);
  }

  return {
    // The picture's place in the canvas and the taps of its columns and
    // rows (4 bytes each), for a source of sourceW x sourceH.
    plan(x, y, w, h, columns, rows, sourceW, sourceH) {
      rect = { x, y, w, h };
      upload(2, gl.RGBA, w, 1, columns);
      upload(3, gl.RGBA, h, 1, rows);
      gl.uniform2f(origin, x, canvas.height - y - h);
      gl.uniform2f(size, w, h);
      gl.uniform2f(source, sourceW, sourceH);
    },
    // One picture: the source's indices and its 256 colors as RGBA.
    draw(indices, sourceW, sourceH, colors) {
      upload(0, gl.LUMINANCE, sourceW, sourceH, indices);
      upload(1, gl.RGBA, 256, 1, colors);
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.disable(gl.SCISSOR_TEST);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (rect === null) return;
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(rect.x, canvas.height - rect.y - rect.h, rect.w, rect.h);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },
  };
}

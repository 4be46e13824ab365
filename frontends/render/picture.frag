// The picture scaled on the GPU by the software scaler's arithmetic, for
// the window's GPU path and the page's WebGL alike; each puts its own
// first line before this (the window its GLSL version, the page the
// precision its floats need).
//
// A tap texel holds the first source pixel in red (low byte) and green
// (high byte), the step to the second (0 or 1) in blue, and the second's
// weight out of 256 in alpha. All arithmetic is on whole numbers below
// 2^24, which floats hold exactly: across first, then down, each blend
// truncated, as the software scaler does.
uniform sampler2D indices;
uniform sampler2D palette;
uniform sampler2D columns;
uniform sampler2D rows;
uniform vec2 origin;  // the picture's lower left corner, in the drawing's pixels
uniform vec2 size;    // the picture's size
uniform vec2 source;  // the source picture's size

vec4 Tap(sampler2D taps, float i, float n) {
  return floor(texture2D(taps, vec2((i + 0.5) / n, 0.5)) * 255.0 + 0.5);
}

vec3 Colour(float x, float y) {
  float index = floor(texture2D(indices, (vec2(x, y) + 0.5) / source).r * 255.0 + 0.5);
  return floor(texture2D(palette, vec2((index + 0.5) / 256.0, 0.5)).rgb * 255.0 + 0.5);
}

vec3 Blend(vec3 a, vec3 b, float weight) {
  return floor((a * (256.0 - weight) + b * weight) / 256.0);
}

void main() {
  float x = floor(gl_FragCoord.x - origin.x);
  float y = size.y - 1.0 - floor(gl_FragCoord.y - origin.y);
  vec4 across = Tap(columns, x, size.x);
  vec4 down = Tap(rows, y, size.y);
  float x0 = across.r + 256.0 * across.g, x1 = x0 + across.b;
  float y0 = down.r + 256.0 * down.g, y1 = y0 + down.b;
  vec3 top = Blend(Colour(x0, y0), Colour(x1, y0), across.a);
  vec3 bottom = Blend(Colour(x0, y1), Colour(x1, y1), across.a);
  gl_FragColor = vec4(Blend(top, bottom, down.a) / 255.0, 1.0);
}

// The maker page (make.html): a board's words in four fields, checked as
// they are typed by the programs' own code (advert-maker.js, from
// maker.cpp), the advert playing them beside the fields (the advert's own
// page, index.html, in a frame, given them in its address), ADVERT.COM
// made with them in the page, and a link to the advert with them.
"use strict";

(() => {
  const kMostCharacters = 255;
  // Typing is not interrupted by the advert starting again at each key.
  const kPreviewAfterMs = 600;
  const $ = (id) => document.getElementById(id);
  const fields = [
    { input: $("upper"), status: $("upper-status"), lines: true },
    { input: $("lower"), status: $("lower-status"), lines: true },
    { input: $("closing1"), status: $("closing1-status"), lines: false },
    { input: $("closing2"), status: $("closing2-status"), lines: false },
  ];

  function unable(why) {
    $("maker").hidden = true;
    $("unable").textContent = why + " advert-make --texts FILE OUT.COM makes the same from a texts file.";
    $("unable").hidden = false;
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    unable("The maker is a small program compiled to WebAssembly, which this browser does not run " +
           "(it may be turned off), so it cannot work here.");
    return;
  }
  if (typeof advertMaker !== "function") {
    unable("The maker's program did not load, so it cannot work; reloading the page may help.");
    return;
  }

  // A text into the program's memory for a call, and its answers back.
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  function withText(maker, text, call) {
    const bytes = encoder.encode(text);
    const at = maker._malloc(Math.max(1, bytes.length));
    maker.HEAPU8.set(bytes, at);
    try {
      return call(at, bytes.length);
    } finally {
      maker._free(at);
    }
  }
  const answer = (maker) => decoder.decode(maker.HEAPU8.slice(maker._maker_answer(), maker._maker_answer() + maker._maker_answer_size()));

  // A message's pieces are its lines; a closing line is one text.
  const textsOf = (field) => (field.lines ? field.input.value.split("\n") : [field.input.value]);

  function giveTexts(maker) {
    maker._maker_clear();
    fields.forEach((field, f) => {
      for (const text of textsOf(field)) {
        withText(maker, text, (at, size) => maker._maker_add(f, at, size));
      }
    });
  }

  // Under each field: how many characters are left, and the first one
  // that code page 437 has no form for, where it stands.
  function showField(maker, field) {
    const texts = textsOf(field);
    const count = texts.reduce((n, text) => n + [...text].length, 0);
    for (const [line, text] of texts.entries()) {
      const character = withText(maker, text, (at, size) => maker._maker_text_problem(at, size));
      if (character >= 0) {
        const where = texts.length > 1 ? `line ${line + 1}, character ${character + 1}` : `character ${character + 1}`;
        field.status.textContent = `${answer(maker)} (${where})`;
        field.status.classList.add("wrong");
        return;
      }
    }
    const left = kMostCharacters - count;
    field.status.textContent = left >= 0 ? `${left} of ${kMostCharacters} characters left`
                                         : `${-left} characters more than the ${kMostCharacters} there may be`;
    field.status.classList.toggle("wrong", left < 0);
  }

  // The words as the advert's page takes them in its address.
  function link() {
    const one = (texts) => (texts.length === 1 ? texts[0] : texts);
    const json = JSON.stringify({ upper: one(textsOf(fields[0])), lower: one(textsOf(fields[1])),
                                  closing: [fields[2].input.value, fields[3].input.value] });
    let binary = "";
    for (const byte of encoder.encode(json)) binary += String.fromCharCode(byte);
    const base64url = btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    return `index.html#texts=${base64url}`;
  }

  let previewTimer = 0;
  function update(maker, { previewNow = false } = {}) {
    fields.forEach((field) => showField(maker, field));
    giveTexts(maker);
    const field = maker._maker_check();
    $("problem").textContent = field < 0 ? "" : `Not yet: ${answer(maker)}.`;
    $("download").disabled = field >= 0;
    const address = link();
    $("link").href = address;
    clearTimeout(previewTimer);
    const preview = () => $("preview").contentWindow.location.replace(new URL(address, location.href).href);
    if (previewNow) preview();
    else previewTimer = setTimeout(preview, kPreviewAfterMs);
  }

  function download(maker) {
    giveTexts(maker);
    const size = maker._maker_make();
    if (size === 0) {
      $("problem").textContent = `Not yet: ${answer(maker)}.`;
      return;
    }
    const bytes = maker.HEAPU8.slice(maker._maker_made(), maker._maker_made() + size);
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = "ADVERT.COM";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  advertMaker().then((maker) => {
    // The built-in words to start from, as advert --print-texts gives them.
    fields.forEach((field, f) => {
      const list = Math.min(f, 2);
      const texts = [];
      for (let i = 0; maker._maker_built_in(list, i) === 0; ++i) texts.push(answer(maker));
      field.input.value = field.lines ? texts.join("\n") : texts[f - 2];
    });
    for (const field of fields) field.input.addEventListener("input", () => update(maker));
    $("download").addEventListener("click", () => download(maker));
    $("maker").hidden = false;
    update(maker, { previewNow: true });
  }, (error) => unable(`The maker's program did not load (${error.message || error}), so it cannot work; ` +
                       "reloading the page may help."));
})();

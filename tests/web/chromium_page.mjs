// What the page's tests and its measurements share: the site served as any
// static server would, on a free port of this machine only, and the
// system's Chromium (or Firefox), headless, started to fetch nothing on its
// own.

import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Resolves to { origin, close } once the site in `dir` is served. The files
// named in `missing` are answered 404, as a server that lost them would;
// those in `slow` (name: milliseconds) only after that long, as over a slow
// link. With `gzip`, files go gzipped to a browser that takes them so, as
// scripts/web sends them.
export async function serveSite(dir, { missing = [], slow = {}, gzip = false } = {}) {
  const site = resolve(dir);
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(site, path === "/" ? "index.html" : path);
    if (!file.startsWith(site + "/") || !existsSync(file) || missing.includes(path.slice(1))) {
      response.writeHead(404).end();
      return;
    }
    setTimeout(() => {
      const headers = { "Content-Type": types[extname(file)] || "application/octet-stream" };
      let body = readFileSync(file);
      if (gzip && (request.headers["accept-encoding"] || "").includes("gzip")) {
        body = gzipSync(body, { level: 9 });
        headers["Content-Encoding"] = "gzip";
      }
      response.writeHead(200, headers);
      response.end(body);
    }, slow[path.slice(1)] || 0);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Chromium from CHROMIUM, /usr/bin or PATH; null when there is none.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of ["/usr/bin", ...(process.env.PATH || "").split(":")]) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

// Whether Chromium can sandbox itself here: it needs a user namespace of
// its own, or Debian's setuid helper (chromium-sandbox). Neither is there
// in a chroot, nor in many containers.
function canSandbox() {
  const helper = "/usr/lib/chromium/chrome-sandbox";
  if (existsSync(helper) && (statSync(helper).mode & 0o4000) !== 0) return true;
  return spawnSync("unshare", ["--user", "true"], { stdio: "ignore" }).status === 0;
}

// Headless, or with `display` (an X display's name) in a window there, as
// its users have it.
export function launchChromium(executablePath, extraArgs = [], { display = null } = {}) {
  // No GPU here: WebGL goes through Chromium's software GL, asked for by
  // name rather than fallen back to.
  const args = [...extraArgs, "--disable-gpu", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions"];
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");  // Chromium refuses root otherwise
  } else if (!canSandbox()) {
    // It loads only the page's own files from this machine.
    console.error("chromium: no user namespaces here, so it runs without its sandbox");
    args.push("--no-sandbox");
  }
  if (display === null) {
    return puppeteer.launch({ executablePath, headless: true, args });
  }
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  return puppeteer.launch({ executablePath, headless: false, env,
                            args: [...args, "--window-position=0,0", "--window-size=2000,1250"] });
}

// Firefox from FIREFOX or /usr/bin; null when there is none.
export function findFirefox() {
  if (process.env.FIREFOX) return process.env.FIREFOX;
  for (const name of ["firefox-esr", "firefox"]) {
    if (existsSync(join("/usr/bin", name))) return join("/usr/bin", name);
  }
  return null;
}

export function launchFirefox(executablePath, prefs = {}) {
  const quiet = { "app.update.enabled": false, "browser.shell.checkDefaultBrowser": false,
                  "network.captive-portal-service.enabled": false, "datareporting.policy.dataSubmissionEnabled": false };
  return puppeteer.launch({ browser: "firefox", executablePath, headless: true,
                            extraPrefsFirefox: { ...quiet, ...prefs } });
}

// The web build in a real headless Chromium: the local server, a phone-sized
// touch page, and the app's UI tree to find nodes by (velnor_ui_tree).
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
export const siteDir = process.env.VELNOR_WEB_SITE ?? path.join(sourceDir, "build/web/site");

// A phone: 390 x 844 points at two pixels a point.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// Starts scripts/web/serve.py on a free port; resolves to { url, stop }. Its output is read to the
// end, so that the server never writes into a closed pipe.
export function startServer() {
  const server = spawn("python3", [path.join(sourceDir, "scripts/web/serve.py"), siteDir, "--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    let listening = false;
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const found = !listening && text.match(/Velnor: (http:\S+)\n/);
      if (found) {
        listening = true;
        resolve({ url: found[1], stop: () => server.kill() });
      }
    });
    server.on("exit", (code) => {
      if (!listening) reject(new Error(`the server ended (status ${code}) before it listened`));
    });
  });
}

// Chromium from the VELNOR_CHROMIUM setting, else the one on PATH.
export function chromiumPath() {
  if (process.env.VELNOR_CHROMIUM) return process.env.VELNOR_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

export async function launch() {
  // Without these, Chromium's own connections are refused by a closed network, many at a time.
  const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
                "--disable-quic"];
  return chromium.launch({ executablePath: chromiumPath(), args });
}

// The app's UI tree as it stands, or null before the program runs.
export async function tree(page) {
  return page.evaluate(() => {
    if (typeof Module === "undefined" || !Module.calledRun) return null;
    return JSON.parse(Module.ccall("velnor_ui_tree", "string", [], []));
  });
}

// The active nodes whose path ends with `suffix` (names joined by "/"), in tree order.
export function nodes(description, suffix) {
  if (!description || !description.nodes) return [];
  return description.nodes.filter((n) => n.active && (n.path === suffix || n.path.endsWith("/" + suffix)));
}

// Polls the tree until `test` gives a value; resolves to it.
export async function waitFor(page, what, test, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = test(await tree(page));
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

// The topmost active node whose path ends with `suffix`: a chooser for tapUntil.
export const topmost = (suffix) => (description) => nodes(description, suffix).at(-1);

// Taps the node that `pick` chooses from the tree until `done` gives a value (a tap that lands
// while a screen still fades in is taken by nothing); resolves to that value.
export async function tapUntil(page, finger, pick, done, what) {
  for (let attempt = 0; attempt < 5; ++attempt) {
    const description = await waitFor(page, `a node to tap for ${what}`, (d) => (pick(d) ? d : null));
    await finger.tap(centre(description, pick(description)));
    try {
      return await waitFor(page, what, done, 5000);
    } catch {
      // Not taken: tap again.
    }
  }
  throw new Error(`tapping never led to ${what}`);
}

// The centre of a node's rectangle in page points.
export function centre(description, node) {
  const { left, scale } = description.canvas;
  const ratio = phone.deviceScaleFactor;
  return {
    x: ((node.rect.x + node.rect.width / 2 + left) * scale) / ratio,
    y: ((node.rect.y + node.rect.height / 2) * scale) / ratio,
  };
}

// One finger on the screen, through the browser's own touch events.
export class Finger {
  constructor(session) {
    this.session = session;
  }
  static async of(page) {
    return new Finger(await page.context().newCDPSession(page));
  }
  async touch(type, x, y) {
    const touchPoints = type === "touchEnd" ? [] : [{ x, y, id: 1 }];
    await this.session.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async tap(point) {
    await this.touch("touchStart", point.x, point.y);
    await new Promise((r) => setTimeout(r, 60));
    await this.touch("touchEnd", point.x, point.y);
  }
  // A swipe from one point to another in `steps` moves of one frame each.
  async swipe(from, to, steps = 12) {
    await this.touch("touchStart", from.x, from.y);
    for (let i = 1; i <= steps; ++i) {
      await new Promise((r) => setTimeout(r, 16));
      await this.touch("touchMove", from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    }
    await this.touch("touchEnd", to.x, to.y);
  }
}

// The web build's figures in headless Chromium at a phone's size, one line each as JSON:
// time from navigation to the hall and from the finger leaving Read to the reader's first frame, the
// program's frame time while a touch swipe scrolls the text, and the tab's memory (its renderer
// process's resident memory and the program's heap). bench/web_figures.sh runs it beside the
// desktop build's figures. Needs the site built (./velnor.sh web) and tests/web's packages.
import fs from "node:fs";
import { Finger, centre, launch, nodes, phone, startServer, waitFor } from "../tests/web/page.mjs";

const rounds = Number(process.env.ROUNDS ?? 3);

// Resident memory of the browser's renderer processes, in bytes (one page is open).
function rendererMemory() {
  let total = 0;
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("--type=renderer") || command.includes("--extension-process")) continue;
      const rss = fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+) kB/);
      if (rss) total += Number(rss[1]) * 1024;
    } catch {
      // The process ended while being read.
    }
  }
  return total;
}

const firstPlay = (d) => nodes(d, "cover_sample/Top/btn_play").find((n) => n.rect.y > 0);
const inReader = (d) => nodes(d, "UIRead/TitleBar/chapter_title").length > 0;

async function round(browser, url) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const finger = await Finger.of(page);
  // Each iteration of the program's main loop, timed in the page.
  await page.addInitScript(() => {
    window.velnorFrames = [];
    window.Module = window.Module || {};
    let start = 0;
    Object.defineProperty(window, "Module", {
      configurable: true,
      set(value) {
        value.preMainLoop = () => { start = performance.now(); };
        value.postMainLoop = () => {
          const end = performance.now();
          window.velnorFrames.push({ end, took: end - start });
        };
        Object.defineProperty(window, "Module", { value, writable: true, configurable: true });
      },
    });
  });
  const started = Date.now();
  await page.goto(url);
  const play = await waitFor(page, "the hall", firstPlay);
  const hallMs = Date.now() - started;
  const hall = await waitFor(page, "the hall's tree", (d) => (firstPlay(d) ? d : null));
  // The reader's first frame is the long one that lays out its book: found afterwards in the
  // frames' log, without the UI tree's polls slowing the page meanwhile.
  await finger.touch("touchStart", centre(hall, play).x, centre(hall, play).y);
  const released = await page.evaluate(() => performance.now());
  await finger.touch("touchEnd", centre(hall, play).x, centre(hall, play).y);
  await page.waitForTimeout(3000);
  await waitFor(page, "the reader", inReader, 60000);
  const readerMs = await page.evaluate((after) => {
    const frames = window.velnorFrames.filter((f) => f.end > after);
    return frames.reduce((a, b) => (b.took > a.took ? b : a)).end - after;
  }, released);

  const { width, height } = phone.viewport;
  const from = await page.evaluate(() => window.velnorFrames.length);
  for (let i = 0; i < 4; ++i)
    await finger.swipe({ x: width / 2, y: height * 0.8 }, { x: width / 2, y: height * 0.25 }, 20);
  await page.waitForTimeout(1500);
  const frames = (await page.evaluate((n) => window.velnorFrames.slice(n).map((f) => f.took), from)).sort(
    (a, b) => a - b
  );
  const heap = await page.evaluate(() => Module.HEAP8.length);
  const memory = rendererMemory();
  await context.close();
  return {
    hallMs,
    readerMs,
    scrollFrameMedianMs: frames[Math.floor(frames.length / 2)],
    scrollFrameP95Ms: frames[Math.floor(frames.length * 0.95)],
    scrollFrames: frames.length,
    rendererMB: memory / 2 ** 20,
    wasmHeapMB: heap / 2 ** 20,
  };
}

// The renderer of an empty page, for what the browser itself takes.
async function blankMemory(browser) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto("about:blank");
  await page.waitForTimeout(500);
  const memory = rendererMemory();
  await context.close();
  return memory / 2 ** 20;
}

const server = await startServer();
const browser = await launch();
try {
  console.log(JSON.stringify({ blankPageRendererMB: await blankMemory(browser) }));
  for (let i = 0; i < rounds; ++i) console.log(JSON.stringify(await round(browser, server.url)));
} finally {
  await browser.close();
  server.stop();
}

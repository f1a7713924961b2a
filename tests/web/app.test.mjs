// The app in a phone's browser: from the local server to the hall, into book 1
// and by touch into chapter 2, then a reload that comes back at the same place
// from the browser's storage, and a reload offline from the service worker.
// Pictures of each step go to VELNOR_WEB_SHOTS (default build/web/shots).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { Finger, launch, nodes, phone, sourceDir, startServer, tapUntil, topmost, waitFor } from "./page.mjs";

const shots = process.env.VELNOR_WEB_SHOTS ?? path.join(sourceDir, "build/web/shots");
let server;
let browser;

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  server = await startServer();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.stop();
});

const hallPlay = "cover_sample/Top/btn_play";
const readerTitle = "UIRead/TitleBar/chapter_title";

// The first book's Read button, once the hall shows it.
function firstPlay(description) {
  return nodes(description, hallPlay).find((n) => n.rect.y > 0);
}

function chapterTitle(description) {
  return nodes(description, readerTitle)[0]?.text;
}

// Where chapter 2's heading is in the reader, in canvas units from the top.
function chapter2Heading(description) {
  return nodes(description, "scroll_content/chapter_2/title")[0]?.rect.y;
}

async function openBook1(page, finger) {
  await waitFor(page, "the hall", firstPlay);
  await tapUntil(page, finger, firstPlay, (d) => chapterTitle(d), "the reader");
}

test("the page reads book 1 into chapter 2 by touch and comes back there after a reload and offline", async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  const finger = await Finger.of(page);

  await page.goto(server.url);
  await openBook1(page, finger);
  assert.equal(chapterTitle(await waitFor(page, "the tree", (d) => d)), "Chapter 1");
  await page.screenshot({ path: path.join(shots, "reader-chapter1.png") });

  // Swipes up the middle of the screen until chapter 2 is the one read.
  const { width, height } = phone.viewport;
  for (let swipe = 0; swipe < 40; ++swipe) {
    const description = await waitFor(page, "the tree", (d) => d);
    if (chapterTitle(description) === "Chapter 2") break;
    await finger.swipe({ x: width / 2, y: height * 0.8 }, { x: width / 2, y: height * 0.2 });
    await page.waitForTimeout(150);
  }
  // Lets the fling come to rest, and the place reach the save and the browser's storage.
  await page.waitForTimeout(6000);
  await page.evaluate(() => Module.velnorStorage.flushed());
  const before = await waitFor(page, "the tree", (d) => d);
  assert.equal(chapterTitle(before), "Chapter 2");
  const heading = chapter2Heading(before);
  assert.ok(heading !== undefined, "chapter 2's heading is laid out");
  await page.screenshot({ path: path.join(shots, "reader-chapter2.png") });

  await page.reload();
  await waitFor(page, "the hall after the reload", firstPlay);
  const hall = await waitFor(page, "the hall's tree", (d) => (firstPlay(d) ? d : null));
  await page.screenshot({ path: path.join(shots, "hall-reloaded.png") });
  assert.ok(
    hall.nodes.some((n) => n.active && n.text === "Chapter 2 of 12"),
    "the hall shows book 1 at chapter 2 from the saved place"
  );
  await openBook1(page, finger);
  const reopened = await waitFor(page, "the reader at its place", (d) =>
    chapterTitle(d) === "Chapter 2" && chapter2Heading(d) !== undefined ? d : null
  );
  // The same place: the line that was at the top of the text is there again, which moves the heading
  // by less than a line, and by the title bar's height where the bar shows now and did not then.
  const bar = nodes(reopened, "UIRead/TitleBar")[0]?.rect.height ?? 0;
  const moved = Math.abs(chapter2Heading(reopened) - heading);
  assert.ok(moved < bar + 100, `chapter 2's heading at ${chapter2Heading(reopened)}, was at ${heading}`);
  await page.screenshot({ path: path.join(shots, "reader-reopened.png") });

  // Offline, the service worker serves the page it kept, and the app starts with the device clock.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await waitFor(page, "the hall offline", firstPlay);
  await page.screenshot({ path: path.join(shots, "hall-offline.png") });
  await context.close();

  // The time request that fails offline is the only error the page may log.
  assert.deepEqual(problems.filter((p) => !/\/time|ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(p)), []);
});

test("a pack bought through the store's sheet in the page is credited, and kept after a reload", async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const finger = await Finger.of(page);
  const balance = (d) => nodes(d, "UIHall/TopBar/btn_money/money_text")[0]?.text;
  await page.goto(server.url);
  await waitFor(page, "the hall", firstPlay);
  const pack = "UIShop/Sheet/Packs/item1/Price";
  const alertOk = "UIAlert/Panel/Buttons/btn_ok";
  await tapUntil(page, finger, topmost("UIHall/TopBar/btn_money"), topmost(pack), "the shop");
  // The store's sheet names the pack: "20 tickets".
  const title = await tapUntil(page, finger, topmost(pack), topmost("StoreSheet/Panel/Title"), "the store's sheet");
  const tickets = title.text.split(" ")[0];
  await tapUntil(page, finger, topmost("StoreSheet/Panel/Buy"), topmost(alertOk), "the success alert");
  await tapUntil(page, finger, topmost(alertOk), (d) => balance(d) === tickets, "the credit");
  await page.evaluate(() => Module.velnorStorage.flushed());
  await page.screenshot({ path: path.join(shots, "hall-bought.png") });

  await page.reload();
  await waitFor(page, "the hall after the reload", firstPlay);
  assert.equal(balance(await waitFor(page, "the tree", (d) => d)), tickets);
  await context.close();
});

// The browser build in Debian's headless Chromium, played by touch as on a phone: the consent
// screen, an upgrade bought, a race to the results with two fingers, the progress found again
// after a reload, a tab closed in the middle of a purchase, and a start with no network.
// tests/web/run builds the site, serves it and runs this; the environment says where:
//
//   DRAGSTRIP_WEB_URL        the served site, e.g. http://127.0.0.1:8123/
//   DRAGSTRIP_WEB_OUT        where the screenshots and figures.json go
//   DRAGSTRIP_NODE_MODULES   where npm put puppeteer-core
//   DRAGSTRIP_WEB_STOP       a command that stops the server (for the offline start)
//   CHROMIUM                 the browser (default /usr/bin/chromium)
import {execSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";

const require = createRequire(path.join(process.env.DRAGSTRIP_NODE_MODULES, "x.js"));
const puppeteer = require("puppeteer-core");

const base = process.env.DRAGSTRIP_WEB_URL;
const out = process.env.DRAGSTRIP_WEB_OUT;
fs.mkdirSync(out, {recursive: true});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
  return ok;
}
function require_(ok, what) {
  if (!check(ok, what)) throw new Error(`cannot go on: ${what}`);
}

// ---------------------------------------------------------------- the browser and the page

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dragstrip-web-profile-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: "new",
  userDataDir: profile,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=1280,720",
         "--autoplay-policy=user-gesture-required"],
});
const log = [];

async function openPage(query = "?seed=3", beforeLoad = null) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  // A landscape phone's screen: touch, no mouse.
  await page.setViewport({width: 1280, height: 720, hasTouch: true, isLandscape: true});
  page.on("console", (message) => log.push(`${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => log.push(`page error: ${error.message} ${error.stack}`));
  await page.goto(base + query);
  page.cdp = await page.createCDPSession();
  return page;
}

const scene = (page) => page.evaluate(() => (window.dragstrip ? dragstrip.scene() : ""));
const store = (page) => page.evaluate(() => dragstrip.store());
const widget = (page, widgetPath) => page.evaluate((p) => dragstrip.widget(p), widgetPath);

async function waitFor(what, test, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}`);
    await sleep(100);
  }
}
const waitScene = (page, name, seconds) =>
  waitFor(`the scene ${name}`, async () => (await scene(page)).startsWith(name), seconds);
const waitWidget = (page, widgetPath, seconds) =>
  waitFor(`the widget ${widgetPath}`, () => widget(page, widgetPath), seconds);
const waitStore = (page, what, test, seconds = 10) =>
  waitFor(what, async () => { const s = await store(page); return s && test(s) ? s : null; }, seconds);

// A tap, sent as the touch screen sends it (a trusted gesture: the page may go full screen and
// start its sound on it).
async function tap(page, widgetPath) {
  const w = await waitWidget(page, widgetPath, 30);
  const point = {x: w.x + w.width / 2, y: w.y + w.height / 2, id: 9, radiusX: 8, radiusY: 8, force: 1};
  await page.cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [point]});
  await sleep(60);   // a few frames, as a finger rests on the glass
  await page.cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  await sleep(120);
}

// Fingers that come and go one by one while others stay down, as the page receives them from a
// touch screen: the DevTools protocol lifts every finger at once, so these are made in the page.
const fingers = new Map();
async function sendTouch(page, type, changed) {
  await page.evaluate((type, changed, all) => {
    const canvas = document.getElementById("canvas");
    const touch = (f) => new Touch({identifier: f.id, target: canvas, clientX: f.x, clientY: f.y, pageX: f.x,
                                    pageY: f.y, screenX: f.x, screenY: f.y, radiusX: 8, radiusY: 8, force: 1});
    canvas.dispatchEvent(new TouchEvent(type, {bubbles: true, cancelable: true, touches: all.map(touch),
                                               targetTouches: all.map(touch), changedTouches: changed.map(touch)}));
  }, type, [changed], [...fingers.values()]);
}
async function fingerDown(page, id, widgetPath) {
  const w = await waitWidget(page, widgetPath, 30);
  const finger = {id, x: w.x + w.width / 2, y: w.y + w.height / 2};
  fingers.set(id, finger);
  await sendTouch(page, "touchstart", finger);
}
async function fingerUp(page, id) {
  const finger = fingers.get(id);
  fingers.delete(id);
  await sendTouch(page, "touchend", finger);
}

// ---------------------------------------------------------------- colours of a screenshot

// The share of each region's pixels that pass its colour test, worked out in a page of its own.
// Regions are fractions of the picture; the tests are the desktop screenshot test's.
const helper = await browser.newPage();
async function shares(file, regions) {
  const data = fs.readFileSync(file).toString("base64");
  return helper.evaluate(async (data, regions) => {
    const tests = {
      greenish: (r, g, b) => g > 110 && g > r + 50 && g > b + 40,
      bluish: (r, g, b) => b > 150 && b > r + 60,
      reddish: (r, g, b) => r > 110 && r > g + 60 && r > b + 50,
      nearWhite: (r, g, b) => r > 215 && g > 215 && b > 215,
      dark: (r, g, b) => r + g + b < 150,
    };
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 97) colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    const result = {colours: colours.size};
    for (const [name, [x0, y0, x1, y1, test]] of Object.entries(regions)) {
      let hits = 0, all = 0;
      for (let y = Math.floor(y0 * image.height); y < Math.floor(y1 * image.height); y++)
        for (let x = Math.floor(x0 * image.width); x < Math.floor(x1 * image.width); x++) {
          const i = (y * image.width + x) * 4;
          hits += tests[test](pixels[i], pixels[i + 1], pixels[i + 2]) ? 1 : 0;
          all++;
        }
      result[name] = hits / all;
    }
    return result;
  }, data, regions);
}
async function screenshot(page, name, regions, limits) {
  const file = path.join(out, `${name}.png`);
  await page.screenshot({path: file});
  const found = await shares(file, regions);
  check(found.colours >= 40, `${name}: a drawn picture (${found.colours} colours in a sample)`);
  for (const [region, [atLeast, atMost]] of Object.entries(limits))
    check(found[region] >= atLeast && found[region] <= atMost,
          `${name}: ${region} (${found[region].toFixed(3)} of its pixels, ${atLeast} to ${atMost})`);
}

// Frames the page draws a second over a few seconds: every frame of the game is one animation
// frame of the page.
const framesPerSecond = (page, seconds) => page.evaluate((seconds) => new Promise((resolve) => {
  let frames = 0;
  const start = performance.now();
  const count = (now) => {
    frames++;
    if (now - start < seconds * 1000) requestAnimationFrame(count);
    else resolve(frames / ((now - start) / 1000));
  };
  requestAnimationFrame(count);
}), seconds);

const figures = {};
let page;
try {
  // ------------------------------------------------------------ the first visit: consent

  page = await openPage();
  const started = Date.now();
  await waitScene(page, "Consent", 90);
  figures.firstVisitToConsentSeconds = (Date.now() - started) / 1000;
  const personalised = "/Consent Canvas/Dialog/Personalized Button";
  await waitWidget(page, personalised);
  await sleep(1500);
  await screenshot(page, "consent", {
    button: [0.24, 0.59, 0.46, 0.66, "greenish"], text: [0.2, 0.33, 0.8, 0.47, "nearWhite"],
    dialog: [0.17, 0.22, 0.19, 0.78, "dark"],
  }, {button: [0.6, 1], text: [0.04, 0.6], dialog: [0.9, 1]});
  check(await page.evaluate(() => getComputedStyle(document.body).touchAction === "none" &&
                                  getComputedStyle(document.body).userSelect === "none"),
        "no scrolling, zooming or selecting under the game");
  await tap(page, personalised);
  await waitStore(page, "the consent stored", (s) => "npa" in s);
  check(await page.evaluate(() => document.fullscreenElement !== null), "the first tap asks for full screen");
  check(await page.evaluate(() => window.dragstrip.soundState()) === "running", "the first tap starts the sound");

  // ------------------------------------------------------------ the garage: reset, car, upgrade

  await waitScene(page, "Menu", 30);
  await waitWidget(page, "menuUI.mainMenu.startGameButton");
  await sleep(2000);
  await screenshot(page, "garage", {
    race: [0.76, 0.86, 0.96, 0.97, "greenish"], header: [0.0, 0.0, 0.2, 0.08, "dark"],
    car: [0.25, 0.3, 0.75, 0.7, "reddish"],
  }, {race: [0.5, 1], header: [0.6, 1], car: [0.08, 1]});

  // A fresh start with $1000, by the settings' reset, as a player with money to spend.
  await tap(page, "menuUI.mainMenu.settingsButton");
  await tap(page, "menuUI.settingsMenu.resetButton");
  await tap(page, "menuUI.settingsMenu.resetQuestion.confirmButton");
  let saved = await waitStore(page, "the reset's $1000", (s) => s.CurrentMoney === 1000);
  await tap(page, "menuUI.settingsMenu.backButton");
  // The first car costs nothing: bought, then chosen.
  await tap(page, "menuUI.mainMenu.selectCarButton");
  for (let i = 0; i < 3 && (await widget(page, "menuUI.selectCarMenu.selectButtonText")).text !== "Selected"; i++)
    await tap(page, "menuUI.selectCarMenu.selectCarButton");
  check((await widget(page, "menuUI.selectCarMenu.selectButtonText")).text === "Selected", "the first car is chosen");
  await tap(page, "menuUI.selectCarMenu.exitButton");

  await tap(page, "menuUI.mainMenu.upgradeButton");
  const before = await store(page);
  await tap(page, "menuUI.upgradeMenu.buyButton");
  saved = await waitStore(page, "the upgrade paid for", (s) => s.CurrentMoney < before.CurrentMoney);
  const changed = Object.keys(saved).filter((k) => k !== "CurrentMoney" && JSON.stringify(saved[k]) !== JSON.stringify(before[k]));
  check(saved.CurrentMoney === 550 && changed.length > 0,
        `the engine's first stage bought for $450 (${before.CurrentMoney} to ${saved.CurrentMoney}; ${changed.join(", ")})`);
  const upgradeKeys = changed;
  await tap(page, "menuUI.upgradeMenu.backButton");

  // ------------------------------------------------------------ the on-screen keyboard

  // A tap on the nickname gives the page's text box the focus, which brings up a phone's
  // keyboard; what is typed there reaches the field.
  await tap(page, "menuUI.mainMenu.profileButton");
  await tap(page, "menuUI.profileMenu.nickname");
  check(await waitFor("the keyboard's text box", () => page.evaluate(() => document.activeElement?.id === "text-proxy"), 10)
          .catch(() => false), "the nickname field brings up the keyboard");
  await page.keyboard.type("Ace");
  await page.keyboard.press("Enter");
  const named = await waitStore(page, "the nickname typed", (s) => s.Nickname === "Ace").catch(() => null);
  check(named !== null, "the keyboard types the nickname into the field");
  await tap(page, "menuUI.profileMenu.backButton");
  check(await page.evaluate(() => document.activeElement?.id !== "text-proxy"), "and goes away with the field");

  // ------------------------------------------------------------ a race by touch, two fingers

  await tap(page, "menuUI.mainMenu.startGameButton");
  await waitScene(page, "Race", 30);
  await waitWidget(page, "inGameUI.gameUI.countdownText", 30);
  await waitFor("the countdown", async () => /^0[1-5]$/.test((await widget(page, "inGameUI.gameUI.countdownText"))?.text || ""), 30);
  // One thumb holds the gas through the countdown; once the race is off the other shifts up
  // while the first is still down.
  await fingerDown(page, 1, "inGameUI.gameUI.gasButton");
  await waitFor("GO!", async () => !(await widget(page, "inGameUI.gameUI.gasButton")), 30);
  const gear = async () => (await widget(page, "inGameUI.gameUI.currentGearText"))?.text;
  const firstGear = await gear();
  // A shift is taken once the car is fast enough for the next gear: tapped until it is.
  for (let i = 0; i < 20 && (await gear()) === firstGear; i++) {
    await fingerDown(page, 2, "inGameUI.gameUI.nextGearButton");
    await sleep(60);
    await fingerUp(page, 2);
    await sleep(400);
  }
  check((await gear()) !== firstGear, `a second finger shifts while the first holds on (gear ${firstGear} to ${await gear()})`);
  await fingerUp(page, 1);

  let shot = false;
  await waitFor("the results", async () => {
    if (await widget(page, "inGameUI.gameOver.restart")) return true;
    if (await widget(page, "inGameUI.gameUI.nextGearButton")) {
      await tap(page, "inGameUI.gameUI.nextGearButton");
      if (!shot && Number(await gear()) >= 3) {
        shot = true;
        figures.raceFramesPerSecond = await framesPerSecond(page, 3);
        await screenshot(page, "race", {
          nitro: [0.04, 0.77, 0.13, 0.92, "bluish"], readout: [0.63, 0.915, 0.70, 0.945, "nearWhite"],
        }, {nitro: [0.35, 1], readout: [0.04, 0.7]});
      }
      await sleep(900);
    }
    return false;
  }, 120);
  await sleep(1000);
  const afterRace = await store(page);
  check(afterRace.CurrentMoney > saved.CurrentMoney, `the race paid ($${saved.CurrentMoney} to $${afterRace.CurrentMoney})`);
  await tap(page, "inGameUI.gameOver.exit");
  await waitScene(page, "Menu", 30);

  // ------------------------------------------------------------ kept after a reload

  await page.reload();
  await waitScene(page, "Menu", 60);
  let again = await store(page);
  check(again.CurrentMoney === afterRace.CurrentMoney, `the money is kept over a reload ($${again.CurrentMoney})`);
  check(upgradeKeys.every((k) => JSON.stringify(again[k]) === JSON.stringify(saved[k])), "the upgrade is kept over a reload");

  // ------------------------------------------------------------ a tab closed in a purchase

  // The tab goes away right after the purchase's tap, and half a second after it: the progress
  // found in a new tab is whole either way (the money paid exactly when the stage is owned),
  // and the purchase that was on screen half a second is kept.
  for (const [delay, mustBeKept] of [[0, false], [500, true]]) {
    await waitWidget(page, "menuUI.mainMenu.upgradeButton");
    await tap(page, "menuUI.mainMenu.upgradeButton");
    await tap(page, "menuUI.upgradeMenu.nitroButton");
    const price = 300;
    const prior = await store(page);
    const buy = await widget(page, "menuUI.upgradeMenu.buyButton");
    const point = {x: buy.x + buy.width / 2, y: buy.y + buy.height / 2, id: 9};
    await page.cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [point]});
    await sleep(30);
    await page.cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    await sleep(delay);
    await page.close();
    page = await openPage();
    await waitScene(page, "Menu", 60);
    const found = await store(page);
    const keys = Object.keys(found).filter((k) => k !== "CurrentMoney" && JSON.stringify(found[k]) !== JSON.stringify(prior[k]));
    const paid = found.CurrentMoney === prior.CurrentMoney - price;
    const whole = paid ? keys.length > 0 : found.CurrentMoney === prior.CurrentMoney && keys.length === 0;
    check(whole, `closed ${delay} ms after the tap: the progress is whole ($${prior.CurrentMoney} to $${found.CurrentMoney}; ${keys.join(", ") || "nothing else changed"})`);
    if (mustBeKept) check(paid || prior.CurrentMoney < price, "the purchase on screen is kept");
  }

  // ------------------------------------------------------------ a browser that keeps nothing

  // A second tab plays on the saved progress but leaves keeping it to the first.
  const second = await openPage();
  await waitScene(second, "Menu", 60);
  const noticeOf = (p) => p.evaluate(() => {
    const n = document.getElementById("notice");
    return getComputedStyle(n).display !== "none" ? n.textContent : "";
  });
  const secondNotice = await noticeOf(second);
  check(/open in another tab/.test(secondNotice), `a second tab says the first keeps the progress ("${secondNotice}")`);
  check((await store(second)).CurrentMoney === (await store(page)).CurrentMoney, "and plays on the saved progress");
  await second.close();
  await page.close();

  // Private windows of some browsers, or a full quota, refuse IndexedDB: the page says so and
  // the game plays on with its progress in memory.
  const refusing = await openPage("?seed=3", () => {
    Object.defineProperty(window, "indexedDB", {
      get: () => ({open: () => { throw new DOMException("The user denied permission to access the database.", "SecurityError"); }}),
    });
  });
  await waitScene(refusing, "Consent", 60);
  const notice = await noticeOf(refusing);
  check(/does not let the game save/.test(notice), `a refused store is said on screen ("${notice}")`);
  await tap(refusing, "/Consent Canvas/Dialog/Personalized Button");
  await waitScene(refusing, "Menu", 30);
  check(true, "and the game plays on");
  await refusing.close();
  page = await openPage();

  // ------------------------------------------------------------ scripted runs

  // The desktop's script language from the address; the outcome ends the page's console.
  const scriptRun = async (script) => {
    const run = await openPage("?seed=3&scene=Menu&script=" + encodeURIComponent(script));
    const status = await run.waitForFunction(() => window.dragstripExit !== undefined, {timeout: 60000})
      .then(() => run.evaluate(() => window.dragstripExit));
    await run.close();
    return status;
  };
  check(await scriptRun("wait-visible menuUI.mainMenu.upgradeButton\nclick menuUI.mainMenu.upgradeButton\n" +
                        "expect-text menuUI.upgradeMenu.nameText \"Engine - Stage 1 | 5\"\n") === 0,
        "a script given in the address plays through and ends with status 0");
  check(await scriptRun("wait-visible menuUI.mainMenu.upgradeButton\nwait 0.1\nexpect-text /Header/Level \"9 Lvl\"\n") === 1,
        "a script's failed expectation ends with status 1");
  check(log.some((line) => /expected "9 Lvl", found "1 Lvl"/.test(line)), "and says what it expected on the console");

  // ------------------------------------------------------------ the start-up figure

  // From navigation to the garage's first frame, against the floor page's first cleared frame,
  // both measured alike: the first frame is waited for on the browser's animation frames and the
  // time taken is that of the next one, once the first has reached the screen. Twice: reloaded in
  // the tab that had the page (the browser keeps the compiled module at hand), and opened after a
  // blank page, as on a player's visit (the browser may then compile the module's functions
  // again as they are first called).
  const firstFrame = async (address, drawn, fromBlank) => {
    if (fromBlank) await page.goto("about:blank");
    await page.goto(base + address);
    await page.waitForFunction(drawn, {polling: "raf", timeout: 60000});
    return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now()))));
  };
  const garageDrawn = () => window.dragstrip && dragstrip.scene() === "Menu";
  const floorDrawn = () => window.floorFirstFrame;
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  for (const [name, fromBlank] of [["reloaded", false], ["fromBlankTab", true]]) {
    const toGarage = [], floor = [];
    for (const [list, address, drawn] of [[toGarage, "?scene=Menu&seed=3", garageDrawn], [floor, "floor/", floorDrawn]]) {
      await firstFrame(address, drawn, fromBlank);   // the module compiled, and the tab on this page
      for (let i = 0; i < 5; i++) list.push(await firstFrame(address, drawn, fromBlank));
    }
    figures[`navigationToGarageMs_${name}`] = median(toGarage);
    figures[`floorFirstFrameMs_${name}`] = median(floor);
  }

  // ------------------------------------------------------------ offline

  await page.goto(base + "?seed=3");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitScene(page, "Menu", 60);
  execSync(process.env.DRAGSTRIP_WEB_STOP);
  await sleep(300);
  check(await page.evaluate(() => fetch(`nothing-here-${Date.now()}`).then(() => false, () => true)),
        "the server is gone");
  await page.reload();
  await waitScene(page, "Menu", 60);
  const offline = await store(page);
  check(offline.CurrentMoney >= 0 && upgradeKeys.every((k) => k in offline), "with no network the game starts from its offline copy, progress and all");
  await tap(page, "menuUI.mainMenu.startGameButton");
  await waitScene(page, "Race", 30);
  await waitWidget(page, "inGameUI.gameUI.countdownText", 30);
  check(true, "and a race starts offline");
} catch (error) {
  check(false, error.message);
  if (page && !page.isClosed()) await page.screenshot({path: path.join(out, "failure.png")}).catch(() => {});
}

fs.writeFileSync(path.join(out, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
fs.writeFileSync(path.join(out, "console.log"), log.join("\n") + "\n");
console.log(`figures: ${JSON.stringify(figures)}`);
await browser.close();
fs.rmSync(profile, {recursive: true, force: true});
if (failures) {
  console.log(`web test: ${failures} failed; the page's console is in ${path.join(out, "console.log")}`);
  process.exit(1);
}
console.log("web test: passed");

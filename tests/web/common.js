'use strict';
// What the browser tests share: Debian's headless chromium with a fresh
// profile, a page opened until the game is ready to start, one line per
// check, the game's frame count, a whole battle played by keys or taps.
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const DESKTOP = {width: 1280, height: 900};

let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what + (detail ? ': ' + detail : ''));
  if (!ok) failures++;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function launch(extraArgs) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile].concat(extraArgs || []);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The desktop view: a window where the page shows its 800 x 600 canvas 1:1.
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                          args: args, ignoreDefaultArgs: ['--user-data-dir'],
                                          defaultViewport: DESKTOP});
  return {browser, profile};
}

async function closeBrowser({browser, profile}) {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

// Collects a page's console: the game's standard error lines (console.warn
// from the page's printErr), and every error.
function gatherConsole(page) {
  const seen = {errors: [], warnings: [], all: []};
  page.on('console', (message) => {
    seen.all.push(message.type() + ': ' + message.text());
    if (message.type() === 'error') seen.errors.push(message.text());
    if (message.type() === 'warn') seen.warnings.push(message.text());
  });
  page.on('pageerror', (error) => seen.errors.push('page error: ' + error.message));
  return seen;
}

// The page's state (body's data-state): loading, ready, playing, over, failed.
// The wait looks at each animation frame, or every `polling` ms: pages open
// side by side are all hidden but one, and a hidden page has no animation
// frames.
const pageState = (frame) => frame.evaluate(() => document.body.dataset.state);
const waitForState = (frame, states, timeout, polling) =>
  frame.waitForFunction((wanted) => wanted.includes(document.body.dataset.state),
                        {timeout: timeout || 30000, polling: polling || 'raf'}, [].concat(states));

// A fresh page, its console gathered, opened until the game is ready to
// start (options: beforeLoad, a script run before the page's own; viewport).
async function openPage(browser, url, options) {
  const {beforeLoad, viewport} = options || {};
  const page = await browser.newPage();
  const seen = gatherConsole(page);
  if (viewport) await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const started = Date.now();
  await page.goto(url);
  await waitForState(page, 'ready');
  return {page, seen, started};
}

const frameCount = (frame) => frame.evaluate(() => Module._webFrameCount());
const waitForFrame = (frame, n, timeout) =>
  frame.waitForFunction((m) => Module._webFrameCount() >= m, {timeout: timeout || 30000}, n);

// The soup battle from the player's first turn: Right, Right (ITEM), Enter,
// Right (the soup), Enter, then Enter on the game-over screen. `press` sends
// one key by the player's means (keys, taps); the page then says the battle
// is over. Returns the page's state at the end.
const SOUP_BATTLE = ['ArrowRight', 'ArrowRight', 'Enter', 'ArrowRight', 'Enter'];
async function playSoupBattle(frame, press) {
  await waitForFrame(frame, 180);  // the player's turn
  for (const key of SOUP_BATTLE) {
    await press(key);
    await sleep(150);
  }
  await waitForFrame(frame, (await frameCount(frame)) + 240);
  await press('Enter');
  await waitForState(frame, ['over', 'failed'], 10000).catch(() => {});
  return pageState(frame);
}

module.exports = {DESKTOP, check, failures: () => failures, sleep, launch, closeBrowser, gatherConsole,
                  pageState, waitForState, openPage, frameCount, waitForFrame, playSoupBattle};

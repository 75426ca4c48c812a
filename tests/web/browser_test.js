'use strict';
// The web build in headless Chromium (Debian's), driven by puppeteer-core.
// usage: node browser_test.js SERVER_URL REFERENCE_FOLDER LINUX_LOG MOMENTS_FILE
//   SERVER_URL       serves site/ (build-web/), and no-picture/ and no-sound/:
//                    the same files with one picture or one sound left out
//   REFERENCE_FOLDER the desktop's pictures of the moments (web_reference_frames)
//   LINUX_LOG        the desktop build's standard error over the soup battle
// Every check prints one line; any failed check fails the run. The figures
// (first frame, script time per frame) are printed for docs/performance.md.
const fs = require('fs');
const path = require('path');
const {check, failures, sleep, launch, closeBrowser, openPage, frameCount, waitForFrame,
       playSoupBattle} = require('./common');

const [serverUrl, referenceFolder, linuxLogFile, momentsFile] = process.argv.slice(2);
const siteUrl = serverUrl + 'site/';
const W = 800;
const H = 600;
// Left out of the picture comparison: the FPS line (the measured rate
// differs) and the enemy with its bob.
const MASKS = [
  {x: 0, y: 0, w: 240, h: 28},
  {x: 320, y: 60, w: 160, h: 166},
];
const RATE_TOLERANCE = 0.02;
const RATE_SECONDS = 5;
const KEY_NAMES = {Return: 'Enter', Right: 'ArrowRight', Left: 'ArrowLeft', Up: 'ArrowUp',
                   Down: 'ArrowDown', x: 'x'};

// The canvas as RGBA bytes.
async function canvasPixels(page) {
  const text = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  });
  return Buffer.from(text, 'base64');
}

function masked(x, y) {
  return MASKS.some((m) => x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h);
}

// Pixels that differ outside the masks, and inside them.
function differences(a, b) {
  let outside = 0;
  let inside = 0;
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
      if (masked(x, y)) inside++;
      else outside++;
    }
  }
  return {outside, inside};
}

// How many pixels differ (colour or alpha) and the rectangle round them.
function differingArea(a, b) {
  let n = 0;
  const box = {x0: W, y0: H, x1: -1, y1: -1};
  for (let i = 0; i < W * H * 4; i += 4) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2] && a[i + 3] === b[i + 3]) continue;
    const x = (i / 4) % W;
    const y = Math.floor(i / 4 / W);
    n++;
    box.x0 = Math.min(box.x0, x);
    box.y0 = Math.min(box.y0, y);
    box.x1 = Math.max(box.x1, x);
    box.y1 = Math.max(box.y1, y);
  }
  return n + ' pixels differ, within x ' + box.x0 + '-' + box.x1 + ', y ' + box.y0 + '-' + box.y1;
}

// The moments file: name, then numbers (frames), key names and @ (picture).
function readMoments() {
  return fs.readFileSync(momentsFile, 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const words = line.trim().split(/\s+/);
      return {name: words[0], steps: words.slice(1)};
    });
}

// The game started by the page's cover with its animation frames held
// before the first: the test runs the frames itself, one moment's steps
// exactly as the desktop reference ran them.
async function startHeld(page) {
  const frames = await page.evaluate(() => {
    document.getElementById('cover').click();
    Module._webHoldFrames(1);
    return Module._webFrameCount();
  });
  if (frames !== 0) throw new Error('a frame ran before the frames were held');
}

async function checkMoments(browser) {
  for (const moment of readMoments()) {
    const {page, seen} = await openPage(browser, siteUrl);
    await startHeld(page);
    let picture = null;
    for (const step of moment.steps) {
      if (step === '@') picture = await canvasPixels(page);
      else if (KEY_NAMES[step]) await page.keyboard.press(KEY_NAMES[step]);
      else await page.evaluate((n) => Module._webRunFrames(n), Number(step));
    }
    const reference = fs.readFileSync(path.join(referenceFolder, moment.name + '.rgba'));
    const diff = differences(picture, reference);
    check(diff.outside === 0, 'the ' + moment.name + ' frame equals the desktop\'s outside the FPS line and the bob',
          diff.outside + ' pixels differ outside, ' + diff.inside + ' inside the masks');
    if (moment.name === 'act') checkActChosen(picture);
    check(seen.errors.length === 0, 'no console error (' + moment.name + ')', seen.errors.join(' | '));
    await page.close();
  }
}

// Right in the first player turn: the ACT button is lit (yellow), FIGHT is not.
function checkActChosen(picture) {
  const yellowIn = (x0, y0, w, h) => {
    let n = 0;
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + w; x++) {
        const i = (y * W + x) * 4;
        if (picture[i] > 200 && picture[i + 1] > 200 && picture[i + 2] < 80) n++;
      }
    }
    return n;
  };
  const act = yellowIn(277, 498, 112, 46);
  const fight = yellowIn(137, 498, 112, 46);
  check(act > 100 && fight < 10, 'Right moves the choice to ACT',
        act + ' yellow pixels on ACT, ' + fight + ' on FIGHT');
}

// The work of one game frame in the browser, as the desktop's benchmark
// measures it (tools/bench_frames: the menu with its text complete): frames
// run back to back with the animation frames held, SDL's copy of the frame
// into the canvas included.
async function measureFrameWork(browser) {
  const {page} = await openPage(browser, siteUrl);
  await startHeld(page);
  const ms = await page.evaluate(() => {
    Module._webRunFrames(360);
    const start = performance.now();
    Module._webRunFrames(600);
    return (performance.now() - start) / 600;
  });
  console.log('figure: frame work in the browser (menu, text complete): ' + ms.toFixed(3) + ' ms per frame');
  await page.close();
}

// The canvas takes only the rectangles a frame changed. Two pages run the
// same scripted battle at the same rate, a frame at a time: one as the game
// sends its frames, one with every frame drawn and sent whole
// (webSendWholeFrames, as before the parts). After every frame both
// canvases must hold the same pixels. Each page counts its puts: whole
// (putImageData at 0, 0) or a part (with a dirty rectangle). Mid-battle the
// page's canvas is replaced by a new one, and later its context is
// restored blank: each must bring one whole put and the same pixels.
const BATTLES = {
  // The opening turn steered, the menu typing, MERCY's reply, the item
  // grid, the soup, the game-over message typing (the canvas replaced and
  // restored meanwhile) and held.
  soup: ['1', 'down:ArrowRight', '0.5', 'up:ArrowRight', 'down:ArrowDown', '0.4', 'up:ArrowDown', '2.8',
         'ArrowLeft', '0.2', 'Enter', '1.2', 'x', '0.2', 'ArrowLeft', '0.2', 'Enter', '0.5', 'ArrowRight', '0.3',
         'Enter', '1', 'replace', '1', 'restore', '2.5'],
  // FIGHT, the attack bar until its cursor runs off, the enemy's turn steered.
  fight: ['3.7', 'Enter', '0.2', 'Enter', '2.4', 'down:ArrowLeft', '0.6', 'up:ArrowLeft', 'down:ArrowUp', '0.6',
          'up:ArrowUp', '1'],
};

// In every page before its script: putImageData counted, and a frame run
// with the canvas's pixels hashed (FNV-1a over the RGBA words).
function countPuts() {
  window.puts = {whole: 0, part: 0, partPixels: 0};
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
    if (dirty.length === 4) {
      window.puts.part++;
      window.puts.partPixels += dirty[2] * dirty[3];
    } else {
      window.puts.whole++;
    }
    return put.call(this, image, x, y, ...dirty);
  };
  window.frameAndHash = () => {
    Module._webRunFrames(1);
    const canvas = Module.canvas;
    const words = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    let hash = 2166136261;
    for (let i = 0; i < words.length; i++) hash = Math.imul(hash ^ words[i], 16777619);
    return hash >>> 0;
  };
}

// The page's canvas given up for a new one of the same size, in its place.
function replaceCanvas() {
  const old = Module.canvas;
  const fresh = document.createElement('canvas');
  fresh.width = old.width;
  fresh.height = old.height;
  fresh.id = old.id;
  old.replaceWith(fresh);
  Module.canvas = fresh;
}

// The canvas's context lost and back, as the browser gives it: blank.
function restoreContext() {
  const canvas = Module.canvas;
  canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
  canvas.dispatchEvent(new Event('contextrestored'));
}

// Each page in a browser of its own: one browser's second page would take
// the focus from its first, which the game notes as a window event (a whole
// frame) and SDL as the keyboard's focus lost.
async function checkFramesSent(browsers, battle, rate) {
  const what = battle + ' battle at ' + rate + ' frames per second';
  const pages = [];
  for (const whole of [false, true]) {
    const opened = await openPage(browsers[whole ? 1 : 0], siteUrl + '?fps=' + rate, {beforeLoad: countPuts});
    await startHeld(opened.page);
    if (whole) await opened.page.evaluate(() => Module._webSendWholeFrames());
    pages.push(opened);
  }
  const [parts, wholes] = pages.map((opened) => opened.page);
  let frames = 0;
  let differing = null;
  const puts = () => parts.evaluate(() => Object.assign({}, window.puts));
  const wholePutsAt = [];
  for (const step of BATTLES[battle]) {
    if (differing) break;
    if (step === 'replace' || step === 'restore') {
      const before = (await puts()).whole;
      await parts.evaluate(step === 'replace' ? replaceCanvas : restoreContext);
      wholePutsAt.push({step, before});
    } else if (/^(down|up):/.test(step)) {
      const [how, key] = step.split(':');
      for (const page of [parts, wholes]) await page.keyboard[how](key);
    } else if (!/^[0-9.]+$/.test(step)) {
      for (const page of [parts, wholes]) await page.keyboard.press(step);
    } else {
      for (let n = Math.max(1, Math.round(Number(step) * rate)); n > 0 && !differing; n--) {
        const [a, b] = await Promise.all([parts, wholes].map((page) => page.evaluate(() => frameAndHash())));
        frames++;
        if (a !== b) differing = frames;
      }
    }
    const last = wholePutsAt[wholePutsAt.length - 1];
    if (last && last.after === undefined && /^[0-9.]+$/.test(step)) last.after = (await puts()).whole;
  }
  let detail = frames + ' frames';
  if (differing) {
    detail = 'frame ' + differing + ': ' + differingArea(await canvasPixels(parts), await canvasPixels(wholes));
  }
  check(!differing, 'the ' + what + ': after every frame the canvas equals the whole-frame page\'s', detail);
  const sent = await puts();
  const wholeSent = await wholes.evaluate(() => window.puts);
  const expectedWhole = 1 + wholePutsAt.length;
  check(sent.whole === expectedWhole && sent.part > 0 && wholeSent.part === 0 &&
        sent.partPixels < wholeSent.whole * W * H * 0.1,
        'the ' + what + ': whole puts only for the first frame and a new or blank canvas, parts otherwise',
        sent.whole + ' whole puts (' + expectedWhole + ' expected), ' + sent.part + ' parts of ' +
        sent.partPixels + ' pixels in all; the whole-frame page: ' + wholeSent.whole + ' whole puts');
  for (const {step, before, after} of wholePutsAt) {
    check(after === before + 1, 'the ' + what + ': the frame after the canvas\'s ' +
          (step === 'replace' ? 'replacement' : 'blank restored context') + ' is put whole',
          before + ' -> ' + after + ' whole puts');
  }
  for (const {page, seen} of pages) {
    check(seen.errors.length === 0, 'no console error (' + what + ')', seen.errors.join(' | '));
    await page.close();
  }
}

// The whole soup battle in real time from a real click: the battle music
// starts with the click, the soup ends the battle, Enter ends the game and
// the page says so; the game's log lines equal the desktop's.
async function checkSoupBattle(browser) {
  const {page, seen, started} = await openPage(browser, siteUrl);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height];
  });
  check(size.join() === '800,600,800,600', 'the canvas is 800 x 600', size.join(' x '));
  await page.click('#cover');
  const clicked = Date.now();
  await waitForFrame(page, 1);
  const firstFrame = Date.now();
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === 'canvas', 'the click gives the canvas the keyboard focus', focused);
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                          Module.SDL2.audioContext.state);
  check(audio === 'running', 'the audio context runs after the click', String(audio));
  await playSoupBattle(page, (key) => page.keyboard.press(key));
  const end = await page.evaluate(() => document.getElementById('end').innerText);
  check(/battle is over/.test(end) && /play again/i.test(end),
        'Enter on the game-over screen ends the game with the page\'s end line', end.replace(/\n+/g, ' / '));
  const browserLog = seen.warnings.filter((line) => line.startsWith('INFO: '));
  const linuxLog = fs.readFileSync(linuxLogFile, 'utf8').split('\n').filter((line) => line !== '');
  const same = browserLog.join('\n') === linuxLog.join('\n');
  let detail = browserLog.length + ' lines in the console, ' + linuxLog.length + ' on the desktop';
  if (!same) {
    const at = browserLog.findIndex((line, i) => line !== linuxLog[i]);
    detail += '; first difference at line ' + (at + 1) + ': "' + browserLog[at] + '" vs "' + linuxLog[at] + '"';
  }
  check(same, 'the console\'s log lines equal the desktop\'s standard error', detail);
  check(seen.errors.length === 0, 'no console error (soup battle)', seen.errors.join(' | '));
  console.log('figure: first frame ' + (firstFrame - started) + ' ms after the page was opened, ' +
              (firstFrame - clicked) + ' ms after the click');
  await page.close();
}

// The page is taller than the test's window: the game's keys, pressed in the
// opening enemy turn (where they only steer the heart), leave it where it is.
async function checkNoScrolling(page) {
  await page.evaluate(() => window.scrollTo(0, 40));
  const before = await page.evaluate(() => window.scrollY);
  for (const key of ['ArrowDown', 'ArrowUp', 'ArrowDown', 'Enter', ' ', 'PageDown', 'End']) {
    await page.keyboard.press(key);
  }
  await sleep(300);  // smooth scrolling would have moved by now
  const after = await page.evaluate(() => window.scrollY);
  check(before === 40 && after === before, 'arrows, Enter and the page keys do not scroll the page',
        before + ' -> ' + after);
}

// Game frames per second over RATE_SECONDS of the battle, and the script time
// per game frame; the animation frames come at the browser's own rate or,
// with animationHz, at that forced rate.
async function checkRate(browser, query, target, animationHz) {
  const forceRate = animationHz ? `(() => {
    const period = 1000 / ${animationHz};
    let next = 0;
    window.animationFrames = 0;
    window.requestAnimationFrame = (callback) => {
      const now = performance.now();
      next = Math.max(next + period, now);
      return setTimeout(() => { window.animationFrames++; callback(performance.now()); }, next - now);
    };
  })()` : 'window.animationFrames = 0;';
  const {page, seen} = await openPage(browser, siteUrl + query, {beforeLoad: forceRate});
  await page.click('#cover');
  await waitForFrame(page, 10);
  if (!query && !animationHz) await checkNoScrolling(page);
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable');
  const metric = async () => {
    const {metrics} = await client.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ScriptDuration').value;
  };
  // Taken as the frame count changes, so that a slow rate's count is not a
  // frame off at either end.
  const sample = () => page.evaluate(() => new Promise((resolve) => {
    const from = Module._webFrameCount();
    const poll = () => {
      const now = Module._webFrameCount();
      if (now !== from) resolve([now, performance.now(), window.animationFrames]);
      else setTimeout(poll, 1);
    };
    poll();
  }));
  const [f0, t0, a0] = await sample();
  const s0 = await metric();
  await sleep(RATE_SECONDS * 1000);
  const [f1, t1, a1] = await sample();
  const s1 = await metric();
  const fps = (f1 - f0) / ((t1 - t0) / 1000);
  const hz = animationHz ? (a1 - a0) / ((t1 - t0) / 1000) : null;
  const what = (query || 'no query') + (animationHz ? ', animation frames forced to ' + animationHz + ' Hz' : '');
  check(Math.abs(fps - target) <= target * RATE_TOLERANCE,
        'game frames per second ' + what + ' within 2 % of ' + target,
        fps.toFixed(2) + (hz ? ', animation frames ' + hz.toFixed(1) + ' Hz' : ''));
  // The game asks for animation frames only while something moves (and
  // never below 40 frames a second): the forced ones came no faster than
  // forced.
  if (animationHz) {
    check(hz <= animationHz * 1.05, 'the forced animation rate held the animation frames asked for',
          hz.toFixed(1) + ' Hz');
  }
  check(seen.errors.length === 0, 'no console error (' + what + ')', seen.errors.join(' | '));
  console.log('figure: script time per game frame (' + what + '): ' +
              ((s1 - s0) * 1000 / (f1 - f0)).toFixed(2) + ' ms, ' +
              ((s1 - s0) / ((t1 - t0) / 1000) * 100).toFixed(1) + ' % of the time');
  await page.close();
}

// A screen where little moves (the menu with its text complete: only the
// enemy's bob and the FPS line change, on one frame in seven at 60) runs its
// frames at the target rate but asks the browser for few animation frames:
// the frames that send nothing are called by a timer.
async function checkSleeps(browser, rate) {
  const counting = () => {
    window.animationRequests = 0;
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
      window.animationRequests++;
      return request.call(window, callback);
    };
  };
  const {page, seen} = await openPage(browser, siteUrl + '?fps=' + rate, {beforeLoad: counting});
  await page.click('#cover');
  await sleep(4500);  // the opening turn and the menu's typing
  const sample = () => page.evaluate(() => [Module._webFrameCount(), window.animationRequests, performance.now()]);
  const [f0, a0, t0] = await sample();
  await sleep(RATE_SECONDS * 1000);
  const [f1, a1, t1] = await sample();
  const fps = (f1 - f0) / ((t1 - t0) / 1000);
  const perFrame = (a1 - a0) / (f1 - f0);
  check(Math.abs(fps - rate) <= rate * RATE_TOLERANCE && perFrame < 0.4,
        'the menu at ' + rate + ' frames per second holds the rate on few animation frames',
        fps.toFixed(2) + ' frames a second, ' + perFrame.toFixed(2) + ' animation frames asked for per game frame');
  check(seen.errors.length === 0, 'no console error (the menu at ' + rate + ')', seen.errors.join(' | '));
  await page.close();
}

// The enemy's turn with the heart steered, arrow after arrow, in real time:
// every step of the heart is put on an animation frame (in step with the
// display), the first after each change of arrow too; a step called by a
// timer can share a display frame with the next, which then hides it. The
// steps are the small parts put (the heart's old and new place); each arrow
// change lets one arrow go and holds the next, so one frame in between
// stands still. A key that comes just after a call may still have its
// first step called by the timer that call set: a few of those are allowed.
async function checkSteering(browser, rate) {
  const counting = () => {
    window.steps = {animation: 0, timer: 0};
    let inAnimationFrame = false;
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => request.call(window, (time) => {
      inAnimationFrame = true;
      try {
        callback(time);
      } finally {
        inAnimationFrame = false;
      }
    });
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
      if (window.steering && dirty.length === 4 && dirty[2] < 40 && dirty[3] < 40) {
        window.steps[inAnimationFrame ? 'animation' : 'timer']++;
      }
      return put.call(this, image, x, y, ...dirty);
    };
  };
  const {page, seen} = await openPage(browser, siteUrl + '?fps=' + rate, {beforeLoad: counting});
  await page.click('#cover');
  await sleep(4500);  // the opening turn and the menu's typing
  for (const key of ['Enter', 'Enter']) {  // FIGHT, the enemy: the attack bar runs
    await page.keyboard.press(key);
    await sleep(120);
  }
  await sleep(2700);  // the attack bar's cursor runs off: the enemy's turn
  await page.evaluate(() => { window.steering = true; });
  const arrows = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'];
  for (const key of arrows) {
    await page.keyboard.down(key);
    await sleep(250);
    await page.keyboard.up(key);
  }
  const steps = await page.evaluate(() => { window.steering = false; return window.steps; });
  check(steps.animation >= arrows.length * 0.25 * rate * 0.5 && steps.timer <= 1 + arrows.length / 4,
        'the heart steered at ' + rate + ' frames per second takes its steps on animation frames',
        steps.animation + ' steps put on animation frames, ' + steps.timer + ' by the timer');
  check(seen.errors.length === 0, 'no console error (steering at ' + rate + ')', seen.errors.join(' | '));
  await page.close();
}

// A start-up that fails: the page shows the step and the file.
async function checkFailure(browser, url, what, expected, beforeLoad, consoleLine) {
  const {page, seen} = await openPage(browser, url, {beforeLoad});
  await page.click('#cover');
  await page.waitForFunction(
    () => getComputedStyle(document.getElementById('failure')).display === 'flex', {timeout: 15000})
    .catch(() => {});
  const text = await page.evaluate(() => document.getElementById('failure').innerText);
  check(expected.every((part) => text.includes(part)), what, text.replace(/\n+/g, ' / '));
  if (consoleLine) {
    check(seen.all.some((line) => line.endsWith(': ' + consoleLine)), 'SDL\'s error text reaches the console',
          consoleLine);
  }
  await page.close();
}

// No WebAudio, or one that refuses: the game plays silently and says so.
async function checkSilent(browser, what, beforeLoad) {
  const {page, seen} = await openPage(browser, siteUrl, {beforeLoad});
  await page.click('#cover');
  await waitForFrame(page, 120, 10000).catch(() => {});
  const frames = await frameCount(page);
  const line = seen.warnings.find((l) => /^INFO: No sound device could be opened \(.*\): playing without sound$/.test(l));
  check(frames >= 120 && line !== undefined, what + ': the game plays silently and logs it',
        frames + ' frames; ' + (line || 'no such line'));
  await page.close();
}

(async () => {
  const launched = await launch();
  const browser = launched.browser;
  try {
    console.log('browser: ' + await browser.version());
    await checkMoments(browser);
    await measureFrameWork(browser);
    const second = await launch();
    try {
      for (const rate of [60, 30, 144, 6]) {
        for (const battle of Object.keys(BATTLES)) await checkFramesSent([browser, second.browser], battle, rate);
      }
    } finally {
      await closeBrowser(second);
    }
    await checkSoupBattle(browser);
    await checkRate(browser, '', 60, null);
    for (const rate of [30, 59.94, 75, 144, 6]) await checkRate(browser, '?fps=' + rate, rate, null);
    await checkRate(browser, '', 60, 144);
    await checkRate(browser, '?fps=30', 30, 144);
    for (const rate of [60, 144, 6]) await checkSleeps(browser, rate);
    for (const rate of [60, 144]) await checkSteering(browser, rate);
    await checkFailure(browser, serverUrl + 'no-picture/', 'a missing picture shows the failing step and file on the page',
                       ['could not load the picture resources/Sprites/Germany/GermanyR1.png', 'exit code -114514'],
                       null, "Couldn't open resources/Sprites/Germany/GermanyR1.png");
    await checkFailure(browser, siteUrl + '?fps=0', 'a refused rate shows the game\'s line on the page',
                       ['cannot run at the frame rate "0"', 'exit code 2']);
    const noWebAudio = () => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    };
    await checkSilent(browser, 'a browser without WebAudio', noWebAudio);
    await checkFailure(browser, serverUrl + 'no-sound/',
                       'without WebAudio a missing sound still shows the failing step and file',
                       ['could not load the sound resources/Sounds/Voices/uifont.wav', 'exit code -9'], noWebAudio);
    await checkSilent(browser, 'a browser that refuses an audio context', () => {
      window.AudioContext = function () { throw new Error('NotAllowedError'); };
      delete window.webkitAudioContext;
    });
  } finally {
    await closeBrowser(launched);
  }
  console.log(failures() === 0 ? 'browser test passed' : failures() + ' checks failed');
  process.exit(failures() === 0 ? 0 : 1);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

'use strict';
// The browser part of the benchmark (tools/web/benchmark.sh runs it): the
// CPU of all of headless Chromium's processes while the game's page shows
// each screen of the battle, next to the minimal page (tools/bench_minimal.cpp
// built for the browser: a clear and a present every animation frame) and
// the floors: the minimal page presenting nothing on the animation frames
// (the rAF floor) or on a 60 Hz timer, putting one pixel on each animation
// frame the game's way, playing only the music with no loop
// (the limit), and a blank page; and the canvas floors (bench_canvas.html),
// ways of putting a part in script alone. Interleaved rounds; each figure is the
// share of one core over a window of seconds. It reports and never passes or
// fails on a figure.
// usage: node benchmark.js SERVER_URL OUT_MD [label=path/ ...]   (the figures also in OUT_MD.json)
//   SERVER_URL serves minimal/ (the minimal page) and each game's folder;
//   the games default to game=site/.
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [serverUrl, outFile, ...gameArgs] = process.argv.slice(2);
const games = (gameArgs.length ? gameArgs : ['game=site/']).map((arg) => {
  const [label, folder] = arg.split('=');
  return {label, url: serverUrl + folder};
});
const ROUNDS = Number(process.env.ROUNDS || 3);
const WINDOW_S = 5;
const ATTACK_S = 1.2;       // the attack bar runs 1.7 s before the cursor runs off
const OVER_TYPING_S = 1.5;  // the game-over message types for about 2.5 s
const OPENING_S = 3.8;      // the opening enemy turn (2 s) and the menu's text typing
const SETTLE_S = 1;         // after a page opens or closes, before a window

const sleep = (s) => new Promise((resolve) => setTimeout(resolve, s * 1000));

// Every process of the browser: the browser's own and all its descendants.
function processTree(root) {
  const children = {};
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const parent = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      (children[parent] = children[parent] || []).push(pid);
    } catch (gone) {
      // ended while being read
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children[pid] || []) walk(child);
  };
  walk(String(root));
  return all;
}

// Nanoseconds on the CPU of every thread of those processes (schedstat), by
// thread.
function cpuNs(root) {
  const threads = {};
  for (const pid of processTree(root)) {
    try {
      for (const task of fs.readdirSync('/proc/' + pid + '/task')) {
        threads[task] = Number(fs.readFileSync('/proc/' + pid + '/task/' + task + '/schedstat', 'utf8').split(' ')[0]);
      }
    } catch (gone) {
      // ended while being read
    }
  }
  return threads;
}

// The CPU time between two readings: of the threads there at the end (one
// that ended meanwhile, such as a closed page's, is left out; one that began
// counts whole).
function cpuBetween(before, after) {
  let sum = 0;
  for (const [task, ns] of Object.entries(after)) sum += ns - (before[task] || 0);
  return sum;
}

const figures = [];

// One figure: Chromium's CPU over `seconds`, the game's frames and script
// time when the page is the game's, and the load average at its end.
async function measure(browser, what, seconds, page, client) {
  const pid = browser.process().pid;
  const frames = () => (page ? page.evaluate(() => (window.Module && Module._webFrameCount ? Module._webFrameCount() : 0)) : 0);
  const script = async () => {
    if (!client) return 0;
    const {metrics} = await client.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ScriptDuration').value;
  };
  const audio = page ? await page.evaluate(() => {
    const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    return context ? context.state : 'none';
  }) : 'none';
  const [f0, s0] = [await frames(), await script()];
  const c0 = cpuNs(pid);
  const t0 = process.hrtime.bigint();
  await sleep(seconds);
  const c1 = cpuNs(pid);
  const t1 = process.hrtime.bigint();
  const [f1, s1] = [await frames(), await script()];
  const wall = Number(t1 - t0) / 1e9;
  const figure = {what, cpu: 100 * cpuBetween(c0, c1) / 1e9 / wall, fps: (f1 - f0) / wall,
                  scriptMsPerS: 1000 * (s1 - s0) / wall, load: os.loadavg()[0], audio};
  figures.push(figure);
  console.error(what + ': ' + figure.cpu.toFixed(2) + ' %, ' + figure.fps.toFixed(1) + ' fps, audio ' + audio);
}

// Key traffic in the background until stopped: MERCY's reply confirmed again
// and again (the typing screen), or the arrows held in turn (steering).
function startKeys(page, kind) {
  const traffic = {running: true};
  traffic.done = (async () => {
    while (traffic.running) {
      if (kind === 'typing') {
        await page.keyboard.press('Enter');
        await sleep(0.12);
        await page.keyboard.press('Enter');
        await sleep(0.67);
      } else {
        for (const key of ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']) {
          await page.keyboard.down(key);
          await sleep(0.25);
          await page.keyboard.up(key);
        }
      }
    }
  })();
  return async () => {
    traffic.running = false;
    await traffic.done;
  };
}

async function keys(page, ...names) {
  for (const name of names) {
    await page.keyboard.press(name);
    await sleep(0.12);
  }
}

async function openGame(browser, game) {
  const page = await browser.newPage();
  await page.goto(game.url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 30000});
  await page.click('#cover');
  const client = await page.target().createCDPSession();
  await client.send('Performance.enable');
  return {page, client};
}

async function closePage(page) {
  await page.close();
  await sleep(SETTLE_S);
}

// The minimal page, started, its sound resumed by a click as the game's is.
async function openMinimal(browser, mode) {
  const page = await browser.newPage();
  await page.goto(serverUrl + 'minimal/bench_minimal.html' + (mode ? '?mode=' + mode : ''));
  await page.waitForFunction(() => window.minimalRunning === true, {timeout: 30000});
  await page.click('#canvas');
  return page;
}

async function minimalRows(browser) {
  const page = await openMinimal(browser);
  await sleep(SETTLE_S);
  await measure(browser, 'minimal', WINDOW_S, page);
  for (const kind of ['typing', 'steering']) {
    const stop = startKeys(page, kind);
    await measure(browser, 'minimal, ' + kind + ' keys', WINDOW_S, page);
    await stop();
  }
  await closePage(page);
}

async function floorRows(browser) {
  const floors = [['still', 'floor: the rAF loop presenting nothing'],
                  ['timer', 'floor: a 60 Hz timer presenting nothing'],
                  ['pixel', 'floor: one pixel put every animation frame'],
                  ['music', 'limit: the music, no loop']];
  for (const [mode, what] of floors) {
    const page = await openMinimal(browser, mode);
    await sleep(SETTLE_S);
    await measure(browser, what, WINDOW_S, page);
    await closePage(page);
  }
  const blank = await browser.newPage();
  await sleep(SETTLE_S);
  await measure(browser, 'floor: a blank page', WINDOW_S, blank);
  await closePage(blank);
}

// The canvas floors (bench_canvas.html): ways of taking a small part every
// frame, in script alone, each beside the same page putting one pixel into a
// plain canvas. Kept where one measures cheaper and shows the same pixels.
const CANVAS_FLOORS = [
  ['by=raf&put=0', 'animation frames, nothing put'],
  ['put=1', 'one pixel every animation frame (the 2D context as SDL makes it)'],
  ['put=1&alpha=0', 'the same, context alpha: false'],
  ['put=1&desynchronized=1', 'the same, context desynchronized: true'],
  ['put=1&willReadFrequently=1', 'the same, context willReadFrequently: true'],
  ['put=1&offscreen=1', 'the same, through an OffscreenCanvas (transferControlToOffscreen)'],
  ['put=1&tiles=2', 'the same, the picture as 2 x 2 canvases'],
  ['put=1&tiles=4', 'the same, the picture as 4 x 4 canvases'],
  ['put=1&by=timer', 'one pixel by a 60 Hz timer'],
  ['put=1&scale=1.35', 'one pixel, the canvas shown at 1.35 x nearest-pixel'],
  ['put=19x16&move=1', 'a 19 x 16 part moving every animation frame (the heart)'],
  ['put=19x128&move=1', 'a 19 x 128 part moving every animation frame (the attack cursor)'],
  ['bitmap=1', 'the whole picture every animation frame as an ImageBitmap (bitmaprenderer)'],
];

async function canvasRows(browser) {
  for (const [query, what] of CANVAS_FLOORS) {
    const page = await browser.newPage();
    await page.goto(serverUrl + 'minimal/bench_canvas.html?' + query);
    await page.waitForFunction(() => window.minimalRunning === true, {timeout: 30000});
    await sleep(SETTLE_S);
    await measure(browser, 'canvas: ' + what, WINDOW_S, page);
    await closePage(page);
  }
}

// The screens of one battle as the desktop's benchmark drives them: the menu,
// MERCY's reply typing, the item grid, the attack bar, the enemy's turn still
// and steered; then a second battle's soup and game-over screen.
async function gameRows(browser, game) {
  const name = (screen) => screen + (games.length > 1 ? ' [' + game.label + ']' : '');
  let {page, client} = await openGame(browser, game);
  await sleep(OPENING_S);
  await measure(browser, name('menu, text complete'), WINDOW_S, page, client);
  await keys(page, 'ArrowLeft');
  let stop = startKeys(page, 'typing');
  await measure(browser, name('menu, text typing'), WINDOW_S, page, client);
  await stop();
  await sleep(1);
  await keys(page, 'x', 'ArrowLeft', 'Enter');
  await measure(browser, name('item grid'), WINDOW_S, page, client);
  await keys(page, 'x', 'ArrowLeft', 'ArrowLeft', 'Enter', 'Enter');
  await measure(browser, name('attack bar'), ATTACK_S, page, client);
  await sleep(1.5);
  await measure(browser, name('enemy turn, still'), WINDOW_S, page, client);
  stop = startKeys(page, 'steering');
  await measure(browser, name('enemy turn, steering'), WINDOW_S, page, client);
  await stop();
  await closePage(page);

  ({page, client} = await openGame(browser, game));
  await sleep(OPENING_S);
  await keys(page, 'ArrowRight', 'ArrowRight', 'Enter', 'ArrowRight', 'Enter');
  await sleep(0.3);
  await measure(browser, name('game over, text typing'), OVER_TYPING_S, page, client);
  await sleep(2);
  await measure(browser, name('game over, text complete'), WINDOW_S, page, client);
  await closePage(page);
}

// --- The tables ---------------------------------------------------------------

const SCREENS = ['menu, text typing', 'menu, text complete', 'enemy turn, still', 'enemy turn, steering',
                 'attack bar', 'item grid', 'game over, text typing', 'game over, text complete'];
// Where nothing moves but the enemy's bob (a 150 x 150 part every tenth
// frame) and the FPS line (every twentieth).
const STILL = ['menu, text complete', 'enemy turn, still', 'item grid', 'game over, text complete'];
const FLOORS = ['floor: the rAF loop presenting nothing', 'floor: a 60 Hz timer presenting nothing',
                'floor: one pixel put every animation frame', 'limit: the music, no loop',
                'floor: a blank page'];

const valuesOf = (what, key) => figures.filter((f) => f.what === what).map((f) => f[key || 'cpu']);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const range = (values, digits, unit) => {
  const lo = Math.min(...values).toFixed(digits);
  const hi = Math.max(...values).toFixed(digits);
  return (lo === hi ? lo : lo + '–' + hi) + (unit || '');
};

// The minimal page a screen is set against: under the same key traffic.
function baseOf(screen) {
  if (screen === 'menu, text typing') return 'minimal, typing keys';
  if (screen === 'enemy turn, steering') return 'minimal, steering keys';
  return 'minimal';
}

function tables(version) {
  const emcc = process.env.EMCC_VERSION || '';
  const loads = figures.map((f) => f.load);
  const lines = [];
  lines.push('In a browser: ' + new Date().toISOString().slice(0, 10) + ', ' + os.cpus()[0].model + ', ' +
             os.cpus().length + ' cores, ' + version + (emcc ? ', ' + emcc : '') + '; ' + ROUNDS +
             ' interleaved rounds, all of Chromium\'s processes, share of one core, range over the rounds ' +
             '(medians in the ratios); load average ' + range(loads, 1) + ' during the windows.');
  lines.push('');
  const rafFloor = median(valuesOf(FLOORS[0]));
  lines.push('| screen | game | minimal | game ÷ minimal | ÷ rAF floor | game frames a second | script ms a second |');
  lines.push('|---|---:|---:|---:|---:|---:|---:|');
  for (const game of games) {
    for (const screen of SCREENS) {
      const what = screen + (games.length > 1 ? ' [' + game.label + ']' : '');
      const cpu = valuesOf(what);
      if (!cpu.length) continue;
      const base = valuesOf(baseOf(screen));
      const still = STILL.includes(screen) ? (median(cpu) / rafFloor).toFixed(2) + ' x' : '';
      lines.push('| ' + what + ' | ' + range(cpu, 1, ' %') + ' | ' + range(base, 1, ' %') + ' | ' +
                 (median(cpu) / median(base)).toFixed(2) + ' x | ' + still + ' | ' +
                 range(valuesOf(what, 'fps'), 1) + ' | ' + range(valuesOf(what, 'scriptMsPerS'), 0) + ' |');
    }
  }
  lines.push('');
  lines.push('| page | Chromium\'s CPU |');
  lines.push('|---|---:|');
  for (const what of ['minimal', 'minimal, typing keys', 'minimal, steering keys', ...FLOORS]) {
    lines.push('| ' + what + ' | ' + range(valuesOf(what), 1, ' %') + ' |');
  }
  lines.push('');
  const plain = median(valuesOf('canvas: ' + CANVAS_FLOORS[1][1]));
  lines.push('| canvas floor (script only, no sound) | Chromium\'s CPU | ÷ one pixel, plain |');
  lines.push('|---|---:|---:|');
  for (const [, what] of CANVAS_FLOORS) {
    const cpu = valuesOf('canvas: ' + what);
    lines.push('| ' + what + ' | ' + range(cpu, 1, ' %') + ' | ' + (median(cpu) / plain).toFixed(2) + ' x |');
  }
  return lines.join('\n') + '\n';
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-bench-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args,
                                          ignoreDefaultArgs: ['--user-data-dir'],
                                          defaultViewport: {width: 1280, height: 900}});
  const version = await browser.version();
  try {
    // The first page of the browser is left open and blank throughout.
    for (let round = 1; round <= ROUNDS; round++) {
      console.error('round ' + round + ' of ' + ROUNDS);
      await minimalRows(browser);
      await floorRows(browser);
      if (process.env.CANVAS_FLOORS !== '0') await canvasRows(browser);
      for (const game of games) await gameRows(browser, game);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  fs.writeFileSync(outFile + '.json', JSON.stringify({browser: version, figures}, null, 1));
  fs.writeFileSync(outFile, tables(version));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

'use strict';
// The page around the web build, in Debian's headless chromium: how the
// picture fits windows and phones, the touch controls, a controller's start,
// the offline copy and a new build replacing it, hosting under a sub-path and
// in frames, failed, stalled and slow fetches, and the frame schedule after a hidden tab or a
// stalled page.
// usage: node page_test.js SERVER_URL WWW_FOLDER
//   SERVER_URL  serves WWW_FOLDER (python's http.server): site/ (the build),
//               games/kestrune/ (the web zip unpacked under a longer path), no-data/,
//               no-wasm/ and no-script/ (the build less one file),
//               wrong-type/ (the build), frame.html (a frame's host page)
// This test also serves WWW_FOLDER itself from a second origin (a server it
// can stop, and that can send wrong types) and copies of the build from a
// third. Every check prints one line; any failed check fails the run.
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {DESKTOP, check, failures, sleep, launch, closeBrowser, gatherConsole, pageState,
       waitForState, openPage, frameCount, waitForFrame, playSoupBattle} = require('./common');

const [serverUrl, wwwFolder] = process.argv.slice(2);
const siteUrl = serverUrl + 'site/';
const siteFolder = path.join(wwwFolder, 'site');
const OFFLINE_SCRIPT = path.join(__dirname, '..', '..', 'tools', 'web', 'offline.sh');
const W = 800;
const H = 600;
const PHONE = {width: 390, height: 844, hasTouch: true, isMobile: true};
const PHONE_LYING = {width: 844, height: 390, hasTouch: true, isMobile: true};
const SMALL_CONTROL = 48;     // CSS px: the least a control may measure each way
const FAILURE_SECONDS = 5;    // a failed fetch is on the page within this
const STALL_SECONDS = 20;     // the page's wait for the next byte of a download
const CATCH_UP_SECONDS = 0.1; // the most game time one animation frame makes up

// ---- A server of our own ---------------------------------------------------
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png', '.txt': 'text/plain',
               '.webmanifest': 'application/manifest+json'};

// Serves `root` on 127.0.0.1 (on `port`, or a free one) until closed;
// `typeOf(pathname)` may name another type for a file, and
// `senderOf(pathname)` a way of its own to send it:
// sender(response, body, headers).
function serve(root, port, typeOf, senderOf) {
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    let file = path.join(root, pathname);
    if (pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404, {'Content-Type': 'text/plain'});
        response.end('not found');
        return;
      }
      const type = (typeOf && typeOf(pathname)) || TYPES[path.extname(file)] || 'application/octet-stream';
      const headers = {'Content-Type': type, 'Cache-Control': 'no-cache'};
      const sender = senderOf && senderOf(pathname);
      if (sender) {
        sender(response, body, headers);
        return;
      }
      response.writeHead(200, headers);
      response.end(body);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve) => server.listen(port || 0, '127.0.0.1', () => {
    const at = server.address().port;
    resolve({url: 'http://127.0.0.1:' + at + '/', port: at, close: () => new Promise((done) => {
      server.close(done);
      sockets.forEach((socket) => socket.destroy());
    })});
  }));
}

// ---- Where things are on the page -------------------------------------------
const box = (frame, selector) => frame.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return {x: r.x, y: r.y, w: r.width, h: r.height};
});
const inside = (b, vw, vh) => b.x >= 0 && b.y >= 0 && b.x + b.w <= vw + 0.5 && b.y + b.h <= vh + 0.5;
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const centre = (b) => ({x: b.x + b.w / 2, y: b.y + b.h / 2});
const show = (b) => Math.round(b.w) + ' x ' + Math.round(b.h) + ' at ' + Math.round(b.x) + ',' + Math.round(b.y);

// The canvas in a window of one size: whole and unscrolled, 4:3, sharp at
// 1x, smooth when smaller; the touch controls shown only with touch.
async function checkWindow(browser, viewport, exact) {
  const what = viewport.width + ' x ' + viewport.height + (viewport.hasTouch ? ' (touch)' : '');
  const {page, seen} = await openPage(browser, siteUrl, {viewport});
  const canvas = await box(page, '#canvas');
  const look = await page.evaluate(() => ({
    size: [document.getElementById('canvas').width, document.getElementById('canvas').height].join(' x '),
    rendering: getComputedStyle(document.getElementById('canvas')).imageRendering,
    controls: getComputedStyle(document.getElementById('pad')).display !== 'none',
    scrolled: window.scrollX + window.scrollY,
  }));
  check(inside(canvas, viewport.width, viewport.height) && look.scrolled === 0,
        'at ' + what + ' the whole canvas lies inside the window, unscrolled', show(canvas));
  check(Math.abs(canvas.w / canvas.h - W / H) < 0.01 && look.size === '800 x 600',
        'at ' + what + ' the canvas keeps its 800 x 600 pixels and their shape', look.size + ', shown ' + show(canvas));
  if (exact) {
    check(canvas.w === W && canvas.h === H && look.rendering === 'pixelated' && !look.controls,
          'at ' + what + ' the canvas is shown 1:1, sharp, with no touch controls',
          show(canvas) + ', ' + look.rendering + (look.controls ? ', controls shown' : ''));
  } else {
    check(canvas.w < W && look.rendering === 'auto', 'at ' + what + ' the smaller picture is scaled smoothly',
          look.rendering);
  }
  check(look.controls === Boolean(viewport.hasTouch), 'at ' + what + ' the touch controls show only on a touch screen',
        look.controls ? 'shown' : 'hidden');
  check(seen.errors.length === 0, 'no console error (' + what + ')', seen.errors.join(' | '));
  await page.close();
}

// Fullscreen, the page is the whole screen: the largest whole multiple that
// fits (2x in 1920 x 1400), sharp; back in the tab, 1x.
async function checkFullscreen(browser) {
  const viewport = {width: 1920, height: 1400};
  const {page} = await openPage(browser, siteUrl, {viewport});
  await page.evaluate(() => document.documentElement.requestFullscreen());
  // The page refits on the fullscreen change and on the resize that follows
  // it, in either order: the size is read once it is what it should be (or
  // after the wait, to be reported).
  const canvasWidthIs = (width) => page.waitForFunction(
      (w) => document.querySelector('#canvas').getBoundingClientRect().width === w, {timeout: 5000}, width)
      .catch(() => {});
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000}).catch(() => {});
  await canvasWidthIs(2 * W);
  const full = await box(page, '#canvas');
  const rendering = await page.$eval('#canvas', (e) => getComputedStyle(e).imageRendering);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000}).catch(() => {});
  await canvasWidthIs(W);
  const tab = await box(page, '#canvas');
  check(full.w === 2 * W && full.h === 2 * H && rendering === 'pixelated' && inside(full, viewport.width, viewport.height) &&
        tab.w === W && tab.h === H,
        'fullscreen at 1920 x 1400 the picture is 2x, sharp; back in the tab, 1x',
        show(full) + ' (' + rendering + '), then ' + show(tab));
  await page.close();
}

// ---- Touch -------------------------------------------------------------------
// The keys the page sends, in order (the touch controls' keys as the game
// gets them).
const recordKeys = () => {
  window.keysSeen = [];
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (e) => window.keysSeen.push(type.slice(3) + ' ' + e.key), true);
  }
};
const takeKeys = (page) => page.evaluate(() => window.keysSeen.splice(0));

const CONTROLS = {'Up and Left': '↖', 'Up': '↑', 'Up and Right': '↗', 'Left': '←', 'Right': '→',
                  'Down and Left': '↙', 'Down': '↓', 'Down and Right': '↘', 'Enter': 'Confirm', 'X': 'Close'};
const CONTROL_OF_KEY = {ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
                        Enter: 'Enter', x: 'X'};
const control = (label) => '.controls button[aria-label="' + label + '"]';

// A phone: the canvas whole in the window, the controls beside or below it
// and never over it, each big enough and named by its key; a tap starts the
// game; held, slid and lifted fingers send the right keys; taps play the
// soup battle to its end.
async function checkTouchPlay(browser, viewport) {
  const what = viewport.width + ' x ' + viewport.height + ' by touch';
  const {page, seen} = await openPage(browser, siteUrl, {viewport, beforeLoad: recordKeys});
  const canvas = await box(page, '#canvas');
  const labels = await page.$$eval('.controls button', (all) => all.map((b) => b.getAttribute('aria-label')));
  check(labels.sort().join() === Object.keys(CONTROLS).sort().join(), 'the controls are named by their keys (' + what + ')',
        labels.join(', '));
  const faults = [];
  for (const [label, text] of Object.entries(CONTROLS)) {
    const b = await box(page, control(label));
    const shown = await page.$eval(control(label), (e) => e.textContent);
    if (b.w < SMALL_CONTROL || b.h < SMALL_CONTROL) faults.push(label + ' is ' + show(b));
    if (overlap(b, canvas)) faults.push(label + ' covers the picture');
    if (!inside(b, viewport.width, viewport.height)) faults.push(label + ' is outside the window');
    if (!shown.startsWith(text)) faults.push(label + ' reads "' + shown + '"');
  }
  check(faults.length === 0, 'every control is at least 48 x 48, labelled, in the window and off the picture (' +
        what + ')', faults.join('; ') || 'canvas ' + show(canvas));

  await page.touchscreen.tap(centre(canvas).x, centre(canvas).y);
  await waitForState(page, 'playing', 5000).catch(() => {});
  check(await pageState(page) === 'playing', 'a tap on the cover starts the game (' + what + ')', await pageState(page));
  await waitForFrame(page, 10);
  await takeKeys(page);
  const at = {};
  for (const label of Object.keys(CONTROLS)) at[label] = centre(await box(page, control(label)));

  // Fingers, in the opening enemy turn (where the keys only steer the heart).
  const cases = [
    {what: 'a held direction and a tap on Confirm', expect: 'down ArrowUp,down Enter,up Enter,up ArrowUp',
     run: async () => {
       const held = await page.touchscreen.touchStart(at.Up.x, at.Up.y);
       const tap = await page.touchscreen.touchStart(at.Enter.x, at.Enter.y);
       await tap.end();
       await held.end();
     }},
    {what: 'a finger sliding from Up to Up and Right, then off the pad',
     expect: 'down ArrowUp,down ArrowRight,up ArrowUp,up ArrowRight',
     run: async () => {
       const finger = await page.touchscreen.touchStart(at.Up.x, at.Up.y);
       await finger.move(at['Up and Right'].x, at['Up and Right'].y);
       await finger.move(centre(canvas).x, centre(canvas).y);
       await finger.end();
     }},
    {what: 'a corner holds both of its arrows', expect: 'down ArrowDown,down ArrowLeft,up ArrowDown,up ArrowLeft',
     run: async () => {
       const finger = await page.touchscreen.touchStart(at['Down and Left'].x, at['Down and Left'].y);
       await finger.end();
     }},
    {what: 'a held direction is let go when the page loses the focus', expect: 'down ArrowLeft,up ArrowLeft',
     run: async () => {
       const finger = await page.touchscreen.touchStart(at.Left.x, at.Left.y);
       await page.evaluate(() => window.dispatchEvent(new Event('blur')));
       await finger.end();
     }},
  ];
  for (const c of cases) {
    await c.run();
    const keys = (await takeKeys(page)).join();
    check(keys === c.expect, c.what + ' (' + what + ')', keys);
  }
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === 'canvas', 'the canvas keeps the keyboard focus through the taps (' + what + ')', focused);

  const state = await playSoupBattle(page, async (key) => {
    const p = at[CONTROL_OF_KEY[key]];
    await page.touchscreen.tap(p.x, p.y);
  });
  check(state === 'over', 'taps play the soup battle to game over and its end (' + what + ')', state);
  check(seen.errors.length === 0, 'no console error (' + what + ')', seen.errors.join(' | '));
  await page.close();
}

// ---- A controller ------------------------------------------------------------
// A scripted standard-mapping pad the page sees once shown; every step runs
// as plain script, not as a user's gesture (puppeteer's own evaluate would
// count as one).
const scriptedPad = () => {
  const button = () => ({pressed: false, touched: false, value: 0});
  window.testPad = {id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                    axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, button)};
  window.testPadShown = false;
  window.pressTestPad = (b, pressed) => {
    window.testPadShown = true;
    window.testPad.buttons[b] = {pressed: pressed, touched: pressed, value: pressed ? 1 : 0};
    window.testPad.timestamp++;
  };
  navigator.getGamepads = () => [window.testPadShown ? window.testPad : null, null, null, null];
};

async function checkControllerStart(browser) {
  const page = await browser.newPage();
  const seen = gatherConsole(page);
  await page.evaluateOnNewDocument(scriptedPad);
  const client = await page.target().createCDPSession();
  const plain = async (expression) => (await client.send('Runtime.evaluate',
    {expression: expression, userGesture: false, returnByValue: true})).result.value;
  await page.goto(siteUrl);
  for (let i = 0; i < 300 && await plain('document.body.dataset.state') !== 'ready'; i++) await sleep(100);
  const cover = await plain('document.getElementById("cover").innerText');
  check(/controller/.test(cover), 'the cover names the controller\'s start', cover.replace(/\n+/g, ' / '));
  await plain('pressTestPad(9, true)');
  await sleep(300);
  const held = await plain('document.body.dataset.state');
  await plain('pressTestPad(9, false)');
  await sleep(500);
  const [state, frames, activated] = await plain(
    '[document.body.dataset.state, Module._webFrameCount(), navigator.userActivation.hasBeenActive]');
  check(held === 'ready' && state === 'playing' && frames > 0,
        'Start on a controller, pressed and let go, starts the game', held + ' -> ' + state + ', ' + frames + ' frames');
  check(!activated, 'Chromium takes the controller\'s press for no user gesture (sound waits for one)',
        'navigator.userActivation.hasBeenActive: ' + activated);
  await page.keyboard.press('x');
  await sleep(200);
  const audio = await plain('[navigator.userActivation.hasBeenActive, Module.SDL2.audioContext.state].join()');
  check(audio === 'true,running', 'a key afterwards is the gesture, and the sound runs', audio);
  check(seen.errors.length === 0, 'no console error (controller)', seen.errors.join(' | '));
  await page.close();
}

// ---- Hosting -----------------------------------------------------------------
// The battle played by keys in `frame` (the page itself, or a frame in it).
async function checkPlays(page, frame, what) {
  await frame.click('#cover');
  const state = await playSoupBattle(frame, (key) => page.keyboard.press(key));
  check(state === 'over', what + ': the soup battle plays to its end', state);
}

async function checkSubPath(browser) {
  const {page, seen} = await openPage(browser, serverUrl + 'games/kestrune/');
  await checkPlays(page, page, 'the web zip\'s files under /games/kestrune/');
  check(seen.errors.length === 0, 'no console error (sub-path)', seen.errors.join(' | '));
  await page.close();
}

// The page in a frame of another page: `src` and `sandbox` as the host's
// frame.html sets them.
async function openFramed(browser, hostUrl, src, sandbox) {
  const page = await browser.newPage();
  const seen = gatherConsole(page);
  const query = '?src=' + encodeURIComponent(src) + (sandbox === null ? '' : '&sandbox=' + encodeURIComponent(sandbox));
  await page.goto(hostUrl + 'frame.html' + query);
  const handle = await page.waitForSelector('iframe');
  const frame = await handle.contentFrame();
  return {page, seen, frame};
}

async function checkFramed(browser, hostUrl, src, sandbox, what) {
  const {page, seen, frame} = await openFramed(browser, hostUrl, src, sandbox);
  await waitForState(frame, 'ready').catch(() => {});
  await checkPlays(page, frame, what);
  check(seen.errors.length === 0, 'no console error (' + what + ')', seen.errors.join(' | '));
  await page.close();
}

// A fetch that fails: within FAILURE_SECONDS the failure panel names the
// file and why.
async function checkFetchFailure(frame, what, expected) {
  const started = Date.now();
  await waitForState(frame, 'failed', FAILURE_SECONDS * 1000).catch(() => {});
  const seconds = (Date.now() - started) / 1000;
  const text = await frame.evaluate(() => document.getElementById('failure').innerText);
  check(expected.every((part) => text.includes(part)) && seconds <= FAILURE_SECONDS,
        what + ' shows the failure panel with the file and the reason',
        seconds.toFixed(1) + ' s: ' + text.replace(/\n+/g, ' / '));
}

async function checkFailedFetches(browser, otherOrigin) {
  for (const [folder, file, reason] of [['no-data/', 'kestrune.data', 'HTTP 404'],
                                        ['no-wasm/', 'kestrune.wasm', 'HTTP 404'],
                                        ['no-script/', 'kestrune.js', 'HTTP 404']]) {
    const page = await browser.newPage();
    await page.goto(serverUrl + folder);
    await checkFetchFailure(page, 'a missing ' + file, [file, reason]);
    await page.close();
  }
  const page = await browser.newPage();
  await page.goto(otherOrigin + 'wrong-type/');
  await checkFetchFailure(page, 'a wasm sent as text/html', ['kestrune.wasm', 'text/html']);
  await page.close();
  const framed = await openFramed(browser, otherOrigin, 'games/kestrune/', 'allow-scripts');
  await checkFetchFailure(framed.frame, 'a frame sandboxed without allow-same-origin',
                          ['kestrune.', 'refused', 'allow-same-origin']);
  await framed.page.close();
}

// ---- Stalled and slow downloads ---------------------------------------------
// A server of the build whose answer for one file, under a folder named for
// the way, is: never (the request taken, nothing sent), midway (the headers
// and the first 256 KB, then nothing) or slowly (a thirtieth of the file a
// second, for half a minute: longer in all than the page waits for a byte).
// `stalling` says whether never and midway still hold back.
const MIDWAY_BYTES = 256 * 1024;
const TRICKLE_PIECES = 30;
const TRICKLE_MS = 1000;
const LOOK_MS = 100;  // how often the waits look at a page (all but one are hidden)
const STALLS = [
  {way: 'never', file: 'kestrune.data', what: 'a server that takes the request and never answers',
   expected: ['kestrune.data', 'no data came for ' + STALL_SECONDS + ' seconds, after 0 bytes', 'Try again']},
  {way: 'midway', file: 'kestrune.wasm', what: 'a download that stops halfway',
   expected: ['kestrune.wasm', 'no data came for ' + STALL_SECONDS + ' seconds, after ' + MIDWAY_BYTES + ' bytes',
              'Try again']},
  {way: 'slowly', file: 'kestrune.wasm', what: 'a slow download that goes on'},
];

function stallingSite(root, state) {
  const senders = {
    never: () => {},
    midway: (response, body, headers) => {
      response.writeHead(200, Object.assign({'Content-Length': body.length}, headers));
      response.write(body.subarray(0, MIDWAY_BYTES));
    },
    slowly: (response, body, headers) => {
      response.writeHead(200, Object.assign({'Content-Length': body.length}, headers));
      const piece = Math.ceil(body.length / TRICKLE_PIECES);
      let at = 0;
      const next = () => {
        if (response.destroyed) return;
        response.write(body.subarray(at, at + piece));
        at += piece;
        if (at < body.length) setTimeout(next, TRICKLE_MS);
        else response.end();
      };
      next();
    },
  };
  const senderOf = (pathname) => {
    const stall = STALLS.find((c) => pathname === '/' + c.way + '/' + c.file);
    if (!stall || (stall.way !== 'slowly' && !state.stalling)) return null;
    return senders[stall.way];
  };
  return serve(root, 0, null, senderOf);
}

// Each at once in a page of its own, from a server of its own (a browser
// opens at most six connections to one server, and the offline copy's
// worker holds some waiting too): a stalled download shows the failure
// panel after STALL_SECONDS (not before), naming the file and how far it
// came, with Try again, which loads the game once the server answers; the
// slow download is never cut and the game gets ready.
async function checkStalledDownloads(browser) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-stalls-'));
  for (const c of STALLS) fs.symlinkSync(fs.realpathSync(siteFolder), path.join(root, c.way));
  const state = {stalling: true};
  const servers = await Promise.all(STALLS.map(() => stallingSite(root, state)));
  try {
    const pages = await Promise.all(STALLS.map(async (c, i) => {
      const page = await browser.newPage();
      const seen = gatherConsole(page);
      const started = Date.now();
      await page.goto(servers[i].url + c.way + '/');
      await waitForState(page, ['failed', 'ready'], (STALL_SECONDS + TRICKLE_PIECES * TRICKLE_MS / 1000 + 30) * 1000,
                         LOOK_MS).catch(() => {});
      const seconds = (Date.now() - started) / 1000;
      const state = await pageState(page);
      const text = await page.evaluate(() => document.getElementById('failure').innerText);
      if (c.expected) {
        check(state === 'failed' && c.expected.every((part) => text.includes(part)) &&
              seconds >= STALL_SECONDS - 0.5 && seconds <= STALL_SECONDS + FAILURE_SECONDS,
              c.what + ' shows the failure panel after ' + STALL_SECONDS + ' s, with the file, how far it came and Try again',
              state + ' after ' + seconds.toFixed(1) + ' s: ' + text.replace(/\n+/g, ' / '));
      } else {
        check(state === 'ready' && seconds > STALL_SECONDS,
              c.what + ' (' + (TRICKLE_PIECES * TRICKLE_MS / 1000) + ' s in all) is not cut: the game gets ready',
              state + ' after ' + seconds.toFixed(1) + ' s' + (state === 'failed' ? ': ' + text.replace(/\n+/g, ' / ') : ''));
      }
      return {page, seen, c};
    }));
    state.stalling = false;
    for (const {page, seen, c} of pages.filter((p) => p.c.expected)) {
      await page.bringToFront();
      const retry = await page.$('#failure button');
      if (retry) await Promise.all([page.waitForNavigation({timeout: 10000}).catch(() => {}), retry.click()]);
      await waitForState(page, ['ready', 'failed'], 30000, LOOK_MS).catch(() => {});
      const now = await pageState(page);
      const text = await page.evaluate(() => document.getElementById('failure').innerText);
      check(now === 'ready', 'Try again after ' + c.what + ' loads the game once the server answers',
            now + (now === 'failed' ? ': ' + text.replace(/\n+/g, ' / ') : ''));
      check(seen.errors.length === 0, 'no console error (' + c.what + ')', seen.errors.join(' | '));
    }
    for (const {page} of pages) await page.close();
  } finally {
    await Promise.all(servers.map((server) => server.close()));
    fs.rmSync(root, {recursive: true, force: true});
  }
}

// ---- Offline, and a new build ------------------------------------------------
// The page's caches on its origin: name -> number of files.
const cachesOf = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) out[name] = (await (await caches.open(name)).keys()).length;
  return out;
});
const buildOf = (folder) =>
  /const BUILD = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8'))[1];
const filesOf = (folder) =>
  (fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8').match(/^ {2}\["/gm) || []).length;

// A build like the first with a changed page: `mark` in its head, the
// offline worker written anew.
function markBuild(folder, mark) {
  const page = path.join(folder, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace(/<meta name="test-build"[^>]*>\n|<head>\n/,
    (m) => (m.startsWith('<head>') ? m : '') + '<meta name="test-build" content="' + mark + '">\n'));
  childProcess.execFileSync('bash', [OFFLINE_SCRIPT, folder], {stdio: 'ignore'});
}
const markOf = (page) => page.evaluate(() => {
  const meta = document.querySelector('meta[name="test-build"]');
  return meta ? meta.content : 'first';
});

// Reads the page's mark until it is `mark`, across the page's own reloads.
async function waitForMark(page, mark, seconds) {
  let seen = null;
  for (let i = 0; i < seconds * 10; i++) {
    seen = await markOf(page).catch(() => null);
    if (seen === mark) break;
    await sleep(100);
  }
  return seen;
}

const waitForOfflineCopy = (page) => page.evaluate(async () => {
  await navigator.serviceWorker.ready;
  return navigator.serviceWorker.ready.then((reg) => reg.active.state);
});

async function checkOffline(browser) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-offline-'));
  const ours = path.join(root, 'kestrune');
  fs.cpSync(siteFolder, ours, {recursive: true, dereference: true});
  fs.cpSync(siteFolder, path.join(root, 'other'), {recursive: true, dereference: true});
  let server = await serve(root);
  const port = server.port;
  const url = server.url;
  try {
    for (const folder of ['kestrune/', 'other/']) {
      const {page} = await openPage(browser, url + folder);
      await waitForOfflineCopy(page);
      await page.close();
    }
    const first = buildOf(ours);
    let {page, seen} = await openPage(browser, url + 'kestrune/');
    let caches = await cachesOf(page);
    const name = (folder, build) => 'kestrune ' + url + folder + ' ' + build;
    check(Object.keys(caches).length === 2 && caches[name('kestrune/', first)] === filesOf(ours) &&
          caches[name('other/', first)] === filesOf(ours),
          'two uploads on one site keep one whole cache each, named by their folder and build', JSON.stringify(caches));
    const manifest = await (await page.target().createCDPSession()).send('Page.getInstallabilityErrors');
    check(manifest.installabilityErrors.length === 0, 'the page can be installed',
          JSON.stringify(manifest.installabilityErrors));
    const icons = await page.evaluate(async () => Promise.all([192, 512].map(async (size) => {
      const image = new Image();
      image.src = 'kestrune-' + size + '.png';
      await image.decode();
      return image.naturalWidth + 'x' + image.naturalHeight;
    })));
    check(icons.join() === '192x192,512x512', 'the manifest\'s icons are 192 and 512 pixels', icons.join(', '));
    await page.close();

    await server.close();
    ({page, seen} = await openPage(browser, url + 'kestrune/?fps=60'));
    await checkPlays(page, page, 'offline, after one visit');
    check(seen.errors.length === 0, 'no console error (offline)', seen.errors.join(' | '));
    const gone = await page.evaluate(() => fetch('not-a-file-of-the-build').then(() => 'answered', () => 'refused'));
    check(gone === 'refused', 'the server was gone', gone);
    await page.close();

    markBuild(ours, 'second');
    const second = buildOf(ours);
    server = await serve(root, port);
    ({page, seen} = await openPage(browser, url + 'kestrune/'));
    const mark = await waitForMark(page, 'second', 20);
    await waitForState(page, 'ready').catch(() => {});
    caches = await cachesOf(page);
    check(mark === 'second' && Object.keys(caches).length === 2 && caches[name('kestrune/', second)] === filesOf(ours) &&
          caches[name('other/', first)] === filesOf(ours),
          'a second build replaces the first on the next load, its old cache deleted, the other upload\'s kept',
          'page of the ' + mark + ' build; ' + JSON.stringify(caches));
    await page.close();

    // Half an upload: the third build's page and worker, the second's
    // kestrune.js changed. The worker's check fails, the second build stays.
    markBuild(ours, 'third');
    fs.appendFileSync(path.join(ours, 'kestrune.js'), '\n// not the file the worker was made for\n');
    ({page, seen} = await openPage(browser, url + 'kestrune/'));
    await sleep(3000);
    await page.reload();
    await waitForState(page, 'ready');
    const kept = await markOf(page);
    caches = await cachesOf(page);
    check(kept === 'second' && Object.keys(caches).length === 2 && caches[name('kestrune/', second)] === filesOf(ours),
          'a half-finished upload leaves the whole second build in place, never a mixed set',
          'page of the ' + kept + ' build; ' + JSON.stringify(caches));
    await page.click('#cover');
    await waitForFrame(page, 60, 10000).catch(() => {});
    check(await frameCount(page) >= 60, 'the kept build plays', (await frameCount(page)) + ' frames');
    await page.close();
  } finally {
    await server.close();
    fs.rmSync(root, {recursive: true, force: true});
  }
}

// ---- The frame schedule after a pause ----------------------------------------
// Every animation frame and every timer's call (the game's loop comes by
// either; the others run no frames): the time it began, and the game's frame
// count before and after it (0 until the game's runtime is up).
const recordAnimationFrames = () => {
  window.animationFrames = [];
  const count = () => (window.Module && Module.calledRun ? Module._webFrameCount() : 0);
  const recorded = (callback) => (...args) => {
    const now = performance.now();
    const before = count();
    callback(...args);
    window.animationFrames.push([now, before, count()]);
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request(recorded(callback));
  const timer = window.setTimeout.bind(window);
  window.setTimeout = (callback, ...rest) => timer(typeof callback === 'function' ? recorded(callback) : callback, ...rest);
};

// After `how` (a hidden tab, or a page busy for two seconds), the first
// animation frame makes up at most a tenth of a second of frames (at least
// one), and from then on frame n of the new schedule is due half a frame
// before n frame times: no burst, and the battle goes on at its rate.
async function checkResume(browser, fps, how) {
  const what = 'at ' + fps + ' frames per second after ' + how;
  const {page} = await openPage(browser, siteUrl + '?fps=' + fps, {beforeLoad: recordAnimationFrames});
  await page.click('#cover');
  await waitForFrame(page, Math.max(2, fps / 2));
  let resumed;
  if (how === 'a hidden tab') {
    const other = await browser.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    await sleep(2000);
    resumed = await page.evaluate(() => performance.now());
    await page.bringToFront();
    await other.close();
    check(hidden === 'hidden', 'the tab was hidden (' + what + ')', hidden);
  } else {
    resumed = await page.evaluate(() => {
      const end = performance.now() + 2000;
      while (performance.now() < end) { /* the page is busy */ }
      return performance.now();
    });
  }
  await sleep(3000);
  const calls = (await page.evaluate(() => window.animationFrames)).filter((c) => c[0] >= resumed);
  const most = Math.max(1, Math.ceil(fps * CATCH_UP_SECONDS));
  const [t0, f0, caughtUp] = calls[0];
  let worst = null;
  for (const [t, , after] of calls) {
    const allowed = most + Math.floor((t - t0 + 1) * fps / 1000 + 0.5);
    if (after - f0 > allowed && !worst) worst = (after - f0) + ' frames ' + (t - t0).toFixed(1) + ' ms after (at most ' + allowed + ')';
  }
  const [tEnd, , fEnd] = calls[calls.length - 1];
  const expected = (tEnd - t0) * fps / 1000;
  check(caughtUp - f0 <= most && !worst && fEnd - f0 - most >= Math.floor(0.8 * expected) - 1,
        'no burst ' + what + ': at most ' + most + ' frames made up, then the rate',
        (caughtUp - f0) + ' frames at once, ' + (fEnd - f0) + ' in ' + (tEnd - t0).toFixed(0) + ' ms' +
        (worst ? '; ' + worst : ''));
  await page.close();
}

// ---- The page's words --------------------------------------------------------
async function checkWords(browser) {
  const {page} = await openPage(browser, siteUrl);
  const words = await page.evaluate(() => ({
    page: document.documentElement.lang,
    canvas: document.getElementById('canvas').lang,
    described: Array.from(document.querySelectorAll('#canvas [lang]'), (e) => e.lang + ': ' + e.textContent).join(),
    help: document.getElementById('help').innerText,
    cover: document.getElementById('cover').innerText,
  }));
  check(words.page === 'en' && words.canvas === 'zh-Hans' && words.described.startsWith('en: '),
        'the page is in English, the game\'s texts in Chinese, the canvas described in English',
        'page ' + words.page + ', canvas ' + words.canvas + ', ' + words.described);
  const missing = ['Keyboard', 'Controller', 'Touch screen', 'A or Start', 'Tap'].filter((w) => !words.help.includes(w));
  check(missing.length === 0 && /click or press a key/i.test(words.cover),
        'the cover and the help say how keyboard, controller and touch players start and steer',
        missing.length ? 'missing: ' + missing.join(', ') : words.cover.replace(/\n+/g, ' / '));
  await page.click('#cover');
  await page.click('#help h2');
  const focused = await page.evaluate(() => document.activeElement.id);
  check(focused === 'canvas', 'a click on the help gives the canvas its focus back', focused);
  await page.close();
}

(async () => {
  const other = await serve(wwwFolder, 0, (pathname) => (pathname === '/wrong-type/kestrune.wasm' ? 'text/html' : null));
  const launched = await launch();
  const browser = launched.browser;
  try {
    console.log('browser: ' + await browser.version());
    await checkWindow(browser, DESKTOP, true);
    await checkWindow(browser, {width: 1920, height: 1080}, true);
    for (const viewport of [{width: 683, height: 768}, {width: 1366, height: 657}, PHONE, PHONE_LYING]) {
      await checkWindow(browser, viewport, false);
    }
    await checkFullscreen(browser);
    await checkWords(browser);
    await checkTouchPlay(browser, PHONE);
    await checkTouchPlay(browser, PHONE_LYING);
    await checkControllerStart(browser);
    await checkSubPath(browser);
    await checkFramed(browser, other.url, 'games/kestrune/', 'allow-scripts allow-same-origin',
                      'in a frame sandboxed with allow-same-origin');
    await checkFramed(browser, other.url, siteUrl, null, 'in a frame of another site');
    await checkFailedFetches(browser, other.url);
    await checkStalledDownloads(browser);
    await checkOffline(browser);
    for (const fps of [1, 6, 10, 60, 144]) {
      await checkResume(browser, fps, 'a hidden tab');
      await checkResume(browser, fps, 'a busy page');
    }
  } finally {
    await closeBrowser(launched);
    await other.close();
  }
  console.log(failures() === 0 ? 'page test passed' : failures() + ' checks failed');
  process.exit(failures() === 0 ? 0 : 1);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

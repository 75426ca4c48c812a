// Kestrune: one battle against one enemy.
//
// Every piece of process-wide state of the game is declared here, under the
// heading of the subsystem and the file that owns it (only that file defines
// it), followed by the routines of each subsystem. The routines read and
// write these variables directly; there are no objects of the game's own.
// The one other kind of state: what a single file keeps for itself and no
// other file reads (the X11 put's image, the browser's schedule). It is
// `static` in that file, under a heading there that says why it stays there.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------
// Application shell (src/app)
// ---------------------------------------------------------------------------

// Frame clock.
extern double targetFps;        // frames per second; the command line may replace it
extern uint64_t perfFrequency;  // performance-counter ticks per second
extern uint64_t lastCounter;    // counter reading at the start of the current frame
extern double frameMs;          // work time, then whole-frame time, of the last pass
extern double measuredFps;      // 1000 / frameMs of the last whole frame
extern int64_t frameCount;      // passes completed; constant during one frame; never wraps
extern bool quitRequested;      // ends the frame loop at the top of the next pass

// The exit statuses. A shell on Linux shows the low byte (-114514 as 174,
// -1 as 255); Windows reports the full code.
constexpr int EXIT_BAD_RATE = 2;          // the command line's rate refused
constexpr int EXIT_SDL = -1;              // SDL or its video driver could not start
constexpr int EXIT_WINDOW = -2;           // the window could not be made
constexpr int EXIT_NO_RENDERER = -3;      // no renderer for the window; nothing printed
constexpr int EXIT_TTF = -4;              // SDL_ttf could not start
constexpr int EXIT_FONT = -5;             // the font could not be opened
constexpr int EXIT_IMAGE_LIBRARY = -6;    // SDL_image could not start
constexpr int EXIT_MIXER = -7;            // SDL_mixer could not start
constexpr int EXIT_MUSIC = -8;            // a music file could not be loaded
constexpr int EXIT_SOUND = -9;            // a sound file could not be loaded
constexpr int EXIT_PICTURE = -114514;     // a picture could not be loaded or recoloured
constexpr int EXIT_TEXTURE = -114515;     // a loaded picture gave no texture

// Fatal exits (fatal.cpp): they call nothing of the game's, every file may call them.
// On Windows, double-clicked (the console is the game's own), both also show
// their text in a message box and exit once it is closed.
[[noreturn]] void fatalSdlError(int code);
// fatalSdlError's output, then "kestrune: could not <step> <path>" on stderr.
[[noreturn]] void fatalFileError(int code, const char* step, const std::string& path);

// The battle's picture, always drawn at this size; the window shows it at a
// whole multiple.
constexpr int PICTURE_W = 800;
constexpr int PICTURE_H = 600;

// The screen (screen.cpp): the window and its renderer, the frame's way to
// the window's pixels, the window's size.
extern SDL_Window* window;
extern SDL_Renderer* renderer;
bool hasNativeFramebuffer(const std::string& driver);  // a video driver's name
// The window and its software renderer: exits with EXIT_WINDOW when the
// window cannot be made, with EXIT_NO_RENDERER when no renderer can.
void openWindowAndRenderer();
extern bool shownListValid;     // false: the next frame is drawn and sent whole
extern SDL_Surface* shownSurface;  // the window framebuffer the last frame went to
extern bool rectsSendable;      // the renderer can draw and send a part of the window
extern int64_t framesSent;       // frames that sent anything to the window
extern int64_t wholeFramesSent;  // of which whole
void startPresenting();   // after the renderer is made
void forgetShownFrame();  // the next frame is drawn whole, as the first
// The parts of the rectangles on the window's drawing area, none empty.
std::vector<SDL_Rect> onDrawingArea(const std::vector<SDL_Rect>& rects, SDL_Surface* surface);
bool sendPicture(const std::vector<SDL_Rect>& rects, bool whole);
// The browser build: whether the canvas still holds the frame last put
// (always true elsewhere), and the rectangles of the framebuffer put onto
// it (false, nothing put, on every other platform).
bool canvasHoldsLastFrame();
bool putOnCanvas(SDL_Surface* surface, const std::vector<SDL_Rect>& rects);
// The frame's end: what its draw list changed drawn and sent to the window,
// or the whole frame when the window's pixels may be lost or stale.
void presentFrame();
// The window's size: resizable and maximisable; F10 steps it through the
// sizes that fit the desktop, F11 toggles desktop fullscreen; the picture is
// shown at the largest 4:3 size that fits, centred on black (sharp_scale.cpp).
extern bool fullscreenShown;
extern SDL_Rect windowedPlace;      // where the window stood before F11
extern SDL_Texture* scaledPicture;  // the picture drawn when the window is another size
extern SDL_Point shownOutput;       // the window's size in pixels at the last frame
extern std::vector<Uint32> picturePixels;  // the picture's pixels the sharp scaling reads (ARGB)
extern std::vector<Uint32> sharpPixels;    // scratch: a rectangle scaled sharply (ARGB)
void forgetWindowScale();  // at shutdown: windowed, no picture
// F10's windowed sizes for a drawing area of `room`: 1x, then 1.5x, 2x and
// 3x where they fit, then the largest 4:3 size that fits if larger.
std::vector<SDL_Point> windowSteps(SDL_Point room);
// The first step wider than the window, else 1x.
SDL_Point nextWindowSize(SDL_Point current, SDL_Point room);
SDL_Point windowRoom();   // the desktop's usable area less the window's frame
void cycleWindowScale();  // F10: the next step; nothing in fullscreen
void toggleFullscreen();  // F11
// F10 and F11 as the frame's intake passed them over (windowKeysPressed),
// acted on in order; the list is emptied.
void applyWindowKeys();
bool beginScaledFrame();
std::vector<SDL_Rect> copyScaledPicture(const std::vector<SDL_Rect>& rects, bool whole);

// Sharp scaling (sharp_scale.cpp). `area` is where the picture stands on the
// output: whole multiples exact, other sizes by the formula written there.
SDL_Rect pictureAreaIn(SDL_Point output);  // the largest 4:3 size that fits, centred
int wholeMultipleOf(const SDL_Rect& area);  // k when the area is k x the picture, else 0
// The output pixels (within `area`) that a rectangle of the picture has a weight in.
SDL_Rect scaledPart(const SDL_Rect& part, const SDL_Rect& area);
// The picture pixels an output rectangle (within `area`) is made from.
SDL_Rect pictureUnder(const SDL_Rect& out, const SDL_Rect& area);
// Output rectangle `out` of the 800 x 600 ARGB picture shown at `area`, into
// `pixels` (ARGB, `pitch` pixels a row); it reads pictureUnder(out, area).
void scaleSharp(const Uint32* picture, const SDL_Rect& area, const SDL_Rect& out, Uint32* pixels,
                int pitch);

// Parts of the window put to an X server by the game itself (x11_put.cpp):
// false where they cannot be (not X11, another pixel layout), and SDL sends them.
bool putOnX11(SDL_Surface* surface, const std::vector<SDL_Rect>& rects);
void forgetX11Put();          // before the window goes
extern int64_t rectsPutByX11;  // rectangles put that way, since start-up
extern int64_t rectsSharedWithX11;  // of those, put from the game's shared memory segment
extern int64_t segmentWaits;  // times a put waited for the X server to take the segment's puts
// X errors about windows that are gone (a window manager's frame) are logged
// and ignored instead of ending the game (x11_errors.cpp); once SDL's video
// has started.
void catchGoneWindowErrors();
extern int64_t goneWindowErrors;  // errors taken that way, since start-up

// The event intake (events.cpp).
void ignoreUnusedEventTypes();  // right after SDL_Init
// The frame's one event into `event`, after one pump of the system's events
// and of the pads; false when none waits.
bool takeFrameEvent();
// F10 and F11 pressed (not key repeats) that takeFrameEvent passed over on
// its way to the frame's event: the window's keys, for the screen.
extern std::vector<SDL_Keycode> windowKeysPressed;
void noteWindowEvent(const SDL_Event& e);  // a window event: the next frame is sent whole
void noteQueuedWindowEvents();
bool quitPending();  // a quit (SIGTERM, SIGINT, the close button) waits in SDL's queue

// Game controllers (gamepad.cpp): d-pad and left stick = the arrows, A and
// Start = Enter, B = X, Back = Escape. A controller is opened when SDL
// reports it (plugged in, or present at start) and closed when it is gone.
struct Pad {
  SDL_GameController* controller;
  bool dpad[4];  // Up, Down, Left, Right held on the d-pad
  int stick[2];  // the arrow the left stick holds on its x and y axes: -1, 0 or 1
};
extern std::map<SDL_JoystickID, Pad> pads;  // the open controllers by instance id
bool isJoystickEvent(Uint32 type);  // raw joystick and controller events
// A direction stays held while any device holds it: true for an arrow's
// key-up (a pad's or the keyboard's) while the keyboard or an open pad still
// holds that arrow; the frame passes it over.
bool releasesArrowStillHeld(const SDL_Event& e);
bool deviceHoldsArrow();  // the keyboard or an open pad holds an arrow
// Turns a controller event into the key event it stands for, in place; false
// for one that stands for none (a device plugged in or out, a raw joystick
// event, an unmapped button or axis, stick motion that crosses no threshold).
bool padEventAsKey(SDL_Event& e);
void updatePads();     // SDL's pad update, every frame while a pad is open
void closeAllPads();  // at shutdown

// One frame, in order (frame_order.cpp): the rules of the frame's start,
// its event, its picture (drawFrame), the screen (presentFrame).
void runFrame();

// Frame loop (frame_loop.cpp).
void readTargetFps(int argc, char* argv[]);  // exits with EXIT_BAD_RATE outside 1 to 1000
std::string echoedArgument(const char* text);  // cut to a readable length
double frameBudgetMs();
double elapsedMs(uint64_t ticks, uint64_t frequency);
long long sleepMsFor(double workMs, double budgetMs);  // -1: no sleep this frame
// The frame clock runs from here on: passes are timed and the rate measured.
// Until it is started (the tests' passes) a pass is counted but not timed,
// and the FPS line shows a rate of 0.
void startFrameClock();
// One frame with its bookkeeping, never sleeping: runFrame, the work time
// into frameMs (once the clock runs), frameCount + 1. The paced loop sleeps
// after it and takes the whole-frame time itself; the browser's loop takes
// it once per call (web_loop.cpp).
void runPass();
void runFrameLoop();  // startFrameClock, then paced passes until a quit
void runWebLoop();  // web_loop.cpp, the browser build only: the browser calls the passes

// Start-up and shutdown (startup.cpp).
extern bool audioDeviceOpen;  // false: no device at all, the music and sounds are not loaded
void initGame();
// The battle from its starting values (resetBattle), its first frame drawn
// and sent whole (forgetShownFrame): at start-up, and for a battle started
// again in the same process.
void startBattle();
void shutdownGame();
// A quit that came during start-up (SIGTERM or Ctrl+C while a file loads)
// ends it between two files: what was opened is shut down, and the exit is
// 0, as after a quit in the battle.
void endStartupOnQuit();

// The window's class and icon (window_icon.cpp).
void setWindowClass();  // before SDL_Init
void setWindowIcon();   // logs and goes on when the icon cannot be loaded

// The data folder (data_folder.cpp): the folder whose resources/ the asset
// paths are relative to. In order: the working directory, the executable's
// folder, the installed data folder relative to the executable's folder.
std::vector<std::filesystem::path> dataFolderCandidates(const std::filesystem::path& workingDir,
                                                        const std::filesystem::path& exeDir);
// The first candidate whose resources/ holds the game's files (the font's
// licence, resources/Sprites/UI/Fonts/OFL.txt); empty if none does.
std::filesystem::path chooseDataFolder(const std::filesystem::path& workingDir,
                                       const std::filesystem::path& exeDir);
// Moves into the chosen folder and logs it (nothing when it is the working
// directory), with a line for each resources/ passed over; if there is none,
// says on standard error where it looked and stays, so that start-up fails
// at its first file.
void enterDataFolder();

// ---------------------------------------------------------------------------
// Asset registry (src/assets)
// ---------------------------------------------------------------------------

// A lookup of a missing key inserts a null entry and returns it; shutdown
// releases and logs every entry, the null ones too, in key order. Hashed:
// a frame looks up some fifteen keys, each a walk over a few cache lines
// instead of a tree's branches (after the frame's sleep most of them have
// left the cache).
extern std::unordered_map<std::string, SDL_Texture*> textures;
extern std::map<std::string, std::map<int, TTF_Font*>> fonts;
extern std::map<std::string, Mix_Music*> musicTracks;
extern std::map<std::string, Mix_Chunk*> soundChunks;
extern bool fontSizesWanted[256];  // point sizes the font is opened in
constexpr const char* FONT_NAME = "default";  // the game's one font, in fonts
// The two sizes the game's texts are drawn in, in points.
constexpr int LABEL_SIZE = 24;  // the commands, the items, the status line, the FPS line
constexpr int BOX_SIZE = 30;    // the box's text, its star, the item pages

// The text labels made at start-up, besides the item labels.
struct TextLabel {
  const char* key;
  const char* text;
  int size;  // points
};
extern const TextLabel TEXT_LABELS[7];

// A file opened for reading (asset_file.cpp), or null with SDL's error text
// set when it cannot be opened or is no regular file once links are followed
// (a folder, a FIFO, a device).
SDL_RWops* openRegularFile(const std::string& path);
// The same for an asset start-up needs: instead of null, the end of start-up
// with the code and "could not <step> <path>".
SDL_RWops* openAssetFile(const std::string& path, int code, const char* step);
// The same for a file a decoder reads: a file larger than largestBytes ends
// start-up ("File too large"), and the stream stops a decoder that reads
// more than about twice the file, setting assetReadStopped.
SDL_RWops* openBoundedAssetFile(const std::string& path, int code, const char* step,
                                Sint64 largestBytes);
void endReadBound(SDL_RWops* stream);  // the decoder has loaded: it may read on as it plays
// The stream at the file's start again, with its whole bound: a second
// decoder reads it as the first did (the sound's length is read first).
void rewindBoundedRead(SDL_RWops* stream);
extern bool assetReadStopped;  // the last bounded stream opened stopped its decoder
// What the start of a file says of it as a PNG: whether it begins with the
// signature and the IHDR chunk, and the size that header claims. The file is
// read from its start again after.
struct PngHeader {
  bool png;
  Uint32 w, h;
};
PngHeader readPngHeader(SDL_RWops* file);

SDL_Texture* loadImageTexture(std::string path);
SDL_Texture* loadRecolouredTexture(std::string path, SDL_Color colour);
// With a wrap width the lines break to fit it (and at line breaks); without,
// the text is one line.
SDL_Texture* makeTextTexture(std::string text, TTF_Font* font, SDL_Color colour, int wrapWidth = 0);
void remakeTextTexture(SDL_Texture*& texture, const std::string& text, TTF_Font* font,
                       SDL_Color colour, int wrapWidth);
extern int64_t textRenders;  // renders of the box's text by remakeTextTexture, since start-up
// The start-up asset table, loaded one file at a time in the order of
// start-up (initGame looks for a quit between two files).
constexpr int MUSIC_TRACK_COUNT = 2;
constexpr int SOUND_EFFECT_COUNT = 4;
constexpr int STARTUP_PICTURE_COUNT = 23;  // 21 images, then 2 recoloured
void loadMusicTrack(int index);      // exits with EXIT_MUSIC
void loadSoundEffect(int index);     // exits with EXIT_SOUND
void openFonts();                    // exits with EXIT_FONT
void makeStartupPicture(int index);  // exits with EXIT_PICTURE or EXIT_TEXTURE
void makeStartupLabels();            // the 15 labels, once the font is open

// Small helpers every drawing routine uses.
void drawNatural(const std::string& key, int x, int y);  // writes queryW and queryH
void drawStretched(const std::string& key, SDL_Rect rect);
// The pictures drawn scaled every frame (the enemy, the target bar), which
// lie on black, keep a copy on black for each size they are drawn at, under
// "key WxH", written without blending; shutdown releases
// the copies with the renderer, without log lines of their own.
struct ScaledCopy {
  SDL_Texture* picture;  // the registry's picture it was scaled from
  SDL_Texture* texture;  // at least as large as the size drawn
  int w, h;              // the size the copy holds
};
extern std::map<std::string, ScaledCopy, std::less<>> scaledCopies;  // found by string_view
void drawScaled(const std::string& key, SDL_Rect rect);
void fillRect(SDL_Rect rect, SDL_Color colour);
void playSound(const std::string& name);
int truncToInt(double value);  // toward zero, saturating; NaN gives 0
int periodFrames(double frames);  // a whole number of frames, at least 1

// ---------------------------------------------------------------------------
// Battle state (src/battle)
// ---------------------------------------------------------------------------

// Values of phase.
constexpr int PHASE_ENEMY = 1;
constexpr int PHASE_PLAYER = 2;
constexpr int PHASE_GAME_OVER = -1;
// Values of menuChoice.
constexpr int CHOICE_FIGHT = 1;
constexpr int CHOICE_ACT = 2;
constexpr int CHOICE_ITEM = 3;
constexpr int CHOICE_MERCY = 4;
// Values of subState.
constexpr int SUB_CHOOSING = 0;
constexpr int SUB_SCREEN = 1;
constexpr int SUB_ACTION = 2;

constexpr double MAX_HP = 92.0;

extern int queryW, queryH;  // scratch size of the texture drawn at natural size
extern SDL_Event event;

// Turn and menu.
extern int phase;
extern int turn;
extern int menuChoice;
extern int subState;
extern int itemPage;
extern int itemSlot;
extern int64_t enemyTurnStartFrame;

// Player and heart.
extern double hp;
extern double shownHp;
extern SDL_FPoint heartPos;
extern double heartSpeed;
extern int heartShown;
extern std::unordered_map<int, bool> heldKeys;  // hashed, as textures
extern std::map<int, int> oppositeKey;

// Enemy and box.
extern int enemyShown;
extern double enemyBob;
extern SDL_Rect battleBox;

// Attack.
extern double targetCursorX;
constexpr double CURSOR_START_X = 665.0;  // where the attack cursor sets off, at the right
extern bool attackLocked;
extern int64_t attackLockFrame;
extern bool missShown;
extern int64_t missFrame;

// Dialogue and items.
extern std::string dialogueText;
extern int64_t dialogueStartFrame;
extern const std::vector<std::string> flavourTexts;
extern std::vector<std::string> inventory;
extern std::map<std::string, std::string> itemDescriptions;

// The built-in texts that are not item or flavour texts.
extern const char* const MERCY_REPLY;
extern const char* const GAME_OVER_TEXT;
extern const char* const VERSION_LABEL;

// Every variable above, the frame clock's too (but the rate), its starting
// value, in the order of this header; startBattle calls it, after the assets.
void resetBattle();

// Items (items.cpp).
struct Item {
  const char* key;          // "*Red Bayberry": inventory entry, texture key, useItem argument
  const char* label;        // the label shown in the item grid
  const char* description;  // shown in the box when the item is used
  double hpGain;
  double speedGain;
};
extern const Item ITEMS[8];
void fillItemDescriptions();
void useItem(std::string itemKey);
// Slot 1 top left, 2 top right, 3 bottom left, 4 bottom right; four to a page.
constexpr int ITEMS_PER_PAGE = 4;
int itemIndex(int page, int slot);  // the inventory index shown in the slot
bool slotHoldsItem(int page, int slot);
void moveItemCursor(int keyCode);

// Input and turns (input.cpp).
void handleEvent();       // the frame's event, when the frame took one
void advanceEnemyTurn();  // every frame: the heart's step, the first turn's end

// Heart (heart.cpp).
void fillOppositeKeys();
void placeHeartOnMenu();
void resetHeartForEnemyTurn();
void updateHeldKeys();
void stepHeart();

// ---------------------------------------------------------------------------
// Battle presentation (src/render)
// ---------------------------------------------------------------------------

// The frame's picture (frame.cpp): each part updated and drawn, back to
// front, into the draw list.
void drawFrame();
void moveEnemyBob();

void updateHp();
void drawStatusLine();
extern std::string hpKey;  // the number's key as last made, for keyedNumber in its colour
extern double keyedNumber;
extern bool keyedPink;

// The command buttons' row: FIGHT's corner, then one every BUTTON_SPACING pixels.
constexpr int BUTTONS_X = 137, BUTTONS_Y = 500, BUTTON_SPACING = 140;
void drawCommandButtons();

void enterGameOver();
void drawGameOverScreen();

// Drawing only what changed (present.cpp). The drawing routines record each
// picture and fill of the frame into drawList, in order; at the frame's end
// what differs from shownList, the list last shown, is drawn again
// (drawFrameChanges) and the screen sends it.
struct DrawItem {
  SDL_Texture* texture;  // null: a fill of the colour
  uint64_t version;      // the texture's content, from textureVersions
  SDL_Rect source;       // the part of the texture drawn
  SDL_Rect rect;         // where in the picture
  SDL_Color colour;      // a fill's colour; a picture's colour and alpha modulation
  SDL_BlendMode blend;
};
extern std::vector<DrawItem> drawList;
extern std::vector<DrawItem> shownList;
// Every texture made or redrawn is given a new version, so that a texture
// made again at a freed one's address never passes for it.
extern std::unordered_map<SDL_Texture*, uint64_t> textureVersions;  // hashed, as textures
extern uint64_t lastTextureVersion;
void markTextureChanged(SDL_Texture* texture);
// What the box's newest render changed of the render before it, in the
// render's own pixels: a frame that draws the new render where the frame
// before drew the old one, at their own sizes, changes only that area.
struct TextChange {
  SDL_Texture* fromTexture;
  uint64_t fromVersion;
  int fromW, fromH;
  SDL_Texture* toTexture;
  uint64_t toVersion;
  int toW, toH;
  SDL_Rect area;
};
extern TextChange textChange;
extern SDL_Surface* lastTextRender;  // the box's last render, kept to compare the next with
extern SDL_Texture* lastTextTexture;  // the texture it went to
// What the box's last render (into lastTextTexture) was made from.
struct TextMade {
  std::string text;
  TTF_Font* font;
  SDL_Color colour;
  int wrapWidth;
};
extern TextMade lastText;
// Whether `texture` holds the box's last render, made from `made`: the same
// letters in the same font, colour and wrap give the same pixels.
bool holdsTextRender(SDL_Texture* texture, const TextMade& made);
void keepSameTextRender();  // the box's texture drawn as the frame before drew it
// What a new render changes of the one `texture` holds at `version`: the
// area that differs from the last render when it holds that one, else the
// whole new render.
SDL_Rect renderChangeFor(SDL_Texture* texture, uint64_t version, SDL_Surface* render);
// The box's new render (the surface is kept), made from `made`, drawn by
// `after`, which held the render before as `before` at `beforeVersion`;
// `area` is what renderChangeFor found.
void keepTextRender(SDL_Texture* before, uint64_t beforeVersion, SDL_Texture* after,
                    SDL_Surface* render, const SDL_Rect& area, const TextMade& made);
void forgetTextRender();
uint64_t versionOf(SDL_Texture* texture);  // 0 for a texture never marked
SDL_Texture* textureFromSurface(SDL_Surface* surface);  // SDL_CreateTextureFromSurface, marked
void forgetDrawLists();  // no list recorded or shown, no texture versions
void recordCopy(SDL_Texture* texture, const SDL_Rect* source, SDL_Rect rect);
void recordFill(SDL_Rect rect, SDL_Color colour);
std::vector<SDL_Rect> changedRects();
void drawItem(const DrawItem& item);
void drawWholeList(const std::vector<DrawItem>& items);
void drawListIn(const std::vector<DrawItem>& items, const SDL_Rect& rect, SDL_Surface* target);
// The frame's draw list drawn whole, or only where it changed; the
// rectangles drawn. `target`: see drawListIn.
std::vector<SDL_Rect> drawFrameChanges(bool whole, SDL_Surface* target);
void keepDrawList();  // the frame's list becomes the one shown
// Pixels and colours, for every file that reads a surface or compares colours.
Uint32* pixelRow(SDL_Surface* surface, int y);  // a locked 32-bit surface's row y
bool sameColour(SDL_Color a, SDL_Color b);

// ---------------------------------------------------------------------------
// Player-turn screens (src/screens)
// ---------------------------------------------------------------------------

// Typewriter (dialogue.cpp).
void drawDialogue();
std::string completeUtf8Prefix(const std::string& text, int byteCount);
std::vector<size_t> wrappedLineStarts(const std::string& text);
extern std::string measuredText;  // and the font, and what it measured
extern TTF_Font* measuredFont;
extern std::vector<size_t> measuredLineStarts;
void runPlayerTurnScreens();

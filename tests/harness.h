// Test harness: the real game, started headless, driven by real SDL events
// and real frames, observed through its state, its pixels, its log and the
// mixer's channels.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"

// The keys the battle reads.
const SDL_Keycode ENTER = SDLK_RETURN;
const SDL_Keycode LEFT = SDLK_LEFT;
const SDL_Keycode RIGHT = SDLK_RIGHT;
const SDL_Keycode UP = SDLK_UP;
const SDL_Keycode DOWN = SDLK_DOWN;

// SDL_Log lines written since the harness started (without "INFO: ").
extern std::vector<std::string> logLines;

// Dummy video and audio drivers, the log captured; a game still running is
// shut down and the log emptied; then initGame at the rate.
void startGame(double fps = 60.0);
// Passes of the frame loop without its pacing (runPass; the frame clock is not
// started, so the FPS line shows 0).
void runFrames(int64_t count);
// Run frames until frameCount reaches the value (the next frame run sees it).
void runUntilFrame(int64_t frame);
// startGame at the rate with the sounds held on their channels, then the
// frames up to trunc(2 * fps) + 2: the player's first turn, no event left queued.
void startPlayerTurn(double fps = 60.0);

void pushKeyDown(SDL_Keycode key);
void pushKeyUp(SDL_Keycode key);
void pushQuit();
// The number of events waiting in SDL's queue.
int queuedEvents();
// Run frames until no event is left in the queue and return the frame that
// took the last one. Every frame takes one event, so that is one frame per
// queued event (expected; at most 12 frames). The sounds are halted before
// each frame: playingSounds() then tells what that frame started.
int runUntilTaken();
// Push a key-down and run frames until it is taken; returns the taking frame:
// the very next frame when nothing else was queued.
int pressKey(SDL_Keycode key);
// pressKey for each key in turn.
void pressKeys(const std::vector<SDL_Keycode>& keys);
// Run frames until the start-up events (the window's) are taken.
void takeStartupEvents();

// 0xAARRGGBB of one pixel of what the last frame drew.
Uint32 pixelAt(int x, int y);
// The whole 800 x 600 frame, row by row, 0xAARRGGBB.
std::vector<Uint32> readScreen();
// The whole window, whatever its size (w and h receive it), 0xAARRGGBB.
std::vector<Uint32> readWindow(int& w, int& h);
// The 0xRRGGBB part of a 0xAARRGGBB pixel.
Uint32 rgb(Uint32 pixel);
// A colour as a 0xAARRGGBB pixel.
Uint32 argb(Uint8 r, Uint8 g, Uint8 b, Uint8 a);
Uint32 argb(SDL_Color colour);
// The 0xRRGGBB pixels of a rectangle of a readScreen() frame, row by row.
std::vector<Uint32> regionOf(const std::vector<Uint32>& screen, SDL_Rect rect);

// A texture's size in pixels ({0, 0} for a null texture).
SDL_Point textureSize(SDL_Texture* texture);
// The size of the heart's picture, textures["RedHeart"].
SDL_Point heartSize();
// The number of heart-red (0xFFFF0000) pixels of the last frame in a
// heart-sized square at (x, y), clipped to the window.
int redPixelsAt(int x, int y);

// The last frame sent, drawn whole again from its draw list onto black in
// the window's pixel format and read back (0xFFRRGGBB): the 800 x 600
// picture the window must show, at whatever size. Leaves the window alone.
std::vector<Uint32> redrawnFrame();

// The number of places where two pixel lists differ; -1 if their sizes do.
int differingPixels(const std::vector<Uint32>& a, const std::vector<Uint32>& b);

// The 800 x 600 frame (0xAARRGGBB) as an output of outW x outH must show
// it: at the largest 4:3 size that fits, centred on black, enlarged
// nearest-pixel to the next whole multiple and averaged down to that size
// (reference_scale.cpp, apart from the game's own scaling).
std::vector<Uint32> referenceShown(const std::vector<Uint32>& frame, int outW, int outH);

// A texture drawn at a window rectangle, or at (x, y) at its natural size.
struct Layer {
  SDL_Texture* texture;
  SDL_Rect rect;
  Layer(SDL_Texture* picture, SDL_Rect at) : texture(picture), rect(at) {}
  Layer(SDL_Texture* picture, int x, int y);
};
// The 0xRRGGBB pixels of a window rectangle as the game's renderer draws the
// layers, in order, onto black (on a target texture: the frame is left alone).
std::vector<Uint32> composed(SDL_Rect area, const std::vector<Layer>& layers);

// The drawing routines called outside a frame record what they draw; this
// draws it over the window's pixels as they are, unclipped, and forgets it
// (the next frame is then drawn whole).
void paintDrawList();

// Pause the audio device, so that a chunk started in a frame stays on its
// channel until halted, however short: the dummy driver mixes about 93 ms at
// a time, and a 45 ms chunk could be over before the test looks.
void holdSoundsOnChannels();
// Hold the sounds on their channels (above) and stop every channel, so that
// what plays afterwards was started after.
void haltSounds();
// The names (soundChunks keys) of the chunks now playing on any channel.
std::vector<std::string> playingSounds();
// playingSounds() less the typewriter's typing sound ("uifont"): after a
// halt and a frame, the sounds that frame started.
std::vector<std::string> soundsOfLastFrame();

// The box's running text as the game renders it: white, 30 points, wrapped
// at 470 pixels (the caller destroys it).
SDL_Texture* renderBoxText(const std::string& text);

// The exact 0xAARRGGBB pixels of a texture, row by row, read by copying it
// unblended onto a target texture of its own size; w and h receive its size
// (0 and an empty result for a null texture). Leaves the window's frame alone.
std::vector<Uint32> readTexture(SDL_Texture* texture, int& w, int& h);
// A new texture of one opaque or translucent colour, w x h pixels (a new
// version for the changed-rectangle drawing, as the game's own textures).
SDL_Texture* makeSolidTexture(int w, int h, SDL_Color colour);

// Strings compared byte by byte as unsigned bytes, the order of std::map's
// keys (and of the shutdown's log lines).
bool byteLess(const std::string& a, const std::string& b);

// The name of a parameterised case: its param's name member.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// The frame rates a behaviour is tried at, and a case name for one ("Fps59_94").
extern const std::vector<double> TRIED_RATES;
std::string triedRateName(const testing::TestParamInfo<double>& param);

// A failing start-up or texture maker ends the process at once and releases
// nothing, on purpose: a test of such an exit sets this in the exiting child
// only, which turns the leak checker off there.
extern bool leaksOnPurpose;

// An exit code as a parent process sees it: its low byte on POSIX (exit(-8)
// is 248), the whole value on Windows (-8).
int exitCodeAsSeen(int code);

// A fresh folder under the system's temporary directory, its name starting
// with the prefix, removed with everything in it afterwards.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& prefix = "kestrune");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// Test harness: the real game, started headless, driven by real SDL events
// and real frames, observed through its state, its pixels, its log and the
// mixer's channels.
#pragma once

#include <string>
#include <vector>

#include "game.h"

// SDL_Log lines written since the harness started (without "INFO: ").
extern std::vector<std::string> logLines;

// Dummy video and audio drivers, the log captured, then initGame at the rate.
void startGame(double fps = 60.0);
// One pass of the frame loop without its pacing: runFrame, then frameCount + 1.
void runFrames(int count);
// Run frames until frameCount reaches the value (the next frame run sees it).
void runUntilFrame(int frame);

void pushKeyDown(SDL_Keycode key);
void pushKeyUp(SDL_Keycode key);
void pushQuit();
// Push a key-down and run one frame: the frame takes that event.
void pressKey(SDL_Keycode key);

// 0xAARRGGBB of one pixel of what the last frame drew.
Uint32 pixelAt(int x, int y);
// The whole 800 x 600 frame, row by row, 0xAARRGGBB.
std::vector<Uint32> readScreen();

// Stop every sound channel, so that what plays afterwards was started after.
void haltSounds();
// The names (soundChunks keys) of the chunks now playing on any channel.
std::vector<std::string> playingSounds();

// The exact 0xAARRGGBB pixels of a texture, row by row, read by copying it
// unblended onto a target texture of its own size; w and h receive its size
// (0 and an empty result for a null texture). Leaves the window's frame alone.
std::vector<Uint32> readTexture(SDL_Texture* texture, int& w, int& h);
// A new texture of one opaque or translucent colour, w x h pixels.
SDL_Texture* makeSolidTexture(int w, int h, SDL_Color colour);

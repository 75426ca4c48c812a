// The end of the battle: HP at zero, the game-over music, picture and message.
#include "game.h"

constexpr int GAME_OVER_MUSIC_VOLUME = 100;  // of 128

// HP is refilled so that the death check cannot fire again.
void enterGameOver() {
  hp = MAX_HP;
  phase = PHASE_GAME_OVER;
  dialogueStartFrame = frameCount;
  dialogueText = std::string(GAME_OVER_TEXT) + VERSION_LABEL;
  Mix_PlayMusic(musicTracks["mus_gameover"], -1);
  Mix_VolumeMusic(GAME_OVER_MUSIC_VOLUME);
}

// The message types itself out; the picture lies over it.
void drawGameOverScreen() {
  drawDialogue();
  drawNatural("spr_gameoverbg_0", 100, 100);
}

// The typewriter: the box's text revealed at 50 bytes a second.
#include <algorithm>

#include "game.h"

constexpr double BYTES_PER_SECOND = 50.0;
constexpr int WRAP_WIDTH = 470;
constexpr SDL_Color TEXT_WHITE{255, 255, 255, 255};

// The first byteCount bytes of the text, less a last character that the cut
// left incomplete: the renderer would draw each of its stray bytes as a box.
std::string completeUtf8Prefix(const std::string& text, int byteCount) {
  if (byteCount <= 0 || text.empty()) return "";
  size_t n = std::min(static_cast<size_t>(byteCount), text.size());
  auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t lead = n - 1;  // where the prefix's last character begins
  while (lead > 0 && (byteAt(lead) & 0xC0) == 0x80) lead--;
  unsigned char first = byteAt(lead);
  size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return text.substr(0, lead + length <= n ? n : lead);
}

// The count of bytes revealed e frames into the text; a negative frame rate
// reveals nothing.
int revealedBytes(int elapsed) {
  double perFrame = BYTES_PER_SECOND / targetFps;
  if (perFrame < 0.0) perFrame = 0.0;
  return truncToInt(perFrame * elapsed);
}

// While the text grows it is rendered anew each frame, with the typing sound
// on the frames whose count of bytes changed; once complete, the texture
// rendered last is drawn as it is.
void drawDialogue() {
  int elapsed = frameCount - dialogueStartFrame;
  double revealed = BYTES_PER_SECOND / targetFps * elapsed;
  bool complete = revealed >= static_cast<double>(dialogueText.size()) + 1.0;
  if (!complete) {
    int count = revealedBytes(elapsed);
    if (count != revealedBytes(elapsed - 1)) playSound("uifont");
    SDL_Texture*& text = textures["TempMenuText"];
    SDL_DestroyTexture(text);
    std::string prefix = completeUtf8Prefix(dialogueText, count);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(fonts["default"][30], prefix.c_str(), TEXT_WHITE, WRAP_WIDTH);
    text = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
  }
  drawNatural("*Text", 155, 325);
  drawNatural("TempMenuText", 187, 325);
}

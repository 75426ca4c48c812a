// The typewriter: the box's text revealed at 50 bytes a second.
#include <algorithm>
#include <vector>

#include "game.h"

constexpr double BYTES_PER_SECOND = 50.0;
constexpr int WRAP_WIDTH = 470;
constexpr SDL_Color TEXT_WHITE{255, 255, 255, 255};

std::string measuredText;  // the text whose line starts were measured last
TTF_Font* measuredFont = nullptr;
std::vector<size_t> measuredLineStarts;

// The length in bytes of the UTF-8 character that begins with this byte.
static size_t utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The first byteCount bytes of the text, less a last character that the cut
// left incomplete: the renderer would draw each of its stray bytes as a box.
std::string completeUtf8Prefix(const std::string& text, int byteCount) {
  if (byteCount <= 0 || text.empty()) return "";
  size_t n = std::min(static_cast<size_t>(byteCount), text.size());
  auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t lead = n - 1;  // where the prefix's last character begins
  while (lead > 0 && (byteAt(lead) & 0xC0) == 0x80) lead--;
  return text.substr(0, lead + utf8Length(byteAt(lead)) <= n ? n : lead);
}

// The count of bytes revealed e frames into the text; a negative frame rate
// reveals nothing.
static int revealedBytes(int64_t elapsed) {
  double perFrame = BYTES_PER_SECOND / targetFps;
  if (perFrame < 0.0) perFrame = 0.0;
  return truncToInt(perFrame * static_cast<double>(elapsed));
}

// The characters after which the renderer may end a line; '\n' and '\r' also
// end one wherever they stand.
static bool breaksLine(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where each line after the first begins (byte offsets) when the renderer
// wraps the whole text: it takes as many characters as fit in the wrap
// width, then goes back to just after the last space among them, if any,
// or else cuts the word there.
std::vector<size_t> wrappedLineStarts(const std::string& text) {
  std::vector<size_t> starts;
  size_t start = 0;
  while (start < text.size()) {
    int width = 0, fitting = 0;
    TTF_MeasureUTF8(fonts[FONT_NAME][BOX_SIZE], text.c_str() + start, WRAP_WIDTH, &width, &fitting);
    size_t end = start, afterBreak = std::string::npos;
    for (int characters = 0; end < text.size() && characters < std::max(fitting, 1); characters++) {
      char c = text[end];
      end += utf8Length(static_cast<unsigned char>(c));
      if (!breaksLine(c)) continue;
      afterBreak = end;
      if (c == '\n' || c == '\r') break;
    }
    if (end >= text.size()) break;
    start = afterBreak != std::string::npos ? afterBreak : end;
    starts.push_back(start);
  }
  return starts;
}

// The whole text's line starts, measured once for each text (and font):
// the frames of one reveal all lay out the same text.
static const std::vector<size_t>& lineStartsOf(const std::string& text) {
  TTF_Font* font = fonts[FONT_NAME][BOX_SIZE];
  if (text != measuredText || font != measuredFont) {
    measuredLineStarts = wrappedLineStarts(text);
    measuredText = text;
    measuredFont = font;
  }
  return measuredLineStarts;
}

// The revealed prefix with the whole text's line breaks: the space the
// whole text breaks after becomes a line end, so that a word that will not
// fit its line starts on the next one from its first character. A line the
// whole text cuts inside a word is cut there in the prefix too.
static std::string laidOutPrefix(const std::string& text, int byteCount) {
  std::string prefix = completeUtf8Prefix(text, byteCount);
  if (prefix.size() == text.size()) return prefix;  // wrapped by the renderer as it is
  for (size_t start : lineStartsOf(text)) {
    if (start <= prefix.size() && breaksLine(text[start - 1])) prefix[start - 1] = '\n';
  }
  return prefix;
}

// While the text grows it is laid out anew each frame (rendered again when
// its shown characters changed), with the typing sound on the frames whose
// count of bytes changed; once complete, the texture rendered last is drawn
// as it is. Complete means a byte's time past the end
// and the whole text already shown on the frame before: a slow rate reveals
// several bytes a frame and could otherwise pass the end while the frame
// before still showed a part.
void drawDialogue() {
  int64_t elapsed = frameCount - dialogueStartFrame;
  double revealed = BYTES_PER_SECOND / targetFps * static_cast<double>(elapsed);
  double length = static_cast<double>(dialogueText.size());
  bool shownWhole = revealedBytes(elapsed - 1) >= static_cast<int>(dialogueText.size());
  bool complete = revealed >= length + 1.0 && shownWhole;
  if (!complete) {
    int count = revealedBytes(elapsed);
    if (count != revealedBytes(elapsed - 1)) playSound("uifont");
    SDL_Texture*& text = textures["TempMenuText"];
    std::string prefix = laidOutPrefix(dialogueText, count);
    remakeTextTexture(text, prefix, fonts[FONT_NAME][BOX_SIZE], TEXT_WHITE, WRAP_WIDTH);
  }
  drawNatural("*Text", 155, 325);
  drawNatural("TempMenuText", 187, 325);
}

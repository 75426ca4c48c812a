// Every character the game can show is in the shipped font, so no text ever
// shows an empty box.
#include <gtest/gtest.h>

#include "harness.h"

// The code points of a UTF-8 text; a malformed sequence fails the test.
static std::vector<Uint32> codePoints(const std::string& text) {
  std::vector<Uint32> points;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    Uint32 point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; k++) {
      EXPECT_LT(i + static_cast<size_t>(k), text.size()) << "cut short: " << text;
      point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
    }
    points.push_back(point);
    i += static_cast<size_t>(length);
  }
  return points;
}

// Every built-in text the game draws with its font.
static std::vector<std::string> shownTexts() {
  std::vector<std::string> texts(flavourTexts.begin(), flavourTexts.end());
  for (const TextLabel& label : TEXT_LABELS) texts.push_back(label.text);
  for (const Item& item : ITEMS) {
    texts.push_back(item.label);
    texts.push_back(item.description);
  }
  texts.push_back(MERCY_REPLY);
  texts.push_back(std::string(GAME_OVER_TEXT) + VERSION_LABEL);
  texts.push_back("FPS: 0123456789.-nai");  // the frame-rate line, whatever it measures
  texts.push_back("0123456789 / 92-");      // the HP number
  return texts;
}

TEST(Font, ProvidesEveryCharacterOfEveryShownText) {
  startGame();
  for (int size : {24, 30}) {
    TTF_Font* font = fonts[FONT_NAME][size];
    ASSERT_NE(font, nullptr);
    for (const std::string& text : shownTexts()) {
      for (Uint32 point : codePoints(text)) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, point))
            << "U+" << std::hex << point << " missing at " << std::dec << size << " points in: " << text;
      }
    }
  }
}

TEST(Font, HasTheReplacementCharacterAndPrintableAscii) {
  startGame();
  TTF_Font* font = fonts[FONT_NAME][24];
  EXPECT_TRUE(TTF_GlyphIsProvided32(font, 0xFFFD));
  for (Uint32 point = 0x20; point < 0x7F; point++) {
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, point)) << "U+" << std::hex << point;
  }
}

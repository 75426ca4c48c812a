// The eight items, their effects, and the cursor of the two-page item grid.
#include <cstdlib>

#include "game.h"

const char* const BIRD_JAM = "*Bird Jam";  // heals a random 30 to 49 instead of hpGain

// In inventory order. The Sausage heals 30 % of the maximum, 92 x 0.3 in
// doubles, which is one unit in the last place below 27.6.
const Item ITEMS[8] = {
    {"*Red Bayberry", "*   杨梅",
     "在夏天吃一颗杨梅真是提神醒脑 ...... 你吃下了杨梅 你回复了 32.767 HP", 32.767, 0.2},
    {"*Chicken Soup", "*   (毒)鸡汤", "催逝员: 鸡汤来喽! 你喝了毒鸡汤 你恢复了 -9999 HP", -9999.0,
     0.0},
    {"*California Prune", "*   加州西梅",
     "来自美国加州的天然西梅 你吃下了加州西梅, 你恢复了 51.4 HP", 51.4, 0.0},
    {"*Chocolate", "*   德福",
     "德福, 纵享丝滑 ~~~~~~~~~~ 你德福吃多了 你恢复了 1 HP 你的移动速度提升了", 1.0, 1.5},
    {"*Bird Jam", "*   鹰酱", "鹰酱: 为什么我总是被召唤出来的呀? 你吃下了鹰酱 你恢复了 ? HP",
     0.0, 0.0},
    {"*Apple", "*   苹果",
     "An apple a day keeps the doctor away. 你吃下了苹果 你恢复了 9999 HP", 9999.0, 0.0},
    {"*Sausage", "*   炭烧烤肠", "你吃下了炭烧烤肠 你恢复了 +30% HP", 27.599999999999998, 0.0},
    {"*Milk", "*   牛奶", "3.6g/100mL 蛋白质, 专属于你的珍贵 你恢复了 20 HP", 20.0, 0.0},
};

void fillItemDescriptions() {
  for (const Item& item : ITEMS) itemDescriptions[item.key] = item.description;
}

// The first item whose key matches byte for byte takes effect; an unknown key
// changes nothing. HP is not clamped here: the next frame's HP step does that.
void useItem(std::string itemKey) {
  for (const Item& item : ITEMS) {
    if (itemKey != item.key) continue;
    if (itemKey == BIRD_JAM) {
      hp += static_cast<double>(std::rand() % 20 + 30);
    } else {
      hp += item.hpGain;
    }
    heartSpeed += item.speedGain;
    return;
  }
}

int itemIndex(int page, int slot) { return ITEMS_PER_PAGE * (page - 1) + slot - 1; }

bool slotHoldsItem(int page, int slot) {
  return itemIndex(page, slot) < static_cast<int>(inventory.size());
}

// Arrow keys in the open grid. Up and Down stay on the page; Left and Right
// wrap to the other page's facing column (or round within the page when there
// is only one). A move whose target slot is empty leaves the cursor where it
// is, so the cursor always stands on an item.
void moveItemCursor(int keyCode) {
  int otherPage = itemPage == 1 ? 2 : 1;
  bool topRow = itemSlot <= 2;
  bool leftColumn = itemSlot % 2 == 1;
  switch (keyCode) {
    case SDLK_UP:
      if (!topRow) itemSlot -= 2;
      break;
    case SDLK_DOWN:
      if (topRow && slotHoldsItem(itemPage, itemSlot + 2)) itemSlot += 2;
      break;
    case SDLK_RIGHT:
      if (leftColumn) {
        if (slotHoldsItem(itemPage, itemSlot + 1)) itemSlot += 1;
      } else if (slotHoldsItem(otherPage, 1)) {
        itemPage = otherPage;
        itemSlot = slotHoldsItem(itemPage, itemSlot - 1) ? itemSlot - 1 : 1;
      } else {
        itemSlot -= 1;
      }
      break;
    case SDLK_LEFT:
      if (!leftColumn) {
        itemSlot -= 1;
      } else if (slotHoldsItem(otherPage, 1)) {
        if (slotHoldsItem(otherPage, itemSlot + 1)) {
          itemPage = otherPage;
          itemSlot += 1;
        } else if (slotHoldsItem(otherPage, 2)) {
          itemPage = otherPage;
          itemSlot = 2;
        }
      } else if (slotHoldsItem(itemPage, itemSlot + 1)) {
        itemSlot += 1;
      }
      break;
  }
}

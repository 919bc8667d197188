#include "editor/accents.h"

#include "cards/card_format.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/hooks.h"
#include "editor/statusbar.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

struct Pair {
  uint8_t from, to;
};

// The letter before the cursor, then the grave accent or the tilde.
constexpr Pair direct[] = {
    {'n', 164}, {'N', 165}, {'<', 174}, {'>', 175}, {'!', 173}, {'?', 168}, {'c', 135},
    {'C', 128}, {'(', 169}, {')', 170}, {'L', 156}, {'f', 159}, {'P', 158}, {'$', 155},
    {'Y', 157}, {'y', 152}, {'2', 171}, {'4', 172}, {'E', 144}, {'O', 153}, {'U', 154},
};

// A vowel, the accent, then one of the four accent keys (1-4 or J K L ;).
struct Vowel {
  uint8_t vowel;
  uint8_t by[4];
};
constexpr Vowel vowels[] = {
    {'a', {160, 131, 133, 132}}, {'e', {130, 136, 138, 137}}, {'i', {161, 140, 141, 139}},
    {'o', {162, 147, 149, 148}}, {'u', {163, 150, 151, 129}},
};

// Which of the four accents a key gives: 0-3, 4 for a ring, -1 none.
int accentOf(uint16_t key) {
  switch (uint8_t(key)) {
    case '1':
    case 'J':
    case 'j': return 0;
    case '2':
    case 'K':
    case 'k': return 1;
    case '3':
    case 'L':
    case 'l': return 2;
    case '4':
    case ';': return 3;
    case '5':
    case '%':
    case '"':
    case '\'': return 4;
    default: return -1;
  }
}

bool isAccentKey(uint16_t key) { return key == KEY_GRAVE || key == KEY_TILDE; }

// The byte before `position` that shows on screen: a link's start code or
// its end code and number bytes are stepped over.
int visibleBefore(const uint8_t* line, int position, bool inCard) {
  int i = position - 1;
  if (!inCard || i < 0) return i;
  if (isLinkStart(line[i])) return i - 1;
  if (i >= 3 && line[i - 2] == LINK_END) return i - 3;
  return i;
}

// The colour of the link holding byte `index` of a card line, else Normal text.
uint16_t colourAt(const uint8_t* line, int index) {
  uint16_t attr = colour(COLOUR_NORMAL_TEXT);
  for (int i = 0; i < index && i < MAX_LINE_BYTES && line[i]; ++i) {
    if (isLinkStart(line[i])) {
      attr = linkColour(line[i]);
    } else if (line[i] == LINK_END) {
      attr = colour(COLOUR_NORMAL_TEXT);
      i += 2;
    }
  }
  return attr;
}

}  // namespace

uint8_t directComposition(uint8_t base) {
  for (const Pair& p : direct)
    if (p.from == base) return p.to;
  return 0;
}

uint8_t vowelComposition(uint8_t base, uint16_t key) {
  int accent = accentOf(key);
  if (accent < 0) return 0;
  if (base == 'A') return accent == 4 ? 143 : 142;
  if (accent == 4) return base == 'a' ? 134 : 0;
  for (const Vowel& v : vowels)
    if (v.vowel == base) return v.by[accent];
  return 0;
}

uint8_t composeAccent(uint8_t* line, int position, int inCard) {
  int at = visibleBefore(line, position, inCard != 0);
  uint8_t base = at >= 0 ? line[at] : 0;
  uint8_t made = base ? directComposition(base) : 0;
  if (!made) {
    for (;;) {
      uint16_t key = waitKey();
      if (key == KEY_F1) {
        showHelpTopic(TOPIC_ACCENTS);
        continue;
      }
      if (key == KEY_ALT_F1) {
        showHelpTopic(TOPIC_RETRACE);
        continue;
      }
      if (isAccentKey(key)) return uint8_t(key);
      made = base ? vowelComposition(base, key) : 0;
      if (!made) {
        beep();
        return 0;
      }
      break;
    }
  }
  uint16_t attr = inCard ? colourAt(line, at) : colour(COLOUR_ENTRY_FIELD);
  line[at] = made;
  int row = 0, col = 0;
  getCursor(&row, &col);
  if (col > 0) putCell(row, col - 1, made, attr);
  if (inCard) {
    CardWindow& w = current();
    if (!w.modified) {
      w.modified = 1;
      updateStatusbar(STATUS_CHANGED);
    }
  }
  return 0;
}

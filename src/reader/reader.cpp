/*
 * Plays a compiled project interactively: readerMain sets up the screen, shows card 0 and then
 * hands keys and clicks to handlers until one sets r.leaving. Moves between cards end in show;
 * goTo records the card being left before calling it. show sets r.card, draws, and then runs the
 * card's Init commands, which may move again before it returns. The handlers share the one Reader
 * r and one editor window, which pictures reuse, so boxes, pictures and the map finish with draw
 * or with a move that draws.
 */
#include "reader/reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "cards/card_format.h"
#include "cards/card_names.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "graphics/graphic_card.h"
#include "platform/graphics_kit.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/music.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "project/commands.h"
#include "project/text_coding.h"
#include "reader/compiled_map.h"
#include "tools/check_card.h"
#include "tools/run_command.h"
#include "tools/shell.h"
#include "ui/configuration.h"
#include "ui/rooms.h"

namespace {

constexpr int HISTORY_KEPT = 49;    // as the editor's windows keep
constexpr int INIT_CHAIN_MOST = 8;  // Init cards that jump, one after another
constexpr int LAST_ROW = SCREEN_ROWS - 1;
constexpr int WINDOW = 0;  // the window the shown card is built in

// The reader's statusbar (row 0 above 24-line cards): where its buttons stand.
// Each button is the field between two separators (10, 14, 62, 68, 74).
constexpr int BUTTON_MENU_LAST = 9, BUTTON_CLOSE_FIRST = 11, BUTTON_CLOSE_LAST = 13,
              BUTTON_BACK_FIRST = 63, BUTTON_BACK_LAST = 67, BUTTON_HOME_FIRST = 69,
              BUTTON_HOME_LAST = 73, BUTTON_MORE_FIRST = 75;

// The whole state of one reading session. readerMain replaces it with a fresh one, so the defaults
// here are the starting state; -1 stands for "none" in selected, bookmark and matchCard because 0
// is a real link or card.
struct Reader {
  const ReaderProject* project = nullptr;
  bool trusted = false;
  int card = 0;
  // The cards left behind, oldest first; goBack takes from the end, goTo drops from the front when
  // the path is full.
  std::vector<int> path;
  int selected = -1;  // the link record chosen, -1 for none
  int bookmark = -1;
  int top = 0;  // the screen row of card line 0
  // How many calls of show are at this moment running an Init card's commands inside one another.
  int initDepth = 0;
  bool leaving = false;
  // The last match of a search, drawn while its card is shown.
  int matchCard = -1, matchLine = 0, matchColumn = 0, matchLength = 0;
  std::string sought;
  // mapChosen counts items of the map list, not cards; mapTop is the list row at the top of the
  // screen.
  int mapChosen = 0, mapTop = 0;
  std::mt19937 random;
};

Reader r;
unsigned fixedSeed = 0;  // 0: from the clock

// Looks r.card up afresh at each call, so after a move it gives the new card, while a reference
// taken earlier still means the old one.
const ReaderCard& shown() { return r.project->cards[size_t(r.card)]; }

// The Homecard counts as a text card too. Moves picked by RANDOM commands or by hotspots are held
// to such cards.
bool isTextCard(int index) {
  int kind = r.project->cards[size_t(index)].kind;
  return kind != KIND_GRAPHIC && kind != KIND_INIT && kind != KIND_COMMAND;
}

// A compiled card's text put back into the window with its link codes, so
// that the editor's drawing shows it as Check Card does.
void buildWindow(const ReaderCard& c) {
  clearWindow(WINDOW, 1);
  CardWindow& w = windows[WINDOW];
  w.inUse = 1;
  w.kind = uint8_t(c.kind);
  w.hasMore = c.more >= 0;
  for (size_t l = 0; l < c.lines.size() && l < size_t(CARD_LINES); ++l) {
    std::string text = c.lines[l];
    size_t end = text.find_last_not_of(' ');
    int used = end == std::string::npos ? 0 : int(end) + 1;
    std::string out;
    // A link's code goes in before its first column, and LINK_END with the two bytes of the card
    // reference after its last. With "ab cde" and a link on columns 3 to 5, the line becomes "ab
    // ", the code, "cde" and three closing bytes: 10 bytes for 6 columns.
    for (int col = 0; col < CARD_TEXT_WIDTH; ++col) {
      for (const ReaderLink& k : c.links)
        if (k.line == int(l) && k.first == col) out += char(k.code);
      // Trailing blanks are dropped, except up to the last column of a link on this line: without
      // them the link would move left or lose its end. The line must therefore reach as far as its
      // links do.
      if (col < used || std::any_of(c.links.begin(), c.links.end(), [&](const ReaderLink& k) {
            return k.line == int(l) && k.last >= col;
          }))
        out += text[size_t(col)];
      for (const ReaderLink& k : c.links) {
        if (k.line != int(l) || k.last != col) continue;
        uint8_t ref[2];
        encodeCardRef(k.target, ref);
        out += char(LINK_END);
        out += char(ref[0]);
        out += char(ref[1]);
      }
    }
    // The copy is bounded by the window's line size, as link codes can make the line longer than
    // its columns.
    std::memcpy(w.lines[l], out.data(), std::min(out.size(), size_t(MAX_LINE_BYTES)));
  }
}

// A graphic card as the keyword lines the picture display reads.
void buildGraphicWindow(const ReaderCard& c) {
  clearWindow(WINDOW, 1);
  CardWindow& w = windows[WINDOW];
  w.inUse = 1;
  w.kind = KIND_GRAPHIC;
  std::vector<std::string> lines = {"FILEPATH=" + c.picture, "MODE=" + std::to_string(c.mode)};
  char resolution[32];
  // The numbers are padded to three digits, so 80 is written as 080.
  std::snprintf(resolution, sizeof resolution, "RESOLUTION=%03dx%03d", c.width % 1000,
                c.height % 1000);
  lines.push_back(resolution);
  for (const ReaderHotspot& h : c.hotspots) {
    std::vector<HotspotRun> runs;
    // Three bytes make a run, each stored 33 higher than its value: byte 43 stands for 10. An
    // incomplete group at the end is left out.
    for (size_t i = 0; i + 2 < h.definition.size(); i += 3)
      runs.push_back({uint8_t(h.definition[i]) - 33, uint8_t(h.definition[i + 1]) - 33,
                      uint8_t(h.definition[i + 2]) - 33});
    for (const std::string& line : encodeHotspot(runs)) lines.push_back(line);
  }
  // Hotspots past the card's 50 lines are not shown.
  for (size_t l = 0; l < lines.size() && l < size_t(CARD_LINES); ++l)
    std::memcpy(w.lines[l], lines[l].data(), std::min(lines[l].size(), size_t(MAX_LINE_BYTES)));
}

void highlightSelected() {
  if (r.selected < 0) return;
  const ReaderLink& k = shown().links[size_t(r.selected)];
  int row = r.top + k.line;
  // Below a statusbar the card starts one row lower, so its last lines may fall off the screen.
  if (row > LAST_ROW) return;
  // The characters come from the compiled line, where one byte is one screen column; the window's
  // line has link codes in between.
  for (int col = k.first; col <= k.last; ++col)
    putCell(row, col, uint8_t(shown().lines[size_t(k.line)][size_t(col)]),
            colour(COLOUR_MARKED_TEXT));
}

void highlightMatch() {
  // matchCard is -1 when there is no match, which equals no card, and show resets it, so the mark
  // goes away once a card is shown anew.
  if (r.matchCard != r.card) return;
  int row = r.top + r.matchLine;
  if (row > LAST_ROW) return;
  const std::string& line = shown().lines[size_t(r.matchLine)];
  for (int col = r.matchColumn; col < r.matchColumn + r.matchLength; ++col)
    putCell(row, col, uint8_t(line[size_t(col)]), colour(COLOUR_TEXT_BEING_MARKED));
}

void draw() {
  kitMouseVisible(0);
  buildWindow(shown());
  r.top = drawReaderView();
  highlightSelected();
  highlightMatch();
  hideCursor();
  kitMouseVisible(1);
}

// Declared ahead because show and runCommands call each other through goTo.
void runCommands(int commandCard);

// Shows card `index`; with `from` the card just left, the linkword that
// leads back to it is chosen (unless the More link is the way back).
void show(int index, int from) {
  // This comes first, since shown() in the lines below must already mean the new card.
  r.card = index;
  r.matchCard = -1;
  r.selected = shown().links.empty() ? -1 : 0;
  if (from >= 0 && shown().more != from)
    for (size_t k = 0; k < shown().links.size(); ++k)
      if (shown().links[k].target == from) {
        r.selected = int(k);
        break;
      }
  draw();
  // The Init commands run after the card is drawn and may call show again. The limit ends a ring
  // of Init cards that jump to one another: the first show runs at depth 0, and the ninth, at
  // depth 8, only draws. Callers must look at r.card afterwards instead of assuming it is still
  // `index`.
  if (shown().init >= 0 && r.initDepth < INIT_CHAIN_MOST) {
    ++r.initDepth;
    runCommands(shown().init);
    --r.initDepth;
  }
}

void goTo(int index, int from = -1) {
  // The oldest card makes room, so the path stays at HISTORY_KEPT cards at most.
  if (r.path.size() == size_t(HISTORY_KEPT)) r.path.erase(r.path.begin());
  r.path.push_back(r.card);
  show(index, from);
}

void goBack() {
  if (r.path.empty()) return beep();
  int from = r.card;
  int to = r.path.back();
  // The card is taken off before show, because an Init card may move on and push to the path
  // itself. The card being left is not recorded, so going back repeatedly walks further along the
  // path.
  r.path.pop_back();
  show(to, from);
}

// Going up is a move like others: the card left is put on the path, and Back returns to it.
void goUp() {
  if (r.card == 0) return beep();
  goTo(shown().parent, r.card);
}

void goHome() {
  int home = r.project->designatedHome;
  // A designated home comes first, and asking again there leads on to card 0. With home 5, card 9
  // goes to 5, 5 goes to 0, and 0 goes to 5 again; without one, card 0 beeps.
  if (home > 0 && r.card != home) return goTo(home);
  if (r.card == 0) return beep();
  goTo(0, r.card);
}

void goMore() {
  if (shown().more < 0) return beep();
  goTo(shown().more);
}

// A card chosen at random among `cards`, the shown one left out when
// there is another; -1 when there is none.
int pick(std::vector<int> cards) {
  // All copies of the shown card go, so {4, 4} on card 4 leaves nothing and gives -1, while {4}
  // alone gives 4. Other cards listed twice keep a double chance.
  if (cards.size() > 1) cards.erase(std::remove(cards.begin(), cards.end(), r.card), cards.end());
  if (cards.empty()) return -1;
  // Both bounds of the distribution are inclusive; on an empty list size() - 1 would wrap around,
  // hence the test before it.
  return cards[std::uniform_int_distribution<size_t>(0, cards.size() - 1)(r.random)];
}

// Whether the reader says yes to running `command`: only Y does.
bool allowed(const std::string& what, const std::string& command) {
  if (r.trusted) return true;
  kitMouseVisible(0);
  // The 4 extra columns hold the frame and a blank on both sides. A command of 10 characters gets
  // the least width, 44, which on 80 columns stands at 18 to 61.
  int width = std::max(int(command.size()), 40) + 4;
  if (width > SCREEN_COLS) width = SCREEN_COLS;
  int left = (SCREEN_COLS - width) / 2, right = left + width - 1;
  uint16_t text = colour(COLOUR_MESSAGE_TEXT), hot = colour(COLOUR_MESSAGE_HILITE);
  for (int row = 8; row <= 14; ++row) fillCells(row, left, width, text);
  drawFrame(8, left, 14, right, 0, colour(COLOUR_MESSAGE_BORDER));
  putText(9, left + 2, text, ("This project asks to " + what + ":").c_str());
  putText(11, left + 2, hot, command.substr(0, size_t(width - 4)).c_str());
  putText(13, left + 2, text, "Run it? Y runs it, any other key does not.");
  uint16_t key = waitKeyOrClick();
  // The card is redrawn before the answer goes back, so the box is gone whether or not the command
  // runs.
  draw();
  return (key & 0xFF) == 'y' || (key & 0xFF) == 'Y';
}

// The commands of an Init or Command card, in order; a RANDOM command
// moves to the card it picks and ends the list.
void runCommands(int commandCard) {
  const ReaderCard& c = r.project->cards[size_t(commandCard)];
  // PLAY, RUN, RUNBAT and unknown codes use continue and go on to the next command; the RANDOM
  // commands leave the switch with their candidates in `cards` and reach pick below.
  for (const ReaderCommand& cmd : c.commands) {
    std::vector<int> cards;
    switch (cmd.code) {
      case COMMAND_RANDOM_INCLUDE: cards = cmd.cards; break;
      case COMMAND_RANDOM_ALL:
      // Both commands start from all text cards and leave out those the command lists.
      case COMMAND_RANDOM_EXCLUDE:
        for (int i = 0; i < int(r.project->cards.size()); ++i)
          if (isTextCard(i) && std::find(cmd.cards.begin(), cmd.cards.end(), i) == cmd.cards.end())
            cards.push_back(i);
        break;
      case COMMAND_RANDOM_JUMP:
        // These are the links of the card on the screen, not of the card that holds the command.
        for (const ReaderLink& k : shown().links)
          if (isTextCard(k.target)) cards.push_back(k.target);
        break;
      case COMMAND_PLAY: kitMusic(cmd.words.empty() ? "" : cmd.words[0].c_str()); continue;
      case COMMAND_RUNBAT:
        if (!cmd.words.empty() && allowed("run the command line", cmd.words[0])) {
          dosShell(SHELL_COMMAND_LINE, {cmd.words[0]});
          draw();
        }
        continue;
      case COMMAND_RUN: {
        // Words past RUN_ARGUMENTS_KEPT are dropped before the question is put, so the line shown
        // is joined from the same words that dosShell receives.
        std::vector<std::string> args(
            cmd.words.begin(),
            cmd.words.begin() + long(std::min(cmd.words.size(), size_t(RUN_ARGUMENTS_KEPT))));
        std::string line;
        for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
        if (!args.empty() && !args[0].empty() && allowed("run the program", line)) {
          dosShell(SHELL_PROGRAM, args);
          draw();
        }
        continue;
      }
      default: continue;
    }
    int target = pick(cards);
    // The test matters for RANDOM INCLUDE, whose cards come unfiltered from the project; the other
    // lists hold text cards already.
    if (target >= 0 && isTextCard(target)) goTo(target);
    // The list ends here even when no card could be picked.
    return;
  }
}

// A Note's card in a box over the shown card, until a key or a click.
void showNote(int index) {
  const ReaderCard& c = r.project->cards[size_t(index)];
  std::vector<std::string> lines;
  size_t width = 0;
  for (const std::string& l : c.lines) {
    size_t end = l.find_last_not_of(' ');
    lines.push_back(end == std::string::npos ? "" : l.substr(0, end + 1));
    if (!lines.back().empty()) width = std::max(width, lines.back().size());
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Two rows are kept for the frame, and lines that do not fit are cut off. A card without text
  // gives height 0 and a box of just the two frame rows.
  int height = std::min(int(lines.size()), SCREEN_ROWS - 2);
  // The widest line gets the frame and a blank on both sides: 20 characters make a box of 24,
  // columns 28 to 51 on a screen of 80.
  int boxWidth = std::min(int(width), SCREEN_COLS - 4) + 4;
  int top = (SCREEN_ROWS - height - 2) / 2, left = (SCREEN_COLS - boxWidth) / 2;
  int bottom = top + height + 1, right = left + boxWidth - 1;
  kitMouseVisible(0);
  uint16_t text = colour(COLOUR_NORMAL_TEXT);
  for (int row = top; row <= bottom; ++row) fillCells(row, left, boxWidth, text);
  drawFrame(top, left, bottom, right, 0, colour(COLOUR_NOTE_LINK));
  for (int i = 0; i < height; ++i)
    for (int col = 0; col < int(lines[size_t(i)].size()) && col < boxWidth - 4; ++col)
      putCell(top + 1 + i, left + 2 + col, uint8_t(lines[size_t(i)][size_t(col)]), text);
  kitMouseVisible(1);
  waitKeyOrClick();
  draw();
}

// The picture is built in the window of the shown card, but r.card stays. A hotspot's move
// therefore records the card the picture was opened from, and the graphic card does not enter the
// path.
void showPictureCard(int index) {
  buildGraphicWindow(r.project->cards[size_t(index)]);
  int hotspot = pickHotspot();
  const ReaderCard& g = r.project->cards[size_t(index)];
  // Hotspots are numbered from 1, hence the - 1 below. Zero, a number past the list or a target
  // that is no text card leads back to the shown card.
  if (hotspot > 0 && size_t(hotspot) <= g.hotspots.size() &&
      isTextCard(g.hotspots[size_t(hotspot - 1)].target))
    return goTo(g.hotspots[size_t(hotspot - 1)].target);
  draw();
}

// The target's kind decides before the link's code does: a picture is shown and commands are run
// whatever the code, and LINK_NOTE makes a difference for text cards alone. Running commands does
// not by itself leave the shown card.
void follow(int link) {
  if (link < 0) return beep();
  const ReaderLink& k = shown().links[size_t(link)];
  int kind = r.project->cards[size_t(k.target)].kind;
  if (kind == KIND_GRAPHIC) return showPictureCard(k.target);
  if (kind == KIND_INIT || kind == KIND_COMMAND) {
    runCommands(k.target);
    return;
  }
  if (k.code == LINK_NOTE) return showNote(k.target);
  goTo(k.target);
}

// A box of one or two lines over the card until a key or a click.
void notice(const std::string& first, const std::string& second = "") {
  // The longer line sets the width: "Not found" has 9 characters and gets a box of 15. A second
  // line makes the box one row higher.
  int width = int(std::max(first.size(), second.size())) + 6;
  if (width > SCREEN_COLS) width = SCREEN_COLS;
  int left = (SCREEN_COLS - width) / 2, bottom = second.empty() ? 12 : 13;
  kitMouseVisible(0);
  uint16_t text = colour(COLOUR_MESSAGE_TEXT);
  for (int row = 10; row <= bottom; ++row) fillCells(row, left, width, text);
  drawFrame(10, left, bottom, left + width - 1, 0, colour(COLOUR_MESSAGE_BORDER));
  putText(11, left + 3, text, first.substr(0, size_t(width - 6)).c_str());
  if (!second.empty()) putText(12, left + 3, text, second.substr(0, size_t(width - 6)).c_str());
  kitMouseVisible(1);
  waitKeyOrClick();
  draw();
}

// ---- The map ----

// One card of the map list: its row, its letter in the row's drawing
// (-1 for the Homecard) and its keyname's first and last column.
struct MapItem {
  int row, card, letter, first, last;
};

// Items stand in the order of their rows, left to right, and several may share a row; row numbers
// count from the top of the list, not of the screen.
struct MapList {
  std::vector<std::string> rows;
  std::vector<MapItem> items;
};

constexpr int MAP_FIRST_ROW = 1;
constexpr int MAP_ROWS = SCREEN_ROWS - MAP_FIRST_ROW;

// Each map line as the map text draws it, followed by the keynames of the
// cards its letters stand for.
MapList mapList(const ReaderMap& map) {
  MapList list;
  list.rows.push_back("HOME  " + r.project->title);
  // Columns 0 to 3 are the word HOME, which is what lights up for the Homecard.
  list.items.push_back({0, 0, -1, 0, 3});
  for (const ReaderMapLine& line : map.lines) {
    int row = int(list.rows.size());
    std::string text = line.drawing;
    for (size_t c = 0; c < line.cards.size(); ++c) {
      // After a drawing of 6 characters the first keyname starts at column 8; if it is INTRO it
      // ends at 12, and the next one starts at 16.
      text += c ? ",  " : "  ";
      int first = int(text.size());
      // A card without a keyname gets a "?", so that it still has a column to light and to click.
      text += line.keynames[c].empty() ? "?" : line.keynames[c];
      // A card without a letter column gets -1, which matches no column on the screen.
      int letter = c < line.letterColumns.size() ? line.letterColumns[c] : -1;
      list.items.push_back({row, line.cards[c], letter, first, int(text.size()) - 1});
    }
    list.rows.push_back(text);
  }
  return list;
}

// The list from its top row, shifted left so that the chosen keyname's end
// shows; the chosen card's letter and keyname in the colour of marked text.
int drawMap(const MapList& list) {
  const MapItem& chosen = list.items[size_t(r.mapChosen)];
  // The list scrolls just far enough to bring the chosen row into view.
  if (chosen.row < r.mapTop) r.mapTop = chosen.row;
  if (chosen.row >= r.mapTop + MAP_ROWS) r.mapTop = chosen.row - MAP_ROWS + 1;
  // With 80 columns, a keyname that ends at column 95 gives a shift of 16 and so ends at screen
  // column 79. The whole list moves, and showMap needs the shift to turn a click's x into a list
  // column.
  int shift = std::max(0, chosen.last - (SCREEN_COLS - 1));
  kitMouseVisible(0);
  uint16_t bar = colour(COLOUR_STATUSBAR_TEXT), text = colour(COLOUR_NORMAL_TEXT),
           marked = colour(COLOUR_MARKED_TEXT);
  fillCells(0, 0, SCREEN_COLS, bar);
  putText(0, 1, bar, "Map");
  putText(0, SCREEN_COLS - 36, bar, "Enter: open the card   Esc: close");
  for (int y = 0; y < MAP_ROWS; ++y) {
    fillCells(MAP_FIRST_ROW + y, 0, SCREEN_COLS, text);
    size_t row = size_t(r.mapTop + y);
    if (row >= list.rows.size()) continue;
    const std::string& line = list.rows[row];
    for (int x = 0; x < SCREEN_COLS && size_t(x + shift) < line.size(); ++x) {
      int at = x + shift;
      bool lit = int(row) == chosen.row &&
                 (at == chosen.letter || (at >= chosen.first && at <= chosen.last));
      putCell(MAP_FIRST_ROW + y, x, uint8_t(line[size_t(at)]), lit ? marked : text);
    }
  }
  hideCursor();
  kitMouseVisible(1);
  return shift;
}

// The first item of list row `row` (clamped to the list).
int firstItemOf(const MapList& list, int row) {
  // The clamp lets callers ask for a page beyond either end and still get the first or last row.
  row = std::clamp(row, 0, int(list.rows.size()) - 1);
  for (size_t i = 0; i < list.items.size(); ++i)
    if (list.items[i].row == row) return int(i);
  return 0;
}

// Unlike follow, this does not run Init or Command cards, and choosing the shown card adds nothing
// to the path.
void openFromMap(int card) {
  int kind = r.project->cards[size_t(card)].kind;
  if (kind == KIND_GRAPHIC) return showPictureCard(card);
  if (kind == KIND_INIT || kind == KIND_COMMAND) return draw();
  if (card == r.card) return draw();
  goTo(card);
}

// The project map: a list of the link tree that scrolls, Enter or a click
// opens the card under the bar, Esc or the right button closes it.
void showMap() {
  ReaderMap map;
  std::string error;
  if (!parseCompiledMap(r.project->map, int(r.project->cards.size()), &map, &error))
    return notice("The map cannot be read:", error);
  if (map.lines.empty()) return notice("This project has no map");
  MapList list = mapList(map);
  int count = int(list.items.size());
  r.mapChosen = 0;
  // The loop does not stop at a match, so a card listed more than once is chosen at its last
  // place; a card not in the map leaves the Homecard chosen.
  for (int i = 0; i < count; ++i)
    if (list.items[size_t(i)].card == r.card) r.mapChosen = i;
  r.mapTop = 0;
  for (;;) {
    int shift = drawMap(list);
    int x = 0, y = 0, b = 0;
    uint16_t key = waitInput(&x, &y, &b);
    int row = list.items[size_t(r.mapChosen)].row;
    switch (key) {
      case 0:
        // Key 0 means a mouse button: the left one chooses, another one closes the map.
        if (b != MOUSE_LEFT) return draw();
        if (y < MAP_FIRST_ROW || r.mapTop + y - MAP_FIRST_ROW >= int(list.rows.size())) break;
        row = r.mapTop + y - MAP_FIRST_ROW;
        // A click beside the names takes the row's first card; the loop replaces it if a letter or
        // keyname was hit.
        r.mapChosen = firstItemOf(list, row);
        for (int i = 0; i < count; ++i) {
          const MapItem& m = list.items[size_t(i)];
          if (m.row == row &&
              (x + shift == m.letter || (x + shift >= m.first && x + shift <= m.last)))
            r.mapChosen = i;
        }
        return openFromMap(list.items[size_t(r.mapChosen)].card);
      case KEY_ESC:
      case KEY_ALT_F4: return draw();
      case KEY_ENTER:
      case KEY_GREY_ENTER:
      case KEY_KP_3: return openFromMap(list.items[size_t(r.mapChosen)].card);
      case KEY_TAB:
      case KEY_DOWN:
      case KEY_GREY_DOWN:
      // Steps go by item, so cards that share a row are visited one after another before the next
      // row.
      case KEY_KP_2: r.mapChosen = std::min(r.mapChosen + 1, count - 1); break;
      case KEY_SHIFT_TAB:
      case KEY_UP:
      case KEY_GREY_UP:
      case KEY_KP_8: r.mapChosen = std::max(r.mapChosen - 1, 0); break;
      case KEY_PGDN:
      case KEY_GREY_PGDN: r.mapChosen = firstItemOf(list, row + MAP_ROWS); break;
      case KEY_PGUP:
      case KEY_GREY_PGUP: r.mapChosen = firstItemOf(list, row - MAP_ROWS); break;
      case KEY_HOME:
      case KEY_GREY_HOME: r.mapChosen = 0; break;
      case KEY_END:
      case KEY_GREY_END: r.mapChosen = count - 1; break;
      default: beep(); break;
    }
  }
}

// ---- Searching ----

char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Where `sought` stands in `line` from column `from` on, case aside; -1.
int findIn(const std::string& line, const std::string& sought, int from) {
  // The sum is compared rather than a difference, which would wrap for a line shorter than the
  // text. "card" in "The Card" is found at 4 from column 0, and gives -1 from column 5. An empty
  // text would match at once, so search turns it away beforehand.
  for (size_t at = size_t(from); at + sought.size() <= line.size(); ++at) {
    size_t i = 0;
    while (i < sought.size() && lowered(line[at + i]) == lowered(sought[i])) ++i;
    if (i == sought.size()) return int(at);
  }
  return -1;
}

// Asks for a text and shows the next card that holds it, from just after
// the last match on the shown card on, through the last card and round
// from the Homecard once, back to where it began.
void search() {
  constexpr int width = 40;
  int left = (SCREEN_COLS - width - 10) / 2;
  kitMouseVisible(0);
  uint16_t text = colour(COLOUR_MESSAGE_TEXT);
  for (int row = 10; row <= 12; ++row) fillCells(row, left, width + 10, text);
  drawFrame(10, left, 12, left + width + 9, 0, colour(COLOUR_MESSAGE_BORDER));
  putText(11, left + 2, text, "Find:");
  // The field types over what it holds: it starts empty, and Enter on it
  // empty looks again for the last text.
  char buffer[width + 1] = "";
  int answer = editTextField(11, left + 8, width, 0, 0, text, buffer, 0, nullptr);
  hideCursor();
  draw();
  if (answer != 1 || (!buffer[0] && r.sought.empty())) return;
  if (buffer[0]) r.sought = buffer;
  int count = int(r.project->cards.size());
  int line = 0, column = 0;
  // One column past the last match, so that overlapping matches are found as well.
  if (r.matchCard == r.card) line = r.matchLine, column = r.matchColumn + 1;
  // The shown card twice: from the place on first, its start last.
  for (int step = 0; step <= count; ++step) {
    int index = (r.card + step) % count;
    const std::vector<std::string>& lines = r.project->cards[size_t(index)].lines;
    // The last round ends with the line the search began on, since the first round has covered the
    // lines after it.
    int endLine = step == count ? std::min(line + 1, int(lines.size())) : int(lines.size());
    for (int l = step ? 0 : line; l < endLine; ++l) {
      int found = findIn(lines[size_t(l)], r.sought, step || l != line ? 0 : column);
      // On that line, a match at or after the starting column belongs to the first round. One
      // before it counts, so the only match in a project is found again.
      if (found < 0 || (step == count && l == line && found >= column)) continue;
      if (index != r.card) goTo(index);
      if (r.card != index) return;  // its Init card moved on
      // Set after goTo, because show clears matchCard; the draw below then paints the match.
      r.matchCard = index;
      r.matchLine = l;
      r.matchColumn = found;
      r.matchLength = int(r.sought.size());
      return draw();
    }
  }
  notice("Not found");
}

void select(int step) {
  int n = int(shown().links.size());
  if (n == 0) return beep();
  // Adding n keeps the remainder from going negative: with 4 links, a step of -1 from link 0 gives
  // 3.
  r.selected = r.selected < 0 ? (step > 0 ? 0 : n - 1) : (r.selected + step + n) % n;
  draw();
}

// The reader's menu: its keys, and a letter for each thing to do.
void menu() {
  static const char* const lines[] = {
      "Keypad 3, PgDn, Enter  follow the linkword",
      "Tab, Shift-Tab, 2, 8   next, previous linkword",
      "Keypad 9, PgUp         up to the parent card",
      "Keypad 4, Left         back along the path",
      "Keypad 6, Right        the More card",
      "Keypad 7, Home         home",
      "Ctrl-End, keypad 1     set, go to the bookmark",
      "P                      the map of the project",
      "F                      find a text in the cards",
      "",
      "B Back  H Home  M More  P Map  F Find  Q Leave",
  };
  // The count follows the array, so a line added above makes the box grow with it.
  constexpr int count = int(sizeof lines / sizeof lines[0]);
  int top = 6, left = 14, width = 52;
  kitMouseVisible(0);
  uint16_t text = colour(COLOUR_MENU_TEXT);
  for (int row = top; row <= top + count + 1; ++row) fillCells(row, left, width, text);
  drawFrame(top, left, top + count + 1, left + width - 1, 0, colour(COLOUR_MENU_BORDER));
  for (int i = 0; i < count; ++i) putText(top + 1 + i, left + 2, text, lines[i]);
  kitMouseVisible(1);
  uint16_t key = waitKeyOrClick();
  // The menu is wiped first, as the chosen action may draw a box of its own or beep and draw
  // nothing.
  draw();
  switch (key & 0xFF) {
    case 'b':
    case 'B': goBack(); break;
    case 'h':
    case 'H': goHome(); break;
    case 'm':
    case 'M': goMore(); break;
    case 'p':
    case 'P': showMap(); break;
    case 'f':
    case 'F': search(); break;
    case 'q':
    case 'Q': r.leaving = true; break;
    default: break;
  }
}

void handleKey(uint16_t key) {
  switch (key) {
    case KEY_KP_3:
    case KEY_PGDN:
    case KEY_GREY_PGDN:
    case KEY_ALT_PGDN:
    case KEY_ENTER:
    case KEY_GREY_ENTER: follow(r.selected); break;
    case KEY_KP_9:
    case KEY_PGUP:
    case KEY_GREY_PGUP:
    case KEY_ALT_PGUP: goUp(); break;
    case KEY_KP_7:
    case KEY_HOME:
    case KEY_GREY_HOME:
    case KEY_ALT_HOME: goHome(); break;
    case KEY_KP_4:
    case KEY_LEFT:
    case KEY_GREY_LEFT:
    case KEY_ALT_LEFT: goBack(); break;
    case KEY_KP_6:
    case KEY_RIGHT:
    case KEY_GREY_RIGHT:
    case KEY_ALT_RIGHT: goMore(); break;
    case KEY_KP_1:
    case KEY_END:
    case KEY_GREY_END:
    case KEY_ALT_END:
      // Without a bookmark, or on the marked card itself, there is nowhere to go.
      if (r.bookmark < 0 || r.bookmark == r.card)
        beep();
      else
        goTo(r.bookmark);
      break;
    case KEY_CTRL_END:
    case KEY_GREY_CTRL_END: r.bookmark = r.card; break;
    case KEY_TAB:
    case KEY_KP_2:
    case KEY_DOWN:
    case KEY_GREY_DOWN:
    case KEY_ALT_DOWN: select(1); break;
    case KEY_SHIFT_TAB:
    case KEY_KP_8:
    case KEY_UP:
    case KEY_GREY_UP:
    case KEY_ALT_UP: select(-1); break;
    case KEY_ESC:
    case KEY_F1: menu(); break;
    case KEY_ALT_F4: r.leaving = true; break;
    default:
      // The low byte holds the character. Keys without a meaning here are passed over in silence.
      if ((key & 0xFF) == 'p' || (key & 0xFF) == 'P') showMap();
      if ((key & 0xFF) == 'f' || (key & 0xFF) == 'F') search();
      break;
  }
}

void handleClick(int x, int y) {
  // Row 0 is the statusbar just when the card starts at row 1; otherwise it is the card's first
  // line. The button ranges do not overlap, so one click sets off at most one of them, and a click
  // on a separator does nothing.
  if (r.top == 1 && y == 0) {
    if (x <= BUTTON_MENU_LAST) return menu();
    if (x >= BUTTON_CLOSE_FIRST && x <= BUTTON_CLOSE_LAST) r.leaving = true;
    if (x >= BUTTON_BACK_FIRST && x <= BUTTON_BACK_LAST) goBack();
    if (x >= BUTTON_HOME_FIRST && x <= BUTTON_HOME_LAST) goHome();
    if (x >= BUTTON_MORE_FIRST) goMore();
    return;
  }
  const ReaderCard& c = shown();
  for (size_t k = 0; k < c.links.size(); ++k)
    if (c.links[k].line == y - r.top && x >= c.links[k].first && x <= c.links[k].last) {
      // The link is chosen before it is followed, so it is the marked one when a Note or a picture
      // closes.
      r.selected = int(k);
      return follow(int(k));
    }
}

void setUpScreen() {
  resetProgramState();
  registerRooms();
  allocateCardStorage();
  videoSetup();
  keyboardSetup();
  kitSetMode(videoMode);
  mousePresent = kitMouseInit() > 0 ? 1 : 0;
  kitMouseVisible(0);
  kitMouseSetPage(0);
  readConfiguration();
  for (int w = 0; w < WINDOW_COUNT; ++w) clearWindow(w, 1);
  blinkOff();
}

// Undoes the screen setup: the blinking turned off in setUpScreen comes back unless noBlinkRestore
// is set.
void leave() {
  kitMouseVisible(0);
  clearScreen(startupAttribute);
  setCursorShape(-1, false);
  setCursor(0, 0);
  if (!noBlinkRestore) blinkOn();
  platformExit(0);
}

}  // namespace

std::string indexFileName(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  // A dot counts as an extension only after the last slash: "dir.x/NAME" becomes "dir.x/NAME.HTX",
  // while "NAME.HTX" stays as it is.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".HTX";
  return name;
}

// Takes effect at the next readerMain, which seeds the generator; 0 goes back to the clock.
void seedReader(unsigned seed) { fixedSeed = seed; }

int readerMain(const ReaderProject& project, bool trust) {
  setUpScreen();
  r = Reader{};
  // Just the address is kept, so the project must outlive this call.
  r.project = &project;
  r.trusted = trust;
  r.random.seed(fixedSeed ? fixedSeed
                          : unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  // The editor's drawing uses these globals, so they are set before the first card is shown; a
  // title too long for fullTitle is cut.
  cardLength = project.cardLength;
  frameType = project.frame;
  std::snprintf(fullTitle, sizeof fullTitle, "%s", project.title.c_str());
  // show instead of goTo, so the path starts empty and Back beeps on the first card.
  show(0, -1);
  while (!r.leaving) {
    uint16_t key = readKey();
    if (key) {
      handleKey(key);
      continue;
    }
    int x, y, b;
    kitMouseState(&x, &y, &b);
    if (b) {
      // Waiting for the release makes one press act once, at the place where it was first seen.
      waitMouseRelease();
      if (b & MOUSE_LEFT) handleClick(x, y);
      continue;
    }
    platformWait(-1);
  }
  leave();
  return 0;
}

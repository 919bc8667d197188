#include "editor/statusbar.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/settings.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

const char startupBanner[] = "Corvane " CORVANE_VERSION " - hypertext authoring";
static_assert(sizeof startupBanner - 1 <= 40, "the banner must fit 40 cells");

namespace {

uint16_t textColour() { return colour(COLOUR_STATUSBAR_TEXT); }
uint16_t hiliteColour() { return colour(COLOUR_STATUSBAR_HILITE); }
uint16_t dimmedColour() { return colour(COLOUR_STATUSBAR_DIMMED); }

void put(int col, const char* text, uint16_t attr) { putText(statusbarRow, col, attr, text); }
void putChar(int col, uint8_t ch, uint16_t attr) { putCell(statusbarRow, col, ch, attr); }

void drawFixed() {
  put(0, "Esc:Menu", textColour());
  for (int col : {9, 19, 68, 72, 76}) putChar(col, 179, textColour());
  putChar(70, 17, textColour());   // Home button
  putChar(74, 239, textColour());  // Back button
  putChar(78, 16, textColour());   // Parent button
}

void drawWindows() {
  for (int w = 0; w < WINDOW_COUNT; ++w) {
    uint16_t attr = w == currentWindow     ? hiliteColour()
                    : windows[w].inUse > 0 ? textColour()
                                           : dimmedColour();
    putChar(10 + 2 * w, uint8_t('1' + w), attr);
  }
  putChar(18, 'V', fileViewHandle >= 0 ? textColour() : dimmedColour());
}

void drawMode() { put(21, pushright ? "Push" : "Over", textColour()); }

void drawLine() {
  const CardWindow& w = windows[currentWindow];
  int line = w.cursorRow - firstEditRow + w.topLine + 1;
  char text[8];
  std::snprintf(text, sizeof text, "%2d", line < 0 ? 0 : line > 99 ? 99 : line);
  put(62, text, textColour());
}

void drawLeftMargin() {
  putChar(61, windows[currentWindow].leftMargin != defaultLeftMargin ? '[' : ' ', textColour());
}

void drawRightMargin() {
  putChar(64, windows[currentWindow].rightMargin != defaultRightMargin ? ']' : ' ', textColour());
}

void drawChanged() {
  if (windows[currentWindow].modified)
    putChar(66, '*', hiliteColour());
  else
    putChar(66, ' ', textColour());
}

void drawName() {
  const CardWindow& w = windows[currentWindow];
  char text[16] = {};
  if (w.kind == KIND_HOME || w.kind == KIND_PLAIN) {
    if (!w.fileName[0]) return;
    std::snprintf(text, sizeof text, "\"%s\"", w.fileName);
    for (char& c : text) c = char(std::toupper(uint8_t(c)));
  } else {
    std::snprintf(text, sizeof text, "%s", projectLabel);
  }
  text[13] = 0;  // the field is 13 cells wide
  put(35, text, textColour());
}

void drawInit() {
  if (windows[currentWindow].hasInit) put(47, "Init", colour(COLOUR_MORE_FLAG));
}

void drawMore() {
  if (windows[currentWindow].hasMore) put(52, "More", colour(COLOUR_MORE_FLAG));
}

void drawMacro() { put(57, "REC", hiliteColour()); }

void drawAutoInsert() {
  putChar(57, autoInsert ? 'I' : 'i', autoInsert ? textColour() : dimmedColour());
}

void drawWrap() {
  if (windows[currentWindow].locked) {
    putChar(58, 'L', hiliteColour());
    return;
  }
  static const char letters[3] = {'w', 'W', 'R'};
  int mode = wrapMode < 0 || wrapMode > 2 ? 0 : wrapMode;
  putChar(58, uint8_t(letters[mode]), mode == 0 ? dimmedColour() : textColour());
}

void drawAutoSave() { putChar(59, autoSave ? 'S' : 's', autoSave ? textColour() : dimmedColour()); }

void drawPreview() {
  fillCells(0, 0, SCREEN_COLS, textColour());
  putText(0, 0, textColour(), "Esc:Menu");
  for (int col : {10, 14, 62, 68, 74}) putCell(0, col, 179, textColour());
  putCell(0, 65, 17, textColour());
  putCell(0, 71, 239, textColour());
  putCell(0, 77, 16, textColour());
  putCell(0, 12, 'X', textColour());
  const char* title = fullTitle[0] ? fullTitle : "Full Title Goes Here";
  putText(0, 38 - int(std::strlen(title)) / 2, textColour(), title);
}

}  // namespace

void updateStatusbar(int field) {
  if (field == STATUS_MACRO && !macroRecording) field = STATUS_ALL;
  if (field == STATUS_PREVIEW) {
    drawPreview();
    return;
  }
  if (field <= STATUS_ALL) {
    fillCells(statusbarRow, 0, SCREEN_COLS, textColour());
    if (field == STATUS_STARTUP) {
      put(23, startupBanner, hiliteColour());
      waitTicks(18);
      fillCells(statusbarRow, 23, 40, textColour());
    }
    drawFixed();
    drawWindows();
    drawMode();
    drawLeftMargin();
    drawLine();
    drawRightMargin();
    drawChanged();
    drawName();
    drawInit();
    if (macroRecording) {
      drawMacro();
    } else {
      drawWrap();
      drawAutoInsert();
      drawAutoSave();
    }
    drawMore();
    return;
  }
  switch (field) {
    case STATUS_WINDOWS: drawWindows(); break;
    case STATUS_MODE: drawMode(); break;
    case STATUS_MARK: fillCells(statusbarRow, 26, 8, textColour()); break;
    case STATUS_LEFT_MARGIN: drawLeftMargin(); break;
    case STATUS_LINE: drawLine(); break;
    case STATUS_RIGHT_MARGIN: drawRightMargin(); break;
    case STATUS_CHANGED:
      if (windows[currentWindow].inUse == 0) windows[currentWindow].inUse = 1;
      drawChanged();
      break;
    case STATUS_NAME:
      fillCells(statusbarRow, 35, 13, textColour());
      drawName();
      break;
    case STATUS_INIT:
      if (!windows[currentWindow].hasInit) fillCells(statusbarRow, 47, 4, textColour());
      drawInit();
      break;
    case STATUS_MACRO: drawMacro(); break;
    case STATUS_WRAP:
      if (!macroRecording) drawWrap();
      break;
    case STATUS_AUTO_INSERT:
      if (!macroRecording) drawAutoInsert();
      break;
    case STATUS_AUTO_SAVE:
      if (!macroRecording) drawAutoSave();
      break;
    case STATUS_MORE:
      if (!windows[currentWindow].hasMore) fillCells(statusbarRow, 52, 4, textColour());
      drawMore();
      break;
    default: break;
  }
}

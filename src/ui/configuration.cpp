#include "ui/configuration.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "editor/card_file.h"
#include "editor/colours.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tools/print_settings.h"
#include "tools/search_settings.h"

namespace {

// Offsets of the fields that are not plain settings.
constexpr int AT_MARK = 0;
constexpr int AT_VERSION = 1;
constexpr int AT_TYPE = 2;
constexpr int AT_RESERVED_A = 4;
constexpr int AT_STATUSBAR_ROW = 9;
constexpr int AT_PUSHRIGHT_CURSOR = 10;
constexpr int AT_OVERWRITE_CURSOR = 11;
constexpr int AT_RESERVED_B = 15;
constexpr int AT_ACTION_LINK = 38;
constexpr int AT_COLOURS = 39;  // items 0-24; item 25 comes first, at 38
constexpr int AT_TEXTS = 72;

constexpr int BOTTOM_STATUSBAR = 24;
constexpr int CURSOR_SHAPE_COUNT = 5;
constexpr int ADAPTER_CGA = 1;  // its screen may or may not be a colour one

// A byte above its setting's range reads as the setting's value without a
// configuration file: the byte was not written by this program, so no
// nearer value can be trusted more.
constexpr int KEEP_DETECTED = -1;  // the value the display detection gave

struct ByteSetting {
  uint8_t offset;
  int* setting;
  uint8_t maximum;
  int fallback;
};

// The settings kept as one byte each at a fixed offset.
constexpr ByteSetting byteSettings[] = {
    {5, &autoSave, 1, 1},
    {6, &autoInsert, 1, 0},
    {7, &pushright, 1, 1},
    {8, &wrapMode, 2, 1},
    {12, &accentsOff, 1, 0},
    {13, &colourDisplay, 1, KEEP_DETECTED},
    {14, &noBlinkRestore, 1, 0},
    {20, &includeExtension, 1, 1},
    {21, &bracketLinkwords, 1, 1},
    {23, &keepCtrlCodes, 1, 0},
    {24, &printLeftMargin, 40, 0},
    {25, &printTopMargin, 40, 0},
    {26, &printHeader, 40, 2},
    {27, &printFooter, 40, 2},
    {28, &printLinesPerPage, 99, 66},
    {29, &printDelaySeconds, 99, 0},
    {34, &jumpWithoutPrompt, 1, 0},
};
constexpr int BYTE_SETTING_COUNT = int(std::size(byteSettings));

// Bytes of the file with no meaning here, kept so that writing the file
// gives them back as they were read.
struct HeldBytes {
  uint8_t reservedA = 0;
  uint8_t reservedB = 0;
  uint8_t reservedText[RESERVED_TEXT_MAX] = {};
  int reservedTextLength = 0;
};

HeldBytes held;
std::string configurationPath;  // empty: the current directory

// Everything a file says, gathered before any of it is taken.
struct Decoded {
  HeldBytes held;
  int values[BYTE_SETTING_COUNT] = {};
  int statusbarRow = 0;
  int cursorType = 0;
  uint16_t colours[COLOUR_ITEM_COUNT] = {};
  char printerSetup[PRINTER_SETUP_MAX + 1] = {};
};

int readByteSetting(const ByteSetting& s, uint8_t value) {
  if (value <= s.maximum) return value;
  return s.fallback == KEEP_DETECTED ? *s.setting : s.fallback;
}

int readCursorShape(uint8_t value) { return value < CURSOR_SHAPE_COUNT ? value : 0; }

// The attribute byte kept in the file for colour item `item`.
int colourOffset(int item) {
  return item == COLOUR_ACTION_LINK ? AT_ACTION_LINK : AT_COLOURS + item;
}

// The reserved text and the printer set-up string that follow the fixed
// fields, each ended by a space or the end of the file (the set-up string
// also by a NUL, which it cannot hold); each is cut at its longest.
void decodeTexts(const uint8_t* data, int size, Decoded& d) {
  int pos = AT_TEXTS;
  for (; pos < size && data[pos] != ' '; ++pos)
    if (d.held.reservedTextLength < RESERVED_TEXT_MAX)
      d.held.reservedText[d.held.reservedTextLength++] = data[pos];
  ++pos;
  int n = 0;
  for (; pos < size && data[pos] != ' ' && data[pos] != 0; ++pos)
    if (n < PRINTER_SETUP_MAX) d.printerSetup[n++] = char(data[pos]);
}

void applyEditRows() {
  if (statusbarRow == BOTTOM_STATUSBAR) {
    firstEditRow = 0;
    lastEditRow = 23;
  } else {
    firstEditRow = 1;
    lastEditRow = 24;
  }
}

// A host path spelt as a DOS name that resolves back to it: bytes below
// 80h as they are, other characters as their code page 437 byte. Empty
// when some character has no such byte.
std::string dosNameOfHostPath(const std::string& host) {
  std::string dos;
  for (size_t i = 0; i < host.size();) {
    uint8_t lead = uint8_t(host[i]);
    if (lead == '\\') return "";  // the DOS layer would read it as a separator
    if (lead < 0x80) {
      dos += char(lead);
      ++i;
      continue;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + size_t(length) > host.size()) return "";
    char32_t c = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (uint8_t(host[i + size_t(k)]) & 0x3F);
    int b = unicodeToCp437(c);
    if (b < 0x80) return "";
    dos += char(b);
    i += size_t(length);
  }
  // Malformed sequences decode to something; only an exact way back counts.
  std::string back;
  for (unsigned char c : dos)
    if (c < 0x80)
      back += char(c);
    else
      appendUtf8(back, cp437ToUnicode[c]);
  return back == host ? dos : "";
}

}  // namespace

void resetConfigurationState() {
  held = HeldBytes{};
  configurationPath.clear();
}

const char* configurationWritePath() {
  return configurationPath.empty() ? CONFIGURATION_FILE_NAME : configurationPath.c_str();
}

std::string userConfigurationPath(const char* xdgConfigHome, const char* home) {
  std::string dir;
  // A relative XDG_CONFIG_HOME is not to be used.
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    dir = xdgConfigHome;
  else if (home && home[0])
    dir = std::string(home) + "/.config";
  else
    return "";
  return dosNameOfHostPath(dir + "/corvane/" + CONFIGURATION_FILE_NAME);
}

void encodeConfiguration(uint8_t* out, int* size) {
  std::memset(out, ' ', AT_TEXTS);
  out[AT_MARK] = FILE_MARK;
  out[AT_VERSION] = FILE_VERSION;
  out[AT_TYPE] = FILE_TYPE_CONFIGURATION;
  out[AT_RESERVED_A] = held.reservedA;
  out[AT_RESERVED_B] = held.reservedB;
  for (const ByteSetting& s : byteSettings) out[s.offset] = uint8_t(*s.setting);
  out[AT_STATUSBAR_ROW] = uint8_t(statusbarRow);
  out[AT_PUSHRIGHT_CURSOR] = uint8_t(cursorType >> 8);
  out[AT_OVERWRITE_CURSOR] = uint8_t(cursorType);
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i) out[colourOffset(i)] = uint8_t(colourItems[i] >> 8);

  int n = AT_TEXTS;
  for (int i = 0; i < held.reservedTextLength; ++i) out[n++] = held.reservedText[i];
  out[n++] = ' ';
  // A space would end the string early on reading, so the string stops there.
  for (int i = 0; i < PRINTER_SETUP_MAX && printerSetup[i] && printerSetup[i] != ' '; ++i)
    out[n++] = uint8_t(printerSetup[i]);
  out[n++] = ' ';
  *size = n;
}

bool decodeConfiguration(const uint8_t* data, int size) {
  if (size < CONFIGURATION_FIXED_SIZE || size > CONFIGURATION_MAX_SIZE) return false;
  if (data[AT_MARK] != FILE_MARK || data[AT_TYPE] != FILE_TYPE_CONFIGURATION) return false;

  Decoded d;
  d.held.reservedA = data[AT_RESERVED_A];
  d.held.reservedB = data[AT_RESERVED_B];
  for (int i = 0; i < BYTE_SETTING_COUNT; ++i)
    d.values[i] = readByteSetting(byteSettings[i], data[byteSettings[i].offset]);
  d.statusbarRow = data[AT_STATUSBAR_ROW] == BOTTOM_STATUSBAR ? BOTTOM_STATUSBAR : 0;
  d.cursorType =
      readCursorShape(data[AT_PUSHRIGHT_CURSOR]) << 8 | readCursorShape(data[AT_OVERWRITE_CURSOR]);
  for (int i = 0; i < COLOUR_ITEM_COUNT; ++i) d.colours[i] = uint16_t(data[colourOffset(i)] << 8);
  decodeTexts(data, size, d);

  held = d.held;
  for (int i = 0; i < BYTE_SETTING_COUNT; ++i) *byteSettings[i].setting = d.values[i];
  statusbarRow = d.statusbarRow;
  cursorType = d.cursorType;
  std::memcpy(colourItems, d.colours, sizeof colourItems);
  std::memcpy(printerSetup, d.printerSetup, sizeof printerSetup);
  applyEditRows();
  return true;
}

int askColourScreen() {
  clearScreen(0x0700);
  putText(12, 24, 0x7000, "Is this a colour screen? (y/n)");
  for (;;) {
    uint8_t c = uint8_t(waitKey());
    if (c == 'y' || c == 'Y') return 1;
    if (c == 'n' || c == 'N') return 0;
  }
}

void setConfigurationDefaults(bool screenUndetectable) {
  if (screenUndetectable) colourDisplay = askColourScreen();
  held = HeldBytes{};
  autoSave = pushright = wrapMode = 1;
  cursorType = 0;  // type 2 for both typing modes
  setDefaultColours(defaultColourSet(videoMode, colourDisplay));
  printHeader = 2;
  printFooter = 2;
  printLinesPerPage = 66;
  bracketLinkwords = 1;
  includeExtension = 1;
  std::memset(printerSetup, 0, sizeof printerSetup);
}

std::string findConfigurationFile() {
  std::string path = CONFIGURATION_FILE_NAME;
  if (!dosFileExists(path.c_str())) {
    std::string user = userConfigurationPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!user.empty() && dosFileExists(user.c_str())) path = user;
  }
  return path;
}

void readConfiguration() {
  std::string path = findConfigurationFile();
  // A file found but not usable is still the one that saving replaces.
  configurationPath = path == CONFIGURATION_FILE_NAME ? "" : path;
  int got = 0;
  if (readWholeFile(loadBuffer, CONFIGURATION_MAX_SIZE, 0, FILE_TYPE_CONFIGURATION, 0, &got,
                    path.c_str()) == 1 &&
      decodeConfiguration(loadBuffer, got))
    return;
  setConfigurationDefaults(adapterType == ADAPTER_CGA);
}

int writeConfiguration() {
  uint8_t buffer[CONFIGURATION_BUFFER_SIZE];
  int size = 0;
  encodeConfiguration(buffer, &size);
  const char* path = configurationWritePath();
  int result = dosWriteWholeFile(path, buffer, size);
  if (result == WRITE_DONE) return 1;
  int message = writeFailureMessage(result);
  // A long path (the user's directory) gets a line of its own where the
  // message has that form, as file reading does.
  if (message == MSG_CANNOT_OPEN && std::strlen(path) >= 20) message = MSG_CANNOT_OPEN_LONG;
  reportMessage(MESSAGE_WAIT, message, path);
  return 0;
}

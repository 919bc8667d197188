#include "project/project_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/block_mark.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/file_name_field.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/graphics_kit.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_list.h"

namespace {

// A name of at most `keep` characters into a field of `size` bytes.
void setName(char* field, size_t size, const char* name, size_t keep) {
  std::memset(field, 0, size);
  std::memcpy(field, name, strnlen(name, keep < size - 1 ? keep : size - 1));
}

void message(int m, const char* argument) { reportMessage(MESSAGE_WAIT, m, argument); }

// NAME: a file name up to its first ".", at most 8 characters.
std::string baseName(const char* name) {
  std::string base(name);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  if (base.size() > 8) base.resize(8);
  return base;
}

// The project directory of a Homecard name: its first seven characters
// and "_".
std::string directoryFor(const char* name) { return baseName(name).substr(0, 7) + "_"; }

// A box with a one-line prompt and an 8-cell name field; 1 with a usable
// name in `buffer`.
int askName(const char* prompt, int noPicker, char* buffer) {
  kitMouseVisible(0);
  int cursor = hideCursor();
  std::vector<uint16_t> saved(size_t(rectCells(7, 19, 12, 59)));
  saveRect(saved.data(), 7, 19, 12, 59);
  uint16_t text = colour(COLOUR_MENU_TEXT);
  drawDialogBox(7, 19, 12, 59, 0, 0, text, colour(COLOUR_MENU_BORDER));
  putText(11, 23, text, prompt);
  int answer = askFileName(noPicker, 9, 35, 8, buffer, 0, nullptr);
  kitMouseVisible(0);
  restoreRect(saved.data(), 7, 19, 12, 59);
  setCursorPacked(cursor);
  return answer;
}

// Every window cleared for another project, the project forgotten.
void resetProject(bool resetTabs) {
  for (int i = 0; i < WINDOW_COUNT; ++i) clearWindow(i, 1);
  clearRect(firstEditRow, 0, lastEditRow, SCREEN_COLS - 1, colour(COLOUR_NORMAL_TEXT));
  previousWindow = currentWindow = 0;
  forgetProject();
  if (resetTabs) tabWidth = 5;
}

}  // namespace

void forgetProject() {
  std::memset(homecardName, 0, sizeof homecardName);
  std::memset(projectLabel, 0, sizeof projectLabel);
  std::memset(projectDirName, 0, sizeof projectDirName);
  std::memset(fullTitle, 0, sizeof fullTitle);
  projectLoaded = listValid = 0;
  defaultLeftMargin = 0;
  defaultRightMargin = 79;
  cardLength = 24;
  includeNotes = 1;
  frameType = 0;
  designatedHome = HOMECARD;
  lastCardNumber = -1;
  clearProjectList();
}

namespace {

// Saves every changed window; false when one could not be saved. The
// current window is passed over when its changes were given up.
bool saveChangedWindows(bool skipCurrent) {
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    if (!windows[i].modified || (skipCurrent && i == currentWindow)) continue;
    if (!writeCard(i)) return false;
  }
  return true;
}

void redrawAll() {
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
}

// Whether the load buffer holds a Homecard: its header's kind field says so.
bool bufferHoldsHomecard() {
  int headerLength = loadBufferBytes > 3 ? loadBuffer[3] : 0;
  if (headerLength > loadBufferBytes) headerLength = loadBufferBytes;
  bool older = loadBufferBytes > 1 && isOlderFormat(loadBuffer[1]);
  CardHeader h;
  parseCardHeader(loadBuffer, headerLength, older, false, h);
  return h.homecard;
}

bool emptyFile(const char* name) {
  int handle = dosOpenRead(name);
  if (handle < 0) return false;
  long length = dosFileLength(handle);
  dosClose(handle);
  return length == 0;
}

}  // namespace

void askToBuildList() {
  if (listValid || askYesNo(MSG_LIST_MISSING, "", TOPIC_LIST_MISSING) != 1) return;
  rebuildProjectList();
}

int openStartupFile(const char* hostArg) {
  // The host's name is UTF-8; inside the program it is code page 437, which
  // the file layer spells back in UTF-8 for the host.
  std::string inProgram;
  if (!utf8ToCp437(hostArg, inProgram)) {
    showMessage(MESSAGE_WAIT, MSG_NOT_LEGAL_FILENAME, "");
    return 0;
  }
  const char* arg = inProgram.c_str();
  // "/" is as much a directory separator to the host as "\" is to DOS.
  if (std::strchr(arg, '\\') || std::strchr(arg, '/')) {
    showMessage(MESSAGE_WAIT, MSG_NAME_IN_CURRENT_DIRECTORY, "");
    return 0;
  }
  if (std::strchr(arg, '.')) {
    showMessage(MESSAGE_WAIT, MSG_HOMECARD_NO_EXTENSION, "");
    return 0;
  }
  char name[FILE_NAME_SIZE] = {};
  std::strncpy(name, arg, FILE_NAME_SIZE - 1);
  if (!name[0]) return 0;
  CardWindow& w = current();
  if (!dosFileExists(name)) {
    // Only a missing name is a new card; a directory, a FIFO or a device
    // is no card and is never written over.
    if (dosLastRefusal().kind == REFUSED_NOT_REGULAR) {
      showMessage(MESSAGE_WAIT, MSG_CANNOT_READ, name);
      return 0;
    }
    std::memcpy(w.fileName, name, sizeof name);
    return 0;
  }
  if (readProjectFile(name) > 0) return listValid == 0;
  if (emptyFile(name)) {
    // Nothing to read: an empty card of that name, in use, to write into.
    std::memcpy(w.fileName, name, sizeof name);
    w.inUse = 1;
    return 0;
  }
  if (!loadCard(READ_ANY_FILE, name, currentWindow)) {
    exitProgram();
    return 0;
  }
  if (w.kind != KIND_HOME) return 0;
  // A Homecard without its project file still has its list beside it.
  readProjectList(name);
  return listValid == 0;
}

// Whether the card's own name can be the Homecard's as it stands: what the
// Homecard's 8-cell name box would take.
bool homecardNameAllowed(const char* name) {
  size_t n = std::strlen(name);
  return n >= 1 && n <= 8 && fileNameRefusal(name, 8) == 0;
}

int makeHomecard() {
  CardWindow& w = current();
  char name[FILE_NAME_SIZE] = {};
  if (homecardNameAllowed(w.fileName)) setName(name, sizeof name, w.fileName, 8);
  for (;;) {
    if (!name[0] && !askName("Enter a filename for the Homecard", 1, name)) return 0;
    // Another file of that name would be overwritten by the Homecard's
    // save; the card's own file becomes the Homecard.
    if (std::strcmp(name, w.fileName) != 0 && dosExists(name)) {
      name[0] = 0;
      if (askYesNo(MSG_NAME_TAKEN, "", TOPIC_SAVE_AS_NAME_TAKEN) == 1) continue;
      return 0;
    }
    std::string dir = directoryFor(name);
    if (dosExists(dir.c_str())) {
      message(MSG_PROJECT_DIRECTORY_EXISTS, dir.c_str());
      name[0] = 0;
      continue;
    }
    if (!dosMakeDirectory(dir.c_str())) {
      message(MSG_DIRECTORY_FAILED, "create the project");
      return 0;
    }
    std::string d1 = dir + "\\D1";
    if (!dosMakeDirectory(d1.c_str())) {
      message(MSG_DIRECTORY_FAILED, "create a file");
      dosRemoveDirectory(dir.c_str());
      return 0;
    }
    setName(w.fileName, sizeof w.fileName, name, 8);
    setHomecard(w.fileName);
    setName(projectDirName, sizeof projectDirName, dir.c_str(), 8);
    // A new project's list is known: empty.
    clearProjectList();
    listValid = 1;
    return 1;
  }
}

void newProject() {
  if (askYesNoText("Clear all windows and start over?", TOPIC_NEW_PROJECT) != 1) return;
  bool changed = false;
  for (const CardWindow& w : windows) changed = changed || w.modified;
  if (changed) {
    int answer = askYesNo(MSG_SAVE_CHANGES, "", TOPIC_SAVE_CHANGES);
    if (answer == 0) return;
    if (answer == 1 && !saveChangedWindows(false)) return;
  }
  resetProject(false);
  redrawAll();
}

int askOpenFileName(char* buffer) {
  std::memset(buffer, 0, FILE_NAME_SIZE);
  return askName("File to load (from this directory):", 0, buffer);
}

void openFile(const char* name, bool abandonCurrent) {
  if (!dosFileExists(name)) {
    bool notRegular = dosLastRefusal().kind == REFUSED_NOT_REGULAR;
    message(notRegular ? MSG_CANNOT_READ : MSG_FILE_NOT_FOUND, name);
    return;
  }
  std::string prj = baseName(name) + ".PRJ";
  bool projectMode = false, homecardMode = false;
  if (dosFileExists(prj.c_str())) {
    if (askYesNo(MSG_LOADING_WITH_PROJECT, prj.c_str(), TOPIC_OPEN_FILE_PROBLEM) != 1) return;
    projectMode = true;
  } else {
    if (!loadCard(READ_INTO_BUFFER, name, currentWindow)) return;
    if (bufferHoldsHomecard() && projectLoaded) {
      if (askYesNo(MSG_ONE_PROJECT_PROCEED, "", TOPIC_OPEN_FILE_PROBLEM) != 1) return;
      homecardMode = true;
    } else if (projectLoaded) {
      message(MSG_BELONGS_TO_ANOTHER_PROJECT, "");
      return;
    } else {
      // The current window takes the card: only now are its changes given up.
      CardWindow& w = current();
      if (w.modified && !abandonCurrent && !writeCard(currentWindow)) return;
      clearWindow(currentWindow, 0);
      if (!loadCard(READ_FROM_BUFFER, name, currentWindow)) clearWindow(currentWindow, 0);
      // A Homecard starts its project, with the list beside it.
      bool homecard = w.inUse && w.kind == KIND_HOME;
      if (homecard) readProjectList(name);
      redrawAll();
      if (homecard) askToBuildList();
      return;
    }
  }
  writeProjectFile();
  if (!saveChangedWindows(abandonCurrent)) return;
  resetProject(true);
  if (projectMode) {
    readProjectFile(name);
  } else if (homecardMode) {
    if (loadCard(READ_HOMECARD, name, 0)) readProjectList(name);
  }
  redrawAll();
  if (projectLoaded) askToBuildList();
}

int saveAsPlain() {
  CardWindow& w = current();
  char name[FILE_NAME_SIZE] = {};
  setName(name, sizeof name, w.fileName, 8);
  for (;;) {
    if (!askFileName(1, 9, 3, 8, name, 0, nullptr)) {
      fillCells(9, 3, 8, colour(COLOUR_MENU_TEXT));
      putText(9, 3, colour(COLOUR_MENU_TEXT), w.fileName);
      return 0;
    }
    if (dosExists(name)) {
      if (askYesNo(MSG_NAME_TAKEN, "", TOPIC_SAVE_AS_NAME_TAKEN) == 1) continue;
      return 0;
    }
    if (w.fileName[0] && dosFileExists(w.fileName) && !dosRename(w.fileName, name)) {
      message(MSG_CANNOT_RENAME, name);
      return 0;
    }
    setName(w.fileName, sizeof w.fileName, name, 8);
    return 1;
  }
}

int saveAsHomecard() {
  CardWindow& w = current();
  if (askYesNo(MSG_PROJECT_DIRECTORY_PROCEED, "will also be renamed.",
               TOPIC_SAVE_AS_DIRECTORY_TAKEN) != 1)
    return 0;
  char name[FILE_NAME_SIZE] = {};
  std::string dir;
  for (;;) {
    name[0] = 0;
    if (!askFileName(1, 9, 3, 8, name, 0, nullptr)) return 0;
    if (dosExists(name)) {
      if (askYesNo(MSG_NAME_TAKEN, "", TOPIC_SAVE_AS_NAME_TAKEN) == 1) continue;
      return 0;
    }
    dir = directoryFor(name);
    if (dosExists(dir.c_str())) {
      message(MSG_PROJECT_DIRECTORY_EXISTS, dir.c_str());
      continue;
    }
    break;
  }
  std::string oldName = w.fileName, oldDir = projectDirName;
  if (!dosRename(oldDir.c_str(), dir.c_str())) {
    showText(MESSAGE_WAIT, "Unable to rename the project directory");
    stopMacroAfterMessage();
    return 0;
  }
  if (!dosRename(oldName.c_str(), name)) {
    message(MSG_CANNOT_RENAME, name);
    dosRename(dir.c_str(), oldDir.c_str());
    return 0;
  }
  setName(w.fileName, sizeof w.fileName, name, 8);
  setHomecard(w.fileName);
  setName(projectDirName, sizeof projectDirName, dir.c_str(), 8);
  std::string oldList = baseName(oldName.c_str()) + ".LST", newList = baseName(name) + ".LST";
  bool listRenamed = false;
  if (dosFileExists(oldList.c_str())) {
    listRenamed = dosRename(oldList.c_str(), newList.c_str());
    if (!listRenamed) {
      message(MSG_CANNOT_RENAME, oldList.c_str());
      message(MSG_ATTEMPTED_RENAME, newList.c_str());
    }
  }
  // Other windows showing project cards keep working: their paths follow
  // the renamed directory.
  if (!writeCard(currentWindow)) {
    // A Homecard that was not saved would leave a project that opens under
    // neither name: everything goes back as it was.
    if (listRenamed) dosRename(newList.c_str(), oldList.c_str());
    dosRename(name, oldName.c_str());
    dosRename(dir.c_str(), oldDir.c_str());
    setName(w.fileName, sizeof w.fileName, oldName.c_str(), 8);
    setHomecard(w.fileName);
    setName(projectDirName, sizeof projectDirName, oldDir.c_str(), 8);
    return 0;
  }
  std::string oldPrj = baseName(oldName.c_str()) + ".PRJ";
  if (dosFileExists(oldPrj.c_str()) && !dosDeleteFile(oldPrj.c_str()))
    message(MSG_CANNOT_DELETE, oldPrj.c_str());
  // The new project file is written now rather than at exit, where it
  // could be declined and leave the renamed project without one.
  saveProjectFile();
  return 1;
}

void rereadCard() {
  CardWindow& w = windows[currentWindow];
  if (w.kind == KIND_PLAIN && !w.fileName[0]) {
    showMessage(MESSAGE_BRIEF, MSG_TEXT, "");
    return;
  }
  std::string path = cardFilePath(currentWindow);
  int16_t bookmark = w.bookmark;
  backupWindow(currentWindow, BACKUP_SAVE);
  bool plain = w.kind == KIND_PLAIN;
  clearWindow(currentWindow, 0);
  w.bookmark = bookmark;
  if (!loadCard(plain ? READ_ANY_FILE : READ_CARD, path.c_str(), currentWindow)) {
    clearWindow(currentWindow, 0);
    backupWindow(currentWindow, BACKUP_RESTORE);
  }
  if (blockMark.state > 0 && blockMark.window == currentWindow) blockMark.state = 0;
  drawCard();
  w.cursorRow = int16_t(firstEditRow);
  w.cursorCol = 0;
  syncCursorIndex(currentWindow);
  setCursor(w.cursorRow, w.cursorCol);
  updateStatusbar(STATUS_ALL);
}

#include "project/erase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cards/card_names.h"
#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "project/project.h"
#include "project/project_commands.h"

namespace {

// Other keys typed while erasing are taken and dropped, so that a key
// typed ahead never waits for the end.
bool escapePressed() { return readKey() == KEY_ESC; }

void endMessage(const char* text) {
  showText(MESSAGE_WAIT, text);
  stopMacroAfterMessage();
}

// The Homecard's name is deleted as it stands in the current directory:
// nothing that could name a file elsewhere.
bool plainFileName(const char* name) {
  return name[0] && !std::strpbrk(name, "\\/:") && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

// Whether the project directory may be emptied: a name a project
// directory can have, standing for a real directory (no symbolic link) in
// the current directory. Refused after a message.
bool projectDirectoryErasable() {
  int length = int(strnlen(projectDirName, sizeof projectDirName));
  if (legalProjectDirName(projectDirName, length) && plainFileName(homecardName) &&
      dosDirectoryExists(projectDirName))
    return true;
  if (dosLastRefusal().kind == REFUSED_LINK)
    reportMessage(MESSAGE_WAIT, MSG_FILE_CORRUPTED, dosLastRefusal().entry.c_str());
  else
    endMessage("Can't find the project directory!");
  return false;
}

bool cardDirectoryName(const std::string& name) {
  return !name.empty() && std::toupper(uint8_t(name[0])) == 'D';
}

// Deletes the ordinary files of a card directory, then the directory,
// which stays when anything else is left in it. False on Esc.
bool eraseCardDirectory(const std::string& dir) {
  for (const std::string& name : dosListDirectory(dir.c_str(), true, false)) {
    dosDeleteFile((dir + "\\" + name).c_str());
    if (escapePressed()) return false;
  }
  if (escapePressed()) return false;
  dosRemoveDirectory(dir.c_str());
  return true;
}

// Everything the project is made of on disk, in order. False on Esc.
bool eraseFiles() {
  // Each card directory once, as listed now: one that cannot be removed
  // is passed over, not met again.
  std::vector<std::string> entries = dosListDirectory(projectDirName, false, true);
  for (const std::string& name : entries) {
    if (!cardDirectoryName(name)) continue;
    if (escapePressed()) return false;
    if (!eraseCardDirectory(std::string(projectDirName) + "\\" + name)) return false;
  }
  if (escapePressed()) return false;
  dosRemoveDirectory(projectDirName);
  std::string base = homecardName;
  base = base.substr(0, std::min(base.find('.'), size_t(8)));
  for (const char* extension : {".PRJ", ".LST", ".CMP"}) {
    if (escapePressed()) return false;
    dosDeleteFile((base + extension).c_str());
  }
  dosDeleteFile(homecardName);
  return true;
}

}  // namespace

void eraseProject() {
  if (!projectLoaded) return;
  if (!projectDirectoryErasable()) return;
  if (askYesNo(MSG_ERASE_WARNING, "", TOPIC_ERASE_PROJECT) != 1) return;
  if (askYesNoText("Last chance!  Are you SURE you want to do this?", TOPIC_ERASE_PROJECT) != 1)
    return;
  for (int i = 0; i < WINDOW_COUNT; ++i)
    if (windows[i].inUse && windows[i].kind != KIND_PLAIN) clearWindow(i, 1);
  clearRect(firstEditRow, 0, lastEditRow, SCREEN_COLS - 1, colour(COLOUR_NORMAL_TEXT));
  showMessage(MESSAGE_STAYING, MSG_ERASING, "");
  bool finished = eraseFiles();
  if (stayingBoxOpen()) showText(MESSAGE_STAYING, "");
  // The screen behind the last word already shows no project.
  forgetProject();
  drawCard();
  updateStatusbar(STATUS_ALL);
  placeCursor();
  endMessage(finished ? "Project erased!" : "Erase aborted -- good luck!");
}

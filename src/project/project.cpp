/*
 * Keeps the state of the loaded project, finds and numbers its cards, and turns its settings into
 * the project file and back. Reading that file collects the windows to open, sets the Homecard and
 * the loaded flag, and only then loads the cards, each looked up by number under the project
 * directory. A new card takes two calls: prepareNewCard settles the last number and the directory,
 * then assignNewCard hands out the next number. A project file whose read was refused is
 * remembered by its host path, and saving leaves that one alone.
 */
#include "project/project.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/help_topics.h"
#include "editor/message_table.h"
#include "editor/messages.h"
#include "editor/settings.h"
#include "editor/statusbar.h"
#include "macros/macros.h"
#include "platform/dos_fs.h"
#include "project/project_commands.h"
#include "project/project_list.h"

char homecardName[13];
// A lastCardNumber of -1 stands both for not yet scanned and for a project without numbered cards;
// prepareNewCard scans the directories in either case, and the next number after -1 is 0.
int projectLoaded, lastCardNumber, designatedHome, includeNotes;

namespace {

// The host file of the last project file whose read was refused (too long,
// unreadable, or not a project file): it is never written over.
std::string refusedProjectFile;

}  // namespace

// Builds the label as well as the name, and the project file's name is later cut out of that
// label. The label is the part before the dot, at most eight characters with the first in upper
// case, between two 0xF0 marks: home.txt gives Home between marks, hence Home.PRJ.
void setHomecard(const char* name) {
  std::memset(homecardName, 0, sizeof homecardName);
  std::strncpy(homecardName, name, sizeof homecardName - 1);
  std::memset(projectLabel, 0, sizeof projectLabel);
  int n = 0;
  projectLabel[n++] = char(0xF0);
  for (int i = 0; i < 8 && name[i] && name[i] != '.'; ++i)
    projectLabel[n++] = i == 0 ? char(std::toupper(uint8_t(name[i]))) : name[i];
  projectLabel[n++] = char(0xF0);
}

// Setting lastCardNumber to -1 makes the next new card scan the directories of whichever project
// is loaded then, instead of counting on from this one.
void resetProjectState() {
  projectLoaded = listValid = 0;
  lastCardNumber = -1;
  designatedHome = HOMECARD;
  includeNotes = 1;
  clearProjectList();
  std::memset(homecardName, 0, sizeof homecardName);
  std::memset(projectDirName, 0, sizeof projectDirName);
  refusedProjectFile.clear();
}

// Besides filling the window, a card whose header carries a project directory sets projectDirName.
// A Homecard loaded while no project is loaded makes itself the project, unless the mode is
// READ_INTO_BUFFER. When the read fails, neither the directory name nor the project changes.
int loadCard(int mode, const char* path, int window) {
  CardHeader h;
  if (!readCard(mode, path, window, &h)) return 0;
  if (h.hasProjectDir) std::memcpy(projectDirName, h.projectDir, sizeof projectDirName);
  if (windows[window].kind == KIND_HOME && mode != READ_INTO_BUFFER && !projectLoaded) {
    setHomecard(path);
    projectLoaded = 1;
  }
  return 1;
}

std::string findCardFile(int number) {
  if (number == HOMECARD) return homecardName;
  if (number < 0 || number > MAX_CARD_NUMBER) return "";
  char ext[4];
  cardExtension(number, ext);
  std::string path = cardDirectory(number);
  std::string name = dosFindFileWithExtension(path.c_str(), ext);
  // An empty result means no such card. For a refused link the path of the link is returned
  // instead, so callers that test for empty do not take the card for missing.
  if (name.empty()) return dosLastRefusal().kind == REFUSED_LINK ? dosLastRefusal().entry : "";
  path.reserve(path.size() + 1 + name.size());
  path += '\\';
  path += name;
  return path;
}

// Only relative names can match. With MYPR_ as project directory, MYPR_\D1\A.001 matches by its
// first part, and OLD_\X matches by the underscore that ends its first part. PRJ, LST, MAP and CMP
// count only for a name without a directory, so SUB\A.PRJ does not match. Case is ignored
// throughout.
bool isProjectStructureName(const char* dosName) {
  // Asked at every open of a project file: looked at in place.
  const std::string_view name = dosName;
  if (name.empty() || name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
    return false;
  const size_t slash = name.find_first_of("\\/");
  const std::string_view first = name.substr(0, slash);
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
  };
  if (projectDirName[0] && same(first, projectDirName)) return true;
  // Below a directory named as project directories are, even before the
  // project's own name is known.
  if (slash != std::string_view::npos) return !first.empty() && first.back() == '_';
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot + 1);
  for (const char* beside : {"PRJ", "LST", "MAP", "CMP"})
    if (same(ext, beside)) return true;
  return false;
}

namespace {

// A card file's name: 8.3 with a three-character extension. Anything else
// in a card directory (a temporary file, a name of the host's) is no card.
bool cardFileName(const std::string& name) {
  size_t dot = name.find('.');
  return dosShortName(name) && dot != std::string::npos && name.size() - dot - 1 == 3;
}

void scanMessage(const char* text) {
  showText(MESSAGE_WAIT, text);
  stopMacroAfterMessage();
}

// The number after the D of a card directory's name, or -1.
int directoryNumber(const std::string& name) {
  if (name.size() < 2 || std::toupper(uint8_t(name[0])) != 'D') return -1;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    // The limit is tested before the next digit is added, so a long run of digits gives -1 instead
    // of overflowing. D12 gives 12, while D1X gives -1.
    if (!std::isdigit(uint8_t(name[i])) || n > 1000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

}  // namespace

// Finds the highest card number by looking only into the highest numbered card directory. Returns
// 0 after a message when there is no usable directory; otherwise 1 with lastCardNumber set, which
// stays -1 when the project has no card.
int scanDirectoryTree() {
  if (!dosDirectoryExists(projectDirName)) {
    if (dosLastRefusal().kind == REFUSED_LINK)
      reportMessage(MESSAGE_WAIT, MSG_FILE_CORRUPTED, dosLastRefusal().entry.c_str());
    else
      scanMessage("Can't find the project directory!");
    return 0;
  }
  // Each round lists the directories afresh, because the round before removed an empty one. Stale
  // temporaries are cleared in the first round only, before files are listed, so that a directory
  // holding nothing else counts as empty.
  for (bool first = true;; first = false) {
    int highest = -1;
    std::string highestName;
    for (const std::string& name : dosListDirectory(projectDirName, false, true)) {
      int n = directoryNumber(name);
      if (first && n > 0)
        dosRemoveStaleTemporaries((std::string(projectDirName) + "\\" + name).c_str());
      if (n > highest) {
        highest = n;
        highestName = name;
      }
    }
    // A card directory that is a link to elsewhere is refused, not passed
    // over: the next card would be made beside it.
    for (const std::string& name : dosListLinks(projectDirName)) {
      if (directoryNumber(name) > highest) {
        std::string link = std::string(projectDirName) + "\\" + name;
        reportMessage(MESSAGE_WAIT, MSG_FILE_CORRUPTED, link.c_str());
        return 0;
      }
    }
    if (highest < 1) {
      scanMessage("Can't find a file directory!");
      return 0;
    }
    std::string dir = std::string(projectDirName) + "\\" + highestName;
    std::vector<std::string> files = dosListDirectory(dir.c_str(), true, false);
    int last = -1;
    for (const std::string& name : files) {
      if (!cardFileName(name)) continue;
      std::string ext = name.substr(name.size() - 3);
      for (char& c : ext) c = char(std::toupper(uint8_t(c)));
      int value = extensionValue(ext.c_str());
      if (value > last) last = value;
    }
    if (!files.empty()) {
      // Files that are no cards still keep the directory from being removed. If D3 holds only such
      // files, the last number becomes (3 - 1) * 100 - 1 = 199, so the next card is 200, the first
      // one that belongs in D3.
      lastCardNumber = last < 0 ? (highest - 1) * 100 - 1 : last;
      return 1;
    }
    // An empty first directory means the project has no card yet; an empty
    // later one is left over and goes.
    if (highest == 1) {
      lastCardNumber = -1;
      return 1;
    }
    if (!dosRemoveDirectory(dir.c_str())) {
      // The empty directory could not be removed, so it will be used: for D3 this gives 300 - 101
      // = 199, and card 200 goes into it.
      lastCardNumber = highest * 100 - 101;
      return 1;
    }
  }
}

// Needs a successful prepareNewCard first: without it the number may be unscanned or past the
// limit, or the directory absent. The number is used up here, before any file is written. A stem
// keeps its part before the first dot; without one the name is the parent's extension followed by
// _more, or plain _more when the parent is negative.
int assignNewCard(int window, int parent, uint8_t kind, const char* stem) {
  CardWindow& w = windows[window];
  ++lastCardNumber;
  w.cardNumber = int16_t(lastCardNumber);
  w.parentCard = int16_t(parent);
  w.kind = kind;
  if (kind == KIND_GRAPHIC || kind == KIND_COMMAND) w.locked = 1;
  char ext[4];
  cardExtension(lastCardNumber, ext);
  std::string name;
  if (stem && stem[0]) {
    const char* dot = std::strchr(stem, '.');
    name = dot ? std::string(stem, size_t(dot - stem + 1)) : std::string(stem) + ".";
  } else {
    if (parent >= 0) {
      char parentExt[4];
      cardExtension(parent, parentExt);
      name = parentExt;
    }
    name += "_more.";
  }
  name += ext;
  std::memset(w.fileName, 0, sizeof w.fileName);
  std::strncpy(w.fileName, name.c_str(), sizeof w.fileName - 1);
  return 1;
}

// Takes the card number from the three-character extension of the last path part alone;
// directories and the rest of the name play no role. An extension of another length gives NO_CARD.
int projectPathCard(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot - 1 != 3) return NO_CARD;
  char extension[4] = {};
  for (int i = 0; i < 3; ++i) extension[i] = char(std::toupper(uint8_t(name[dot + 1 + size_t(i)])));
  return extensionValue(extension);
}

// Writes four header bytes, then fields of a tag byte, a value and a space. Several numbers are
// stored plus one, so the 0 that the reader supplies past the end of the data never looks like a
// stored value. The tags and value lengths must stay in step with readProjectFile.
std::string encodeProjectFile() {
  std::string out = "\xEC\x03\x1D ";
  auto field = [&](char tag, const std::string& value) {
    out += tag;
    out += value;
    out += ' ';
  };
  uint8_t ref[2];
  field(20, std::string(1, char(cardLength)));
  field(109, std::string{char(defaultLeftMargin + 1), char(defaultRightMargin + 1)});
  field(7, projectDirName);
  encodeCardRef(designatedHome, ref);
  field(100, std::string{char(ref[0]), char(ref[1])});
  field(105, std::string(1, char(includeNotes + 1)));
  field(70, std::string(1, char(frameType + 1)));
  // A title may contain spaces, so it gets its own end mark, 31, which the reader searches for.
  if (fullTitle[0]) field(116, std::string(fullTitle) + char(31));
  field(28, std::string(1, char(tabWidth)));
  field(8, std::string(1, char(currentWindow + 1)));
  for (int i = 0; i < WINDOW_COUNT; ++i) {
    const CardWindow& w = windows[i];
    if (!w.inUse || w.kind == KIND_PLAIN || !w.fileName[0]) continue;
    // The Homecard is stored as the single byte 25 instead of a path; the reader then loads it by
    // the name it was called with.
    std::string where = w.kind == KIND_HOME ? std::string(1, char(25)) : cardFilePath(i);
    field(9, std::string(1, char(i + 1)) + where.substr(0, 27));
  }
  // The reader takes at most 512 bytes. The window fields come last, so they are the first to be
  // cut.
  if (out.size() > 512) out.resize(512);
  return out;
}

// Settings are applied as their fields are met, while windows are only collected. Returns 0 with
// nothing applied when the file was not read, else 1, even if a card or the compilation list could
// not be loaded.
int readProjectFile(const char* homecard) {
  std::string base(homecard);
  base = base.substr(0, std::min(base.find('.'), size_t(8)));
  std::string name = base + ".PRJ";
  uint8_t data[513] = {};
  int got = 0;
  int read = readWholeFile(data, 512, 0, FILE_TYPE_PROJECT, 0, &got, name.c_str());
  // Remembered by host path so that saveProjectFile will not replace the file; a later read of the
  // same file with another result lifts this.
  if (read == -1)
    refusedProjectFile = hostPath(name.c_str());
  else if (refusedProjectFile == hostPath(name.c_str()))
    refusedProjectFile.clear();
  if (read != 1) return 0;
  int current = 0;
  struct Open {
    int window;
    std::string path;  // empty: the Homecard
  };
  std::vector<Open> opened;
  int pos = 4;
  // Reads as 0 past the end, so a field cut short falls into the range checks below instead of
  // picking up stray bytes.
  auto byte = [&](int at) { return at < got ? data[at] : uint8_t(0); };
  while (pos < got) {
    uint8_t tag = data[pos++];
    switch (tag) {
      case 20:
        cardLength = byte(pos) == 24 ? 24 : 25;
        ++pos;
        break;
      case 109: {
        int left = byte(pos) - 1, right = byte(pos + 1) - 1;
        pos += 2;
        // Margins are taken only as a valid pair, else the current ones stay. Stored bytes 1 and
        // 80 give columns 0 and 79.
        if (left >= 0 && left <= 69 && left < right && right <= 79) {
          defaultLeftMargin = left;
          defaultRightMargin = right;
        }
        break;
      }
      case 7: {
        int end = pos;
        while (end < got && data[end] != ' ') ++end;
        const char* dir = reinterpret_cast<const char*>(data + pos);
        if (legalProjectDirName(dir, end - pos)) {
          std::memset(projectDirName, 0, sizeof projectDirName);
          std::memcpy(projectDirName, dir, size_t(end - pos));
        }
        pos = end;
        break;
      }
      case 100: {
        uint8_t ref[2] = {byte(pos), byte(pos + 1)};
        pos += 2;
        int number = decodeCardRef(ref);
        designatedHome = number == NO_CARD ? HOMECARD : number;
        break;
      }
      case 105:
        includeNotes = byte(pos) == 1 ? 0 : 1;
        ++pos;
        break;
      case 70: {
        int value = byte(pos) - 1;
        frameType = value >= 0 && value < 7 ? value : 0;
        ++pos;
        break;
      }
      case 116: {
        int end = pos;
        while (end < got && data[end] != 31) ++end;
        std::memset(fullTitle, 0, sizeof fullTitle);
        std::memcpy(fullTitle, data + pos, size_t(std::min(end - pos, 32)));
        pos = end + 1;
        break;
      }
      case 28:
        tabWidth = byte(pos) > 78 ? 5 : byte(pos);
        ++pos;
        break;
      case 8:
        current = byte(pos) >= 1 && byte(pos) <= 4 ? byte(pos) - 1 : 0;
        ++pos;
        break;
      case 9: {
        int window = byte(pos) - 1;
        int end = ++pos;
        while (end < got && data[end] != ' ') ++end;
        std::string where(reinterpret_cast<const char*>(data + pos), size_t(end - pos));
        pos = end;
        // Tested only after the position has moved past the path, so a bad window number drops
        // this field and reading goes on at the next one.
        if (window < 0 || window >= WINDOW_COUNT) break;
        if (where.size() == 1 && uint8_t(where[0]) == 25)
          opened.push_back({window, ""});
        else
          opened.push_back({window, where});
        break;
      }
      // The space after each field lands here and is passed over, as is an unknown tag, one byte
      // at a time.
      default: break;
    }
  }
  // Must come before the loads: with projectLoaded set, loadCard does not take the Homecard for a
  // newly opened project and set its name again.
  setHomecard(homecard);
  projectLoaded = 1;
  for (const Open& o : opened) {
    if (o.path.empty()) {
      clearWindow(o.window, 1);
      loadCard(READ_HOMECARD, homecard, o.window);
      continue;
    }
    // A stored path says only which card: it is found by number in the
    // project's own directories, wherever the path pointed.
    std::string path = findCardFile(projectPathCard(o.path));
    if (path.empty()) continue;
    clearWindow(o.window, 1);
    loadCard(READ_CARD, path.c_str(), o.window);
  }
  currentWindow = current;
  readProjectList(homecard);
  return 1;
}

namespace {

// The temporary files that saves cut short left beside the Homecard, in
// the project directory and in its card directories (a save going on in
// another program keeps its own).
void removeLeftoverTemporaries(const char* homecard) {
  std::string home(homecard);
  size_t slash = home.find_last_of('\\');
  dosRemoveStaleTemporaries(slash == std::string::npos ? "" : home.substr(0, slash).c_str());
  if (!projectDirName[0] || !dosDirectoryExists(projectDirName)) return;
  dosRemoveStaleTemporaries(projectDirName);
  for (const std::string& name : dosListDirectory(projectDirName, false, true))
    if (directoryNumber(name) > 0)
      dosRemoveStaleTemporaries((std::string(projectDirName) + "\\" + name).c_str());
}

}  // namespace

// Needs projectDirName already set, since the cleaning covers the card directories too. A list
// file that does not exist simply leaves listValid at 0.
int readProjectList(const char* homecard) {
  removeLeftoverTemporaries(homecard);
  std::string base(homecard);
  std::string list = base.substr(0, std::min(base.find('.'), size_t(8))) + ".LST";
  listValid = dosFileExists(list.c_str()) ? readListFile(list.c_str()) : 0;
  return listValid;
}

namespace {

// The project file of the loaded project, NAME.PRJ; empty when there is
// no project label.
std::string projectFileName() {
  std::string label = projectLabel;
  size_t open = label.find(char(0xF0)), close = label.rfind(char(0xF0));
  if (open == std::string::npos || close == open) return "";
  return label.substr(open + 1, close - open - 1) + ".PRJ";
}

// Whether `name` is the project file whose read was refused.
bool refusedProjectFileIs(const std::string& name) {
  return !refusedProjectFile.empty() && hostPath(name.c_str()) == refusedProjectFile;
}

}  // namespace

void writeProjectFile() {
  // For a refused file the question is skipped but saveProjectFile is still called, because it
  // shows the message that says why nothing is saved.
  if (!projectLoaded || !windows[currentWindow].fileName[0]) return;
  // A file that will not be written is not offered for saving.
  if (!autoSave && !refusedProjectFileIs(projectFileName()) &&
      askYesNo(MSG_SAVE_CONFIGURATION, "", TOPIC_PROJECT_CONFIGURATION) != 1)
    return;
  saveProjectFile();
}

void saveProjectFile() {
  std::string name = projectFileName();
  if (name.empty()) return;
  // What the file held when it could not be read is kept: it may be
  // something else of the user's, or more than the reader takes.
  if (refusedProjectFileIs(name)) {
    showText(MESSAGE_WAIT, ("Project file not read, so not saved: " + name).c_str());
    stopMacroAfterMessage();
    return;
  }
  std::string bytes = encodeProjectFile();
  int result = dosWriteWholeFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                 int(bytes.size()));
  if (result != WRITE_DONE) {
    int message = writeFailureMessage(result);
    reportMessage(MESSAGE_WAIT, message, name.c_str());
  }
}

// In a plain window this makes the Homecard and starts a project with no cards. In other windows
// it makes sure that a next number exists and that its directory is there. Returns 0 after a
// failure, and no number has been used up then.
int prepareNewCard() {
  CardWindow& w = windows[currentWindow];
  if (w.kind == KIND_PLAIN) {
    if (!makeHomecard()) return 0;
    projectLoaded = 1;
    w.kind = KIND_HOME;
    w.cardNumber = w.parentCard = HOMECARD;
    std::memset(w.keyname, 0, sizeof w.keyname);
    std::strcpy(w.keyname, "Home");
    lastCardNumber = -1;
    clearProjectList();
    return 1;
  }
  if (lastCardNumber == -1 && !scanDirectoryTree()) return 0;
  if (lastCardNumber >= MAX_CARD_NUMBER) {
    reportMessage(MESSAGE_WAIT, MSG_PROJECT_FULL, "");
    return 0;
  }
  // The next card opens a new hundred: after 99 comes 100, the first card of D2. The test for -1
  // is separate because -1 % 100 is -1 in C++, not 99.
  if (lastCardNumber % 100 == 99 || lastCardNumber == -1) {
    std::string dir = cardDirectory(lastCardNumber + 1);
    if (!dosDirectoryExists(dir.c_str()) && !dosMakeDirectory(dir.c_str())) {
      reportMessage(MESSAGE_WAIT, MSG_CANNOT_CREATE_DIRECTORY, "");
      return 0;
    }
  }
  return 1;
}

// Works through the given window, whose contents are replaced by the card. With rename set, the
// old stem is lost and the name is built from the new parent's extension, as for a new card
// without a stem; the card's own extension, and so its number, stays.
int reparentCard(int rename, int number, int newParent, int window) {
  std::string path = findCardFile(number);
  if (path.empty()) {
    char ext[4];
    cardExtension(number, ext);
    reportMessage(MESSAGE_WAIT, MSG_NO_FILE_WITH_EXTENSION, ext);
    return 0;
  }
  clearWindow(window, 0);
  if (!loadCard(READ_CARD, path.c_str(), window)) return 0;
  CardWindow& w = windows[window];
  w.parentCard = int16_t(newParent);
  std::string oldName = w.fileName;
  if (rename) {
    char ext[4], parentExt[4];
    cardExtension(number, ext);
    std::string name;
    if (newParent >= 0) {
      cardExtension(newParent, parentExt);
      name = parentExt;
    }
    name += std::string("_more.") + ext;
    std::memset(w.fileName, 0, sizeof w.fileName);
    std::strncpy(w.fileName, name.c_str(), sizeof w.fileName - 1);
  }
  if (!writeCard(window)) return 0;
  // The old file goes only after the new one is written, so a failed write leaves the card on disk
  // under its old name. With an unchanged name there is nothing to delete, and deleting would
  // remove the card just written.
  if (oldName != w.fileName) dosDeleteFile(cardPath(number, oldName.c_str()).c_str());
  return 1;
}

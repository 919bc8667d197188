// Fuzz target: host directory names. The input is taken both as a name
// from the host (UTF-8) and as a DOS name (code page 437). No fault; a host
// name the program can spell turns back into the very same name, every DOS
// name has a host spelling that turns back into it, and a file made under
// that spelling in the scratch directory is listed and found by its DOS
// name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"

namespace {

std::string hostSpellingOf(const std::string& dos) {
  std::string out;
  for (unsigned char c : dos)
    if (c < 0x80)
      out += char(c);
    else
      appendUtf8(out, cp437ToUnicode[c]);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string dos;
  if (utf8ToCp437(input, dos)) fuzzCheck(hostSpellingOf(dos) == input);

  std::string asDos(input);
  std::string host = hostSpellingOf(asDos);
  std::string back;
  fuzzCheck(utf8ToCp437(host, back) && back == asDos);

  // One component the host can hold: no separators, no NUL, not . or ..
  if (asDos.empty() || asDos.size() > 40 || asDos == "." || asDos == "..") return 0;
  if (asDos.find_first_of(std::string("/\\:\0", 4)) != std::string::npos) return 0;
  const std::string& dir = fuzzScratch();
  std::string hostFile = dir + "/" + host;
  fuzzWriteFile(hostFile, "x", 1);
  std::string dosDir = dir;  // ASCII: the same in both spellings
  std::vector<std::string> listed = dosListDirectory(dosDir.c_str(), true, false);
  bool seen = false;
  for (const std::string& name : listed) seen = seen || name == asDos;
  fuzzCheck(seen);
  bool found = false;
  fuzzCheck(hostPath((dosDir + "\\" + asDos).c_str(), &found) == hostFile && found);
  fuzzCheck(dosFileExists((dosDir + "\\" + asDos).c_str()) == 1);
  std::remove(hostFile.c_str());
  return 0;
}

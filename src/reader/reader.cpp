#include "reader/reader.h"

std::string indexFileName(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".HTX";
  return name;
}

int readerMain(const ReaderProject&, bool) { return 0; }

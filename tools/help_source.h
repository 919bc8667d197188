// The help compiler as functions: help source text in, checked topics and
// the help file's bytes out. No files are read or written here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/help_viewer.h"

constexpr int HELP_TOPIC_LIMIT = 254;  // the highest topic number
constexpr int HELP_TITLE_CELLS = 64;
constexpr int HELP_LINE_CELLS = 64;
constexpr int HELP_BODY_LINES = HELP_PAGE_LINES - 2;  // below the title and its empty line
constexpr uint32_t HELP_OFFSET_LIMIT = 0xFFFFF;       // the most the index's offset fields hold
constexpr int HELP_MIN_TEXT_LINES = 4;                // real text: non-empty body lines
constexpr int HELP_MIN_TEXT_WORDS = 30;               // real text: words in the body

struct HelpSourceFile {
  std::string name;  // as errors show it
  std::string text;  // UTF-8
};

// A place in the source: file name and line from 1 (0: the source as a
// whole, then `file` is empty).
struct HelpDiagnostic {
  std::string file;
  int line = 0;
  std::string message;
  bool warning = false;
};

// "file:line: message", "file:line: warning: message", or the message alone
// for the source as a whole.
std::string formatHelpDiagnostic(const HelpDiagnostic& d);

// A topic as parsed: its page (title on line 0, an empty line 1, the body
// from line 2, as code page 437 bytes without markup) and its
// cross-references placed on the page.
struct HelpTopic {
  int number = 0;
  std::vector<std::string> page;
  std::vector<HelpReference> references;
  std::string file;  // where its @topic line is
  int line = 0;
  std::vector<int> sourceLines;  // the source line of each page line
  bool placeholder = false;      // stands in for a missing topic in a draft
};

// Parses the source files (in name order) into topics in number order,
// appending every fault of a single line or topic to `diagnostics`:
// UTF-8 and code page 437, control characters, line and title lengths,
// reference markup, topic numbers repeated or out of range, pages over 90
// lines or 40 references. Whether reference targets exist is checked by
// checkHelpTopics.
std::vector<HelpTopic> parseHelpSources(std::vector<HelpSourceFile> files,
                                        std::vector<HelpDiagnostic>* diagnostics);

struct HelpCheckOptions {
  std::vector<int> usedTopics;  // topics the program opens: each needs real text
  bool allowMissing = false;    // a draft: missing topics, references to them, thin text warn
};

// Checks the topics as a whole: references to topics that exist, every
// number up to the highest defined, every used topic defined, real text in
// every topic (at least 4 non-empty body lines and 30 words, no TODO, TBD
// or XXX). With allowMissing, each missing number below the highest gets a
// placeholder page so that the file can be written.
void checkHelpTopics(std::vector<HelpTopic>* topics, const HelpCheckOptions& options,
                     std::vector<HelpDiagnostic>* diagnostics);

// The topic's page coded at width 64.
std::string codeHelpPage(const HelpTopic& topic);

// The topic's record: number, coded text length, references, coded text.
std::string helpTopicRecord(const HelpTopic& topic);

// The help file of `topics` (numbers 0 to N - 1, each once, in order):
// header, index and records. Empty, with a diagnostic, when a record is
// over 6,180 bytes or an offset passes what the index can hold.
std::string writeHelpFile(const std::vector<HelpTopic>& topics,
                          std::vector<HelpDiagnostic>* diagnostics);

struct HelpCompileResult {
  std::vector<HelpDiagnostic> diagnostics;  // errors and warnings, in source order
  std::string file;                         // the help file; empty on any error
  bool ok = false;
};

// Parses, checks, codes and writes: the whole compiler.
HelpCompileResult compileHelp(std::vector<HelpSourceFile> files, const HelpCheckOptions& options);

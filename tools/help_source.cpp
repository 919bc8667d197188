/*
 * Turns help source text into the bytes of one help file, or into diagnostics. compileHelp drives
 * the stages: parseHelpSources reads the files into topics ordered by number, checkHelpTopics
 * looks for gaps, undefined references and thin text, and writeHelpFile codes the topics behind an
 * index. The stages append to one shared diagnostics list, and parsing goes on after a fault so
 * that one run can report many. The index holds no topic numbers, so the writer needs its topics
 * sorted, unique and without gaps. Page text is kept as code page 437 bytes, so a string's size is
 * its width in cells.
 */
#include "help_source.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cp437.h"
#include "project/text_coding.h"

namespace {

using Diagnostics = std::vector<HelpDiagnostic>;

// Reporting stops nothing by itself: the caller decides whether to go on, and compileHelp
// withholds the file if an entry lacks the warning flag.
void report(Diagnostics* d, const std::string& file, int line, std::string message,
            bool warning = false) {
  d->push_back(HelpDiagnostic{file, line, std::move(message), warning});
}

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

std::string codePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  return buf;
}

// Decodes one UTF-8 sequence at `i`; false for a malformed, overlong or
// surrogate sequence.
bool nextUtf8(std::string_view s, size_t* i, char32_t* out) {
  const uint8_t b = uint8_t(s[*i]);
  int extra;
  // least is the smallest code point that needs a sequence of this length. A smaller result means
  // an overlong form: C0 80 decodes to 0, below 0x80, and is refused.
  char32_t c, least;
  if (b < 0x80) {
    *out = b;
    ++*i;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07, least = 0x10000;
  } else {
    return false;
  }
  // The last continuation byte sits at *i + extra, so that index must lie inside the string. On
  // failure *i stays where it was.
  if (*i + size_t(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const uint8_t t = uint8_t(s[*i + size_t(k)]);
    if ((t & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 98 BA gives 0x2, then 0x98, then 0x263A.
    c = c << 6 | (t & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *out = c;
  *i += size_t(extra) + 1;
  return true;
}

// One source line as code points, trailing spaces dropped.
struct SourceLine {
  std::u32string text;
  int number = 0;
};

// A line's code points, or a diagnostic when it is not UTF-8.
bool decodeLine(std::string_view raw, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < raw.size();) {
    char32_t c;
    if (!nextUtf8(raw, &i, &c)) return false;
    out->push_back(c);
  }
  while (!out->empty() && out->back() == U' ') out->pop_back();
  return true;
}

// The code page 437 byte of a character of help text, or -1 after a
// diagnostic for a control character or one the code page lacks.
int helpByte(char32_t c, const std::string& file, int line, Diagnostics* d) {
  // Tested before the control characters, which include the tab, so that it gets the more helpful
  // message.
  if (c == U'\t') {
    report(d, file, line, "tab character (use spaces)");
    return -1;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    report(d, file, line, "control character " + codePoint(c));
    return -1;
  }
  int b = unicodeToCp437(c);
  if (b < 0) {
    std::string glyph;
    appendUtf8(glyph, c);
    report(d, file, line,
           "character '" + glyph + "' (" + codePoint(c) + ") is not in code page 437");
  }
  return b;
}

// Code page 437 bytes of plain text (a title); false after the first
// character that has none.
bool toCp437(std::u32string_view text, const std::string& file, int line, Diagnostics* d,
             std::string* out) {
  out->clear();
  for (char32_t c : text) {
    int b = helpByte(c, file, line, d);
    if (b < 0) return false;
    *out += char(b);
  }
  return true;
}

// A body line parsed: its shown bytes and its references (line left 0).
struct ParsedLine {
  std::string bytes;
  // Their columns count in bytes, where the markup is already gone.
  std::vector<HelpReference> references;
};

bool parseNumber(std::u32string_view s, int* out) {
  // Three digits are enough for the highest topic number and keep n far from overflow. Leading
  // zeros pass, so 007 is 7; the callers compare with HELP_TOPIC_LIMIT themselves.
  if (s.empty() || s.size() > 3) return false;
  int n = 0;
  for (char32_t c : s) {
    if (c < U'0' || c > U'9') return false;
    n = n * 10 + int(c - U'0');
  }
  *out = n;
  return true;
}

// Takes the markup out of a body line: {{ and }} are braces, {text|N} a
// reference. False after the first fault of the line.
bool parseBodyLine(const std::u32string& text, const std::string& file, int line, Diagnostics* d,
                   ParsedLine* out) {
  // After a fault, out keeps what was parsed before it; parseFile stores even such a line, to hold
  // its place in the body.
  out->bytes.clear();
  out->references.clear();
  auto put = [&](char32_t c) {
    int b = helpByte(c, file, line, d);
    if (b < 0) return false;
    out->bytes += char(b);
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if (c == U'}') {
      if (next != U'}') {
        report(d, file, line, "'}' outside a reference (write }} for a brace)");
        return false;
      }
      ++i;
      if (!put(c)) return false;
      continue;
    }
    if (c != U'{') {
      if (!put(c)) return false;
      continue;
    }
    // Tested before the search for a closing brace, so that "{{x" shows "{x" and is not taken for
    // an unfinished reference.
    if (next == U'{') {
      ++i;
      if (!put(c)) return false;
      continue;
    }
    // The first } ends the reference, so its shown text cannot hold a brace, not even a doubled
    // one.
    size_t close = text.find(U'}', i + 1);
    if (close == std::u32string::npos) {
      report(d, file, line, "reference without its '}' (write {{ for a brace)");
      return false;
    }
    std::u32string_view inside(text.data() + i + 1, close - i - 1);
    size_t bar = inside.find(U'|');
    if (inside.find(U'{') != std::u32string_view::npos) {
      report(d, file, line, "'{' inside a reference");
      return false;
    }
    if (bar == std::u32string_view::npos) {
      report(d, file, line, "reference without '|' and a topic number (write {{ for a brace)");
      return false;
    }
    if (inside.find(U'|', bar + 1) != std::u32string_view::npos) {
      report(d, file, line, "reference with more than one '|'");
      return false;
    }
    std::u32string_view shown = inside.substr(0, bar), target = inside.substr(bar + 1);
    int number;
    if (shown.empty()) {
      report(d, file, line, "reference without text");
      return false;
    }
    if (!parseNumber(target, &number) || number > HELP_TOPIC_LIMIT) {
      std::string t;
      for (char32_t x : target) appendUtf8(t, x);
      report(d, file, line, "reference target '" + t + "' is not a topic number (0 to 254)");
      return false;
    }
    // The columns are offsets in the shown bytes, not in the source line. In "See {Print|17}" four
    // bytes are already out, so firstCol is 4, lastCol is 8 and the target 17. The page line stays
    // 0 until closeTopic knows it.
    HelpReference ref{0, int(out->bytes.size()), 0, number};
    for (char32_t x : shown)
      if (!put(x)) return false;
    ref.lastCol = int(out->bytes.size()) - 1;
    out->references.push_back(ref);
    i = close;
  }
  return true;
}

bool startsWith(const std::u32string& s, std::u32string_view p) {
  return s.size() >= p.size() && std::u32string_view(s).substr(0, p.size()) == p;
}

constexpr std::u32string_view TOPIC_DIRECTIVE = U"@topic";

// Every line that starts with "@topic" is taken for one, so that a typing
// slip such as "@topic12" is reported instead of shown as text.
bool isDirective(const std::u32string& s) { return startsWith(s, TOPIC_DIRECTIVE); }

// The topic being read: its @topic line and its body lines as written.
struct OpenTopic {
  bool active = false;   // lines go to a topic that will be kept
  bool discard = false;  // lines follow a faulty @topic: checked, then dropped
  HelpTopic topic;
  // body and bodyLines grow together: bodyLines[k] is the source line number of body[k].
  std::vector<ParsedLine> body;
  std::vector<int> bodyLines;
};

// Ends the open topic: empty lines at both ends of the body dropped, the
// page laid out, the page limits checked.
void closeTopic(OpenTopic* open, std::vector<HelpTopic>* topics, Diagnostics* d) {
  // Reached before a file's first topic and after a faulty @topic. The reset also throws away the
  // body lines gathered under the faulty one.
  if (!open->active) {
    *open = OpenTopic{};
    return;
  }
  auto& body = open->body;
  size_t first = 0, last = body.size();
  while (first < last && body[first].bytes.empty()) ++first;
  while (last > first && body[last - 1].bytes.empty()) --last;
  HelpTopic& t = open->topic;
  const int bodyCount = int(last - first);
  size_t referenceCount = 0;
  for (size_t k = first; k < last; ++k) referenceCount += body[k].references.size();
  // A topic over a limit is reported but still kept, so that references to it are not reported as
  // undefined too.
  if (bodyCount > HELP_BODY_LINES)
    report(d, t.file, t.line,
           "topic " + std::to_string(t.number) + " has " + std::to_string(bodyCount) +
               " body lines; a page holds " + std::to_string(HELP_BODY_LINES) + " below its title");
  if (referenceCount > size_t(HELP_MAX_REFERENCES))
    report(d, t.file, t.line,
           "topic " + std::to_string(t.number) + " has " + std::to_string(referenceCount) +
               " references; a topic holds at most " + std::to_string(HELP_MAX_REFERENCES));
  if (bodyCount > 0) {
    t.page.push_back("");
    t.sourceLines.push_back(t.line);
  }
  for (size_t k = first; k < last; ++k) {
    const int pageLine = int(t.page.size());
    // A copy of the reference, so that its page line can be filled in.
    for (HelpReference r : body[k].references) {
      r.line = pageLine;
      t.references.push_back(r);
    }
    t.page.push_back(body[k].bytes);
    t.sourceLines.push_back(open->bodyLines[k]);
  }
  topics->push_back(std::move(t));
  *open = OpenTopic{};
}

struct DefinedAt {
  std::string file;
  int line = 0;
};

// Before the first @topic neither flag of open is set; after it, exactly one is. The table of
// defined numbers comes from the caller and serves all files, so a topic defined in two files is
// caught as well.
void parseFile(const HelpSourceFile& f, std::vector<HelpTopic>* topics,
               std::vector<DefinedAt>* defined, Diagnostics* d) {
  OpenTopic open;
  std::string_view text = f.text;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  int number = 0;
  bool outsideReported = false;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without a newline gives npos, and the whole rest is consumed. The carriage
    // return of a CRLF ending is dropped next.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::u32string line;
    if (!decodeLine(raw, &line)) {
      report(d, f.name, number, "not valid UTF-8");
      // Outside a topic there is no body whose lines could shift, so the line needs no substitute.
      if (!open.active && !open.discard) continue;
      line.assign(1, U'?');  // keeps the line's place in the body
    }
    // A comment needs its # in the first column. It leaves no empty line on the page, yet it
    // counts in number, so later messages point at the right line.
    if (!line.empty() && line[0] == U'#') continue;
    if (isDirective(line)) {
      // Ends the previous topic before the directive is checked, so that lines under a faulty
      // @topic cannot join the page above it.
      closeTopic(&open, topics, d);
      std::u32string_view rest = std::u32string_view(line).substr(TOPIC_DIRECTIVE.size());
      // "@topic12" leaves "12" in rest, which does not begin with a space, so it is refused even
      // though 12 would parse.
      const bool separated = rest.empty() || rest[0] == U' ';
      while (!rest.empty() && rest[0] == U' ') rest.remove_prefix(1);
      size_t space = rest.find(U' ');
      std::u32string_view numberText = rest.substr(0, space);
      std::u32string_view title =
          space == std::u32string_view::npos ? std::u32string_view() : rest.substr(space);
      while (!title.empty() && title[0] == U' ') title.remove_prefix(1);
      int n;
      // The directive counts as faulty until its number proves valid and new. The early exits
      // below leave the flag set, and the lines that follow are still parsed for their
      // diagnostics.
      open.discard = true;
      if (!separated || !parseNumber(numberText, &n) || n > HELP_TOPIC_LIMIT) {
        report(d, f.name, number, "@topic needs a topic number from 0 to 254, then the title");
        continue;
      }
      std::string titleBytes;
      // A missing, unreadable or overlong title is an error but does not discard the topic. Its
      // number is still recorded, which spares follow-on messages about references to it.
      if (title.empty()) {
        report(d, f.name, number, "topic " + std::to_string(n) + " has no title");
      } else if (toCp437(title, f.name, number, d, &titleBytes) &&
                 int(titleBytes.size()) > HELP_TITLE_CELLS) {
        report(d, f.name, number,
               "title is " + std::to_string(titleBytes.size()) + " cells; at most " +
                   std::to_string(HELP_TITLE_CELLS));
      }
      DefinedAt& first = (*defined)[size_t(n)];
      if (first.line > 0) {
        report(d, f.name, number,
               "topic " + std::to_string(n) + " is defined twice (first at " +
                   where(first.file, first.line) + ")");
        continue;
      }
      first = DefinedAt{f.name, number};
      open.discard = false;
      open.active = true;
      open.topic.number = n;
      open.topic.file = f.name;
      open.topic.line = number;
      open.topic.page.push_back(titleBytes);
      open.topic.sourceLines.push_back(number);
      continue;
    }
    if (!open.active && !open.discard) {
      // One message per file is enough; otherwise every stray line ahead of the first topic would
      // add its own.
      if (!line.empty() && !outsideReported) {
        report(d, f.name, number, "text before the first @topic");
        outsideReported = true;
      }
      continue;
    }
    ParsedLine parsed;
    // The width is measured after a successful parse, since a line cut short by a fault would give
    // a misleading one.
    if (parseBodyLine(line, f.name, number, d, &parsed) &&
        int(parsed.bytes.size()) > HELP_LINE_CELLS) {
      report(d, f.name, number,
             "line is " + std::to_string(parsed.bytes.size()) + " cells; at most " +
                 std::to_string(HELP_LINE_CELLS));
    }
    open.body.push_back(std::move(parsed));
    open.bodyLines.push_back(number);
  }
  closeTopic(&open, topics, d);
}

bool wordByte(uint8_t b) {
  // Letters and digits, with 0x80 to 0xA5 covering the accented letters of code page 437. The
  // sharp s stands apart from them at 0xE1.
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
         (b >= 0x80 && b <= 0xA5) || b == 0xE1;
}

// Counts the tokens between spaces that hold at least one letter or digit, so "F3 - Print" is two
// words and the dash is none.
int countWords(const std::string& line) {
  int words = 0;
  bool inToken = false, hasLetter = false;
  // Runs one step past the end, where a made-up space closes a token that reaches the end of the
  // line.
  for (size_t i = 0; i <= line.size(); ++i) {
    const uint8_t b = i < line.size() ? uint8_t(line[i]) : ' ';
    if (b == ' ') {
      if (inToken && hasLetter) ++words;
      inToken = hasLetter = false;
    } else {
      inToken = true;
      hasLetter = hasLetter || wordByte(b);
    }
  }
  return words;
}

// The first of TODO, TBD, XXX standing as a word in the line, or empty.
std::string_view placeholderWord(const std::string& line) {
  for (std::string_view w : {"TODO", "TBD", "XXX"}) {
    for (size_t at = line.find(w); at != std::string::npos; at = line.find(w, at + 1)) {
      const bool before = at > 0 && wordByte(uint8_t(line[at - 1]));
      const size_t end = at + w.size();
      const bool after = end < line.size() && wordByte(uint8_t(line[end]));
      if (!before && !after) return w;
    }
  }
  return {};
}

// Faults of the real-text rule: too few non-empty lines or words, or a
// placeholder word.
void checkRealText(const HelpTopic& t, bool asWarning, Diagnostics* d) {
  int lines = 0, words = 0;
  for (size_t k = 0; k < t.page.size(); ++k) {
    // The title is searched for placeholders too, but it does not count towards the amount of
    // text.
    std::string_view w = placeholderWord(t.page[k]);
    if (!w.empty())
      report(d, t.file, t.sourceLines[k],
             "topic " + std::to_string(t.number) + " holds the placeholder " + std::string(w),
             asWarning);
    if (k < 2) continue;  // the title and the empty line under it
    if (!t.page[k].empty()) ++lines;
    words += countWords(t.page[k]);
  }
  // Both minimums must be met; many words on too few lines still fail.
  if (lines < HELP_MIN_TEXT_LINES || words < HELP_MIN_TEXT_WORDS)
    report(d, t.file, t.line,
           "topic " + std::to_string(t.number) + " has too little text (" + std::to_string(lines) +
               " non-empty lines, " + std::to_string(words) + " words; it needs " +
               std::to_string(HELP_MIN_TEXT_LINES) + " and " + std::to_string(HELP_MIN_TEXT_WORDS) +
               ")",
           asWarning);
}

// Fills a gap in a draft so that the index keeps one entry per number. It has no file and a source
// line of 0, and it joins the topics after the text checks, so its single line is not judged as
// too little text.
HelpTopic placeholderTopic(int number) {
  HelpTopic t;
  t.number = number;
  t.page = {"Topic " + std::to_string(number) + ": not written yet"};
  t.sourceLines = {0};
  t.placeholder = true;
  return t;
}

// High byte first: 0x0123 is written as 01 23.
void putWord(std::string& out, int v) {
  out += char((v >> 8) & 0xFF);
  out += char(v & 0xFF);
}

// Bytes the card coding drops or reads as link codes; in help text they
// are glyphs (☺ ↕ ‼ ▬ ↨ ↔).
bool linkCodeByte(uint8_t b) {
  return b == 1 || b == 18 || b == 19 || b == 22 || b == 23 || b == 29;
}

constexpr uint8_t STAND_IN = 2;  // a control byte the coding always escapes alone

// The number of operand bytes after a token's first byte at `s`.
size_t operandBytes(const std::string& coded, size_t s) {
  // The top bit is masked off because it is not part of the token's value.
  const uint8_t token = uint8_t(coded[s]) & 0x7F;
  switch (token) {
    case TOKEN_ESCAPE:
    case TOKEN_HIGH:
    case TOKEN_SPACES: return 1;
    case TOKEN_RUN:
    case TOKEN_HIGH_RUN: return 2;
    // A length byte and then that many bytes: a length of 5 gives 6 operand bytes. If the length
    // byte itself lies past the end, 1 carries the walk beyond the string.
    case TOKEN_HIGH_STRING: return s + 1 < coded.size() ? 1 + size_t(uint8_t(coded[s + 1])) : 1;
    default: return 0;
  }
}

}  // namespace

// With a file the result reads "name:12: warning: text". A diagnostic about the source as a whole
// has no file and gets no position.
std::string formatHelpDiagnostic(const HelpDiagnostic& d) {
  std::string out;
  if (!d.file.empty()) out = where(d.file, d.line) + ": ";
  if (d.warning) out += "warning: ";
  return out + d.message;
}

std::vector<HelpTopic> parseHelpSources(std::vector<HelpSourceFile> files,
                                        Diagnostics* diagnostics) {
  // Sorting by name makes the result independent of the order in which differently named files are
  // given, including which of two definitions of a topic counts as the first.
  std::stable_sort(
      files.begin(), files.end(),
      [](const HelpSourceFile& a, const HelpSourceFile& b) { return a.name < b.name; });
  std::vector<HelpTopic> topics;
  std::vector<DefinedAt> defined(HELP_TOPIC_LIMIT + 1);
  for (const HelpSourceFile& f : files) parseFile(f, &topics, &defined, diagnostics);
  std::sort(topics.begin(), topics.end(),
            [](const HelpTopic& a, const HelpTopic& b) { return a.number < b.number; });
  return topics;
}

void checkHelpTopics(std::vector<HelpTopic>* topics, const HelpCheckOptions& options,
                     Diagnostics* d) {
  const bool draft = options.allowMissing;
  // These pointers reach into *topics, so nothing may be added to it while they are in use. New
  // placeholders therefore wait in a vector of their own until the loops are done.
  std::vector<const HelpTopic*> byNumber(HELP_TOPIC_LIMIT + 1, nullptr);
  for (const HelpTopic& t : *topics) byNumber[size_t(t.number)] = &t;
  // Relies on the topics being sorted by number. With none at all it is -1, and the loop over
  // missing numbers then reports just those the program opens.
  const int highest = topics->empty() ? -1 : topics->back().number;
  std::vector<bool> used(HELP_TOPIC_LIMIT + 1, false);
  // Numbers outside the table are ignored rather than used as an index.
  for (int n : options.usedTopics)
    if (n >= 0 && n <= HELP_TOPIC_LIMIT) used[size_t(n)] = true;

  for (const HelpTopic& t : *topics) {
    for (const HelpReference& r : t.references)
      if (!byNumber[size_t(r.target)])
        report(d, t.file, t.sourceLines[size_t(r.line)],
               "reference to topic " + std::to_string(r.target) + ", which is not defined", draft);
    checkRealText(t, draft, d);
  }

  // Each missing number gets one message: where the gap is, or that the
  // program opens it.
  std::vector<HelpTopic> placeholders;
  for (int n = 0; n <= HELP_TOPIC_LIMIT; ++n) {
    if (byNumber[size_t(n)]) continue;
    if (n < highest) {
      const HelpTopic* above = nullptr;
      // Finds the next defined topic, whose position the message borrows because a missing topic
      // has none. It ends at the latest at highest, which is defined. With 3 and 6 defined, 4 and
      // 5 are both reported at topic 6.
      for (int k = n + 1; !above; ++k) above = byNumber[size_t(k)];
      std::string message =
          used[size_t(n)]
              ? "topic " + std::to_string(n) + " is opened by the program but has no text"
              : "topic " + std::to_string(n) + " is missing: every number up to the highest, " +
                    std::to_string(highest) + ", must be defined";
      report(d, above->file, above->line, message, draft);
      // Needed below the highest number, where a gap would shift the index entries of all later
      // topics. Missing numbers above it get a message but no placeholder.
      if (draft) placeholders.push_back(placeholderTopic(n));
    } else if (used[size_t(n)]) {
      report(d, "", 0, "topic " + std::to_string(n) + " is opened by the program but has no text",
             draft);
    }
  }
  if (!placeholders.empty()) {
    for (HelpTopic& p : placeholders) topics->push_back(std::move(p));
    // Restores the order by number that writeHelpFile depends on.
    std::sort(topics->begin(), topics->end(),
              [](const HelpTopic& a, const HelpTopic& b) { return a.number < b.number; });
  }
}

std::string codeHelpPage(const HelpTopic& topic) {
  // The coding is shared with card text, where six control bytes are link
  // codes that it leaves out. Here they are glyphs: each goes in as a
  // stand-in that the coding escapes alone, and its escape is patched back.
  std::vector<std::string> lines(topic.page);
  std::string escaped;  // every stand-in byte's real value, in text order
  for (std::string& line : lines)
    for (char& c : line) {
      const uint8_t b = uint8_t(c);
      if (b == STAND_IN || linkCodeByte(b)) {
        escaped += c;
        c = char(STAND_IN);
      }
    }
  // The pointers refer to the strings in lines, which must not change until encodeLines has run.
  std::vector<const uint8_t*> pointers;
  for (const std::string& line : lines)
    pointers.push_back(reinterpret_cast<const uint8_t*>(line.c_str()));
  std::string coded = encodeLines(pointers.data(), int(pointers.size()), HELP_TEXT_WIDTH);
  size_t next = 0;
  // Steps over whole tokens, so an operand that happens to equal TOKEN_ESCAPE is not mistaken for
  // one.
  for (size_t s = 0; s < coded.size() && next < escaped.size(); s += 1 + operandBytes(coded, s)) {
    // The operand's top bit is kept and its low bits replaced: a coded 0x82 standing for 18
    // becomes 0x92.
    if ((uint8_t(coded[s]) & 0x7F) == TOKEN_ESCAPE && s + 1 < coded.size() &&
        (uint8_t(coded[s + 1]) & 0x7F) == STAND_IN)
      coded[s + 1] = char((uint8_t(coded[s + 1]) & 0x80) | uint8_t(escaped[next++]));
  }
  return coded;
}

// Lays out the topic number, the text length, a flag for references, then their count and four
// bytes for each, and last the coded text. With two references the text starts at byte 14; the
// stored length covers the text alone.
std::string helpTopicRecord(const HelpTopic& topic) {
  const std::string text = codeHelpPage(topic);
  std::string record;
  putWord(record, topic.number);
  putWord(record, int(text.size()));
  if (topic.references.empty()) {
    record += char(0);
  } else {
    record += char(1);
    record += char(topic.references.size());
    for (const HelpReference& r : topic.references) {
      record += char(r.line);
      record += char(r.firstCol);
      record += char(r.lastCol);
      record += char(r.target);
    }
  }
  return record + text;
}

std::string writeHelpFile(const std::vector<HelpTopic>& topics, Diagnostics* d) {
  const int count = int(topics.size());
  std::string records;
  std::string index;
  // The first record follows four header bytes and four index bytes per topic, so with three
  // topics it starts at 16.
  uint32_t offset = uint32_t(4 + 4 * count);
  bool failed = false;
  for (const HelpTopic& t : topics) {
    const std::string record = helpTopicRecord(t);
    if (int(record.size()) > HELP_RECORD_LIMIT) {
      report(d, t.file, t.line,
             "topic " + std::to_string(t.number) + " codes to " + std::to_string(record.size()) +
                 " bytes; the viewer reads at most " + std::to_string(HELP_RECORD_LIMIT));
      failed = true;
    }
    // Reported once, at the first topic that starts too far in, since all later ones would fail
    // too. Oversized records are reported for each topic.
    if (offset > HELP_OFFSET_LIMIT && !failed) {
      report(d, t.file, t.line,
             "the help file passes " + std::to_string(HELP_OFFSET_LIMIT) + " bytes at topic " +
                 std::to_string(t.number) + ", past what its index can hold");
      failed = true;
    }
    // An entry is the page's line count and the record's offset in three bytes, the middle one
    // holding just four bits: 0x12345 becomes 12 03 45. The entry's place gives the topic number,
    // so topic n must be the nth entry, counted from 0.
    index += char(t.page.size());
    index += char(offset >> 12);
    index += char((offset >> 8) & 0x0F);
    index += char(offset & 0xFF);
    records += record;
    offset += uint32_t(record.size());
  }
  // No partial file is returned. The errors reported above are not warnings, so they fail a draft
  // as well.
  if (failed) return "";
  std::string file = {char(0xEC), char(3), char(15), char(count)};
  return file + index + records;
}

HelpCompileResult compileHelp(std::vector<HelpSourceFile> files, const HelpCheckOptions& options) {
  HelpCompileResult result;
  Diagnostics& d = result.diagnostics;
  std::vector<HelpTopic> topics = parseHelpSources(std::move(files), &d);
  checkHelpTopics(&topics, options, &d);
  // Reads the live list on each call, so the second call also sees what writeHelpFile reported.
  auto anyError = [&] {
    return std::any_of(d.begin(), d.end(), [](const HelpDiagnostic& x) { return !x.warning; });
  };
  // Writing waits for clean checks because an undetected gap would put index entries under the
  // wrong numbers; warnings do not hold it back.
  if (!anyError()) result.file = writeHelpFile(topics, &d);
  // Source order: by file and line, the source as a whole last.
  std::stable_sort(d.begin(), d.end(), [](const HelpDiagnostic& a, const HelpDiagnostic& b) {
    // When just one of the two has no file, the one with a file goes first.
    if (a.file.empty() != b.file.empty()) return b.file.empty();
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  result.ok = !anyError();
  if (!result.ok) result.file.clear();
  return result;
}

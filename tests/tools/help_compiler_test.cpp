// The help compiler: help source in, a help file out that the viewer's own
// parsers and decoder read back as the source said.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/text_coding.h"
#include "tools/help_source.h"
#include "ui/help_topics.h"
#include "ui/help_viewer.h"

namespace {

// A topic as the viewer reads it back.
struct ReadTopic {
  std::vector<std::string> page;
  std::vector<HelpReference> references;
  // Stays false on each early return, where page is left empty. It can also be false with page
  // filled, when something was written below the last line.
  bool ok = false;
};

// Reads topic `i` of a help file with the viewer's parsers and decoder. The
// area past the topic's lines must stay untouched.
ReadTopic readTopic(const std::string& file, size_t i) {
  ReadTopic out;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lineCounts;
  // Only the index is handed to the parser: 1028 bytes are the 4 of the header and 256 entries of
  // 4 bytes, and a shorter file is passed as it is. The check of offsets[i] against the file size
  // keeps the reads below from starting past its end.
  if (!parseHelpIndex(bytes, int(std::min<size_t>(file.size(), 1028)), &offsets, &lineCounts) ||
      i >= offsets.size() || offsets[i] >= file.size())
    return out;
  // The index holds no record lengths, so a record runs up to the next topic's offset, and the
  // last one to the end of the file. This relies on records lying in the order of their numbers.
  size_t end = i + 1 < offsets.size() ? offsets[i + 1] : file.size();
  int n = int(std::min<size_t>(end - offsets[i], HELP_RECORD_LIMIT));
  HelpTopicRecord record;
  if (!parseHelpTopic(bytes + offsets[i], n, lineCounts[i], &record)) return out;
  // The area starts as zeros, so a zero cell is one the decoder did not write. Both the line ends
  // and the check for stray output below depend on this.
  std::vector<uint8_t> area(EXPAND_AREA_SIZE, 0);
  if (decodeText(bytes + offsets[i] + record.textOffset, record.textLength, HELP_TEXT_WIDTH,
                 area.data(), EXPAND_AREA_SIZE) != DECODE_DONE)
    return out;
  const char* cells = reinterpret_cast<const char*>(area.data());
  // Each line has a slot of 64 cells, and line l starts at cell 64 * l. A line that fills its slot
  // has no zero after it, so strnlen stops at 64 instead of running into the next line.
  for (int l = 0; l < lineCounts[i]; ++l)
    out.page.push_back(std::string(cells + 64 * l, strnlen(cells + 64 * l, 64)));
  out.ok =
      std::all_of(area.begin() + 64 * lineCounts[i], area.end(), [](uint8_t b) { return b == 0; });
  out.references = record.references;
  return out;
}

// Byte 3 of the header is the number of topics. The cast matters from 128 topics on, where a
// signed char would turn negative and become a huge size_t.
size_t topicCount(const std::string& file) { return file.size() < 4 ? 0 : uint8_t(file[3]); }

// References as (line, first column, last column, target).
using Place = std::array<int, 4>;
// Plain arrays compare and print without any help in a test. Both columns are inclusive: "Second
// topic" at the start of a line has 12 cells and gives 0 and 11.
std::vector<Place> placesOf(const std::vector<HelpReference>& refs) {
  std::vector<Place> out;
  for (const HelpReference& r : refs) out.push_back({r.line, r.firstCol, r.lastCol, r.target});
  return out;
}

// Warnings are dropped and the compiler's order is kept, so tests can compare order as well as
// text.
std::vector<std::string> errorsOf(const HelpCompileResult& r) {
  std::vector<std::string> out;
  for (const HelpDiagnostic& d : r.diagnostics)
    if (!d.warning) out.push_back(formatHelpDiagnostic(d));
  return out;
}

// Four lines and more than thirty words: enough text for any topic.
const std::string FILLER =
    "This page explains one part of the editor in plain words.\n"
    "It says what the command does and when a writer needs it.\n"
    "It names the keys that start it and the boxes it opens.\n"
    "It ends with the topics that are worth reading next.\n";

std::string topic(int n, const std::string& title, const std::string& body = FILLER) {
  return "@topic " + std::to_string(n) + " " + title + "\n" + body;
}

// Two files given out of name order; topics out of number order; every
// kind of markup, the code page, indentation, empty lines inside and
// around a body, comments, trailing spaces, a line of exactly 64 cells.
const std::vector<HelpSourceFile> SAMPLE = {
    {"b.txt",
     "# Topic 2 has the glyphs that share their codes with link codes.\n"
     "@topic 2 Glyphs: ☺ ↕ ‼ ▬ ↨ ↔ and ☻\n"
     "Faces ☺☻ arrows ↕↔ ↑↓ marks ‼ ▬ ↨ and notes ♪ ♫ ◙ stay as shown\n"
     "in the help page, each one a single cell of code page 437 text.\n"
     "The viewer shows them where the source put them, line by line.\n"
     "That is all this topic is for, and it says so in thirty words.\n"},
    {"a.txt",
     "# The contents.\n"
     "@topic 1 Second  \n"
     "\n"
     "Go back to the {Contents|0} or read {Glyphs|2}.   \n"
     "\n"
     "  Indented: {{braces}} and a | bar, then the café ─── line.\n"
     "# a comment inside a body is not a line of the page\n"
     "The other lines of this topic are there to give it real text\n"
     "so that every check of the compiler is met by this sample.\n"
     "\n"
     "\n"
     "@topic 0 Contents\n"
     "{Second topic|1}  {Glyphs|2}\n"
     "0123456789012345678901234567890123456789012345678901234567890123\n"
     "\n"
     "\n"
     "The contents lead to the other topics; there are only two of\n"
     "them, but each one has enough words to be a real page of help.\n"
     "\n"},
};

TEST(HelpCompiler, ReadsBackAsTheSourceSays) {
  HelpCompileResult r = compileHelp(SAMPLE, {});
  ASSERT_TRUE(r.ok) << (r.diagnostics.empty() ? "" : formatHelpDiagnostic(r.diagnostics[0]));
  EXPECT_TRUE(r.diagnostics.empty());
  // 16 bytes are the header and three index entries of 4 bytes each, the least a file with three
  // topics can have.
  ASSERT_GE(r.file.size(), 16u);
  EXPECT_EQ(r.file.substr(0, 4), std::string("\xEC\x03\x0F\x03", 4));

  // Ordered by topic number, not as in the source. Empty lines around a body are gone while those
  // inside stay, and a comment line leaves no gap. Topic 2 shows cells 0x0D and 0x0E, which in
  // coded text also stand for a skipped line and the end, so the coder must keep the two uses
  // apart.
  const std::vector<std::vector<std::string>> pages = {
      {"Contents", "", "Second topic  Glyphs",
       "0123456789012345678901234567890123456789012345678901234567890123", "", "",
       "The contents lead to the other topics; there are only two of",
       "them, but each one has enough words to be a real page of help."},
      {"Second", "", "Go back to the Contents or read Glyphs.", "",
       "  Indented: {braces} and a | bar, then the caf\x82 \xC4\xC4\xC4 line.",
       "The other lines of this topic are there to give it real text",
       "so that every check of the compiler is met by this sample."},
      {"Glyphs: \x01 \x12 \x13 \x16 \x17 \x1D and \x02", "",
       "Faces \x01\x02 arrows \x12\x1D \x18\x19 marks \x13 \x16 \x17 and notes \x0D \x0E \x0A stay "
       "as shown",
       "in the help page, each one a single cell of code page 437 text.",
       "The viewer shows them where the source put them, line by line.",
       "That is all this topic is for, and it says so in thirty words."},
  };
  // Columns count cells of the finished line, after the markup is taken out. In "Go back to the
  // Contents or read Glyphs." 15 cells come before "Contents", which gives 15 to 22, and 9 more
  // before "Glyphs", which gives 32 to 37.
  const std::vector<std::vector<Place>> references = {
      {{2, 0, 11, 1}, {2, 14, 19, 2}},
      {{2, 15, 22, 0}, {2, 32, 37, 2}},
      {},
  };
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("topic " + std::to_string(i));
    ReadTopic t = readTopic(r.file, i);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.page, pages[i]);
    EXPECT_EQ(placesOf(t.references), references[i]);
  }
}

TEST(HelpCompiler, RecordLayout) {
  // Number (high byte first), text length, a reference flag and count, the
  // references, then the coded text: "Hi", a skipped line, "Go", the end.
  std::vector<HelpDiagnostic> d;
  // Parsing alone does not object to a lone topic 3, to two words of text or to a reference to an
  // undefined topic 0. Those checks belong to compileHelp, so a record can be tested here with a
  // tiny source.
  std::vector<HelpTopic> topics = parseHelpSources({{"a.txt", "@topic 3 Hi\n{Go|0}\n"}}, &d);
  EXPECT_TRUE(d.empty());
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(helpTopicRecord(topics[0]), std::string("\x00\x03\x00\x06\x01\x01"
                                                    "\x02\x00\x01\x00"
                                                    "Hi\x0DGo\x0E",
                                                    16));
  topics = parseHelpSources({{"a.txt", "@topic 200 Hi\nGo\n"}}, &d);
  ASSERT_EQ(topics.size(), 1u);
  // Without references the flag is 0 and the count byte is left out: five bytes of head and six of
  // text make 11.
  EXPECT_EQ(helpTopicRecord(topics[0]), std::string("\x00\xC8\x00\x06\x00Hi\x0DGo\x0E", 11));
}

TEST(HelpCompiler, OffsetsPastFourKilobytesUseTheOverlappingFields) {
  // Enough topics that records lie past 0xFFF, where b1 and b2 overlap.
  std::string source;
  std::vector<std::vector<std::string>> pages;
  for (int n = 0; n < 30; ++n) {
    std::vector<std::string> page = {"Topic " + std::to_string(n), ""};
    source += "@topic " + std::to_string(n) + " " + page[0] + "\n";
    for (int l = 0; l < 12; ++l) {
      // The tail of 0 to 11 letters gives the lines of a page different lengths, so a line read
      // from a wrong place does not match by chance. The longest has 49 cells, well within 64.
      std::string line = "Line " + std::to_string(l) + " of page " + std::to_string(n) +
                         " says a few words, " + std::string(size_t(l), 'x') + ".";
      source += line + "\n";
      page.push_back(line);
    }
    pages.push_back(page);
  }
  HelpCompileResult r = compileHelp({{"many.txt", source}}, {});
  ASSERT_TRUE(r.ok);
  // Guards the test itself: with a smaller file the offsets might never reach the range it is
  // about.
  ASSERT_GT(r.file.size(), 0x2000u);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("topic " + std::to_string(i));
    ReadTopic t = readTopic(r.file, i);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.page, pages[i]);
    // The entry of topic i, found by hand: 4 bytes of header, then 4 bytes for each topic before
    // it. Reading the pages back would not show surplus bits in b2, so the raw byte is looked at.
    const uint8_t* e = reinterpret_cast<const uint8_t*>(r.file.data()) + 4 + 4 * i;
    EXPECT_LE(e[2], 0x0F) << "b2 holds only the bits that b1 does not";
  }
}

struct BadSource {
  const char* what;
  std::vector<HelpSourceFile> files;
  // Topic numbers the program is said to open, passed on as usedTopics; empty in the cases that do
  // not concern them.
  std::vector<int> used;
  // Only this many characters are compared, so a case can leave out the rest of a message, such as
  // the exact byte count of a record that is too large.
  std::string error;  // the one error, as printed (its start)
};

// Each copy is a source line of its own, unlike repeat below, which joins copies without line
// ends.
std::string lines(int count, const std::string& line) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\n";
  return out;
}

std::string repeat(const std::string& s, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

// The target is topic 0, which the case using this defines, so the number of references is the
// only thing wrong. With FILLER, 41 of them make 45 body lines, still below the 88 allowed.
std::string references(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "see {page|0}\n";
  return out;
}

TEST(HelpCompiler, RefusesBadSourceAtItsLine) {
  const std::string t0 = topic(0, "Zero");
  // Each source must break one rule and meet all others, since exactly one error is expected.
  // Three lines of 1, 15 and 15 words have 31 words, enough, and fail by their line count alone.
  // The reference of 60 letters, "{{}}" as two cells and "abc" make 65 cells. A used topic in a
  // gap gives one error, not a second one for the missing number, and a refused @topic line does
  // not cause complaints about the body below it.
  const std::vector<BadSource> cases = {
      {"line too long",
       {{"a.txt", topic(0, "Zero", FILLER + std::string(65, 'w') + "\n")}},
       {},
       "a.txt:6: line is 65 cells; at most 64"},
      {"long only with its markup taken out",
       {{"a.txt", topic(0, "Zero", FILLER + "{" + std::string(60, 'w') + "|0}{{}}abc\n")}},
       {},
       "a.txt:6: line is 65 cells"},
      {"title too long",
       {{"a.txt", topic(0, std::string(65, 'T'))}},
       {},
       "a.txt:1: title is 65 cells; at most 64"},
      {"character not in code page 437",
       {{"a.txt", topic(0, "Zero", FILLER + "A snowman ☃\n")}},
       {},
       "a.txt:6: character '☃' (U+2603) is not in code page 437"},
      {"tab",
       {{"a.txt", topic(0, "Zero", "\tIndented\n" + FILLER)}},
       {},
       "a.txt:2: tab character (use spaces)"},
      {"not UTF-8",
       {{"a.txt", topic(0, "Zero", FILLER + "caf\xE9\n")}},
       {},
       "a.txt:6: not valid UTF-8"},
      {"reference without a bar",
       {{"a.txt", topic(0, "Zero", FILLER + "see {Zero 0}\n")}},
       {},
       "a.txt:6: reference without '|'"},
      {"reference without its brace",
       {{"a.txt", topic(0, "Zero", FILLER + "see {Zero|0\n")}},
       {},
       "a.txt:6: reference without its '}'"},
      {"reference target not a number",
       {{"a.txt", topic(0, "Zero", FILLER + "{Zero|x}\n")}},
       {},
       "a.txt:6: reference target 'x' is not a topic number"},
      {"reference without text",
       {{"a.txt", topic(0, "Zero", FILLER + "see {|0}\n")}},
       {},
       "a.txt:6: reference without text"},
      {"a lone closing brace",
       {{"a.txt", topic(0, "Zero", FILLER + "a } b\n")}},
       {},
       "a.txt:6: '}' outside a reference"},
      {"reference to an unknown topic",
       {{"a.txt", topic(0, "Zero", FILLER + "see {Nine|9}\n")}},
       {},
       "a.txt:6: reference to topic 9, which is not defined"},
      {"repeated number",
       {{"a.txt", t0 + topic(1, "One")}, {"b.txt", "\n" + topic(1, "Again")}},
       {},
       "b.txt:2: topic 1 is defined twice (first at a.txt:6)"},
      {"missing number below the highest",
       {{"a.txt", t0 + topic(2, "Two")}},
       {},
       "a.txt:6: topic 1 is missing: every number up to the highest, 2, must be defined"},
      {"used topic in a gap",
       {{"a.txt", t0 + topic(2, "Two")}},
       {1},
       "a.txt:6: topic 1 is opened by the program but has no text"},
      {"used topic past the highest",
       {{"a.txt", t0}},
       {0, 7},
       "topic 7 is opened by the program but has no text"},
      {"number out of range",
       {{"a.txt", t0 + topic(255, "Big")}},
       {},
       "a.txt:6: @topic needs a topic number from 0 to 254"},
      {"number run into the word",
       {{"a.txt", t0 + "@topic1 One\n" + FILLER}},
       {},
       "a.txt:6: @topic needs a topic number from 0 to 254"},
      {"no title", {{"a.txt", "@topic 0\n" + FILLER}}, {}, "a.txt:1: topic 0 has no title"},
      {"text before the first topic",
       {{"a.txt", "Stray words\n" + t0}},
       {},
       "a.txt:1: text before the first @topic"},
      {"over 40 references",
       {{"a.txt", topic(0, "Zero", FILLER + references(41))}},
       {},
       "a.txt:1: topic 0 has 41 references; a topic holds at most 40"},
      {"over 88 body lines",
       {{"a.txt", topic(0, "Zero", lines(89, "Words of a long topic."))}},
       {},
       "a.txt:1: topic 0 has 89 body lines; a page holds 88 below its title"},
      {"too few words",
       {{"a.txt", topic(0, "Zero", lines(4, "Too few words."))}},
       {},
       "a.txt:1: topic 0 has too little text (4 non-empty lines, 12 words; it needs 4 and 30)"},
      {"too few lines",
       {{"a.txt", topic(0, "Zero",
                        std::string(60, 'w') + "\n" + lines(2, "a b c d e f g h i j k l m n o"))}},
       {},
       "a.txt:1: topic 0 has too little text (3 non-empty lines"},
      {"no body at all",
       {{"a.txt", t0 + topic(1, "One", "")}},
       {},
       "a.txt:6: topic 1 has too little text (0 non-empty lines, 0 words"},
      {"a placeholder",
       {{"a.txt", topic(0, "Zero", FILLER + "More to come (TODO).\n")}},
       {},
       "a.txt:6: topic 0 holds the placeholder TODO"},
      {"a record over 6,180 bytes",
       {{"a.txt", topic(0, "Zero", lines(88, repeat("éx", 32)))}},
       {},
       "a.txt:1: topic 0 codes to "},
  };
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.what);
    HelpCheckOptions options;
    options.usedTopics = c.used;
    HelpCompileResult r = compileHelp(c.files, options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.file.empty());
    std::vector<std::string> errors = errorsOf(r);
    // A wrong number of errors ends the whole test, so the cases after it do not run. The message
    // shows the first and last error found.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + " / " + errors.back());
    EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << errors[0];
  }
}

// Errors are sorted by file name, then by line, and those without a place come last; b.txt is
// given first to prove it. A missing number is reported at the next higher topic that exists: 2 at
// topic 3 in a.txt, 0 at topic 1 in b.txt.
TEST(HelpCompiler, CollectsEveryErrorInSourceOrder) {
  const std::vector<HelpSourceFile> files = {
      {"b.txt", topic(1, "One", FILLER + std::string(70, 'w') + "\n")},
      {"a.txt", topic(3, "Three", "{x|9}\n" + FILLER + "tab\there\n")},
  };
  HelpCheckOptions options;
  options.usedTopics = {200};
  HelpCompileResult r = compileHelp(files, options);
  EXPECT_EQ(errorsOf(r),
            (std::vector<std::string>{
                "a.txt:1: topic 2 is missing: every number up to the highest, 3, must be defined",
                "a.txt:2: reference to topic 9, which is not defined",
                "a.txt:7: tab character (use spaces)",
                "b.txt:1: topic 0 is missing: every number up to the highest, 3, must be defined",
                "b.txt:6: line is 70 cells; at most 64",
                "topic 200 is opened by the program but has no text",
            }));
}

TEST(HelpCompiler, DraftTurnsMissingTopicsAndThinTextIntoWarnings) {
  const std::vector<HelpSourceFile> files = {
      {"a.txt",
       topic(0, "Zero", FILLER + "Later: {Two|2} and {Five|5}.\n") + topic(2, "Two", "TBD\n")}};
  HelpCheckOptions options;
  // One of each kind: 0 is defined, 1 lies in the gap below the highest topic, 2, and 7 lies past
  // it. Topic 7 only gives a warning and is not filled in, so the file ends with three topics.
  options.usedTopics = {0, 1, 7};
  options.allowMissing = true;
  HelpCompileResult r = compileHelp(files, options);
  // Warnings do not clear ok; only errors do.
  ASSERT_TRUE(r.ok);
  std::vector<std::string> warnings;
  for (const HelpDiagnostic& d : r.diagnostics) {
    EXPECT_TRUE(d.warning);
    warnings.push_back(formatHelpDiagnostic(d));
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "a.txt:6: warning: reference to topic 5, which is not defined",
                          "a.txt:7: warning: topic 2 has too little text (1 non-empty lines, 1 "
                          "words; it needs 4 and 30)",
                          "a.txt:7: warning: topic 1 is opened by the program but has no text",
                          "a.txt:8: warning: topic 2 holds the placeholder TBD",
                          "warning: topic 7 is opened by the program but has no text",
                      }));
  // The gap is filled so that every number up to the highest can be read.
  ASSERT_EQ(topicCount(r.file), 3u);
  ReadTopic gap = readTopic(r.file, 1);
  EXPECT_TRUE(gap.ok);
  // The filled-in topic is a title alone, without the empty line that follows a title when there
  // is a body.
  EXPECT_EQ(gap.page, (std::vector<std::string>{"Topic 1: not written yet"}));
  EXPECT_EQ(readTopic(r.file, 2).page, (std::vector<std::string>{"Two", "", "TBD"}));

  // Without the draft the same source fails, and a draft still refuses
  // what is simply wrong.
  options.allowMissing = false;
  EXPECT_FALSE(compileHelp(files, options).ok);
  options.allowMissing = true;
  // The single line of 65 cells is also too little text, but a draft only warns about that. The
  // line length is what makes it fail.
  EXPECT_FALSE(compileHelp({{"a.txt", topic(0, "Zero", std::string(65, 'w') + "\n")}}, options).ok);
}

TEST(HelpCompiler, NoSourceGivesAnEmptyHelpFile) {
  HelpCheckOptions options;
  options.allowMissing = true;
  // With no source topic 0 cannot exist, and only allowMissing keeps this from being an error.
  options.usedTopics = {0};
  HelpCompileResult r = compileHelp({}, options);
  ASSERT_TRUE(r.ok);
  // The header alone, with a topic count of 0. The size 4 is given because a string built without
  // it would stop before that last zero byte.
  EXPECT_EQ(r.file, std::string("\xEC\x03\x0F\x00", 4));
}

TEST(HelpCompiler, RefusesAFileLargerThanItsIndexCanAddress) {
  // Records of about 5,760 bytes each pass the 1 MiB the offsets can hold
  // long before topic 254.
  std::string source;
  // Each line has 64 cells and codes to about 96 bytes, so 60 lines stay below the limit for a
  // single record. 255 such records come to about 1.4 MB, and the limit is passed near the 183rd.
  // No topic breaks a rule of its own, which leaves the file size as the one error.
  for (int n = 0; n <= HELP_TOPIC_LIMIT; ++n)
    source += topic(n, "Big", lines(60, repeat("éx", 32)));
  HelpCompileResult r = compileHelp({{"big.txt", source}}, {});
  EXPECT_FALSE(r.ok);
  std::vector<std::string> errors = errorsOf(r);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("passes 1048575 bytes"), std::string::npos) << errors[0];
}

TEST(HelpCompiler, SameSourceSameFile) {
  HelpCompileResult first = compileHelp(SAMPLE, {});
  std::vector<HelpSourceFile> reversed(SAMPLE.rbegin(), SAMPLE.rend());
  HelpCompileResult second = compileHelp(reversed, {});
  // Two failed runs would both give an empty file and compare equal, so success is checked first.
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.file, second.file);
  // A second run on the same input in the same process, to show that nothing is carried over from
  // the runs before.
  EXPECT_EQ(compileHelp(SAMPLE, {}).file, first.file);
}

// The project's own help source: every topic the program opens reads back
// with real text.
TEST(HelpCompiler, ProjectHelpSourceHasEveryUsedTopic) {
  std::vector<HelpSourceFile> files;
  // The iterator gives files in no fixed order, which does not matter because the output does not
  // depend on it. It does not enter subdirectories, and it throws if the directory cannot be
  // opened.
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_HELP_SOURCE_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    // Binary mode keeps line ends and UTF-8 bytes as they are on disk.
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back(
        {entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  // Needed only for the call. Faults in the source are reported again by compileHelp below, though
  // not when the test is skipped.
  std::vector<HelpDiagnostic> parseFaults;
  if (parseHelpSources(files, &parseFaults).size() < 200)
    GTEST_SKIP() << "the help source is still being written";
  HelpCheckOptions options;
  options.usedTopics = usedHelpTopics();
  HelpCompileResult r = compileHelp(files, options);
  // Warnings count as failures here too. ADD_FAILURE does not stop the test, so all of them are
  // printed before ASSERT_TRUE ends it.
  for (const HelpDiagnostic& d : r.diagnostics) ADD_FAILURE() << formatHelpDiagnostic(d);
  ASSERT_TRUE(r.ok);
  for (int n : usedHelpTopics()) {
    SCOPED_TRACE("topic " + std::to_string(n));
    ReadTopic t = readTopic(r.file, size_t(n));
    ASSERT_TRUE(t.ok);
    // A title, an empty line and four lines of text. It has to be an ASSERT, because begin() + 2
    // below needs at least two lines to be valid.
    ASSERT_GE(t.page.size(), 6u);
    EXPECT_FALSE(t.page[0].empty());
    // Counting starts at the body, and empty lines between paragraphs do not count as text.
    EXPECT_GE(std::count_if(t.page.begin() + 2, t.page.end(),
                            [](const std::string& l) { return !l.empty(); }),
              HELP_MIN_TEXT_LINES);
  }
}

}  // namespace

// The printed form of a card, byte by byte: the heading, the text with its
// linkwords, the link lines, the margins and the page filling.
#include "tools/printing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/message_table.h"
#include "editor/settings.h"
#include "project/project.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "tools/print_settings.h"

namespace {

std::string link(char letter, const std::string& word, int card) {
  return std::string(1, char(linkCode(letter))) + word + "\x12" + ref(card);
}

// Lines ended by CR LF.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The settings a case starts from: the defaults without a configuration
// file, to a disk file.
struct Options {
  int bracket = 1, extension = 0, keepCtrl = 0;
  int header = 2, footer = 2, top = 0, left = 0, linesPerPage = 66;
};

struct Card {
  uint8_t kind = KIND_CARD;
  int number = 205, parent = HOMECARD, more = NO_CARD;
  std::vector<std::string> lines = {};
};

class FormatCard : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    cardLength = 3;
  }

  std::string format(const Card& c, const Options& o, int printer) {
    CardWindow& w = windows[0];
    clearWindow(0, 1);
    w.inUse = 1;
    w.kind = c.kind;
    w.cardNumber = int16_t(c.number);
    w.parentCard = int16_t(c.parent);
    w.hasMore = c.more != NO_CARD;
    w.moreCard = int16_t(c.more);
    std::strcpy(w.fileName, "NOTES");
    for (size_t i = 0; i < c.lines.size(); ++i)
      std::memcpy(w.lines[i], c.lines[i].data(), c.lines[i].size() + 1);
    bracketLinkwords = o.bracket;
    includeExtension = o.extension;
    keepCtrlCodes = o.keepCtrl;
    printHeader = o.header;
    printFooter = o.footer;
    printTopMargin = o.top;
    printLeftMargin = o.left;
    printLinesPerPage = o.linesPerPage;
    std::string out;
    formatCard(printer, 0, out);
    return out;
  }
};

TEST_F(FormatCard, CardsPrintAsHeadingTextAndLinkLines) {
  std::strcpy(homecardName, "SAFARI");
  std::strcpy(fullTitle, "");
  const std::string zoo = "Go to " + link('D', "help", 205) + " or " + link('N', "lion", 1) + ".";
  struct Case {
    const char* what;
    Card card;
    Options options;
    std::string printed;
  } cases[] = {
      {"a card: linkwords bracketed, a More entry after the links",
       {.number = 1234, .parent = 7, .more = 3, .lines = {zoo, "", "Tab\there"}},
       {},
       crlf({"Card 12\\34 (From 0\\7)", "", "", "Go to {help} or {lion}.", "", "Tab here", "", "",
             "D:help:2\\5    N:lion:0\\1    More:0\\3    ", "###"})},
      {"the Homecard by its name; without brackets, control codes kept",
       {.kind = KIND_HOME, .number = HOMECARD, .lines = {zoo, "Tab\there"}},
       {.bracket = 0, .keepCtrl = 1, .header = 0, .footer = 0},
       crlf({"Homelink for \"SAFARI\"", "Go to help or lion.", "Tab\there", "",
             "D:help:2\\5    N:lion:0\\1    ", "###"})},
      {"a link to the Homecard; no link lines without links; the extension",
       {.parent = HOMECARD, .lines = {link('C', "home", HOMECARD), "", "", "", "below"}},
       {.extension = 1, .header = 1, .footer = 1},
       crlf({"Card 2\\5 (From the Homelink)", "", "{home}", "", "", "", "below"}) +
           crlf(std::vector<std::string>(CARD_LINES - 5, "")) +
           crlf({"", "C:home:Homelink    ", "###"})},
      {"a plain file by its name",
       {.kind = KIND_PLAIN, .number = NO_CARD, .lines = {"text"}},
       {.header = 0},
       crlf({"\"NOTES\"", "text", "", "", "###"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(format(c.card, c.options, 0), c.printed);
  }
}

TEST_F(FormatCard, TheFullTitleNamesTheHomecard) {
  std::strcpy(fullTitle, "A Safari");
  EXPECT_EQ(format({.kind = KIND_HOME, .number = HOMECARD}, {.header = 0}, 0),
            crlf({"Homelink for \"A Safari\"", "", "", "", "###"}));
}

// Entries fill lines of 70; one that fills a line exactly has no spaces
// after it, and one longer than a line stands on a line of its own.
TEST_F(FormatCard, LinkEntriesOfAnyLengthShareLinesOfSeventy) {
  const std::string a(24, 'a'), b(24, 'b'), c(24, 'c'), d(64, 'd'), e(76, 'e');
  Card card = {.number = 5,
               .lines = {link('D', a, 1) + link('D', b, 1) + link('D', c, 1), link('G', d, 1),
                         link('A', e, 1) + link('N', "x", 1)}};
  std::string printed = format(card, {.header = 0, .footer = 0}, 0);
  std::string links = printed.substr(printed.find("\r\nD:") + 2);
  EXPECT_EQ(links, crlf({"D:" + a + ":0\\1    D:" + b + ":0\\1    ", "D:" + c + ":0\\1    ",
                         "G:" + d + ":0\\1", "A:" + e + ":0\\1", "N:x:0\\1    ", "###"}));
}

// On the printer: the top margin, the left margin before every line that
// has text, and empty lines to the end of the page; with 0 lines per page
// nothing is added, and a card longer than a page is not broken.
TEST_F(FormatCard, ThePrinterGetsMarginsAndWholePages) {
  Card card = {.lines = {"one " + link('D', "two", 1), "", "three"}};
  const std::string body = crlf({"", "", "   Card 2\\5 (From the Homelink)", "", "   one {two}", "",
                                 "   three", "", "   D:two:0\\1    "});
  EXPECT_EQ(format(card, {.header = 1, .footer = 1, .top = 2, .left = 3, .linesPerPage = 12}, 1),
            body + "\r\n\r\n\r\n");
  EXPECT_EQ(format(card, {.header = 1, .footer = 1, .top = 2, .left = 3, .linesPerPage = 0}, 1),
            body);
  EXPECT_EQ(format(card, {.header = 1, .footer = 1, .top = 2, .left = 3, .linesPerPage = 5}, 1),
            body);
}

TEST(PrintingPieces, SetupStringBytesAndPrinterMessages) {
  EXPECT_EQ(setupStringBytes("27,48"), std::string("\x1B\x30"));
  EXPECT_EQ(setupStringBytes("27,,300,1234"), std::string("\x1B\x2C\x7B", 3));
  EXPECT_EQ(setupStringBytes(""), "");
  EXPECT_EQ(printerErrorMessage(PRINTER_TIMEOUT), MSG_PRINTER_TIMEOUT);
  EXPECT_EQ(printerErrorMessage(PRINTER_OUT_OF_PAPER), MSG_OUT_OF_PAPER);
  EXPECT_EQ(printerErrorMessage(PRINTER_IO_ERROR), MSG_PRINTER_ERROR);
  EXPECT_EQ(printerErrorMessage(PRINTER_TIMEOUT | PRINTER_OUT_OF_PAPER), MSG_PRINTER_ERROR);
}

}  // namespace

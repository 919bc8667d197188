// Printing on a running editor: Alt-F2 and the Print menu, to a disk file
// (appended to, or made afresh for All Cards) and to the printer, a test
// print command that keeps what it is given; the printer's errors and
// retries; the set-up string and its box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "editor/main_loop.h"
#include "editor/settings.h"
#include "platform/headless/headless.h"
#include "project/project_list.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "tools/print_settings.h"
#include "tools/printing.h"

namespace {

namespace fs = std::filesystem;

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::string door(const std::string& word, int n) { return "\x16" + word + "\x12" + ref(n); }

// The printed cards with the defaults but 3 lines a card, to a disk file.
const std::string HOME_PRINTED =
    crlf({"Homelink for \"SAFARI\"", "", "",
          "Visit the {lion}, the {yak}, the " + std::string("\x82") + "lan.", "", "", "", "",
          "D:lion:0\\1    D:yak:2\\5    ", "###"});
const std::string LION_PRINTED =
    crlf({"Card 0\\1 (From the Homelink)", "", "", "Lion", "", "", "###"});
const std::string YAK_PRINTED =
    crlf({"Card 2\\5 (From the Homelink)", "", "", "Yak", "", "", "###"});

class PrintCommands : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fs::create_directories(dir / "SAFARI_" / "D1");
    fs::create_directories(dir / "SAFARI_" / "D3");
    writeFile("SAFARI", cardFile({.kind = KIND_HOME,
                                  .projectDir = "SAFARI_",
                                  .lines = {"Visit the " + door("lion", 1) + ", the " +
                                            door("yak", 205) + ", the \x82lan."}}));
    writeFile("SAFARI_/D1/LION.001", cardFile({.lines = {"Lion"}}));
    writeFile("SAFARI_/D3/YAK.05P", cardFile({.lines = {"Yak"}}));
    clearProjectList();
    for (int card : {1, 2, 205}) listAdd(card);
    writeFile("SAFARI.LST", encodeListFile());
    unsetenv("CORVANE_PRINTER");
  }
  void TearDown() override {
    unsetenv("CORVANE_PRINTER");
    ScenarioTest::TearDown();
  }

  // The editor on the Homecard, the print options set for the tests.
  void start() {
    ASSERT_TRUE(run({"SAFARI"}, "<Wait 20>").idle);
    cardLength = 3;
    includeExtension = 0;
    std::strcpy(printFileName, "OUT.TXT");
    printToPrinter = 0;
  }

  // A print command that appends its input to JOBS, or (failing) only
  // counts its runs in RUNS and fails.
  void printCommand(bool failing) {
    std::string script = failing ? "#!/bin/sh\necho run >> RUNS\nexit 1\n"
                                 : "#!/bin/sh\ncat >> JOBS\necho '<end>' >> JOBS\n";
    writeFile("print.sh", script);
    fs::permissions(dir / "print.sh", fs::perms::owner_all);
    setenv("CORVANE_PRINTER", (dir / "print.sh").c_str(), 1);
  }

  bool fileThere(const char* name) { return fs::exists(dir / name); }
};

// Alt-F2 asks once in a run whether the options are set, then adds the
// card to the end of the file each time.
TEST_F(PrintCommands, AltF2AppendsTheCardToTheDiskFile) {
  start();
  writeFile("OUT.TXT", "before\r\n");
  keys("<Alt-F2><Wait 1>y<Alt-F2>");
  ASSERT_TRUE(runUntilIdle([] { mainLoop(); }));
  EXPECT_TRUE(shown("Have you set all your options on the Print Menus?"));
  EXPECT_EQ(readFile("OUT.TXT"), "before\r\n" + HOME_PRINTED + HOME_PRINTED);
}

// All Cards: the Homecard, then the listed cards in order, in a file made
// afresh; a listed card without a file is reported and passed over on Yes.
TEST_F(PrintCommands, AllCardsToDiskGoThroughTheList) {
  start();
  writeFile("OUT.TXT", "old");
  printAllCards = 1;
  keys("<Wait 1>y<Wait 1><Enter><Wait 1>y");
  runUntilIdle([] { printFromMenu(); });
  EXPECT_TRUE(shown("Overwrite existing file of that name?"));
  EXPECT_TRUE(shown("Unable to find file with this extension: 002"));
  EXPECT_TRUE(shown("Continue anyway?"));
  EXPECT_EQ(readFile("OUT.TXT"), HOME_PRINTED + LION_PRINTED + YAK_PRINTED);
  EXPECT_EQ(windows[1].inUse, 0) << "the scratch window is cleared again";
}

TEST_F(PrintCommands, AllCardsLeaveAFileAloneOnNoAndStopOnNo) {
  start();
  writeFile("OUT.TXT", "old");
  printAllCards = 1;
  keys("<Wait 1>n");
  runUntilIdle([] { printFromMenu(); });
  EXPECT_EQ(readFile("OUT.TXT"), "old");
  // No to "Continue anyway?" ends the file after the cards before.
  keys("<Wait 1>y<Wait 1><Enter><Wait 1>n");
  runUntilIdle([] { printFromMenu(); });
  EXPECT_EQ(readFile("OUT.TXT"), HOME_PRINTED + LION_PRINTED);
}

// The printer gets one job a card: without a set-up string as UTF-8 text,
// with one the set-up bytes and the text in code page 437; after each card
// of All Cards the delay in timer ticks.
TEST_F(PrintCommands, ThePrinterGetsOneJobACard) {
  start();
  printCommand(false);
  printToPrinter = 1;
  runUntilIdle([] { printToPrinterPort(1); });
  // 9 lines on the page, filled to 66.
  std::string page =
      crlf({"Homelink for \"SAFARI\"", "", "", "Visit the {lion}, the {yak}, the \xC3\xA9lan.", "",
            "", "", "", "D:lion:0\\1    D:yak:2\\5    "}) +
      crlf(std::vector<std::string>(66 - 9, ""));
  EXPECT_EQ(readFile("JOBS"), page + "<end>\n");

  fs::remove(dir / "JOBS");
  std::strcpy(printerSetup, "27,48");
  printAllCards = 1;
  printDelaySeconds = 18;
  uint64_t before = headlessClockUs();
  // Each card's delay passes before the next key is read.
  keys("<Wait 100><Enter><Wait 5>y");
  runUntilIdle([] { printFromMenu(); });
  std::string jobs = readFile("JOBS");
  EXPECT_EQ(jobs.substr(0, 3),
            "\x1B"
            "0H");
  EXPECT_NE(jobs.find("the \x82lan."), std::string::npos);
  size_t count = 0;
  for (size_t at = 0; (at = jobs.find("\x1B"
                                      "0",
                                      at)) != std::string::npos;
       ++at)
    ++count;
  EXPECT_EQ(count, 3u) << "the set-up bytes start each of the three jobs";
  // The keys came 105 ticks on; the last card's delay follows them.
  EXPECT_GE(headlessClockUs() - before, uint64_t((105 + 18) * 1000000 / 18.2 * 0.99));
}

// A print command that fails is the printer error: Yes sends the card
// again, No stops. A command that cannot be found is a printer that is
// not ready: before a card the same question, with a set-up string
// "Printer not ready" and nothing printed.
TEST_F(PrintCommands, PrinterErrorsAskToTryAgain) {
  start();
  printCommand(true);
  printToPrinter = 1;
  keys("<Wait 1>y<Wait 1>n");
  runUntilIdle([] { printToPrinterPort(1); });
  EXPECT_TRUE(shown("Undetermined printer error.  Try again?"));
  EXPECT_EQ(readFile("RUNS"), "run\nrun\n");

  setenv("CORVANE_PRINTER", (dir / "missing").c_str(), 1);
  keys("<Wait 1>n");
  runUntilIdle([] { printToPrinterPort(1); });
  EXPECT_EQ(readFile("RUNS"), "run\nrun\n");
  std::strcpy(printerSetup, "27");
  keys("<Wait 1><Enter>");
  runUntilIdle([] { printToPrinterPort(1); });
  EXPECT_TRUE(shown("Printer not ready"));
}

// The set-up string box: characters other than digits and commas are
// refused and editing goes on; F10 takes both fields, Esc nothing.
TEST_F(PrintCommands, TheSetupStringBoxTakesDigitsAndCommasOnly) {
  start();
  keys("<Alt-F>pos<Wait 1>27,x<F10><Wait 1><Enter><End><Backspace>48<F10>");
  ASSERT_TRUE(runUntilIdle([] { mainLoop(); }));
  EXPECT_TRUE(shown("Setup String  (Example: 27,48,112...)"));
  EXPECT_TRUE(shown("Contains illegal characters"));
  EXPECT_STREQ(printerSetup, "27,48");
  keys("s9<Esc>");
  ASSERT_TRUE(runUntilIdle([] { mainLoop(); }));
  EXPECT_STREQ(printerSetup, "27,48");
}

}  // namespace

// The program's own help file in use: F1 on every menu item and in the
// boxes that offer help opens the viewer on that item's topic, and the
// topic has its title and text.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/hooks.h"
#include "platform/headless/headless.h"
#include "project/text_coding.h"
#include "support/card_fixture.h"
#include "support/menu_openers.h"
#include "support/scenario.h"
#include "ui/help_topics.h"
#include "ui/help_viewer.h"
#include "ui/menu_tables.h"
#include "ui/rooms.h"

// The help file the build compiled; the build names it.
#ifndef CORVANE_BUILT_HELP_FILE
#define CORVANE_BUILT_HELP_FILE ""
#endif

namespace {

std::string builtHelpFile() {
  std::ifstream in(CORVANE_BUILT_HELP_FILE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every topic's page lines, read with the viewer's own parsers.
std::vector<std::vector<std::string>> pagesOf(const std::string& file) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
  std::vector<uint32_t> offsets;
  std::vector<uint16_t> lineCounts;
  std::vector<std::vector<std::string>> pages;
  if (!parseHelpIndex(bytes, int(std::min<size_t>(file.size(), 1028)), &offsets, &lineCounts))
    return pages;
  for (size_t i = 0; i < offsets.size(); ++i) {
    size_t end = i + 1 < offsets.size() ? offsets[i + 1] : file.size();
    HelpTopicRecord record;
    std::vector<uint8_t> area(EXPAND_AREA_SIZE, 0);
    std::vector<std::string> page;
    int n = int(std::min<size_t>(end - offsets[i], HELP_RECORD_LIMIT));
    if (parseHelpTopic(bytes + offsets[i], n, lineCounts[i], &record) &&
        decodeText(bytes + offsets[i] + record.textOffset, record.textLength, HELP_TEXT_WIDTH,
                   area.data(), EXPAND_AREA_SIZE) == DECODE_DONE) {
      for (int l = 0; l < lineCounts[i]; ++l)
        page.push_back(
            std::string(reinterpret_cast<const char*>(area.data()) + 64 * l,
                        strnlen(reinterpret_cast<const char*>(area.data()) + 64 * l, 64)));
    }
    pages.push_back(page);
  }
  return pages;
}

std::vector<int> asked;  // the topics help was opened on, in order

class HelpContexts : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    file = builtHelpFile();
    pages = pagesOf(file);
    if (pages.size() <= size_t(TOPIC_MARK_CHOOSER)) GTEST_SKIP() << "the help text is not complete";
  }

  // Runs `script` (each F1 in it followed by a wait and Esc) and checks
  // that every viewer shown had the title of the topic asked for.
  void expectTopicsShown(const std::string& script, bool homecard, bool answerListPrompt = true) {
    writeFile("CV.HLP", file);
    if (homecard) {
      writeFile("ZOO", cardFile({.kind = KIND_HOME, .projectDir = "ZOO_"}));
    }
    headlessReset();
    registerRooms();
    asked.clear();
    editorHooks.showHelp = [](int topic) {
      asked.push_back(topic);
      showHelp(topic);
    };
    run(homecard ? std::vector<std::string>{"ZOO"} : std::vector<std::string>{},
        std::string("<Wait 20>") + (homecard && answerListPrompt ? "<Esc>" : "") + script);
    std::vector<std::string> shown;
    for (const auto& frame : headlessFrames()) {
      if (cellsOf(frame, 4).substr(36, 8) != "\xB5 HELP \xC6") continue;
      std::string title = cellsOf(frame, 6).substr(9, 64);
      title.erase(title.find_last_not_of(' ') + 1);
      if (shown.empty() || shown.back() != title) shown.push_back(title);
    }
    std::vector<std::string> wanted;
    for (int topic : asked) {
      ASSERT_LT(size_t(topic), pages.size());
      const std::vector<std::string>& page = pages[size_t(topic)];
      ASSERT_GE(page.size(), 6u) << "topic " << topic << " has too little text";
      std::string title = page[0];
      if (wanted.empty() || wanted.back() != title) wanted.push_back(title);
    }
    EXPECT_EQ(shown, wanted);
  }

  // A row of a frame as code page 437 bytes, one a column.
  static std::string cellsOf(const std::vector<uint16_t>& frame, int row) {
    std::string out;
    for (int c = 0; c < 80; ++c) out += char(uint8_t(frame[size_t(row * 80 + c)]));
    return out;
  }

  std::string file;
  std::vector<std::vector<std::string>> pages;
};

TEST_F(HelpContexts, EveryMenuItem) {
  for (const MenuOpener& c : menuOpeners) {
    SCOPED_TRACE(c.keys);
    std::string script = c.keys;
    for (int i = 0; i < menus[c.menu].itemCount; ++i) script += "<Down><F1><Wait 1><Esc>";
    expectTopicsShown(script, c.homecard);
    EXPECT_EQ(asked.size(), size_t(menus[c.menu].itemCount));
  }
}

// The fields and prompts that offer help, and F1 in the editor itself.
TEST_F(HelpContexts, BoxesAndTheEditor) {
  struct Case {
    const char* script;
    bool homecard;
    int topic;
  } cases[] = {
      {"<Alt-O>a<F1>", false, TOPIC_TABS_FIELD},
      {"<Alt-O>l<F1>", false, TOPIC_MARGIN_FIELD},
      {"<Alt-E>s<F1>", false, TOPIC_SLIDE_AMOUNT},
      {"<Alt-W>t<F1>", false, TOPIC_WINDOW_NUMBER_FIELD},
      {"<Alt-T>l<F1>", false, TOPIC_LIST_WINDOW},
      {"<Alt-S>f<F1>", false, TOPIC_FIND_TEXT},
      {"<Alt-S>r<F1>", false, TOPIC_REPLACE_TEXT},
      {"<Alt-P>t<F1>", false, TOPIC_FULL_TITLE},
      {"<Alt-P>k<F1>", false, TOPIC_KEYNAME},
      {"<Alt-F>pf<F1>", false, TOPIC_PRINT_FILE_NAME},
      {"<Alt-F>pop<F1>", false, TOPIC_PRINT_OPTIONS},
      {"<Alt-F>n<F1>", false, TOPIC_NEW_PROJECT},
      {"<Alt-F>a<F1>", false, TOPIC_FILE_NAME},
      {"<F1>", false, TOPIC_CONTENTS},
      {"x<Alt-F4><F1>", false, TOPIC_SAVE_CHANGES},
      {"<Alt-K><F1>", true, TOPIC_KEYNAME},
      {"<Alt-J><F1>", true, TOPIC_CHECK_PROJECT},
      {"<Alt-J>h", true, TOPIC_CHECK_PROJECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    expectTopicsShown(std::string(c.script) + "<Wait 1><Esc>", c.homecard);
    EXPECT_EQ(asked, std::vector<int>{c.topic});
  }
  // The question a Homecard without its list asks at start-up.
  expectTopicsShown("<F1><Wait 1><Esc>", true, false);
  EXPECT_EQ(asked, std::vector<int>{TOPIC_LIST_MISSING});
}

// Every topic the program opens has a page of real text.
TEST_F(HelpContexts, EveryUsedTopicHasText) {
  for (int topic : usedHelpTopics()) {
    ASSERT_LT(size_t(topic), pages.size());
    const std::vector<std::string>& page = pages[size_t(topic)];
    int filled = 0;
    for (size_t l = 2; l < page.size(); ++l)
      filled += page[l].find_first_not_of(' ') != std::string::npos;
    EXPECT_GE(filled, 4) << "topic " << topic;
  }
}

}  // namespace

// The DOS shell service with the headless backend: what would run, the
// terminal handed back around it, and the editor as it was afterwards.
#include "tools/shell.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "platform/child.h"
#include "project/project.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"

namespace {

// Keeps an environment variable as it was before the test.
struct SavedVariable {
  std::string name;
  bool had;
  std::string value;
  explicit SavedVariable(const char* n) : name(n), had(std::getenv(n) != nullptr) {
    if (had) value = std::getenv(n);
  }
  ~SavedVariable() {
    if (had)
      setenv(name.c_str(), value.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

class Shell : public ScenarioTest {
 protected:
  SavedVariable comspec{"COMSPEC"}, shell{"SHELL"};
};

// The interpreter is $COMSPEC, else $SHELL, else /bin/sh.
TEST_F(Shell, InterpreterComesFromTheEnvironment) {
  const struct {
    const char *comspec, *shell, *expected;
  } cases[] = {
      {"/bin/dash", "/bin/bash", "/bin/dash"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "", "/bin/sh"},
      {nullptr, nullptr, "/bin/sh"},
  };
  for (const auto& c : cases) {
    for (auto [name, value] : {std::pair{"COMSPEC", c.comspec}, std::pair{"SHELL", c.shell}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    EXPECT_EQ(commandInterpreter(), c.expected);
  }
}

void leaveForSubdirectory() { std::filesystem::current_path("sub"); }

// File, DOS Shell: the interpreter runs without a path search, as its own
// first argument, with the terminal handed back and the farewell written;
// the directory the writer moved to in it is left again, and the card,
// unsaved, and its window are as they were.
TEST_F(Shell, DosShellFromTheFileMenu) {
  setenv("COMSPEC", "/bin/sh", 1);
  std::filesystem::create_directory(dir / "sub");
  writeFile("notes", "Lions sleep\n");
  headlessSetChildAction(leaveForSubdirectory);
  RunResult r = run({"notes"}, "<Wait 20>X<Alt-2><Alt-1><Alt-F>d");
  ASSERT_TRUE(r.idle);
  ASSERT_EQ(headlessChildren().size(), 1u);
  const HeadlessChild& c = headlessChildren()[0];
  EXPECT_EQ(c.program, "/bin/sh");
  EXPECT_EQ(c.args, std::vector<std::string>{"/bin/sh"});
  EXPECT_FALSE(c.search);
  EXPECT_TRUE(c.terminalReleased);
  EXPECT_EQ(c.directory, std::filesystem::canonical(dir).string());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir)) << "directory back";
  EXPECT_NE(headlessConsoleText().find("\n\nTo return to Corvane, use DOS command EXIT\r\n\n"),
            std::string::npos);
  EXPECT_EQ(currentWindow, 0);
  EXPECT_EQ(windows[0].modified, 1);
  EXPECT_EQ(readFile("notes"), "Lions sleep\n");
  EXPECT_EQ(screenRow(1).substr(0, 13), "XLions sleep ");
  EXPECT_TRUE(headlessTerminalTaken());
}

// An interpreter that cannot be run: message 96 with nothing after the
// colon, and the card back after the key that closes it.
TEST_F(Shell, MissingInterpreterIsReported) {
  setenv("COMSPEC", "/nonexistent/shell", 1);
  writeFile("notes", "Lions sleep\n");
  RunResult r = run({"notes"}, "<Wait 20><Alt-F>d<Wait 5><Enter>");
  ASSERT_TRUE(r.idle);
  ASSERT_EQ(headlessChildren().size(), 1u);
  EXPECT_FALSE(headlessChildren()[0].found);
  EXPECT_TRUE(shown("Unable to find or execute:"));
  EXPECT_EQ(screenRow(1).substr(0, 12), "Lions sleep ");
  EXPECT_TRUE(headlessTerminalTaken());
}

// The Homecard ZOO and its Command card Cmd.000 holding `lines` after the
// template, open in window 1 through the project file.
class AltG : public Shell {
 protected:
  void commandCard(const std::vector<std::string>& lines) {
    std::filesystem::create_directories(dir / "ZOO_" / "D1");
    writeFile("ZOO", cardFile({.kind = KIND_HOME,
                               .projectDir = "ZOO_",
                               .lines = {"\x17"
                                         "Cmd\x12" +
                                         ref(0)}}));
    std::vector<std::string> all = {";  <F1> Help on commands",
                                    ";  <Alt-G> performs command at cursor", ";"};
    all.insert(all.end(), lines.begin(), lines.end());
    writeFile("ZOO_/D1/Cmd.000",
              cardFile({.kind = KIND_COMMAND, .locked = true, .keyname = "Cmd", .lines = all}));
    writeFile("ZOO.PRJ", std::string("\xEC\x03\x1D \x07ZOO_ \x08\x01 \x09\x01ZOO_\\D1\\Cmd.000 "));
  }
};

// Alt-G on the command at the cursor (line 3, the first after the
// template): what RUN and RUNBAT hand to the run service.
TEST_F(AltG, RunAndRunbatLines) {
  setenv("COMSPEC", "/bin/sh", 1);
  const struct {
    const char* line;
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {"RUNBAT echo hi > f", "/bin/sh", {"/bin/sh", "-c", "echo hi > f"}},
      {"RUN /bin/echo a  b", "/bin/echo", {"/bin/echo", "a", "b"}},
      {"RUNX echo", "echo", {"echo"}},
      {"RUN /bin/echo 1 2 3 4 5 6 7 8 9 10 11 12",
       "/bin/echo",
       {"/bin/echo", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    headlessReset();
    commandCard({c.line});
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Down><Down><Down><Alt-G>").idle);
    ASSERT_EQ(headlessChildren().size(), 1u);
    const HeadlessChild& child = headlessChildren()[0];
    EXPECT_EQ(child.program, c.program);
    EXPECT_EQ(child.args, c.args);
    EXPECT_TRUE(child.search);
    EXPECT_TRUE(child.terminalReleased);
    EXPECT_EQ(headlessConsoleText().find("To return"), std::string::npos) << "no farewell";
    EXPECT_EQ(screenRow(4).substr(0, std::strlen(c.line)), c.line) << "the card back";
  }
}

// What Alt-G says or does on lines that run nothing here, and PLAY.
TEST_F(AltG, OtherLines) {
  const struct {
    std::vector<std::string> lines;
    const char* message;  // null: none
    int beeps;
    std::vector<int> hz;
  } cases[] = {
      {{"RUN nosuchprogram_q7"}, "Unable to find or execute: nosuchprogram_q7", 0, {}},
      {{"RANDOM ALL"}, "This command cannot be run in CV.EXE", 0, {}},
      {{"RUNBAT "}, "Invalid command", 0, {}},
      {{"RUN"}, "Invalid command", 0, {}},
      {{"HELLO"}, "Invalid command", 0, {}},
      {{"; a comment"}, nullptr, 1, {}},
      {{"PLAY(C D,", "E)"}, nullptr, 0, {523, 587, 659}},
      {{"", "PLAY(O3A)"}, nullptr, 0, {440}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    headlessReset();
    commandCard(c.lines);
    ASSERT_TRUE(run({"ZOO"}, "<Wait 20><Esc><Down><Down><Down><Alt-G><Wait 100>").idle);
    if (c.message) {
      EXPECT_TRUE(shown(c.message));
    }
    EXPECT_EQ(headlessBeeps(), c.beeps);
    std::vector<int> hz;
    for (const HeadlessTone& t : headlessTones()) hz.push_back(t.hz);
    EXPECT_EQ(hz, c.hz);
  }
}

// Alt-G on a card of another kind only beeps.
TEST_F(AltG, OtherCardsBeep) {
  writeFile("notes", "RUN /bin/echo\n");
  ASSERT_TRUE(run({"notes"}, "<Wait 20><Alt-G>").idle);
  EXPECT_EQ(headlessBeeps(), 1);
  EXPECT_TRUE(headlessChildren().empty());
}

}  // namespace

// The DOS shell service with the headless backend: what would run, the
// terminal handed back around it, and the editor as it was afterwards.
#include "tools/shell.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/card_window.h"
#include "platform/child.h"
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

}  // namespace

// FileView on files built for its edges: line ends of every kind, long
// lines, tabs, a long file's end, a match across two pieces of the
// search, and rows marked into the paste buffer.
#include "tools/fileview.h"

#include <cstring>
#include <string>
#include <vector>

#include "blocks/paste_buffer.h"
#include "editor/block_mark.h"
#include "editor/colours.h"
#include "support/scenario.h"
#include "tools/fileview_settings.h"
#include "tools/search_settings.h"

namespace {

class FileView : public ScenarioTest {
 protected:
  // Opens `name` in FileView and plays `keys`: true when the view is
  // left waiting for more.
  bool view(const std::string& name, const std::string& keys) {
    startPlatform(name + "<Ctrl-Enter><Enter>" + keys);
    return runUntilIdle([] { runFileView(); });
  }
  // The text rows 1-23, trailing blanks dropped.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int r = 1; r <= VIEW_ROWS; ++r) {
      std::string s = rowCells(r);
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back(s);
    }
    return out;
  }
};

std::string lines(int from, int to) {
  std::string s;
  char line[16];
  for (int i = from; i <= to; ++i) {
    std::snprintf(line, sizeof line, "L%05d\n", i);
    s += line;
  }
  return s;
}

TEST_F(FileView, RowsOfEveryKindOfLine) {
  std::string a80(80, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    int tabs;
    std::vector<std::string> shown;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", 0, {"one", "two", ""}},
      {"LF only, no final line end", "one\ntwo", 0, {"one", "two", ""}},
      {"a lone CR", "one\rtwo\r\rthree", 0, {"one", "two", "", "three"}},
      {"80 characters take one row", a80 + "\r\nx", 0, {a80, "x", ""}},
      {"81 characters take two", a80 + "b\r\nx", 0, {a80, "b", "x"}},
      {"tabs vanish at first",
       "a\tb\x01"
       "c",
       0,
       {"abc"}},
      {"a tab expanded", "a\tb", 4, {"a    b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("EDGE.TXT", c.bytes);
    startPlatform("");
    fileViewTabExpansion = c.tabs;
    keys("EDGE.TXT<Enter>");
    ASSERT_TRUE(runUntilIdle([] { runFileView(); }));
    std::vector<std::string> shown = rows();
    for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(shown[i], c.shown[i]) << "row " << i + 1;
    closeFileView();
  }
}

TEST_F(FileView, LongFilePaging) {
  writeFile("LONG.TXT", lines(1, 70000));
  struct Case {
    const char* keys;
    const char* first;
    const char* last;
    const char* percent;
  } cases[] = {
      {"", "L00001", "L00023", "  1%"},
      {"<End>", "L69978", "L70000", "100%"},
      {"<End><PgUp>", "L69955", "L69977", " 99%"},
      {"<End><Up><Up>", "L69976", "L69998", " 99%"},
      {"<End><Home>", "L00001", "L00023", "  1%"},
      {"<PgDn><PgDn><Down>", "L00048", "L00070", "  1%"},
      {"<End>e<PgDn><Down>t", "L00001", "L00023", "  1%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(view("LONG.TXT", c.keys));
    EXPECT_EQ(rows().front(), c.first);
    EXPECT_EQ(rows().back(), c.last);
    EXPECT_EQ(rowCells(0).substr(75, 4), c.percent);
    closeFileView();
  }
}

TEST_F(FileView, StatusLines) {
  writeFile("SHORT.TXT", "text\n");
  ASSERT_TRUE(view("SHORT.TXT", ""));
  EXPECT_EQ(rowCells(0).substr(0, 21), "Esc:Menu \xB3 FileView \xB3");
  EXPECT_EQ(rowCells(0).substr(43, 11), "\"SHORT.TXT\"");
  EXPECT_EQ(
      rowCells(24).substr(27, 52),
      "\xB3 Close \xB3 Top \xB3 End \xB3  \x1E  \xB3  \x1F  \xB3  \x18  \xB3  \x19  \xB3 Return");
  EXPECT_EQ(attrAt(24, 29), uint8_t(colour(COLOUR_STATUSBAR_HILITE) >> 8));
}

TEST_F(FileView, SearchFindsAMatchAcrossPieces) {
  // The search reads 6,180 bytes at a time: the match ends on the first
  // piece's last byte but one, far below the first page, in a file beyond
  // the held part.
  std::string bytes = lines(1, 1029);  // 7 bytes a line: 7,203 bytes
  bytes.replace(6175, 6, "NEEDLE");
  bytes += lines(1030, 9000);
  writeFile("HAY.TXT", bytes);
  startPlatform("HAY.TXT<Enter><KP+>");
  std::strcpy(findText, "needle");
  ASSERT_TRUE(runUntilIdle([] { runFileView(); }));
  int found = 0;
  for (int r = 1; r <= VIEW_ROWS; ++r) {
    if (rowCells(r).find("NEEDLE") == std::string::npos) continue;
    found = r;
    EXPECT_EQ(attrAt(r, 0), uint8_t(colour(COLOUR_TEXT_BEING_MARKED) >> 8));
  }
  EXPECT_EQ(found, 12);
  // Further on there is none: the page stays, the message says so.
  keys("<KP+>");
  ASSERT_TRUE(runUntilIdle([] { runFileView(); }));
  EXPECT_TRUE(shown("Not found"));
}

TEST_F(FileView, MarkedRowsGoToThePasteBuffer) {
  writeFile("ROWS.TXT", "alpha   \nbeta\n\tgamma\ndelta\n");
  EXPECT_FALSE(view("ROWS.TXT", "<Down><Enter><Down><Down><Enter><PgDn>R"));
  EXPECT_EQ(blockMark.state, 2);
  EXPECT_EQ(blockMark.window, -1);
  EXPECT_EQ(blockMark.lineMode, 1);
  EXPECT_EQ(blockMark.lineCount, 3);
  ASSERT_EQ(blockLines.lineCount, 3);
  EXPECT_EQ(blockLines.lineMode, 1);
  const char* expected[] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(reinterpret_cast<const char*>(blockLines.lines[i]), expected[i]);
  EXPECT_TRUE(fileViewOpen());
}

TEST_F(FileView, ReturnKeepsTheViewAndCloseLetsItGo) {
  writeFile("LONG.TXT", lines(1, 100));
  EXPECT_FALSE(view("LONG.TXT", "<PgDn>r"));
  EXPECT_TRUE(fileViewOpen());
  keys("");
  ASSERT_TRUE(runUntilIdle([] { runFileView(); }));
  EXPECT_EQ(rows().front(), "L00024");
  keys("c");
  EXPECT_FALSE(runUntilIdle([] { runFileView(); }));
  EXPECT_FALSE(fileViewOpen());
  ASSERT_TRUE(runUntilIdle([] { runFileView(); }));
  EXPECT_EQ(rowCells(8).substr(33, 13), "File to View:");
}

}  // namespace

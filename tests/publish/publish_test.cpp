// Publish on a small project: the pages and their names, linkwords as
// links, a Note shown on its page, the navigation bar, the map and the
// search index; an existing directory is replaced only when a publish
// made it.
#include "publish/publish.h"

#include <filesystem>
#include <map>
#include <string>

#include "editor/card_file.h"
#include "editor/colours.h"
#include "support/card_fixture.h"
#include "support/card_text.h"
#include "support/scenario.h"
#include "ui/configuration.h"

namespace {

using Bytes = std::string;

Bytes link(uint8_t code, const char* word, int target) {
  return Bytes(1, char(code)) + word + char(LINK_END) + ref(target);
}

class Publish : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    startPlatform("");
    CardFixture home{.kind = KIND_HOME,
                     .more = 2,
                     .projectDir = "TOUR_",
                     .lines = {"Go " + link(LINK_DOOR, "in", 0) + " & see " +
                               link(LINK_NOTE, "why", 1) + " \x82t\xe9"}};
    writeFile("TOUR", cardFile(home));
    std::filesystem::create_directories(dir / "TOUR_" / "D1");
    writeFile("TOUR_/D1/in.000",
              cardFile({.keyname = "in", .lines = {"Back " + link(LINK_CROSS, "home", HOMECARD)}}));
    writeFile("TOUR_/D1/why.001", cardFile({.keyname = "why", .lines = {"Because <so>."}}));
    writeFile("TOUR_/D1/_more.002", cardFile({.keyname = "More", .lines = {"The end."}}));
    writeFile("TOUR_/D1/lost.003", cardFile({.keyname = "lost"}));
  }

  std::map<std::string, std::string> site() {
    ScannedProject p;
    std::string failure;
    EXPECT_EQ(scanProject("TOUR", p, &failure), 1);
    std::map<std::string, std::string> out;
    for (const SiteFile& f : buildSite(p)) out[f.name] = f.bytes;
    return out;
  }
};

TEST_F(Publish, EachReachedCardIsAPageWithItsLinksNotesAndBar) {
  auto files = site();
  std::string names;
  for (const auto& [name, bytes] : files) names += name + " ";
  EXPECT_EQ(names,
            ".corvane-site card-000.html card-001.html card-002.html home.html index.html "
            "search-index.js search.html search.js style.css ");
  const std::string& home = files["home.html"];
  EXPECT_NE(home.find("<nav><a href=\"home.html\">Home</a><a class=\"more\" "
                      "href=\"card-002.html\" rel=\"next\">More</a><a href=\"index.html\">Map</a>"
                      "<a href=\"search.html\">Search</a></nav>"),
            std::string::npos);
  EXPECT_NE(home.find("<pre>Go <a class=\"door\" href=\"card-000.html\">in</a> &amp; see <a "
                      "class=\"notelink\" href=\"#note-1\">why</a> \xc3\xa9t\xce\x98\n</pre>"),
            std::string::npos)
      << home;
  EXPECT_NE(home.find("<section class=\"note\" id=\"note-1\">\n<pre>Because &lt;so&gt;.\n</pre>"),
            std::string::npos);
  EXPECT_NE(files["card-000.html"].find("<a href=\"home.html\" rel=\"up\">Up</a>"),
            std::string::npos);
  EXPECT_NE(files["card-000.html"].find("<a class=\"cross\" href=\"home.html\">home</a>"),
            std::string::npos);
  EXPECT_NE(files["index.html"].find("<li><a href=\"home.html\">TOUR</a>\n<ul>\n<li><a "
                                     "href=\"card-000.html\">in</a></li>\n<li><a "
                                     "href=\"card-001.html\">why</a></li>\n<li><a "
                                     "href=\"card-002.html\">More</a></li>\n</ul>"),
            std::string::npos)
      << files["index.html"];
  EXPECT_NE(files["search-index.js"].find("[\"card-002.html\",\"More\",\"The end. "),
            std::string::npos);
  // Nothing leads outside the site.
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(bytes.find("http"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("href=\"/"), std::string::npos) << name;
  }
}

TEST_F(Publish, AnExistingDirectoryIsReplacedOnlyWhenAPublishMadeIt) {
  std::filesystem::create_directories(dir / "mine");
  writeFile("mine/notes.txt", "keep");
  testing::internal::CaptureStderr();
  EXPECT_EQ(publishCommand("mine", "TOUR"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "corvane: mine exists and was not made by a publish: it is left alone\n");
  EXPECT_EQ(readFile("mine/notes.txt"), "keep");

  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  writeFile("site/card-009.html", "old");
  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "card-009.html"));
  EXPECT_EQ(readFile("site/card-002.html"), site()["card-002.html"]);
}

TEST_F(Publish, TheSearchIndexQuotesWhatCouldEndItsStringsOrScript) {
  writeFile("TOUR_/D1/why.001",
            cardFile({.keyname = "w\"h\\y", .lines = {"1</script> \"q\" \\ caf\x82", "end"}}));
  EXPECT_NE(site()["search-index.js"].find(
                "[\"card-001.html\",\"w\\\"h\\\\y\",\"1\\u003c/script> \\\"q\\\" \\\\ "
                "caf\xc3\xa9 end "),
            std::string::npos)
      << site()["search-index.js"];
}

TEST_F(Publish, TheWrittenSiteHoldsEveryFileAsBuiltAndNothingElse) {
  // A small site, and one of enough pages to be made by several threads:
  // a chain of cards from card 0 on.
  for (int chain : {0, 300}) {
    for (int n = 4; n < 4 + chain; ++n) {
      char ext[4];
      cardExtension(n, ext);
      const std::string d = "TOUR_/D" + std::to_string(n / 100 + 1);
      std::filesystem::create_directories(dir / d);
      writeFile(d + "/c" + std::to_string(n) + "." + ext,
                cardFile({.parent = n == 4 ? 0 : n - 1,
                          .keyname = "c" + std::to_string(n),
                          .lines = {"On to " + link(LINK_DOOR, "next", n + 1)}}));
    }
    if (chain) writeFile("TOUR_/D1/in.000", cardFile({.lines = {link(LINK_DOOR, "on", 4)}}));
    std::filesystem::remove_all(dir / "site");
    ASSERT_EQ(publishCommand("site", "TOUR"), 0);
    std::map<std::string, std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir / "site"))
      written[e.path().filename().string()] = readFile("site/" + e.path().filename().string());
    EXPECT_EQ(written.size(), 10u + size_t(chain)) << chain;
    EXPECT_EQ(written, site()) << chain;
  }
}

TEST_F(Publish, WritingASiteNeverFollowsALinkInItsDirectory) {
  std::filesystem::create_directories(dir / "out");
  writeFile("elsewhere", "mine");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "out" / "home.html");
  ScannedProject p;
  std::string failure;
  ASSERT_EQ(scanProject("TOUR", p, &failure), 1);
  EXPECT_EQ(writeSite(p, (dir / "out").string(), &failure), 0);
  EXPECT_NE(failure.find("home.html cannot be written"), std::string::npos) << failure;
  EXPECT_EQ(readFile("elsewhere"), "mine");
}

TEST_F(Publish, TheColoursAreThoseOfTheConfigurationFileTheEditorWouldRead) {
  // A file as the editor saves it, with the Door links yellow on blue.
  colourItems[COLOUR_DOOR_LINK] = 0x1E00;
  uint8_t saved[CONFIGURATION_BUFFER_SIZE];
  int size = 0;
  encodeConfiguration(saved, &size);
  const std::string file(reinterpret_cast<const char*>(saved), size_t(size));
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  const std::string yellow = ".door{color:#ffff55;background:#0000aa}";
  std::filesystem::create_directories(dir / ".config" / "corvane");
  struct Case {
    const char* where;
    std::string bytes;
    bool taken;
    std::string warning;
  } cases[] = {
      {"CV.CFG", file, true, ""},
      {".config/corvane/CV.CFG", file, true, ""},
      {"CV.CFG", "not a configuration", false,
       "corvane: CV.CFG is no usable configuration file: the site takes the default colours\n"},
      {"CV.CFG", file + std::string(CONFIGURATION_MAX_SIZE, ' '), false,
       "corvane: CV.CFG is no usable configuration file: the site takes the default colours\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where + std::string(" ") + std::to_string(c.bytes.size()));
    std::filesystem::remove(dir / "CV.CFG");
    std::filesystem::remove(dir / ".config" / "corvane" / "CV.CFG");
    writeFile(c.where, c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(publishCommand("site", "TOUR"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    const std::string css = readFile("site/style.css");
    EXPECT_EQ(css.find(yellow) != std::string::npos, c.taken) << css;
    EXPECT_NE(css.find(".cross{color:#55ffff;background:#aaaaaa}"), std::string::npos) << css;
  }
  // No file at all: the colour screen's own.
  std::filesystem::remove(dir / "CV.CFG");
  EXPECT_EQ(publishCommand("site", "TOUR"), 0);
  EXPECT_EQ(readFile("site/style.css"), site()["style.css"]);
}

}  // namespace

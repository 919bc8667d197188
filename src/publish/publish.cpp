#include "publish/publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "editor/card_file.h"
#include "editor/card_window.h"
#include "editor/colours.h"
#include "platform/cp437.h"
#include "platform/dos_fs.h"
#include "platform/screen.h"
#include "publish/site_pictures.h"
#include "ui/configuration.h"

namespace {

// The threads that make and write a site's pages, each its own page
// directories: the file system makes the files of one directory one at a
// time, so the directories (up to 25) are what goes in parallel.
constexpr int SITE_THREADS = 8;

// The sixteen colours of the text screen.
constexpr const char* PALETTE[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string cssColours(const char* selector, int item) {
  const int attribute = colour(item) >> 8;
  return std::string(selector) + "{color:" + PALETTE[attribute & 15] +
         ";background:" + PALETTE[(attribute >> 4) & 7] + "}\n";
}

std::string styleSheet() {
  std::string css =
      "body{margin:0;background:#000;font-family:monospace}\n"
      "nav{padding:.3em 1ch;white-space:pre}\n"
      "nav a{margin-right:2ch}\n"
      "pre{margin:0;padding:.5em 1ch;width:80ch;font:inherit;line-height:1.2}\n"
      "a{text-decoration:none}\n"
      "a:hover,a:focus{text-decoration:underline}\n"
      ".note{display:none;margin:.5em 1ch;width:80ch;border:2px solid}\n"
      ".note:target{display:block}\n"
      ".note pre{padding:.3em 1ch}\n"
      ".map ul{list-style:none;margin:0;padding-left:3ch}\n"
      ".map{padding:.5em 1ch}\n"
      "#results li{margin:.2em 0}\n"
      ".picture{padding:.5em 1ch}\n"
      ".picture img{display:block;image-rendering:pixelated}\n"
      ".hotspots{margin:0;padding:.3em 1ch .5em 3ch}\n"
      ".picture-note{margin:0;padding:.5em 1ch 0}\n";
  css += cssColours("body,pre,.map,.search,.hotspots,.picture-note", COLOUR_NORMAL_TEXT);
  css += cssColours(".door", COLOUR_DOOR_LINK);
  css += cssColours(".notelink", COLOUR_NOTE_LINK);
  css += cssColours(".graphic", COLOUR_GRAPHIC_LINK);
  css += cssColours(".cross", COLOUR_CROSSLINK);
  css += cssColours(".action", COLOUR_ACTION_LINK);
  css += cssColours("nav,nav a", COLOUR_STATUSBAR_TEXT);
  css += cssColours(".more", COLOUR_MORE_FLAG);
  css += cssColours(".note", COLOUR_MESSAGE_TEXT);
  css += cssColours(".map a,.search a", COLOUR_DOOR_LINK);
  return css;
}

// Each byte's code page 437 glyph in UTF-8 (at most three bytes), as it
// stands in plain text, in HTML text (the markup characters as their
// entities) or in a script's string (the quote, the backslash and the
// opening angle bracket escaped, the control codes left out).
enum GlyphUse { IN_TEXT, IN_HTML, IN_SCRIPT };
struct Glyphs {
  char bytes[256][7];
  uint8_t length[256];
  explicit Glyphs(GlyphUse use) {
    for (int b = 0; b < 256; ++b) {
      std::string g;
      if (use == IN_HTML && b == '&')
        g = "&amp;";
      else if (use == IN_HTML && b == '<')
        g = "&lt;";
      else if (use == IN_HTML && b == '>')
        g = "&gt;";
      else if (use == IN_HTML && b == '"')
        g = "&quot;";
      else if (use == IN_SCRIPT && (b == '"' || b == '\\'))
        g = std::string("\\") + char(b);
      else if (use == IN_SCRIPT && b == '<')
        g = "\\u003c";
      else if (use != IN_SCRIPT || b >= 32)
        appendUtf8(g, cp437ToUnicode[b]);
      std::memcpy(bytes[b], g.data(), g.size());
      length[b] = uint8_t(g.size());
    }
  }
  // Runs of bytes that stand for themselves go over at once.
  void append(std::string& out, std::string_view in) const {
    size_t i = 0;
    while (i < in.size()) {
      size_t j = i;
      while (j < in.size() && length[uint8_t(in[j])] == 1 && bytes[uint8_t(in[j])][0] == in[j]) ++j;
      out.append(in.data() + i, j - i);
      if (j < in.size()) out.append(bytes[uint8_t(in[j])], length[uint8_t(in[j])]), ++j;
      i = j;
    }
  }
};
const Glyphs& htmlGlyphs() {
  static const Glyphs glyphs(IN_HTML);
  return glyphs;
}
const Glyphs& textGlyphs() {
  static const Glyphs glyphs(IN_TEXT);
  return glyphs;
}
const Glyphs& scriptGlyphs() {
  static const Glyphs glyphs(IN_SCRIPT);
  return glyphs;
}

// Card bytes as HTML text: each byte its code page 437 glyph.
std::string html(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  htmlGlyphs().append(out, bytes);
  return out;
}

// UTF-8 text as a JavaScript string literal that can stand in a script,
// appended to `out`.
void appendJsString(std::string& out, std::string_view utf8) {
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    size_t j = i;
    while (j < utf8.size() && utf8[j] != '"' && utf8[j] != '\\' && utf8[j] != '<' &&
           uint8_t(utf8[j]) >= 32)
      ++j;
    out.append(utf8.data() + i, j - i);
    if (j == utf8.size()) break;
    const char ch = utf8[j];
    if (ch == '"' || ch == '\\')
      out += '\\', out += ch;
    else if (ch == '<')
      out += "\\u003c";
    else
      out += ' ';
    i = j + 1;
  }
  out += '"';
}

std::string utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  textGlyphs().append(out, bytes);
  return out;
}

// `up` is the way from the page's directory to the top of the site: ""
// for the pages that stand there, "../" for a card's page.
std::string pageHead(const std::string& title, const char* up) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n<link rel=\"stylesheet\" href=\"" + up + "style.css\">\n</head>\n<body>\n";
}

// Every link of a page is the site path of what it leads to after the
// way up to the top, the one rule for every page of the site.
std::string href(const char* up, int card) { return up + pageName(card); }

const char* upFrom(int card) { return card == HOMECARD ? "" : "../"; }

const char* linkClass(uint8_t code) {
  return code == LINK_DOOR      ? "door"
         : code == LINK_NOTE    ? "notelink"
         : code == LINK_GRAPHIC ? "graphic"
         : code == LINK_CROSS   ? "cross"
                                : "action";
}

struct Site {
  const ScannedProject& p;
  std::vector<int> published;  // card indexes, the Homecard first
  std::vector<char> pages;     // by card number: it has a page
  bool homePage = false;
  std::map<int, SitePicture> pictures;  // by card index: the graphic cards'

  bool hasPage(int card) const {
    if (card == HOMECARD) return homePage;
    return card >= 0 && card < int(pages.size()) && pages[size_t(card)];
  }

  std::string title(const ScanCard& c) const {
    if (c.number == HOMECARD) return html(p.name);
    return html(c.header.keyname[0] ? std::string(c.header.keyname) : c.fileName);
  }

  std::string navigation(const ScanCard& c, const char* up) const {
    std::string nav = "<nav>";
    nav += std::string("<a href=\"") + up + "home.html\">Home</a>";
    if (c.number != HOMECARD && c.header.parentCard != NO_CARD && hasPage(c.header.parentCard))
      nav += "<a href=\"" + href(up, c.header.parentCard) + "\" rel=\"up\">Up</a>";
    if (c.header.hasMore && hasPage(c.header.moreCard))
      nav += "<a class=\"more\" href=\"" + href(up, c.header.moreCard) + "\" rel=\"next\">More</a>";
    nav += std::string("<a href=\"") + up + "index.html\">Map</a><a href=\"" + up +
           "search.html\">Search</a></nav>\n";
    return nav;
  }

  // The card's lines with their linkwords as links; Note links point at
  // the notes kept on the same page.
  std::string text(const ScanCard& c, const char* up, std::set<int>* notes) const {
    std::string out = "<pre>";
    size_t next = 0, count = c.lines.size();
    // Empty lines at the card's end are no part of the page.
    while (count > 0 && c.lines[count - 1].empty()) --count;
    for (size_t l = 0; l < count; ++l) {
      const std::string& line = c.lines[l];
      for (size_t i = 0; i < line.size();) {
        const uint8_t b = uint8_t(line[i]);
        if (next < c.links.size() && c.links[next].line == int(l) && isLinkStart(b)) {
          const ScanLink& k = c.links[next++];
          const std::string word = html(k.word);
          const char* cls = linkClass(k.code);
          if (k.code == LINK_NOTE && hasPage(k.target)) {
            notes->insert(k.target);
            out += "<a class=\"notelink\" href=\"#note-" + std::to_string(k.target) + "\">" + word +
                   "</a>";
          } else if (k.code != LINK_ACTION && k.code != LINK_NOTE && hasPage(k.target)) {
            out += std::string("<a class=\"") + cls + "\" href=\"" + href(up, k.target) + "\">" +
                   word + "</a>";
          } else {
            out += std::string("<span class=\"") + cls + "\">" + word + "</span>";
          }
          i += k.word.size() + 4;
        } else if (b < 32) {
          ++i;
        } else {
          size_t j = i;
          while (j < line.size() && uint8_t(line[j]) >= 32) ++j;
          out += html(std::string_view(line).substr(i, j - i));
          i = j;
        }
      }
      out += '\n';
    }
    return out + "</pre>\n";
  }

  // Where a hotspot's link leads on the site; empty for none.
  std::string hotspotTarget(const ScanLink* k, const char* up) const {
    if (!k || k->code == LINK_ACTION || !hasPage(k->target)) return "";
    return href(up, k->target);
  }

  // The picture with its hotspots as an image map, and the hotspots' links
  // again as a list for a browser that shows no picture or no map.
  std::string picture(const ScanCard& c, const SitePicture& s, const char* up) const {
    std::string out = std::string("<div class=\"picture\"><img src=\"") + up +
                      pictureName(c.number) + "\" width=\"" + std::to_string(s.width) +
                      "\" height=\"" + std::to_string(s.height) + "\" alt=\"" + title(c) + "\"";
    std::string areas;
    for (const HotspotArea& a : s.areas) {
      const ScanLink* k = s.links[size_t(a.hotspot - 1)];
      const std::string href = hotspotTarget(k, up);
      if (href.empty()) continue;
      const std::string alt =
          k->word.empty() ? "hotspot " + std::to_string(a.hotspot) : html(k->word);
      areas += "<area shape=\"rect\" coords=\"" + std::to_string(a.left) + "," +
               std::to_string(a.top) + "," + std::to_string(a.right) + "," +
               std::to_string(a.bottom) + "\" href=\"" + href + "\" alt=\"" + alt + "\">\n";
    }
    if (!areas.empty()) out += " usemap=\"#hotspots\"";
    out += ">\n";
    if (!areas.empty()) out += "<map name=\"hotspots\">\n" + areas + "</map>\n";
    out += "</div>\n";
    std::string list;
    for (const ScanLink* k : s.links) {
      if (!k) continue;
      const std::string href = hotspotTarget(k, up);
      const char* cls = linkClass(k->code);
      list += href.empty() ? std::string("<li><span class=\"") + cls + "\">" + html(k->word) +
                                 "</span></li>\n"
                           : std::string("<li><a class=\"") + cls + "\" href=\"" + href + "\">" +
                                 html(k->word) + "</a></li>\n";
    }
    if (!list.empty()) out += "<ul class=\"hotspots\">\n" + list + "</ul>\n";
    return out;
  }

  std::string page(int index) const {
    const ScanCard& c = p.cards[size_t(index)];
    const char* up = upFrom(c.number);
    std::set<int> notes;
    std::string body;
    const auto shown = pictures.find(index);
    if (shown == pictures.end())
      body = text(c, up, &notes);
    else if (!shown->second.png.empty())
      body = picture(c, shown->second, up);
    else
      body = "<p class=\"picture-note\">Not shown: " + html(shown->second.fault) + ".</p>\n" +
             text(c, up, &notes);
    std::string out = pageHead(title(c), up) + navigation(c, up) + "<main>\n" + body;
    for (int n : notes) {
      const ScanCard& note = p.cards[size_t(scanIndexOf(p, n))];
      std::set<int> inner;
      out += "<section class=\"note\" id=\"note-" + std::to_string(n) + "\">\n" +
             text(note, up, &inner) + "<a href=\"#\">Close</a>\n</section>\n";
    }
    return out + "</main>\n</body>\n</html>\n";
  }

  // The tree of the published cards, as the map draws it, each card under
  // the first that reaches it.
  void mapOf(int index, std::vector<char>& seen, std::string& out) const {
    const ScanCard& c = p.cards[size_t(index)];
    out += "<li><a href=\"" + pageName(c.number) + "\">" + title(c) + "</a>";
    const size_t open = out.size();
    out += "\n<ul>\n";
    for (const ScanLink& l : c.links) {
      int to = scanIndexOf(p, l.target);
      if (!isTreeLink(l.code) || to < 0 || !hasPage(l.target) || seen[size_t(to)]) continue;
      seen[size_t(to)] = 1;
      mapOf(to, seen, out);
    }
    if (out.size() == open + 6)
      out.resize(open);
    else
      out += "</ul>\n";
    out += "</li>\n";
  }

  std::string indexPage() const {
    std::vector<char> seen(p.cards.size(), 0);
    seen[0] = 1;
    std::string tree;
    mapOf(0, seen, tree);
    return pageHead(html(p.name) + ": map", "") + navigation(p.cards[0], "") +
           "<main class=\"map\">\n<ul>\n" + tree + "</ul>\n</main>\n</body>\n</html>\n";
  }

  std::string searchIndex() const {
    std::string out = "var CORVANE_INDEX = [\n";
    size_t text = 0;
    for (int i : published)
      for (const std::string& line : p.cards[size_t(i)].lines) text += line.size() + 1;
    out.reserve(text + text / 4 + published.size() * 64);
    for (int i : published) {
      const ScanCard& c = p.cards[size_t(i)];
      out += '[';
      appendJsString(out, pageName(c.number));
      out += ',';
      appendJsString(out, utf8(c.number == HOMECARD  ? p.name
                               : c.header.keyname[0] ? c.header.keyname
                                                     : c.fileName));
      // The card's words: its lines, each ended by a space.
      out += ",\"";
      for (const std::string& line : c.lines) {
        scriptGlyphs().append(out, line);
        out += ' ';
      }
      out += "\"],\n";
    }
    return out + "];\n";
  }
};

const char SEARCH_PAGE_BODY[] =
    "<main class=\"search\">\n"
    "<form id=\"form\" role=\"search\"><label for=\"words\">Search the cards: </label>"
    "<input id=\"words\" type=\"search\"></form>\n"
    "<noscript><p>Searching needs scripts; the map lists every card.</p></noscript>\n"
    "<ul id=\"results\"></ul>\n"
    "</main>\n"
    "<script src=\"search-index.js\"></script>\n"
    "<script src=\"search.js\"></script>\n"
    "</body>\n</html>\n";

// Every word typed, case ignored, must stand in the card's text or title.
const char SEARCH_SCRIPT[] =
    "(function () {\n"
    "  var input = document.getElementById('words');\n"
    "  var list = document.getElementById('results');\n"
    "  function show() {\n"
    "    var words = input.value.toLowerCase().split(/\\s+/).filter(Boolean);\n"
    "    list.textContent = '';\n"
    "    if (!words.length) return;\n"
    "    CORVANE_INDEX.forEach(function (card) {\n"
    "      var text = (card[1] + ' ' + card[2]).toLowerCase();\n"
    "      if (!words.every(function (w) { return text.indexOf(w) >= 0; })) return;\n"
    "      var item = document.createElement('li');\n"
    "      var link = document.createElement('a');\n"
    "      link.href = card[0];\n"
    "      link.textContent = card[1];\n"
    "      item.appendChild(link);\n"
    "      list.appendChild(item);\n"
    "    });\n"
    "  }\n"
    "  document.getElementById('form').addEventListener('submit', function (e) {\n"
    "    e.preventDefault();\n"
    "    show();\n"
    "  });\n"
    "  input.addEventListener('input', show);\n"
    "  var asked = /[?&]q=([^&]*)/.exec(location.search);\n"
    "  if (asked) { input.value = decodeURIComponent(asked[1].replace(/\\+/g, ' ')); show(); }\n"
    "})();\n";

// The colour items of CV.CFG, found as the editor finds it; without one
// (or with a damaged one, which standard error names) the colour screen's.
void takeConfigurationColours() {
  setDefaultColours(COLOURS_COLOUR_SCREEN);
  const std::string path = findConfigurationFile();
  bool exists = false;
  const int h = dosOpenExisting(path.c_str(), &exists);
  if (!exists) return;
  uint8_t data[CONFIGURATION_MAX_SIZE + 1];
  const int got = h < 0 ? -1 : dosRead(h, data, int(sizeof data));
  if (h >= 0) dosClose(h);
  if (got >= 0 && got <= CONFIGURATION_MAX_SIZE && decodeConfiguration(data, got)) return;
  std::fprintf(stderr,
               "corvane: %s is no usable configuration file: the site takes the default colours\n",
               path.c_str());
  setDefaultColours(COLOURS_COLOUR_SCREEN);
}

}  // namespace

std::string pageName(int card) {
  if (card == HOMECARD) return "home.html";
  char ext[4] = "";
  cardExtension(card, ext);
  return std::string(1, ext[0]) + "/card-" + ext + ".html";
}

std::string pictureName(int card) {
  char ext[4] = "";
  cardExtension(card, ext);
  return std::string(1, ext[0]) + "/card-" + ext + ".png";
}

namespace {

// Writes a site's files into its directories as they are made, from the
// threads that make them. Every file is made new in the directory reached
// once, by its single name, never through a link, with one write each: a
// site is tens of thousands of small files, and making them is most of a
// publish. The file system adds the files of one directory one at a time,
// so each thread has directories of its own.
struct SiteWriter {
  int top = -1;  // the site's directory
  std::string dirName;
  const char* progress = nullptr;  // the project's name, when shown
  size_t total = 0;                // the files to come, for the progress
  std::atomic<size_t> done{0};
  std::atomic<bool> failed{false};
  std::string why;  // set once, by the first file that fails

  void fail(const std::string& path, const char* what, int error) {
    if (!failed.exchange(true))
      why = dirName + "/" + path + " cannot be " + what + ": " + std::strerror(error);
  }

  // A page directory, made new; -1 when it cannot be.
  int makeDirectory(const std::string& name) {
    if (failed) return -1;
    int fd = -1;
    if (::mkdirat(top, name.c_str(), 0777) == 0)
      fd = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) fail(name, "made", errno);
    return fd;
  }

  // The file at `path` of the site, whose last part is made in `dir`.
  void put(int dir, const std::string& path, std::string_view bytes) {
    if (failed) return;
    const size_t slash = path.rfind('/');
    const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    size_t put = 0;
    while (fd >= 0 && put < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      put += size_t(n);
    }
    int error = errno;
    bool whole = fd >= 0 && put == bytes.size();
    if (fd >= 0 && ::close(fd) != 0 && whole) whole = false, error = errno;
    if (whole) {
      const size_t count = ++done;
      if (progress && (count % 64 == 0 || count == total))
        std::fprintf(stderr, "\rPublishing %s: %zu of %zu files", progress, count, total);
      return;
    }
    fail(path, "written", error);
  }
};

// The site's files; each page, once made, goes to `writer` when there is
// one, with its picture, and the other files at the end. A graphic card
// whose picture cannot be shown is told on standard error, or counted in
// `*unshown` when that is given.
std::vector<SiteFile> makeSite(const ScannedProject& p, SiteWriter* writer, size_t* unshown) {
  Site site{p, {}, std::vector<char>(MAX_CARD_NUMBER + 1, 0), false, {}};
  for (size_t i = 0; i < p.cards.size(); ++i) {
    const ScanCard& c = p.cards[i];
    if (!p.reached[i] || c.state != SCAN_READ) continue;
    if (c.number != HOMECARD && p.fileOf[size_t(c.number)] != int(i)) continue;
    site.published.push_back(int(i));
    if (c.number == HOMECARD)
      site.homePage = true;
    else
      site.pages[size_t(c.number)] = 1;
  }
  size_t pictureFiles = 0;
  for (int i : site.published) {
    const ScanCard& c = p.cards[size_t(i)];
    if (c.header.kind != KIND_GRAPHIC) continue;
    SitePicture& s = site.pictures[i] = drawSitePicture(c);
    if (!s.png.empty())
      ++pictureFiles;
    else if (unshown)
      ++*unshown;
    else
      std::fprintf(stderr, "corvane: %s: %s; its page shows the card's text\n", c.fileName.c_str(),
                   s.fault.c_str());
  }
  // The pages by directory: the first character of the card's extension,
  // so none holds more than 1,296; the Homecard's page stands at the top.
  constexpr int DIRECTORIES = MAX_CARD_NUMBER / 1296 + 1;
  std::vector<std::vector<size_t>> inDirectory(DIRECTORIES);
  std::vector<size_t> atTop;
  for (size_t k = 0; k < site.published.size(); ++k) {
    const int card = p.cards[size_t(site.published[k])].number;
    (card == HOMECARD ? atTop : inDirectory[size_t(card / 1296)]).push_back(k);
  }
  std::vector<int> directories;
  for (int d = 0; d < DIRECTORIES; ++d)
    if (!inDirectory[size_t(d)].empty()) directories.push_back(d);

  std::vector<SiteFile> files(site.published.size() + 1);
  if (writer) writer->total = site.published.size() + pictureFiles + 6;
  files[0] = {"style.css", styleSheet()};
  auto makePage = [&](int dir, size_t k) {
    const int index = site.published[k];
    const ScanCard& c = p.cards[size_t(index)];
    files[k + 1] = {pageName(c.number), site.page(index)};
    if (!writer) return;
    writer->put(dir, files[k + 1].name, files[k + 1].bytes);
    std::string().swap(files[k + 1].bytes);  // written: not kept
    const auto shown = site.pictures.find(index);
    if (shown != site.pictures.end() && !shown->second.png.empty())
      writer->put(dir, pictureName(c.number), shown->second.png);
  };
  // A few threads take the directories, each a whole one at a time, while
  // one more makes the map and the search index.
  std::string map, index;
  std::thread whole([&] {
    map = site.indexPage();
    index = site.searchIndex();
  });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t n = next++; n < directories.size(); n = next++) {
      const int d = directories[n];
      char ext[4] = "";
      cardExtension(d * 1296, ext);
      const int dir = writer ? writer->makeDirectory(std::string(1, ext[0])) : -1;
      if (writer && dir < 0) continue;
      for (size_t k : inDirectory[size_t(d)]) makePage(dir, k);
      if (dir >= 0) ::close(dir);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < SITE_THREADS && size_t(t) < directories.size(); ++t)
    helpers.emplace_back(work);
  work();
  for (std::thread& h : helpers) h.join();
  for (size_t k : atTop) makePage(writer ? writer->top : -1, k);
  whole.join();
  const size_t pagesEnd = files.size();
  if (!writer)
    for (int i : site.published) {
      const auto shown = site.pictures.find(i);
      if (shown != site.pictures.end() && !shown->second.png.empty())
        files.push_back({pictureName(p.cards[size_t(i)].number), shown->second.png});
    }
  files.push_back({"index.html", std::move(map)});
  files.push_back({"search.html", pageHead(html(p.name) + ": search", "") +
                                      site.navigation(p.cards[0], "") + SEARCH_PAGE_BODY});
  files.push_back({"search-index.js", std::move(index)});
  files.push_back({"search.js", SEARCH_SCRIPT});
  files.push_back({SITE_MARK, "Made by corvane --publish; the next publish replaces it.\n"});
  if (writer) {
    writer->put(writer->top, files[0].name, files[0].bytes);
    for (size_t i = pagesEnd; i < files.size(); ++i)
      writer->put(writer->top, files[i].name, files[i].bytes);
  }
  return files;
}

}  // namespace

std::vector<SiteFile> buildSite(const ScannedProject& p, size_t* unshown) {
  return makeSite(p, nullptr, unshown);
}

int writeSite(const ScannedProject& p, const std::string& outDir, std::string* failure,
              const char* progress, size_t* unshown) {
  SiteWriter w;
  w.top = ::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (w.top < 0) {
    *failure = outDir + " cannot be opened: " + std::strerror(errno);
    return 0;
  }
  w.dirName = outDir;
  w.progress = progress;
  makeSite(p, &w, unshown);
  ::close(w.top);
  if (progress) std::fputs("\n", stderr);
  if (w.failed) *failure = w.why;
  return w.failed ? 0 : 1;
}

int publishCommand(const char* outDir, const char* name) {
  namespace fs = std::filesystem;
  const bool progress = isatty(2);
  if (!windows[0].lines[0]) allocateCardStorage();
  // The site is what a VGA colour screen shows, in the writer's colours.
  adapterType = 3;
  takeConfigurationColours();
  ScannedProject p;
  std::string failure;
  if (!scanProject(name, p, &failure)) {
    std::fprintf(stderr, "corvane: %s\n", failure.c_str());
    return 1;
  }
  std::error_code e;
  const fs::path out(outDir);
  if (fs::exists(out, e)) {
    // Only a directory an earlier publish made (or an empty one) is
    // replaced: anything else may be the writer's own.
    const bool empty = fs::is_directory(out, e) && fs::is_empty(out, e);
    if (!empty && !fs::is_regular_file(out / SITE_MARK, e)) {
      std::fprintf(stderr, "corvane: %s exists and was not made by a publish: it is left alone\n",
                   outDir);
      return 1;
    }
    fs::remove_all(out, e);
    if (e) {
      std::fprintf(stderr, "corvane: %s cannot be replaced: %s\n", outDir, e.message().c_str());
      return 1;
    }
  }
  fs::create_directories(out, e);
  if (!writeSite(p, outDir, &failure, progress ? name : nullptr)) {
    std::fprintf(stderr, "corvane: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}

#!/usr/bin/env python3
"""The published tour as a browser and a validator see it.

Publishes a scratch copy of examples/tour with the corvane binary given,
then:
  - checks every HTML page with tidy: no error, no warning but those
    accepted below;
  - serves the site below /site/ on 127.0.0.1 (so that a link climbing
    out of it leaves it) and runs a script in headless chromium that
    starts at home.html and follows every link (a and area) of every
    page it reaches, in every directory: each must lead to a page of the
    site, and a fragment
    to an element of that page; stylesheets, scripts and pictures must be
    files of the site; every page of the site must be reached;
  - types a word that stands only in the last card of the search index
    into search.html, in the same script, and expects that card alone;
  - opens search.html?q=WORD from the disk, with no server, and expects
    the same answer;
  - takes a screenshot of home.html, opened from the disk, into OUTDIR.

Usage: site_check.py PATH_TO_CORVANE OUTDIR
Exit status: 0 when every check passed, 1 when one failed, 2 when the
site could not be made, 77 (a skipped test for CTest) when chromium or
tidy is not installed. CHROMIUM names the browser when it is not
`chromium` on PATH.
"""

import html
import html.parser
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse
from pathlib import Path

SKIPPED = 77
SOURCE = Path(__file__).resolve().parents[2]
HARNESS_PATH = "/.site-check/harness.html"
# The site is served below this path, not at the server's root, so that a
# link that climbs out of the site (one "../" too many) leaves it.
SITE_PATH = "/site/"

# tidy's warnings that say nothing wrong of the pages, by the text of the
# warning, each with the reason it is accepted. None is needed today.
ACCEPTED_WARNINGS = {}

HARNESS = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>site check</title></head>
<body><pre id="report"></pre>
<script>
// The pages are fetched and read with DOMParser, so that no script of the
// site runs while they are checked; search.html then runs in a frame.
const site = location.origin + '""" + SITE_PATH + """';
const word = new URLSearchParams(location.search).get('word');
const report = {pages: [], links: 0, resources: 0, failures: [], search: null};
const fetched = new Map();

function fail(text) { report.failures.push(text); }

async function get(url) {
  if (!fetched.has(url)) {
    fetched.set(url, fetch(url).then(async (r) => ({
      ok: r.ok, status: r.status,
      html: (r.headers.get('content-type') || '').startsWith('text/html'),
      text: await r.text(),
    })).catch((e) => ({ok: false, status: String(e), html: false, text: ''})));
  }
  return fetched.get(url);
}

function inside(url) {
  return url.href.startsWith(site);
}

function named(url) { return url.href.slice(site.length).replace(/[?#].*$/, ''); }

async function crawl() {
  const queue = [site + 'home.html'];
  const queued = new Set(queue);
  const docs = new Map();
  while (queue.length) {
    const page = queue.shift();
    const answer = await get(page);
    const doc = new DOMParser().parseFromString(answer.text, 'text/html');
    docs.set(page, doc);
    report.pages.push(named(new URL(page)));
    for (const el of doc.querySelectorAll('a[href], area[href]')) {
      ++report.links;
      const where = report.pages[report.pages.length - 1] + ': <' + el.localName +
                    ' href="' + el.getAttribute('href') + '">';
      const url = new URL(el.getAttribute('href'), page);
      if (!inside(url)) { fail(where + ' leads outside the site'); continue; }
      const fragment = decodeURIComponent(url.hash.slice(1));
      url.hash = '';
      const target = await get(url.href);
      if (!target.ok) { fail(where + ' reaches no page (' + target.status + ')'); continue; }
      if (!target.html) { fail(where + ' reaches a file that is no page'); continue; }
      if (fragment) {
        const there = new DOMParser().parseFromString(target.text, 'text/html');
        if (!there.getElementById(fragment))
          fail(where + ' names #' + fragment + ', which its page does not hold');
      }
      if (!queued.has(url.href)) { queued.add(url.href); queue.push(url.href); }
    }
    const sources = doc.querySelectorAll('link[href], script[src], img[src], iframe[src]');
    for (const el of sources) {
      ++report.resources;
      const ref = el.getAttribute(el.localName === 'link' ? 'href' : 'src');
      const where = report.pages[report.pages.length - 1] + ': <' + el.localName + '> ' + ref;
      const url = new URL(ref, page);
      if (!inside(url)) { fail(where + ' is outside the site'); continue; }
      const target = await get(url.href);
      if (!target.ok) fail(where + ' is missing (' + target.status + ')');
    }
  }
}

function search() {
  return new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.onload = () => {
      const d = frame.contentDocument;
      const input = d.getElementById('words');
      if (!input) { resolve({word, error: 'search.html has no #words'}); return; }
      input.value = word;
      input.dispatchEvent(new Event('input'));
      const found = [...d.querySelectorAll('#results a')].map((a) => a.getAttribute('href'));
      resolve({word, found});
    };
    frame.src = site + 'search.html';
    document.body.appendChild(frame);
  });
}

(async () => {
  try {
    await crawl();
    report.search = await search();
  } catch (e) {
    fail('the check stopped: ' + e);
  }
  document.getElementById('report').textContent = JSON.stringify(report);
})();
</script></body></html>
"""


def chromium_command(chromium, profile, *args):
    command = [
        chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + str(profile),
    ]
    # The sandbox refuses to start as root; anyone else keeps it.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command + list(args)


def run_chromium(chromium, scratch, *args):
    """Runs the browser once on a fresh, empty profile; (stdout, None) or
    (None, what went wrong)."""
    profile = Path(tempfile.mkdtemp(prefix="profile-", dir=scratch))
    try:
        done = subprocess.run(chromium_command(chromium, profile, *args), capture_output=True,
                              text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None, "chromium did not finish in 120 s"
    if done.returncode != 0:
        tail = "\n".join(done.stderr.splitlines()[-15:])
        return None, "chromium exited with %d:\n%s" % (done.returncode, tail)
    return done.stdout, None


def validate(site):
    """tidy on every page: a list of findings that are not accepted."""
    findings = []
    for page in sorted(site.rglob("*.html")):
        done = subprocess.run(["tidy", "-q", "-e", "-utf8", "--gnu-emacs", "yes", str(page)],
                              capture_output=True, text=True)
        for line in done.stderr.splitlines():
            message = re.sub(r"^.*?:\d+:\d+: ", "", line)
            if not re.match(r"(Error|Warning|Access|Info)", message):
                continue  # tidy's closing advice, not a finding
            if re.sub(r"^\w+: ", "", message) in ACCEPTED_WARNINGS:
                continue
            findings.append("%s: %s" % (page.relative_to(site).as_posix(), message))
        if done.returncode >= 2 and not findings:
            findings.append("%s: tidy exited with %d" % (page.relative_to(site).as_posix(),
                                                          done.returncode))
    return findings


def search_index(site):
    """The entries of search-index.js as [page, title, text]."""
    script = (site / "search-index.js").read_text(encoding="utf-8")
    body = re.sub(r"^\s*var\s+CORVANE_INDEX\s*=\s*", "", script).rstrip().rstrip(";")
    return json.loads(re.sub(r",\s*\]$", "]", body))


def word_of_last_card(entries):
    """A word of the last card that no other card's title or text holds,
    even inside a longer word (the search matches parts of words)."""
    *others, last = entries
    elsewhere = " ".join((e[1] + " " + e[2]).lower() for e in others)
    for word in re.findall(r"[A-Za-z]{5,}", last[1] + " " + last[2]):
        if word.lower() not in elsewhere:
            return last[0], word
    return last[0], None


class Results(html.parser.HTMLParser):
    """The links of <ul id="results"> in a page."""

    def __init__(self):
        super().__init__()
        self.inside = False
        self.found = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "ul" and attrs.get("id") == "results":
            self.inside = True
        elif tag == "a" and self.inside:
            self.found.append(attrs.get("href"))

    def handle_endtag(self, tag):
        if tag == "ul":
            self.inside = False


def serve(site):
    """A server of the site, below SITE_PATH, and the harness on a free port
    of 127.0.0.1; nothing else is served."""

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(site), **kwargs)

        def do_GET(self):
            path = urllib.parse.urlsplit(self.path).path
            if path.startswith(SITE_PATH):
                self.path = self.path[len(SITE_PATH) - 1:]
                return super().do_GET()
            if path != HARNESS_PATH:
                return self.send_error(404)
            body = HARNESS.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) != 3:
        print("usage: site_check.py PATH_TO_CORVANE OUTDIR", file=sys.stderr)
        return 2
    corvane = Path(sys.argv[1]).resolve()
    outdir = Path(sys.argv[2]).resolve()
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium")
    missing = [name for name, path in (("chromium", chromium), ("tidy", shutil.which("tidy")))
               if not path]
    if missing:
        print("site check skipped: %s not installed" % " and ".join(missing))
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="corvane-site-") as scratch_name:
        scratch = Path(scratch_name)
        project = scratch / "tour"
        site = scratch / "site"
        shutil.copytree(SOURCE / "examples" / "tour", project)
        done = subprocess.run([str(corvane), "--publish", str(site), "TOUR"], cwd=project,
                              capture_output=True, text=True)
        if done.returncode != 0:
            print("corvane --publish failed (%d): %s" % (done.returncode, done.stderr.strip()))
            return 2
        failures = []
        pages = sorted(p.relative_to(site).as_posix() for p in site.rglob("*.html"))
        print("published %d pages of examples/tour" % len(pages))

        findings = validate(site)
        failures += findings
        print("tidy: %d pages, %d findings" % (len(pages), len(findings)))

        last_page, word = word_of_last_card(search_index(site))
        if word is None:
            failures.append("%s, the last card of the search index, has no word of its own"
                            % last_page)
        elif word.lower() not in html.unescape((site / last_page).read_text("utf-8")).lower():
            failures.append("%s does not show %r, which the search index gives it"
                            % (last_page, word))

        server = serve(site)
        try:
            base = "http://127.0.0.1:%d" % server.server_address[1]
            harness = base + HARNESS_PATH + "?word=" + urllib.parse.quote(word or "")
            dom, trouble = run_chromium(chromium, scratch, "--virtual-time-budget=60000",
                                        "--dump-dom", harness)
        finally:
            server.shutdown()
        report = None
        if dom is not None:
            m = re.search(r'<pre id="report">(.*?)</pre>', dom, re.S)
            if m and m.group(1):
                report = json.loads(html.unescape(m.group(1)))
        if report is None:
            failures.append("the browser's check gave no report" +
                            (": " + trouble if trouble else ""))
        else:
            failures += report["failures"]
            print("browser: %d pages reached from home.html, %d links followed, "
                  "%d stylesheets, scripts and pictures found" %
                  (len(report["pages"]), report["links"], report["resources"]))
            unreached = sorted(set(pages) - set(report["pages"]))
            if unreached:
                failures.append("pages no link reaches: " + ", ".join(unreached))
            if word is not None:
                search = report.get("search") or {}
                found = search.get("found")
                print("search.html, typed %r: %s" % (word, found))
                if found != [last_page]:
                    failures.append("typing %r into search.html found %s, not %s" %
                                    (word, found or search.get("error") or "nothing",
                                     [last_page]))

        if word is not None:
            asked = (site / "search.html").as_uri() + "?q=" + urllib.parse.quote(word)
            dom, trouble = run_chromium(chromium, scratch, "--virtual-time-budget=10000",
                                        "--dump-dom", asked)
            results = Results()
            results.feed(dom or "")
            print("search.html?q=%s from the disk: %s" % (word, results.found))
            if results.found != [last_page]:
                failures.append("search.html?q=%s from the disk found %s, not %s%s" %
                                (word, results.found or "nothing", [last_page],
                                 ": " + trouble if trouble else ""))

        outdir.mkdir(parents=True, exist_ok=True)
        shot = outdir / "home.png"
        shot.unlink(missing_ok=True)
        _, trouble = run_chromium(chromium, scratch, "--window-size=800,600",
                                  "--screenshot=" + str(shot), (site / "home.html").as_uri())
        if not shot.is_file() or shot.stat().st_size == 0:
            failures.append("no screenshot of home.html" + (": " + trouble if trouble else ""))
        else:
            print("screenshot of home.html: %s" % shot)

    for failure in failures:
        print("FAIL " + failure)
    print("site check: %s" % ("%d failures" % len(failures) if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# site_check.py on a site broken on purpose after the publish: it must fail
# and name each fault, so that its passing on the real site means something.
#
# Usage: site_check_faults.sh PATH_TO_CORVANE OUTDIR
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 PATH_TO_CORVANE OUTDIR" >&2
  exit 2
fi
CORVANE=$(realpath -- "$1")
OUTDIR=$2
HERE=$(dirname "$(realpath -- "$0")")
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/corvane-site-faults.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# A corvane that publishes, then breaks the site: a fragment no page holds,
# a link out of the site, one that climbs out of its top, one written as
# if its page stood at the top, an image map whose areas reach a missing
# page and a file that is no page, a missing picture, markup no validator
# accepts, a page no link reaches, and a search that finds nothing.
cat >"$SCRATCH/corvane" <<EOF
#!/usr/bin/env bash
"$CORVANE" "\$@" || exit
site=\$2
sed -i '0,/href="#note-/s//href="#gone-/' "\$site/home.html"
sed -i 's|href="../index.html"|href="https://example.org/"|' "\$site/0/card-000.html"
sed -i 's|href="../search.html"|href="../../search.html"|' "\$site/0/card-001.html"
sed -i 's|href="../home.html">Home|href="home.html">Home|' "\$site/0/card-001.html"
sed -i 's|</main>|<map name="m"><area shape="rect" coords="0,0,9,9" href="gone.html" alt="gone"><area shape="rect" coords="9,9,19,19" href="../style.css" alt="style"></map><img src="gone.png" alt="gone" usemap="#m"></main>|' "\$site/0/card-002.html"
sed -i 's|</main>|<foo>x</foo></main>|' "\$site/0/card-003.html"
sed -i 's|/card-00D.html"|/card-00C.html"|g' "\$site"/*.html "\$site"/*/*.html
sed -i 's|if (!words.length) return;|return;|' "\$site/search.js"
EOF
chmod +x "$SCRATCH/corvane"

# What the check must say, one line for each fault above.
EXPECTED=(
  'home.html: <a href="#gone-'
  '0/card-000.html: <a href="https://example.org/"> leads outside the site'
  '0/card-001.html: <a href="../../search.html"> leads outside the site'
  '0/card-001.html: <a href="home.html"> reaches no page (404)'
  '0/card-002.html: <area href="gone.html"> reaches no page (404)'
  '0/card-002.html: <area href="../style.css"> reaches a file that is no page'
  '0/card-002.html: <img> gone.png is missing (404)'
  '0/card-003.html: Error: <foo> is not recognized'
  'pages no link reaches: 0/card-00D.html'
  'into search.html found nothing'
  'from the disk found nothing'
)

status=0
"$HERE/site_check.py" "$SCRATCH/corvane" "$OUTDIR" >"$SCRATCH/out" 2>&1 || status=$?
cat "$SCRATCH/out"
[[ $status -eq 77 ]] && exit 77
failed=0
[[ $status -eq 1 ]] || { echo "the site check exited with $status, not 1"; failed=1; }
for said in "${EXPECTED[@]}"; do
  grep '^FAIL ' "$SCRATCH/out" | grep -qF -- "$said" || { echo "not said: $said"; failed=1; }
done
((failed == 0)) && echo "site check faults: each one named"
exit $failed

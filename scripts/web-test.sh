#!/usr/bin/env bash
# The web build's tests: builds the page and the unit tests for node (scripts/web.sh --tests),
# runs the unit tests under node through ctest, then plays the page in Debian's chromium as a
# phone (tests/web, driven by playwright-core from the npm registry; the page is served on
# 127.0.0.1 only). Screenshots of the browser test land in build-web/browser-test/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${INKSTRIDE_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
export INKSTRIDE_JOBS=$jobs

bash scripts/web.sh --no-serve --tests
echo "== web: set up and built in $SECONDS s"

echo "== web: unit tests under node"
ctest --test-dir build-web/game -j "$jobs" --output-on-failure

echo "== web: unit tests done at $SECONDS s"
echo "== web: the page in chromium, as a phone"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
need=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || need+=(chromium)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "web-test: installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${need[@]}"
fi
# playwright-core drives the machine's chromium; it downloads no browser of its own.
npm_dir=build-web/npm
mkdir -p "$npm_dir"
if ! cmp -s tests/web/package-lock.json "$npm_dir/package-lock.json" ||
   [ ! -d "$npm_dir/node_modules/playwright-core" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
node --test tests/web/
echo "== web: the page played, done at $SECONDS s"

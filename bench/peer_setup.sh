# shellcheck shell=bash
# Sourced by the scripts that run the peers as programs of their own, from the checkout's root:
# installing and building what a peer needs. Each function prints, when it fails, the reason a
# peer is skipped, and returns non-zero; install and build chatter goes to stderr.

# The Debian packages, installed when missing.
debian_packages() {
  python/require_debian_packages.sh "$@" >&2 ||
    { echo "Debian package(s) $* cannot be installed"; return 1; }
}

debian_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo '(not installed)'
}

# Builds bench/html5ever into build/html5ever and prints the program's path. Debian's cargo and
# rustc, offline, from the crates Debian installs: the directory source in
# bench/html5ever/.cargo/config.toml, which cargo reads from the folder it runs in. A newer rustc
# first on the PATH fails on these crates.
build_html5ever() {
  debian_packages cargo rustc librust-html5ever-dev librust-markup5ever-rcdom-dev || return 1
  (cd bench/html5ever && PATH=/usr/bin:$PATH RUSTC=/usr/bin/rustc \
    CARGO_TARGET_DIR="$PWD/../../build/html5ever" /usr/bin/cargo build --release --quiet >&2) ||
    { echo "cargo build of bench/html5ever failed"; return 1; }
  echo "build/html5ever/release/torv-bench-html5ever"
}

# Installs the node packages of a folder's package-lock.json into its node_modules (ignored by
# git), once for each version of the lock file; node and npm from Debian when missing.
node_packages() {
  local folder=$1
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    debian_packages nodejs npm || return 1
  fi
  local stamp=$folder/node_modules/.torv-installed-lock
  if ! cmp -s "$folder/package-lock.json" "$stamp"; then
    echo "installing the node packages of $folder" >&2
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >&2) ||
      { echo "npm ci in $folder failed"; return 1; }
    cp "$folder/package-lock.json" "$stamp"
  fi
}

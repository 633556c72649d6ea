#!/usr/bin/env bash
# Installs the Debian packages the Python package needs (when missing), builds it from this
# checkout into a fresh virtual environment on Debian's Python, and runs its tests with pytest.
# Arguments go to pytest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

packages=(g++ python3-dev python3-venv python3-pip python3-setuptools python3-wheel
  python3-pybind11 python3-pytest python3-distributed)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

venv=build/python-venv
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
# Warnings are errors here only; the package itself never forces -Werror on its users.
TORV_BUILD_JOBS="${TORV_BUILD_JOBS:-6}" CFLAGS="${CFLAGS:--Werror}" \
  "$venv/bin/pip" install --quiet --no-build-isolation --no-deps ./python
"$venv/bin/python" -m pytest -q tests/python "$@"

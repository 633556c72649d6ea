#!/usr/bin/env bash
# Installs the Debian packages the Python package needs (when missing), builds it from this
# checkout into a fresh virtual environment on Debian's Python, and runs its tests with pytest.
# Arguments go to pytest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

python/require_debian_packages.sh g++ python3-dev python3-venv python3-pip python3-setuptools \
  python3-wheel python3-pybind11 python3-pytest python3-distributed

venv=build/python-venv
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
# Warnings are errors here only; the package itself never forces -Werror on its users.
TORV_BUILD_JOBS="${TORV_BUILD_JOBS:-6}" CFLAGS="${CFLAGS:--Werror}" \
  "$venv/bin/pip" install --quiet --no-build-isolation --no-deps ./python
"$venv/bin/python" -m pytest -q tests/python "$@"

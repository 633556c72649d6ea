#!/usr/bin/env bash
# Makes sure clang can build libFuzzer targets with the sanitizers, installing clang and its
# runtime from the distribution's packages when they are missing (a fresh machine has gcc only).
set -euo pipefail

probe() {
    local dir
    dir=$(mktemp -d)
    printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) {' \
        '    return 0;' '}' >"$dir/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
    local status=$?
    rm -rf "$dir"
    return $status
}

if command -v clang++ >/dev/null 2>&1 && probe; then
    exit 0
fi
echo "installing clang and its sanitizer and fuzzer runtime"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq clang libclang-rt-dev >/dev/null
probe

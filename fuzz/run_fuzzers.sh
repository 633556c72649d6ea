#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, as many at once as there are cores, each from a
# fresh starting corpus (fuzz/prepare_corpus.sh) in a scratch directory. A target that finds a
# crash, a leak, a failed check or a timeout leaves its input under ARTIFACT_DIR and makes the
# script fail.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]
#
# BUILD_DIR is a build of the fuzz preset (cmake --preset fuzz && cmake --build build/fuzz).
# ARTIFACT_DIR defaults to BUILD_DIR/fuzz-artifacts; KEEP_CORPUS=DIR keeps the grown corpora.
set -euo pipefail

build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH] [PARALLEL]}
seconds=${2:-60}
parallel=${3:-$(nproc)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
artifacts=${ARTIFACT_DIR:-$build/fuzz-artifacts}
targets=(events_fuzzer html_builder_fuzzer xml_roundtrip_fuzzer variant_fuzzer tree_edit_fuzzer
    text_decode_fuzzer selector_compile_fuzzer selector_match_fuzzer html5_tokenizer_fuzzer
    html5_tree_fuzzer html5_chunking_fuzzer html5_round_trip_fuzzer rewriter_fuzzer)

corpus=${KEEP_CORPUS:-$(mktemp -d)}
[ -n "${KEEP_CORPUS:-}" ] || trap 'rm -rf "$corpus"' EXIT
"$here/prepare_corpus.sh" "$corpus" >/dev/null
mkdir -p "$artifacts"

run_one() {
    local target=$1
    local binary=$build/fuzz/torv_$target
    local log=$artifacts/$target.log
    if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus/$target" \
        >"$log" 2>&1; then
        echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$') runs in ${seconds}s, no failure"
    else
        echo "$target: FAILED, see $log"
        grep -m3 -E 'check failed|ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/    /'
        return 1
    fi
}
export -f run_one
export build seconds artifacts corpus

for target in "${targets[@]}"; do
    [ -x "$build/fuzz/torv_$target" ] || { echo "missing $build/fuzz/torv_$target" >&2; exit 1; }
done
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

#!/usr/bin/env bash
# Builds the starting corpus of every fuzz target in OUT_DIR/<target>/: the committed seeds in
# fuzz/seeds/ with the parameter bytes each target reads first, plus pieces cut from the shared
# corpus of real documents when it is present (../shared/corpus beside the checkout, or
# TORV_CORPUS_DIR). The pieces are made afresh every time and never belong in the repository.
#
#   fuzz/prepare_corpus.sh OUT_DIR
set -euo pipefail

out=${1:?usage: prepare_corpus.sh OUT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${TORV_CORPUS_DIR:-$here/../../shared/corpus}
seeds=$here/seeds
pieces_per_file=48
piece_size=2048

mkdir -p "$out"/{events_fuzzer,html_builder_fuzzer,xml_roundtrip_fuzzer,variant_fuzzer,tree_edit_fuzzer}
mkdir -p "$out"/text_decode_fuzzer "$out"/selector_compile_fuzzer "$out"/selector_match_fuzzer
mkdir -p "$out"/html5_tokenizer_fuzzer "$out"/rewriter_fuzzer
mkdir -p "$out"/html5_tree_fuzzer "$out"/html5_chunking_fuzzer "$out"/html5_round_trip_fuzzer

# One markup sample, written once per target with that target's leading parameter bytes.
# events: largest chunk, seed of the cuts. html: option bits (0x80: an allow-list line follows).
# text: the decoding mode (0 HTML text, 1 HTML attribute value, 2 XML). selector matching: an
# odd byte for a parsed tree, the markup and its NUL, then the generator's choices. HTML standard
# tokenizer: options (0x40: switch states after start tags as the tree does), largest piece, seed.
# rewriter: handlers, each an action and the choices of its selector, then largest piece and
# seed ("a[href]" gets an attribute; "script" removed and text in "p *" replaced).
add_markup() {
    local name=$1 file=$2
    { printf '\003\007'; cat "$file"; } >"$out/events_fuzzer/$name"
    { printf '\000\001'; cat "$file"; } >"$out/events_fuzzer/$name-bytewise"
    cp "$file" "$out/xml_roundtrip_fuzzer/$name"
    { printf '\000'; cat "$file"; } >"$out/html_builder_fuzzer/$name"
    { printf '\017'; cat "$file"; } >"$out/html_builder_fuzzer/$name-ignoring"
    { printf '\220b,i,P,li\n'; cat "$file"; } >"$out/html_builder_fuzzer/$name-allowed"
    { printf '\000'; cat "$file"; } >"$out/text_decode_fuzzer/$name"
    { printf '\001'; head -c 512 "$file" | tr -d '\000'; printf '\000\021\042\103\144\205'; } \
        >"$out/selector_match_fuzzer/$name"
    { printf '\100\007\003'; cat "$file"; } >"$out/html5_tokenizer_fuzzer/$name"
    { printf '\000\001\000'; cat "$file"; } >"$out/html5_tokenizer_fuzzer/$name-bytewise"
    { printf '\001\000\000\000\003\000\001\000\002\000\001\000\000\000\077\005'; cat "$file"; } \
        >"$out/rewriter_fuzzer/$name"
    { printf '\002\004\001\000\011\000\000\000\001\000\000\000'
      printf '\226\000\000\002\000\000\000\001\000\001\000\000\000\010\000\000\000\001\000'
      printf '\007\003'; cat "$file"; } >"$out/rewriter_fuzzer/$name-removing"
    # html5 tree: a document, a td fragment with scripting, an svg fragment. html5 chunking: the
    # scripting and fragment bits, then eight piece sizes. html5 round trip: a document, a
    # document with scripting, a table fragment.
    { printf '\000'; cat "$file"; } >"$out/html5_tree_fuzzer/$name"
    { printf '\005'; cat "$file"; } >"$out/html5_tree_fuzzer/$name-td-scripting"
    { printf '\026'; cat "$file"; } >"$out/html5_tree_fuzzer/$name-svg"
    { printf '\000\001\002\003\005\007\013\021\040'; cat "$file"; } \
        >"$out/html5_chunking_fuzzer/$name"
    { printf '\003\001\001\001\001\001\001\001\001'; cat "$file"; } \
        >"$out/html5_chunking_fuzzer/$name-bytewise"
    { printf '\000'; cat "$file"; } >"$out/html5_round_trip_fuzzer/$name"
    { printf '\001'; cat "$file"; } >"$out/html5_round_trip_fuzzer/$name-scripting"
    { printf '\010'; cat "$file"; } >"$out/html5_round_trip_fuzzer/$name-table"
}

for file in "$seeds"/markup/*; do
    add_markup "seed-$(basename "$file")" "$file"
done
cp "$seeds"/variant/* "$out/variant_fuzzer/"
cp "$seeds"/tree_edit/* "$out/tree_edit_fuzzer/"
cp "$seeds"/text/* "$out/text_decode_fuzzer/"
cp "$seeds"/selectors/* "$out/selector_compile_fuzzer/"
cp "$seeds"/html5_tokenizer/* "$out/html5_tokenizer_fuzzer/"
cp "$seeds"/rewriter/* "$out/rewriter_fuzzer/"
# Generated trees with selectors made from the same bytes as the selector seeds.
for file in "$seeds"/selectors/*; do
    { printf '\000'; cat "$file"; } >"$out/selector_match_fuzzer/generated-$(basename "$file")"
done

if [ -d "$shared" ]; then
    scratch=$(mktemp)
    trap 'rm -f "$scratch"' EXIT
    for file in "$shared"/*; do
        [ -f "$file" ] || continue
        size=$(stat -c %s "$file")
        for ((n = 0; n < pieces_per_file; n++)); do
            offset=$((size * n / pieces_per_file))
            dd if="$file" of="$scratch" bs=4096 iflag=skip_bytes,count_bytes skip="$offset" \
                count="$piece_size" status=none
            add_markup "corpus-$(basename "$file")-$n" "$scratch"
        done
    done
    echo "corpus pieces: $pieces_per_file of each file in $shared"
else
    echo "no shared corpus at $shared: seeds only"
fi

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/, makes their seed corpora and runs the
# fuzzers side by side for a bounded time. A crash, a sanitizer report, a leak, a timeout or a
# failed check of a target fails the run; the input that did it is saved as
# build-fuzz/findings/<target>-*.
#   scripts/fuzz.sh [SECONDS [TARGET...]]   each fuzzer runs SECONDS, 60 unless given;
#                                           TARGET is catalogue, jpeg or image, all unless given
# Corpora grow in build-fuzz/corpus/<target>/ from one run to the next. Every run also replays
# tests/fuzz/regressions/<target>/, where the inputs of past findings are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=(catalogue jpeg image)
[ $# -eq 0 ] || targets=("$@")
dir=build-fuzz
scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_FUZZ=ON \
    -DCB_BENCHMARKS=OFF >/dev/null
# Exported before the build too: the build may run the instrumented sample generator.
source scripts/sanitizer-env.sh
cmake --build "$dir" -j2 --target fuzz_catalogue fuzz_jpeg fuzz_image make-jpeg-seeds

# The sample collection of another build does as well as one made here; CI has build/'s.
collection=""
for made in build/sample-collection build-sanitize/sample-collection; do
    if [ -f "$made/DB/Menu.mob" ]; then
        collection="$made"
        break
    fi
done
if [ -z "$collection" ]; then
    cmake --build "$dir" -j2 --target sample-collection
    collection="$dir/sample-collection"
fi
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/catalogue" "$seeds/jpeg" "$seeds/image" "$dir/findings"

# fuzz_catalogue's input: the eight DB files in load order, separated as FuzzCatalogue.cpp says,
# then optionally a locale name. The catalogue files are cut to their first lines: each item
# costs a few path look-ups, and small inputs keep the fuzzer fast.
separator=$'\n~~DB~~\n'
db_files=(dbsoft.mob dbjava.mob dbinstruktion.mob dbMIDI.mob dbArticles.mob Menu.mob
          AboutManual.mob AboutMIDI.mob)
pack() {
    local count=$1 i
    for ((i = 0; i < count; i++)); do
        [ "$i" -eq 0 ] || printf '%s' "$separator"
        if [ "$i" -lt 5 ]; then
            head -n 12 "$collection/DB/${db_files[i]}"
        else
            cat "$collection/DB/${db_files[i]}"
        fi
    done
}
pack 8 > "$seeds/catalogue/sample"
{ pack 8; printf '%sru_RU.UTF-8' "$separator"; } > "$seeds/catalogue/sample-ru"
pack 5 > "$seeds/catalogue/sample-without-menu"
cp tests/fuzz/seeds/catalogue/* "$seeds/catalogue/"

# fuzz_jpeg's seeds: the kinds of JPEG the collection lacks, the shared test pictures when the
# shared folder lies beside the project, and a spread of the collection's pictures by file size
# (every 20th, up to 64 KB: the 4000 x 3000 ones take a second each under the sanitizers) with
# every file of the collection that is no JPEG at all.
"$dir/make-jpeg-seeds" "$seeds/jpeg"
if [ -d ../shared/testimages ]; then
    cp ../shared/testimages/*.jpg "$seeds/jpeg/"
fi
n=0
while IFS= read -r -d '' file; do
    magic=$(head -c 2 "$file" | od -An -tx1 | tr -d ' \n')
    if [ "$magic" != ffd8 ] || [ $((n % 20)) -eq 0 ]; then
        cp "$file" "$seeds/jpeg/collection-$n.jpg"
    fi
    n=$((n + 1))
done < <(find "$collection/Data" -name '*.jpg' -size -65k -printf '%s %p\0' | sort -zn |
         sed -z 's/^[0-9]* //')

# fuzz_image's seeds: small images of a small collection as xorriso makes them: Rock Ridge names
# (UTF-8 and Windows-1251 bytes) with links, a pipe, hard links and a compressed file; Joliet
# names; plain ISO 9660 names. Each without its system area, as FuzzImage.cpp takes them.
tree="$dir/image-tree"
rm -rf "$tree"
gonki=$(printf '\xc3\xee\xed\xea\xe8')
mkdir -p "$tree/DB" "$tree/Data/Soft/Программа" "$tree/Data/Soft/$gonki" "$tree/Data/Deep/a/b"
printf 'Soft\r\n' > "$tree/DB/Menu.mob"
ln "$tree/DB/Menu.mob" "$tree/DB/Menu-again.mob"
printf 'picture' > "$tree/Data/Soft/Программа/foto.jpg"
printf 'pic' > "$tree/Data/Soft/$gonki/pic1.jpg"
printf 'leaf' > "$tree/Data/Deep/a/b/leaf.txt"
head -c 20000 /dev/zero | tr '\0' x > "$tree/Data/text.txt"
: > "$tree/Data/empty"
ln -s Soft "$tree/Data/link"
ln -s ../.. "$tree/Data/Soft/up"
ln -s nowhere "$tree/Data/dangling"
mkfifo "$tree/Data/pipe"
image_seed() {
    local name=$1
    shift
    xorriso -no_rc -hardlinks on -outdev "$dir/seed.iso" -padding 0 -map "$tree" / \
        -set_filter --zisofs /Data/text.txt -- "$@" >/dev/null 2>&1
    tail -c +32769 "$dir/seed.iso" > "$seeds/image/$name"
    rm -f "$dir/seed.iso"
}
image_seed rock-ridge
image_seed joliet -rockridge off -joliet on
image_seed plain -rockridge off

# The fuzzers run side by side, one a core.
declare -A max_len=([catalogue]=8192 [jpeg]=65536 [image]=131072)
declare -A pids
for target in "${targets[@]}"; do
    corpus="$dir/corpus/$target"
    mkdir -p "$corpus"
    inputs=("$corpus" "$seeds/$target")
    [ -d "tests/fuzz/regressions/$target" ] && inputs+=("tests/fuzz/regressions/$target")
    echo "fuzz_$target: ${seconds} s, log in $dir/fuzz-$target.log"
    "$dir/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len="${max_len[$target]}" -dict="tests/fuzz/$target.dict" -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" "${inputs[@]}" >"$dir/fuzz-$target.log" 2>&1 &
    pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
    log="$dir/fuzz-$target.log"
    if wait "${pids[$target]}"; then
        echo "fuzz_$target:"
        grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log"
    else
        echo "fuzz_$target FAILED; the end of its log:" >&2
        tail -n 80 "$log" >&2
        status=1
    fi
done
exit "$status"

#!/bin/bash
# Runs every query of the peer benchmark (and the comparison-only ones: word lists, filters)
# on two builds of the engine and compares their results: the total, the listable count, the
# kept hits and a hash of the kept record addresses. The older engine is built from a git
# reference in a temporary worktree, with this tree's bench/peers, so any two engines compare.
# Exit status 0 when every result is identical. A benchmark tool, never a test.
#
# Usage: bench/peers/compare_engines.sh [OLD_REF (main)] [DIR (/tmp/talvo-peers)] [RECORDS (1000000)]
#   DIR is prepared with our database alone when it holds no queries yet.
set -eu
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=../../scripts/common.sh
source "$source_dir/scripts/common.sh"
old_ref="${1:-main}"
dir="${2:-/tmp/talvo-peers}"
records="${3:-1000000}"

TALVO_PACKAGES+=(libsqlite3-dev libyaz-dev)
install_packages

old_commit="$(git -C "$source_dir" rev-parse --short "$old_ref")"
old_tree="$(mktemp -d /tmp/talvo-compare-"$old_commit".XXXXXX)"
cleanup() { git -C "$source_dir" worktree remove --force "$old_tree" 2>/dev/null || rm -rf "$old_tree"; }
trap cleanup EXIT
git -C "$source_dir" worktree add --detach "$old_tree" "$old_ref" >/dev/null 2>&1
rm -rf "$old_tree/bench/peers"
cp -r "$source_dir/bench/peers" "$old_tree/bench/peers"

step "building the engine of $old_ref ($old_commit) and of this tree"
for tree in "$old_tree" "$source_dir"; do
  cmake --preset native-release -S "$tree" >/dev/null
  cmake --build "$tree/build/native-release" --target bench_peers -j "$(build_jobs)" >/dev/null
done

if [ ! -f "$dir/queries.tsv" ]; then
  step "preparing $records records in $dir"
  "$source_dir/build/native-release/bin/bench_peers" prepare "$records" "$dir" --ours-only
fi

"$old_tree/build/native-release/bin/bench_peers" hits "$dir" "$dir/hits-old.tsv"
"$source_dir/build/native-release/bin/bench_peers" hits "$dir" "$dir/hits-new.tsv"
step "query, total, listable, kept, address hash: $old_ref | this tree"
if diff -y -W 160 "$dir/hits-old.tsv" "$dir/hits-new.tsv"; then
  echo "identical results on $(wc -l < "$dir/hits-new.tsv") queries"
else
  echo "RESULTS DIFFER" >&2
  exit 1
fi

#!/usr/bin/env bash
# README's recipe for a batch shared by several processes: GNU parallel
# cuts one NUL-separated list of 2,000 pictures into slices of 500 and runs
# quorvix batch on four local slots (--sshlogin 4/:). Every picture is
# processed once and nothing is lost; the JSON lines of the slices join into
# one object a picture; the slice holding a broken picture, and only that
# one, exits 1 and names it on its standard error. Then all results go into
# one folder with --no-clobber, where the processes meet on every name: one
# result a name, and each other picture says it was left, none replaced.
#   parallel_recipe_test.sh PATH-TO-QUORVIX
set -euo pipefail
quorvix=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMETRA_PRO_CONFIG_DIR="$work/config" HOME="$work/home"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (scripts/install-deps)"

# 100 folders with the same 20 names, as cameras name their pictures.
cd "$work"
mkdir -p Photos/d000
convert -size 48x32 gradient:navy-orange -quality 80 base.jpg
for n in $(seq -w 0 19); do cp base.jpg "Photos/d000/IMG_00$n.jpg"; done
for d in $(seq -w 1 99); do cp -r Photos/d000 "Photos/d0$d"; done
# One of them cut short: it fails, and says so.
head -c 200 base.jpg >Photos/d042/IMG_0007.jpg
[ "$(find Photos -name '*.jpg' | wc -l)" -eq 2000 ] || fail "the pictures were not made"

slices() { # OUTPUT-FOLDER EXTRA-OPTION...
  local out=$1
  shift
  mkdir -p "$out"
  set +e
  (cd Photos && find . -name '*.jpg' -print0 |
    parallel --pipe --recend '\0' -N 500 --sshlogin 4/: --joblog "$work/slices.log" --results "$work/slices/{#}/" \
      "$quorvix" batch resize --long-edge 24 --dest "$out" --no-clobber --json -q -0 --files-from - "$@")
  status=$?
  set -e
  cat "$work"/slices/*/stdout >"$work/results.jsonl"
}

# ---- the folders kept below the destination (-r)
slices "$work/out" -r
[ $status -eq 1 ] || fail "parallel says $status slices failed, not 1"
[ "$(awk 'NR > 1' slices.log | wc -l)" -eq 4 ] || fail "not four slices: $(cat slices.log)"
[ "$(awk 'NR > 1 && $7 != 0' slices.log | wc -l)" -eq 1 ] || fail "not one slice failed: $(cat slices.log)"
failed=$(awk 'NR > 1 && $7 == 1 {print $1}' slices.log)
grep -q "d042/IMG_0007.jpg" "slices/$failed/stderr" || fail "the failed slice does not name the broken picture"
for seq in 1 2 3 4; do
  [ "$seq" = "$failed" ] || [ ! -s "slices/$seq/stderr" ] || fail "slice $seq, which did not fail, said: $(cat "slices/$seq/stderr")"
done
python3 - "$work" <<'END'
import collections, json, os, sys
work = sys.argv[1]
lines = open(os.path.join(work, "results.jsonl"), encoding="utf-8").read().splitlines()
records = [json.loads(line) for line in lines]
sources = collections.Counter(r["source"] for r in records)
assert len(records) == 2000, f"{len(records)} JSON lines for 2000 pictures"
assert len(sources) == 2000, "a picture is reported twice: " + str([s for s, n in sources.items() if n > 1][:3])
status = collections.Counter(r["status"] for r in records)
assert status == {"processed": 1999, "failed": 1}, status
broken = next(r for r in records if r["status"] == "failed")
assert broken["source"] == "./d042/IMG_0007.jpg" and broken["result"] is None and broken["reason"], broken
for r in records:
    if r["status"] != "processed":
        continue
    expected = os.path.join(work, "out", os.path.normpath(r["source"]))
    assert r["result"] == expected, (r["result"], expected)
    assert (r["width"], r["height"]) == (24, 16), r
    assert r["replaced"] is None, r
    assert os.path.isfile(r["result"]), r
written = sum(len(files) for _, _, files in os.walk(os.path.join(work, "out")))
assert written == 1999, f"{written} files written"
END
[ "$(find Photos -name '*.jpg' | wc -l)" -eq 2000 ] || fail "pictures were lost"

# ---- one folder for all: the processes meet on every name
rm -rf slices slices.log
slices "$work/flat"
[ $status -eq 4 ] || fail "every slice should say some of its pictures were left; parallel says $status failed"
python3 - "$work" <<'END'
import collections, json, os, sys
work = sys.argv[1]
records = [json.loads(line) for line in open(os.path.join(work, "results.jsonl"), encoding="utf-8")]
assert len(records) == 2000, len(records)
status = collections.Counter(r["status"] for r in records)
assert status == {"processed": 20, "left": 1979, "failed": 1}, status
results = collections.Counter(r["result"] for r in records if r["status"] == "processed")
assert len(results) == 20 and set(results.values()) == {1}, "a result was written twice: " + str(results)
assert all(r["replaced"] is None for r in records), "a result replaced another"
# Within a slice the batch knows its own results; across slices the file is there already.
reasons = collections.Counter("exists already" in r["reason"] for r in records if r["status"] == "left")
assert reasons[True] > 0, "no picture met another process's result"
for r in records:
    if r["status"] == "left":
        assert "exists already" in r["reason"] or "was already written" in r["reason"], r
assert sorted(os.listdir(os.path.join(work, "flat"))) == sorted(os.path.basename(p) for p in results), "stray files"
END
echo "parallel recipe: all checks passed"

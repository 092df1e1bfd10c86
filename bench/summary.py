#!/usr/bin/python3
"""The summary of a benchmark run and the growth between two runs.

    summary.py summary RESULTS.tsv       every figure with a target, PASS/FAIL;
                                         exit 1 when a result check failed
    summary.py growth A.tsv B.tsv        each figure of B divided by A's

The results files are written by the benchmark programs (bench/benchsupport)
and scripts/bench, one record a line, fields separated by tabs:
    scale   N
    figure  ID  LABEL  VALUE  UNIT  REFERENCE  TARGET_KIND  TARGET_VALUE
    target  ID  LABEL  PASS|FAIL  DETAIL       (a target that is no number)
    check   ID  ok|FAILED  DETAIL
A missed target never fails the run: only failed checks do.
"""

import sys


def read(path):
    scale = None
    figures = {}
    order = []
    checks = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "scale":
                scale = int(fields[1])
            elif fields[0] == "figure" and len(fields) >= 8:
                _, fid, label, value, unit, reference, kind, target = fields[:8]
                if fid not in figures:
                    order.append(fid)
                figures[fid] = {
                    "label": label,
                    "value": float(value),
                    "unit": unit,
                    "reference": float(reference) if reference else None,
                    "kind": kind,
                    "target": float(target),
                }
            elif fields[0] == "target" and len(fields) >= 4:
                fid = fields[1]
                if fid not in figures:
                    order.append(fid)
                figures[fid] = {"label": fields[2], "met": fields[3] == "PASS",
                                "detail": fields[4] if len(fields) > 4 else "", "unit": "", "kind": "met"}
            elif fields[0] == "check" and len(fields) >= 3:
                checks.append((fields[1], fields[2], fields[3] if len(fields) > 3 else ""))
    return scale, figures, order, checks


def number(value):
    if value < 1:
        return f"{value:.3f}"
    if value < 10:
        return f"{value:.2f}"
    return f"{value:.1f}" if value < 100 else f"{value:.0f}"


def judge(fig):
    """(target text, measured text, passed) or None without a target."""
    if fig["kind"] == "met":
        return "reached", fig["detail"], fig["met"]
    kind, target, value = fig["kind"], fig["target"], fig["value"]
    if kind == "under_ms":
        return f"< {number(target)} ms", f"{number(value)} ms", value < target
    if kind == "under_mb":
        return f"< {number(target)} MB", f"{number(value)} MB", value < target
    if kind == "ratio_at_most":
        ref = fig["reference"] or 0
        ratio = value / ref if ref > 0 else float("inf")
        return (f"ratio <= {target:g}", f"{number(value)} / {number(ref)} {fig['unit']} = {ratio:.2f}",
                ratio <= target)
    return None


def summary(path):
    scale, figures, order, checks = read(path)
    title = f"scale {scale}" if scale else path
    print(f"\n== Summary ({title}): figures with a target")
    rows = []
    met = total = 0
    for fid in order:
        fig = figures[fid]
        judged = judge(fig)
        if judged is None:
            continue
        target, measured, passed = judged
        total += 1
        met += passed
        rows.append((fig["label"], measured, target, "PASS" if passed else "FAIL"))
    width = max((len(r[0]) for r in rows), default=10)
    mwidth = max((len(r[1]) for r in rows), default=10)
    for label, measured, target, verdict in rows:
        print(f"  {label:<{width}}  {measured:>{mwidth}}  {target:<16} {verdict}")
    print(f"  {met} of {total} targets met")
    failed = [c for c in checks if c[1] != "ok"]
    print(f"  result checks: {len(checks) - len(failed)} ok, {len(failed)} failed")
    for fid, _, detail in failed:
        print(f"    FAILED {fid}: {detail}")
    return 1 if failed else 0


def growth(first, second):
    scale_a, figs_a, _, _ = read(first)
    scale_b, figs_b, order, _ = read(second)
    if scale_a and scale_b:
        factor = scale_b / scale_a
        head = f"{scale_a}x -> {scale_b}x"
    else:
        factor = 10
        head = f"{first} -> {second}"
    # Ten times the factory may cost at most eleven times as much.
    limit = 1.1 * factor
    print(f"\n== Growth {head} (target: at most {limit:g} times)")
    rows = []
    for fid in order:
        if fid not in figs_a:
            continue
        a, b = figs_a[fid], figs_b[fid]
        if "value" not in a or "value" not in b or a["unit"] != b["unit"] or a["value"] <= 0:
            continue
        g = b["value"] / a["value"]
        rows.append((b["label"], f"{number(a['value'])} -> {number(b['value'])} {b['unit']}", f"{g:.1f}x",
                     "PASS" if g <= limit else "FAIL"))
    width = max((len(r[0]) for r in rows), default=10)
    vwidth = max((len(r[1]) for r in rows), default=10)
    met = sum(1 for r in rows if r[3] == "PASS")
    for label, values, g, verdict in rows:
        print(f"  {label:<{width}}  {values:>{vwidth}}  {g:>7}  {verdict}")
    print(f"  {met} of {len(rows)} figures within {limit:g} times")
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "summary":
        return summary(sys.argv[2])
    if len(sys.argv) == 4 and sys.argv[1] == "growth":
        return growth(sys.argv[2], sys.argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Kills the saving player again and again and checks its answers file after
each kill: it must exist and hold one whole version that was saved, never an
older one than the last check saw.

save_soak_player_win.exe saves version after version in a loop. Half the kills
come at random moments; the other half are aimed: a watcher polls the answers
file and kills the player (SIGKILL to its Wine process) the moment the file is
missing, which is where a replacement that is not one rename leaves no file at
all, or else right after the file was replaced.

    bench/save_soak.py --wine build/windows/wine-run \\
        --player build/windows/save_soak_player_win.exe --dir build/windows/save-soak --kills 300

save_soak_studio_win.exe does the same with the Studio's save of a source
(--name save_soak_studio_win.quiz --interrupted .enregistrement): where the
system's ReplaceFile is not one rename, a kill can leave the source missing
with its new text whole beside it, which the Studio's next opening puts back.

It needs a DISPLAY (run it through scripts/xvfb-session.sh) and prints one line
of figures; the exit code is 1 when any answers were lost.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import time

FIELDS = 12
NAME = "save_soak_player_win.txt"


def version_bytes(k):
    return b"".join(b"v%d n%d " % (k, n) + b"x" * ((7 * k + 13 * n) % 40) + b"\r\n"
                    for n in range(1, FIELDS + 1))


def version_of(content):
    """The version `content` holds whole, or None."""
    if not content.startswith(b"v"):
        return None
    digits = content[1:content.find(b" ")]
    if not digits.isdigit():
        return None
    k = int(digits)
    return k if version_bytes(k) == content else None


def signature(path):
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return (st.st_ino, st.st_size, st.st_mtime_ns)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def wait_for_change(path, before, proc, seconds):
    """Polls until the file's signature differs from `before` (missing counts)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        now = signature(path)
        if now != before:
            return now
        if proc.poll() is not None:
            return "ended"
    return "timeout"


def aimed_kill(path, proc, window):
    """Kills the player the moment the answers file is missing; failing that
    within `window` seconds, the moment after the file is next replaced (a new
    file under the name). Returns "gap", "replaced", "ended" or "stuck"."""
    end = time.monotonic() + window
    last = signature(path)
    while True:
        if time.monotonic() > end + 30:
            os.kill(proc.pid, signal.SIGKILL)
            return "stuck"
        now = signature(path)
        if now is None:
            os.kill(proc.pid, signal.SIGKILL)
            return "gap"
        if time.monotonic() > end and last is not None and now[0] != last[0]:
            os.kill(proc.pid, signal.SIGKILL)
            return "replaced"
        last = now
        if proc.poll() is not None:
            return "ended"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wine", required=True, help="the build's wine-run wrapper")
    parser.add_argument("--player", required=True, help="save_soak_player_win.exe")
    parser.add_argument("--dir", required=True, help="a folder for the answers file (emptied first)")
    parser.add_argument("--name", default=NAME, help="the file it saves (default: the answers file)")
    parser.add_argument("--interrupted", default=None, metavar="SUFFIX",
                        help="a saver that may leave the file missing with its new text whole under NAME+SUFFIX, "
                             "which its next start puts back (the Studio's save): that counts as kept")
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    os.makedirs(args.dir, exist_ok=True)
    for entry in os.listdir(args.dir):
        os.remove(os.path.join(args.dir, entry))
    path = os.path.join(args.dir, args.name)
    temporary = path + (args.interrupted or ".tmp")
    player = os.path.abspath(args.player)
    wine = os.path.abspath(args.wine)

    kills = aimed_at_gap = losses = stale_temporaries = recovered = 0
    last = 0
    problems = []
    started = time.monotonic()
    while kills < args.kills:
        aimed = kills % 2 == 1
        before = signature(path)
        proc = subprocess.Popen([wine, player], cwd=args.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # It is saving once the file has changed since it started.
        seen = wait_for_change(path, before, proc, 60)
        if seen in ("ended", "timeout"):
            proc.kill()
            proc.wait()
            problems.append("kill %d: the player %s before saving (exit %s)"
                            % (kills + 1, "ended" if seen == "ended" else "saved nothing", proc.returncode))
            break
        if aimed:
            how = aimed_kill(path, proc, rng.uniform(0, 0.1))
            if how == "gap":
                aimed_at_gap += 1
            elif how != "replaced":
                problems.append("kill %d: the player %s (exit %s)" % (kills + 1, how, proc.poll()))
        else:
            time.sleep(rng.uniform(0, 0.03))
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        kills += 1
        content = read(path)
        if content is None and args.interrupted:
            content = read(temporary)  # put back by the next start
            if content is not None:
                recovered += 1
        k = version_of(content) if content is not None else None
        if content is None or k is None or k < last:
            losses += 1
            what = "missing" if content is None else "not a whole version" if k is None else "older version %d" % k
            problems.append("kill %d (%s): answers file %s" % (kills, "aimed" if aimed else "random", what))
            # Start the next round from a good file, as a user restoring a copy would.
            with open(path, "wb") as f:
                f.write(version_bytes(last + 1))
            last += 1
        else:
            last = k
        if os.path.exists(path) and os.path.exists(temporary):
            stale_temporaries += 1

    elapsed = time.monotonic() - started
    print("save soak: %d kills (%d aimed, %d of them while the file was missing), %d losses, "
          "last version %d, %d kills left a stale %s, %d left the new text to put back, %.0f s"
          % (kills, kills // 2, aimed_at_gap, losses, last, stale_temporaries, os.path.basename(temporary)[len(args.name):],
             recovered, elapsed))
    for p in problems[:20]:
        print("  " + p)
    return 1 if losses or problems else 0


if __name__ == "__main__":
    sys.exit(main())

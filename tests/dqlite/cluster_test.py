#!/usr/bin/python3
"""The extension on a three-node dqlite cluster, through a leader failover.

Starts three quorvel-dqlite nodes on 127.0.0.1, creates a table with a
DIRTRAVERSE column and an index, inserts a few thousand paths, and checks
ORDER BY against the order's model (quorvel_model_sort), both functions and
integrity_check. Then kills the leader with SIGKILL, waits for a new one and
checks everything again there, with more inserts; restarts the killed node,
hands it the leadership and checks that it has caught up.

Every wait and every call is bounded, and every process started is ended,
also when a step fails.

Usage: cluster_test.py BUILD_DIR   (the dqlite preset's, with quorvel-dqlite
and quorvel_model_sort)
"""
import json
import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dqlite")
NODE = os.path.join(BUILD, "quorvel-dqlite")
MODEL_SORT = os.path.join(BUILD, "quorvel_model_sort")
CALL_SECONDS = 15  # bound of every client call
LEADER_SECONDS = 30  # bound of waiting for a (new) leader


def free_ports(n):
    sockets = [socket.socket() for _ in range(n)]
    for s in sockets:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in sockets]
    for s in sockets:
        s.close()
    return ports


class Cluster:
    def __init__(self, workdir):
        self.workdir = workdir
        self.addresses = ["127.0.0.1:%d" % p for p in free_ports(3)]
        self.processes = {}

    def start(self, i, join=None):
        address = self.addresses[i]
        args = [NODE, "node", "-dir", os.path.join(self.workdir, "node%d" % i), "-address", address]
        if join:
            args += ["-join", join]
        log = open(os.path.join(self.workdir, "node%d.log" % i), "a")
        self.processes[address] = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)

    def kill(self, address):
        process = self.processes.pop(address)
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=10)

    def stop_all(self):
        for process in self.processes.values():
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + 15
        for process in self.processes.values():
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=5)
        self.processes.clear()

    def call(self, command, *args, members=None, stdin=""):
        members = members or self.addresses
        result = subprocess.run(
            [NODE, command, "-cluster", ",".join(members), "-timeout", "%ds" % (CALL_SECONDS - 2)] + list(args),
            input=stdin, capture_output=True, text=True, timeout=CALL_SECONDS)
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (command, result.stderr.strip()))
        return result.stdout

    def sql(self, statements, tx=False):
        """Runs (sql, args) pairs on the leader; returns every row, in order."""
        lines = "".join(json.dumps({"sql": s, "args": list(a)}) + "\n" for s, a in statements)
        out = self.call("sql", *(["-tx"] if tx else []), stdin=lines)
        return [json.loads(line) for line in out.splitlines()]

    def wait_for_leader(self, members):
        deadline = time.monotonic() + LEADER_SECONDS
        last = None
        while time.monotonic() < deadline:
            try:
                return self.call("leader", members=members).strip(), LEADER_SECONDS - (deadline - time.monotonic())
            except (RuntimeError, subprocess.TimeoutExpired) as e:
                last = e
                time.sleep(0.2)
        raise RuntimeError("no leader among %s within %d s: %s" % (members, LEADER_SECONDS, last))

    def transfer_to(self, address):
        """Hands the leadership to address; Raft refuses while that node is
        still catching up, so this retries, bounded."""
        deadline = time.monotonic() + LEADER_SECONDS
        while True:
            try:
                self.call("transfer", "-to", address)
                return
            except (RuntimeError, subprocess.TimeoutExpired) as e:
                if time.monotonic() > deadline:
                    raise RuntimeError("no leadership transfer to %s within %d s: %s" % (address, LEADER_SECONDS, e))
                time.sleep(0.3)

    def wait_for_voters(self, n):
        deadline = time.monotonic() + LEADER_SECONDS
        while time.monotonic() < deadline:
            try:
                roles = [line.split()[2] for line in self.call("cluster").splitlines()]
                if roles.count("voter") == n:
                    return
            except (RuntimeError, subprocess.TimeoutExpired):
                pass
            time.sleep(0.2)
        raise RuntimeError("the cluster did not reach %d voters within %d s" % (n, LEADER_SECONDS))


def random_paths(n, seed):
    """Distinct paths with odd names (no newline or NUL: quorvel_model_sort
    reads lines, and JSON carries text)."""
    rng = random.Random(seed)
    names = ["a", "a0", "a-", "a.b", "a b", "ab", "B", "\u00e9t\u00e9", "z", "", "x" * 40]
    paths = set()
    while len(paths) < n:
        depth = rng.randint(1, 6)
        paths.add("/" + "/".join(rng.choice(names) + (str(rng.randint(0, 20)) if rng.random() < 0.5 else "")
                                 for _ in range(depth)))
    return sorted(paths)


def model_sorted(paths):
    result = subprocess.run([MODEL_SORT], input="".join(p + "\n" for p in paths), capture_output=True,
                            text=True, timeout=60, check=True)
    return result.stdout.splitlines()


def insert(cluster, rows):
    cluster.sql([("INSERT INTO files(path, sp) VALUES (?, ?)", (path, sp)) for path, sp in rows], tx=True)


def check(cluster, rows, where):
    """ORDER BY, both functions and integrity_check, as the model says."""
    paths = [path for path, _ in rows]
    got = [r[0] for r in cluster.sql([("SELECT path FROM files ORDER BY path", ())])]
    assert got == model_sorted(paths), "%s: ORDER BY path differs from the model" % where
    got = [r[0] for r in cluster.sql([("SELECT path FROM files ORDER BY path COLLATE DIRTRAVERSE DESC", ())])]
    assert got == list(reversed(model_sorted(paths))), "%s: ORDER BY ... DESC differs" % where
    functions = cluster.sql([("SELECT sp, server_path_ns(sp), server_path_rel(sp) FROM files ORDER BY id", ())])
    assert [(sp, ns, rel) for sp, ns, rel in functions] == [
        (sp, int(sp.split(":", 1)[0]), sp.split(":", 1)[1]) for _, sp in rows], "%s: the functions" % where
    integrity = cluster.sql([("SELECT * FROM pragma_integrity_check", ())])
    assert integrity == [["ok"]], "%s: integrity_check: %s" % (where, integrity)
    # One directory listed as an index range (docs/listing.md).
    listing = cluster.sql([("SELECT path FROM files WHERE path >= ?1 || '/' AND path < ?1 || '//' ORDER BY path",
                            ("/a",))])
    expected = [p for p in model_sorted(paths) if p.startswith("/a/") and "/" not in p[3:]]
    assert [r[0] for r in listing] == expected, "%s: the listing of /a" % where
    print("ok    %s: %d rows in DIRTRAVERSE order, functions, integrity_check, listing" % (where, len(rows)))


def main():
    for tool in (NODE, MODEL_SORT):
        if not os.access(tool, os.X_OK):
            raise SystemExit("missing %s: build the dqlite preset first" % tool)
    started = time.monotonic()
    workdir = tempfile.mkdtemp(prefix="quorvel-dqlite-")
    cluster = Cluster(workdir)
    try:
        cluster.start(0)
        cluster.wait_for_leader(cluster.addresses[:1])
        cluster.start(1, join=cluster.addresses[0])
        cluster.start(2, join=cluster.addresses[0])
        cluster.wait_for_voters(3)
        print("ok    three voters: %s" % ", ".join(cluster.addresses))

        cluster.sql([("CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT COLLATE DIRTRAVERSE UNIQUE, sp TEXT)",
                      ()),
                     ("CREATE INDEX files_sp ON files(sp COLLATE DIRTRAVERSE)", ())])
        paths = random_paths(4000, 1)
        random.Random(2).shuffle(paths)
        rows = [(p, "%d:%s" % (i * 7919 % 100003 - 50000, p)) for i, p in enumerate(paths[:3000])]
        insert(cluster, rows)
        check(cluster, rows, "before failover")

        leader, _ = cluster.wait_for_leader(cluster.addresses)
        cluster.kill(leader)
        survivors = [a for a in cluster.addresses if a != leader]
        new_leader, seconds = cluster.wait_for_leader(survivors)
        print("ok    leader %s killed; %s leads after %.1f s" % (leader, new_leader, seconds))
        more = [(p, "%d:%s" % (i, p)) for i, p in enumerate(paths[3000:])]
        insert(cluster, more)
        rows += more
        check(cluster, rows, "after failover, on the new leader")

        cluster.start(cluster.addresses.index(leader))
        cluster.wait_for_voters(3)
        cluster.transfer_to(leader)
        back, _ = cluster.wait_for_leader(cluster.addresses)
        assert back == leader, "leadership went to %s, not the restarted %s" % (back, leader)
        check(cluster, rows, "on the restarted node, made leader")
    except Exception:
        for name in sorted(os.listdir(workdir)):
            if name.endswith(".log"):
                with open(os.path.join(workdir, name), errors="replace") as f:
                    sys.stderr.write("--- %s\n%s" % (name, f.read()[-3000:]))
        raise
    finally:
        cluster.stop_all()
        subprocess.run(["rm", "-rf", workdir], check=False)
    print("1 passed, 0 failed (%.1f s)" % (time.monotonic() - started))


if __name__ == "__main__":
    main()

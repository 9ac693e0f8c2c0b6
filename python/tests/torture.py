"""A torture of the package's object identity and ownership: random interleavings of its
operations with __del__, weak references and their callbacks, collections at low thresholds,
threads, a signal handler, pickling in every protocol, subclasses of several bound classes and
objects whose __init__ never ran; and, in --exit mode, the interpreter's exit while daemon
threads change containers.

Two kinds of containers are used. The main loop alone changes the *modelled* ones and checks each
against a model after every step (which handles exist, that c[h] is the very object added, that
a variable that left raises ValueError on every use, that a free one is usable). Everything else
(the callbacks, finalizers, the signal handler, the threads) changes the *shared* ones, and the
main loop uses them too; there only invariants are checked, and every call may raise nothing but
the errors the package documents for it. Any crash, sanitizer report, unexpected exception or
model difference ends the run with a non-zero status.

    python3 torture.py --seconds 60 [--seed N] [--exit-runs 20]

--exit-runs adds that many interpreter exits with daemon threads after the run.
KRSTV_TORTURE_SECONDS in the environment overrides --seconds.
"""

from __future__ import annotations

import argparse
import copy
import faulthandler
import gc
import os
import pickle
import random
import signal
import subprocess
import sys
import threading
import time
import weakref
from typing import Any, Callable

import krstv

C = krstv.StorageVariableContainer
# What a call on a shared object may raise: the variable left (ValueError), an absent handle
# (KeyError), an iteration met a change (RuntimeError), an uninitialised object or one that
# cannot be pickled (TypeError).
ALLOWED = (ValueError, KeyError, RuntimeError, TypeError, StopIteration)
PROPS = [krstv.Properties(f"v{i}", "d", 1, t) for i, t in enumerate(
    (krstv.ValueType.INT, krstv.ValueType.DOUBLE, krstv.ValueType.STRING, krstv.ValueType.BOOL))]

problems: list[str] = []
counts: dict[str, int] = {}


def fail(what: str) -> None:
    problems.append(what)
    print("PROBLEM:", what, file=sys.stderr, flush=True)


def count(name: str) -> None:
    counts[name] = counts.get(name, 0) + 1


# --- Classes: subclasses with finalizers, with several bound bases -------------------------

shared: list[krstv.StorageVariableContainer] = []  # changed by anyone, checked by invariants
rng_lock = threading.Lock()
chaos_rng = random.Random(1)


def chaos_random() -> random.Random:
    return chaos_rng


class Plain(krstv.UserDefinedVariable):
    pass


class Finalized(krstv.UserDefinedVariable):
    """Its __del__ changes a shared container and may start a collection."""

    def __del__(self) -> None:
        chaos(chaos_random(), depth=1)


class Mixin:
    def hello(self) -> str:
        return "hello"


class Mixed(Mixin, krstv.SystemVariable):
    pass


class TwoContainers(krstv.KeyMapping, C):
    """A container whose container part is not the first bound base."""

    def __init__(self) -> None:
        krstv.KeyMapping.__init__(self)
        C.__init__(self)


class ContainerFirst(C, krstv.ValueContainer):
    def __init__(self) -> None:
        C.__init__(self)
        krstv.ValueContainer.__init__(self)


class VarAndMapping(krstv.UserDefinedVariable, krstv.KeyMapping):
    def __init__(self, p: krstv.Properties) -> None:
        krstv.UserDefinedVariable.__init__(self, p)
        krstv.KeyMapping.__init__(self)


def new_var(rng: random.Random) -> krstv.StorageVariable:
    p = rng.choice(PROPS)
    k = rng.randrange(8)
    if k == 0:
        return krstv.UserDefinedVariable(p)
    if k == 1:
        return Plain(p)
    if k == 2:
        return Finalized(p)
    if k == 3:
        return Mixed(rng.randrange(3), p)
    if k == 4:
        return VarAndMapping(p)
    if k == 5:
        return krstv.StreamVariable(rng.randrange(4), p)
    if k == 6:
        return krstv.PhysStreamVariable("T", "K", p)
    return krstv.create_user_defined_variable(p)


def new_container(rng: random.Random) -> krstv.StorageVariableContainer:
    return rng.choice((C, TwoContainers, ContainerFirst))()


_subclass_count = 0


def new_subclass_object(rng: random.Random) -> Any:
    """An object of a brand-new class: its first object makes pybind11's layout, during which a
    collection may start."""
    global _subclass_count
    _subclass_count += 1
    base = rng.choice((krstv.UserDefinedVariable, C, krstv.KeyMapping, TwoContainers, Finalized))
    cls = type(f"New{_subclass_count}", (base,), {})
    return cls(rng.choice(PROPS)) if issubclass(base, krstv.StorageVariable) else cls()


# --- Operations on shared objects: anything may happen to them at any time ------------------

def guarded(f: Callable[[], Any]) -> Any:
    try:
        return f()
    except ALLOWED:
        return None
    except MemoryError:
        raise
    except Exception as e:  # anything else is a fault
        fail(f"unexpected {type(e).__name__}: {e}")
        return None


def use_var(v: Any) -> None:
    guarded(lambda: v.name)
    guarded(lambda: repr(v))
    guarded(lambda: krstv.check_text(v, "1"))
    guarded(lambda: krstv.check_texts(v, ["1", "x"]))
    guarded(lambda: krstv.format(v, krstv.Value(krstv.ValueType.INT, "3")))


def chaos(rng: random.Random, depth: int = 0) -> None:
    """One random operation on the shared containers (from anywhere)."""
    if not shared:
        return
    c = rng.choice(shared)
    k = rng.randrange(14)
    h = rng.randrange(-1, 6)
    if k == 0:
        guarded(lambda: C.add(c, new_var(rng)))
    elif k == 1:
        guarded(lambda: C.__setitem__(c, h, new_var(rng)))
    elif k == 2:
        guarded(lambda: C.__delitem__(c, h))
    elif k == 3 and rng.random() < 0.1:
        guarded(lambda: C.clear(c))
    elif k == 4:
        v = guarded(lambda: C.get(c, h))
        if v is not None:
            use_var(v)
    elif k == 5:
        guarded(lambda: repr(c))
        guarded(lambda: [repr(C.get(c, h)) for h in C.handles(c)])
    elif k == 6:
        guarded(lambda: [x for x in C.__iter__(c)])
    elif k == 7 and depth == 0:
        gc.collect(rng.randrange(3))
    elif k == 8:
        v = guarded(lambda: C.get(c, h))
        if v is not None:
            weakref.finalize(v, chaos, chaos_random(), 1)
    elif k == 9:
        guarded(lambda: pickle.dumps(c, rng.randrange(pickle.HIGHEST_PROTOCOL + 1)))
    elif k == 10:
        # A cycle through the container: a subclass's attribute holds the container or its
        # iterator.
        v = guarded(lambda: C.get(c, h))
        if v is not None and hasattr(v, "__dict__"):
            v.back = rng.choice((c, C.__iter__(c)))
    elif k == 11:
        guarded(lambda: krstv.dump_definitions(c))
    elif k == 12:
        guarded(lambda: C.__contains__(c, h))
        guarded(lambda: C.sysv_handle(c, rng.randrange(3)))
    elif k == 13 and len(shared) < 12:
        shared.append(new_container(rng))
    invariants(c)


def invariants(c: krstv.StorageVariableContainer) -> None:
    handles = guarded(lambda: C.handles(c))
    if handles is None:
        return
    if handles != sorted(set(handles)) or -1 in handles:
        fail(f"handles {handles}")


# --- The modelled containers: only the main loop changes them -------------------------------

class Model:
    def __init__(self, rng: random.Random) -> None:
        self.rng = rng
        self.containers: list[tuple[krstv.StorageVariableContainer, dict[int, Any]]] = []
        self.free: list[Any] = []  # variables no container has taken
        self.left: list[Any] = []  # variables that left: every use raises ValueError
        self.refs: list[weakref.ref[Any]] = []

    def step(self) -> None:
        rng = self.rng
        if not self.containers or rng.random() < 0.02:
            self.containers.append((new_container(rng), {}))
            if len(self.containers) > 6:
                self.containers.pop(rng.randrange(len(self.containers)))
        c, model = rng.choice(self.containers)
        k = rng.randrange(12)
        if k == 0:
            v = self.free.pop() if self.free and rng.random() < 0.5 else new_var(rng)
            h = C.add(c, v)
            if h in model or h < 0:
                fail(f"add issued {h}, which is taken or no handle")
            model[h] = v
            count("add")
        elif k == 1:
            h = rng.choice(list(model) + [rng.randrange(20)])
            v = new_var(rng)
            C.__setitem__(c, h, v)
            if h in model and model[h] is not v:
                self.left.append(model[h])
            model[h] = v
            count("set")
        elif k == 2 and model:
            h = rng.choice(list(model))
            C.__delitem__(c, h)
            self.left.append(model.pop(h))
            count("delete")
        elif k == 3 and rng.random() < 0.2:
            C.clear(c)
            self.left.extend(model.values())
            model.clear()
            count("clear")
        elif k == 4:
            # An iteration that meets a change raises RuntimeError.
            it = C.__iter__(c)
            first = next(it, None)
            changed = rng.random() < 0.5
            if changed:
                v = new_var(rng)
                model[C.add(c, v)] = v
            try:
                rest = list(it)
                if changed:
                    fail("an iteration went on after a change")
                if first is not None and [first] + rest != sorted(model):
                    fail("iteration differs from the model")
            except RuntimeError:
                if not changed:
                    fail("RuntimeError without a change")
            count("iterate")
        elif k == 5:
            self.free.append(new_var(rng))
        elif k == 6:
            obj = rng.choice([c, C.__iter__(c), krstv.KeyMapping(), krstv.ValueContainer()] +
                             list(model.values())[:2])
            try:
                pickle.dumps(obj, rng.randrange(pickle.HIGHEST_PROTOCOL + 1))
                fail(f"{type(obj).__name__} was pickled")
            except TypeError:
                pass
            value = krstv.Value(krstv.ValueType.DOUBLE, "2.5")
            p = rng.randrange(pickle.HIGHEST_PROTOCOL + 1)
            if pickle.loads(pickle.dumps(value, p)) != value or copy.deepcopy(value) != value:
                fail("a Value did not come back")
            count("pickle")
        elif k == 7:
            # Objects whose __init__ never ran: refused, with a plain repr.
            cls = rng.choice((krstv.UserDefinedVariable, C, TwoContainers, krstv.KeyMapping,
                              krstv.Value, krstv.Properties, VarAndMapping))
            o = cls.__new__(cls)
            if cls is TwoContainers and rng.random() < 0.5:
                krstv.KeyMapping.__init__(o)  # one part only
            if not repr(o).startswith("<"):
                fail(f"repr of an uninitialised {cls.__name__}")
            for use in (lambda: C.add(o, new_var(rng)), lambda: C.__len__(o),
                        lambda: krstv.check_text(o, "1"), lambda: krstv.dump_definitions(o)):
                try:
                    use()
                    fail(f"an uninitialised {cls.__name__} was used")
                except TypeError:
                    pass
            count("uninitialised")
        elif k == 8:
            self.refs.append(weakref.ref(rng.choice(list(model.values()) or [c]),
                                         lambda r: chaos(chaos_random(), 1)))
            if len(self.refs) > 50:
                self.refs.pop(0)
        elif k == 9:
            new_subclass_object(rng)
            count("new class")
        elif k == 10:
            # Drop a container with a cycle through it (a variable's attribute).
            if len(self.containers) > 1:
                cc, mm = self.containers.pop(rng.randrange(len(self.containers)))
                for v in mm.values():
                    if hasattr(v, "__dict__"):
                        v.back = rng.choice((cc, C.__iter__(cc)))
                self.left.clear()
        else:
            chaos(rng)
        if len(self.left) > 200:
            del self.left[:100]
        if len(self.free) > 20:
            del self.free[:10]
        self.check(c, model)

    def check(self, c: krstv.StorageVariableContainer, model: dict[int, Any]) -> None:
        if C.__len__(c) != len(model):
            fail("len differs from the model")
        if C.handles(c) != sorted(model):
            fail(f"handles {C.handles(c)} against {sorted(model)}")
            model.clear()
            model.update((h, C.__getitem__(c, h)) for h in C.handles(c))
            return
        for h, v in model.items():
            if C.__getitem__(c, h) is not v:
                fail(f"c[{h}] is not the object added")
            if not repr(v).split(" at ")[0].endswith(f"handle={h}"):
                fail(f"repr of c[{h}]: {v!r}")
        for v in self.rng.sample(self.left, min(3, len(self.left))):
            try:
                v.name
                fail("a variable that left was usable")
            except ValueError:
                pass
        for v in self.free[-2:]:
            if "handle=None" not in repr(v):
                fail(f"a free variable: {v!r}")


# --- Threads and the signal handler --------------------------------------------------------

stop = threading.Event()


def worker(seed: int) -> None:
    rng = random.Random(seed)
    while not stop.is_set():
        chaos(rng)
        if rng.random() < 0.01:
            time.sleep(0.001)


def on_signal(signum: int, frame: object) -> None:
    count("signal")
    chaos(chaos_random(), depth=1)


def unraisable(info: Any) -> None:
    # Exceptions of finalizers and callbacks end up here; only the allowed ones may.
    if not isinstance(info.exc_value, ALLOWED):
        fail(f"unraisable {info.exc_type.__name__}: {info.exc_value} in {info.object!r}")


def torture(seconds: float, seed: int) -> int:
    rng = random.Random(seed)
    chaos_rng.seed(seed + 1)
    sys.unraisablehook = unraisable
    gc.set_threshold(rng.choice((1, 3, 10, 100)), 2, 2)
    for _ in range(3):
        shared.append(new_container(rng))
    threads = [threading.Thread(target=worker, args=(seed + 10 + i,), daemon=True)
               for i in range(3)]
    for t in threads:
        t.start()
    signal.signal(signal.SIGALRM, on_signal)
    signal.setitimer(signal.ITIMER_REAL, 0.003, 0.003)
    model = Model(rng)
    steps = 0
    end = time.monotonic() + seconds
    try:
        while time.monotonic() < end and len(problems) < 20:
            model.step()
            steps += 1
            if steps % 2000 == 0:
                gc.set_threshold(rng.choice((1, 3, 10, 100, 700)), 2, 2)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0, 0)
        stop.set()
        for t in threads:
            t.join()
    del model
    shared.clear()
    gc.collect()
    print(f"seed {seed}: {steps} steps, {len(problems)} problems; " +
          ", ".join(f"{k} {v}" for k, v in sorted(counts.items())), flush=True)
    return 1 if problems else 0


# --- Interpreter exit with daemon threads ----------------------------------------------------

EXIT_CHILD = """
import random, sys, threading, time
sys.path.insert(0, {here!r})
import torture
rng = random.Random({seed})
for _ in range(3):
    torture.shared.append(torture.new_container(rng))
for i in range(6):
    threading.Thread(target=torture.worker, args=({seed} + i,), daemon=True).start()
time.sleep(rng.random() * 0.2)
sys.exit(1 if torture.problems else 0)
"""


def exit_runs(runs: int, seed: int) -> int:
    here = os.path.dirname(os.path.abspath(__file__))
    bad = 0
    for i in range(runs):
        done = subprocess.run([sys.executable, "-c", EXIT_CHILD.format(here=here, seed=seed + i)],
                              capture_output=True, text=True, timeout=300)
        if done.returncode != 0 or "Sanitizer" in done.stderr:
            bad += 1
            print(f"exit run {i}: status {done.returncode}\n{done.stderr[-2000:]}",
                  file=sys.stderr)
    print(f"{runs} exits with daemon threads, {bad} bad", flush=True)
    return 1 if bad else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--exit-runs", type=int, default=0)
    args = parser.parse_args()
    # The environment lengthens a run that a test starts (make torture).
    seconds = float(os.environ.get("KRSTV_TORTURE_SECONDS", args.seconds))
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    # A run that hangs (a deadlock) ends with the threads' stacks and a non-zero status.
    faulthandler.dump_traceback_later(seconds + 120 + 30 * args.exit_runs, exit=True)
    print(f"seed {seed}", flush=True)
    status = torture(seconds, seed)
    if args.exit_runs:
        status |= exit_runs(args.exit_runs, seed)
    return status


if __name__ == "__main__":
    sys.exit(main())

"""Object identity and ownership under what ordinary Python code does: collections that start
while an object is being freed, the first objects of new subclasses, Python code run in the
middle of a call, pickling in every protocol, daemon threads at interpreter exit, subclasses of
several bound classes. Anything that could crash the interpreter runs in a child process of its
own (with this process's environment, so under the sanitizers there too), which must end with
status 0 and print what it was given to print."""

import copy
import gc
import os
import pickle
import subprocess
import sys
import textwrap
import weakref

import pytest

import krstv

C = krstv.StorageVariableContainer

PRELUDE = """\
import gc, sys, threading, weakref
import krstv
P = krstv.Properties("x", "d", 1, krstv.ValueType.DOUBLE)
"""


def run(code: str, timeout: float = 120) -> str:
    """Runs `code` (after PRELUDE) in a new interpreter; its stdout, once it ended with 0."""
    done = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=timeout, env=dict(os.environ))
    assert done.returncode == 0, f"status {done.returncode}\n{done.stderr[-3000:]}"
    assert "Sanitizer" not in done.stderr, done.stderr[-3000:]
    return done.stdout


# Each makes an object whose freeing runs Python code that starts a collection: a weak
# reference callback, weakref.finalize, a WeakSet entry leaving.
FREED_WHILE_COLLECTING = {
    "finalize": """
        v = make()
        weakref.finalize(v, gc.collect)
        del v
    """,
    "weakref callback": """
        v = make()
        r = weakref.ref(v, lambda r: gc.collect())
        del v
    """,
    "WeakSet": """
        s = weakref.WeakSet()
        for i in range(200):
            v = make()
            s.add(v)
            weakref.finalize(v, gc.collect)
            del v
    """,
}
MAKERS = {
    "variable": "lambda: krstv.UserDefinedVariable(P)",
    "subclass": "lambda: type('Sub', (krstv.UserDefinedVariable,), {})(P)",
    "with __del__": "lambda: type('Sub', (krstv.UserDefinedVariable,), "
                    "{'__del__': lambda self: gc.collect()})(P)",
    "container": "krstv.StorageVariableContainer",
    "container subclass": "lambda: type('Sub', (krstv.StorageVariableContainer,), {})()",
    "full container": "lambda: (lambda c: (c.add(krstv.UserDefinedVariable(P)), c)[1])"
                      "(krstv.StorageVariableContainer())",
    "iterator": "lambda: iter(krstv.StorageVariableContainer())",
    "key mapping": "krstv.KeyMapping",
}


@pytest.mark.parametrize("maker", MAKERS.values(), ids=MAKERS.keys())
@pytest.mark.parametrize("free", FREED_WHILE_COLLECTING.values(), ids=FREED_WHILE_COLLECTING.keys())
def test_a_collection_while_an_object_is_freed_frees_it_once(maker: str, free: str) -> None:
    assert run(f"make = {maker}\n" + textwrap.dedent(free) + "print('ok')\n") == "ok\n"


def test_a_weakset_of_variables_while_threads_allocate() -> None:
    out = run("""
        gc.set_threshold(5)
        s = weakref.WeakSet()
        stop = False
        def churn():
            while not stop:
                [object() for _ in range(50)]
                gc.collect(0)
        threads = [threading.Thread(target=churn) for _ in range(3)]
        for t in threads:
            t.start()
        class Sub(krstv.UserDefinedVariable):
            pass
        for i in range(3000):
            v = Sub(P)
            s.add(v)
            del v
        stop = True
        for t in threads:
            t.join()
        print(len(s))
    """)
    assert out == "0\n"


def test_the_first_object_of_a_new_subclass_is_safe_to_traverse() -> None:
    out = run("""
        gc.set_threshold(1)
        bases = [krstv.UserDefinedVariable, krstv.StorageVariableContainer,
                 krstv.KeyMapping, krstv.ValueContainer]
        for i in range(600):
            base = bases[i % len(bases)]
            Sub = type(f"Sub{i}", (base,), {})
            Sub(P) if base is krstv.UserDefinedVariable else Sub()
        Two = type("Two", (krstv.StorageVariableContainer, krstv.KeyMapping), {})
        Two.__new__(Two)
        print("ok")
    """)
    assert out == "ok\n"


def test_repr_reads_the_variable_before_python_code_can_replace_it() -> None:
    # The enumeration's name is Python code: here it replaces the variable being shown.
    out = run("""
        c = krstv.StorageVariableContainer()
        v = krstv.UserDefinedVariable(krstv.Properties("old", "", 1, krstv.ValueType.INT))
        h = c.add(v)
        calls = []
        import enum
        name = enum.Enum.__dict__["name"]
        def replacing(self):
            if not calls:
                calls.append(1)
                c[h] = krstv.UserDefinedVariable(krstv.Properties("new", "", 1, krstv.ValueType.STRING))
            return name.__get__(self)
        type.__setattr__(krstv.ValueType, "name", property(replacing))
        print(repr(v).split(" at ")[0])
        print(repr(c[h]).split(" at ")[0])
    """)
    assert out == ("<krstv.UserDefinedVariable name='old' value_type=INT handle=0\n"
                   "<krstv.UserDefinedVariable name='new' value_type=STRING handle=0\n")


def _objects() -> dict[str, object]:
    c = C()
    c.add(krstv.UserDefinedVariable(krstv.Properties("x", "", 1, krstv.ValueType.INT)))
    return {
        "StorageVariableContainer": c,
        "_HandleIterator": iter(c),
        "ValueContainer": krstv.ValueContainer(),
        "KeyMapping": krstv.KeyMapping(),
        "SystemKindRegistration": krstv.register_system_kind(4711, 1, 2, 1, krstv.ValueType.INT),
    }


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_pickling_refuses_what_has_identity_in_every_protocol(protocol: int) -> None:
    # Protocols 0 and 1 used to make pybind11's base class, which aborts the process: in a child.
    out = run(f"""
        import pickle
        c = krstv.StorageVariableContainer()
        c.add(krstv.UserDefinedVariable(P))
        class Sub(krstv.KeyMapping):
            pass
        registration = krstv.register_system_kind(4711, 1, 2, 1, krstv.ValueType.INT)
        for obj in (c, iter(c), krstv.ValueContainer(), krstv.KeyMapping(), Sub(),
                    registration, c[0]):
            try:
                pickle.dumps(obj, {protocol})
            except TypeError as e:
                print(type(obj).__name__, "refused")
        registration.close()
    """)
    assert out.split("\n") == [f"{n} refused" for n in (
        "StorageVariableContainer", "_HandleIterator", "ValueContainer", "KeyMapping", "Sub",
        "SystemKindRegistration", "UserDefinedVariable")] + [""]


@pytest.mark.parametrize("how", [copy.copy, copy.deepcopy])
def test_copying_refuses_what_has_identity(how: object) -> None:
    objects = _objects()
    try:
        for name, obj in objects.items():
            with pytest.raises(TypeError, match=f"cannot pickle or copy a '{name}' object"):
                how(obj)  # type: ignore[operator]
    finally:
        objects["SystemKindRegistration"].close()  # type: ignore[attr-defined]


class ValueSub(krstv.Value):
    pass


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_values_pickle_in_every_protocol(protocol: int) -> None:
    for v in (krstv.Value(krstv.ValueType.DOUBLE, "1.5"), krstv.Value(),
              krstv.Value(krstv.ValueType.STRING, "a\udc80b"), ValueSub(krstv.ValueType.INT, "7")):
        back = pickle.loads(pickle.dumps(v, protocol))
        assert type(back) is type(v) and back == v and back.text == v.text


def test_a_values_state_of_the_wrong_form_is_a_type_error() -> None:
    v = krstv.Value.__new__(krstv.Value)
    for state in ((1,), ("x", "1"), (1, 2), (1, "2", 3)):
        with pytest.raises(TypeError):
            v.__setstate__(state)
    with pytest.raises(TypeError, match="obj: expected a 32-bit int, got str"):
        krstv.Value._of_native(krstv.ValueType.INT, "1")


def test_daemon_threads_that_change_containers_end_quietly_at_exit() -> None:
    # The interpreter ends its daemon threads wherever they wait for the GIL; that must not be
    # inside a destructor (a finalizer of a replaced variable runs Python code there).
    code = """
        class Slow(krstv.UserDefinedVariable):
            def __del__(self):
                sum(range(200))
        c = krstv.StorageVariableContainer()
        def churn(c):
            while True:
                c[0] = Slow(P)
                c[1] = Slow(P)
                del c[1]
                if len(c) > 3:
                    c.clear()
        for _ in range(4):
            threading.Thread(target=churn, args=(c,), daemon=True).start()
            threading.Thread(target=churn, args=(krstv.StorageVariableContainer(),),
                             daemon=True).start()
        import time
        time.sleep(0.05)
        print("ok")
    """
    children = [subprocess.Popen([sys.executable, "-c", PRELUDE + textwrap.dedent(code)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for _ in range(12)]
    for child in children:
        out, err = child.communicate(timeout=300)
        assert child.returncode == 0 and out == "ok\n", err[-3000:]


def test_the_guard_checks_every_bound_base() -> None:
    class X(krstv.KeyMapping, C):
        pass

    x = X.__new__(X)
    krstv.KeyMapping.__init__(x)
    var = krstv.UserDefinedVariable(krstv.Properties("v", "", 1, krstv.ValueType.INT))
    for use in (lambda: C.add(x, var), lambda: C.__len__(x), lambda: krstv.dump_definitions(x),
                lambda: list(C.__iter__(x))):
        with pytest.raises(TypeError):
            use()
    assert krstv.KeyMapping.add(x, 1, 2, 3) and len(krstv.KeyMapping.entries(x)) == 1
    assert repr(x).startswith("<")  # the mapping's part exists


def test_both_parts_of_a_class_of_two_bases_are_collected() -> None:
    class X(krstv.KeyMapping, C):
        def __init__(self) -> None:
            krstv.KeyMapping.__init__(self)
            C.__init__(self)

    class Sub(krstv.UserDefinedVariable):
        pass

    x = X()
    v = Sub(krstv.Properties("v", "", 1, krstv.ValueType.INT))
    C.add(x, v)
    v.x = x  # a cycle through the container's part, which is not the first
    gone = weakref.ref(x)
    del x, v
    gc.collect()
    assert gone() is None


def test_a_cycle_through_an_iterator_is_collected() -> None:
    class Sub(krstv.UserDefinedVariable):
        pass

    c = C()
    v = Sub(krstv.Properties("v", "", 1, krstv.ValueType.INT))
    c.add(v)
    v.it = iter(c)
    gone = weakref.ref(c)
    del c, v
    gc.collect()
    assert gone() is None


def test_an_iterator_whose_container_the_collector_let_go_is_exhausted() -> None:
    class Sub(krstv.UserDefinedVariable):
        pass

    c = C()
    v = Sub(krstv.Properties("v", "", 1, krstv.ValueType.INT))
    c.add(v)
    it = iter(c)
    v.it = it
    gc.get_referents(it)  # the collector sees the container through it
    assert c in gc.get_referents(it)
    del c, v
    gc.collect()  # the cycle goes; `it` is outside it and keeps its container
    assert list(it) == [0]


NOT_A_CONTAINER = ["x", krstv.KeyMapping(), 1, None]


@pytest.mark.parametrize("bad", NOT_A_CONTAINER, ids=map(repr, NOT_A_CONTAINER))
def test_documents_refuse_what_is_no_container_with_type_error(bad: object) -> None:
    uses = [lambda: krstv.dump_values(bad, krstv.ValueContainer(), krstv.KeyMapping()),
            lambda: krstv.load_values('{"format": "krstv-values", "version": 1, "values": []}',
                                      bad)]
    if bad is not None:  # None is the reader's "only check" in private calls only
        uses.append(lambda: krstv.dump_definitions(bad))
    for use in uses:
        with pytest.raises(TypeError, match="container: expected StorageVariableContainer"):
            use()


UNINITIALISED = [krstv.UserDefinedVariable, krstv.SystemVariable, krstv.StreamVariable,
                 krstv.PhysStreamVariable, C, krstv.ValueContainer, krstv.KeyMapping,
                 krstv.Value, krstv.Properties]


@pytest.mark.parametrize("cls", UNINITIALISED, ids=lambda c: c.__name__)
def test_an_uninitialised_object_has_a_plain_repr(cls: type) -> None:
    o = cls.__new__(cls)
    assert repr(o) == f"<krstv.{cls.__name__} object at {hex(id(o))}>"
    with pytest.raises(TypeError, match=f"Invoked with: .*<krstv.{cls.__name__} object at"):
        krstv.check_text(o, "1") if cls is not krstv.Value else krstv.format(None, o)


def test_minus_one_is_no_handle() -> None:
    c = C()
    var = krstv.UserDefinedVariable(krstv.Properties("v", "", 1, krstv.ValueType.INT))
    for put in (lambda: c.__setitem__(-1, var), lambda: c.set(-1, var)):
        with pytest.raises(ValueError, match="-1 is no handle"):
            put()
    assert -1 not in c and len(c) == 0 and c.get(-1) is None
    assert c.add(var) == 0 and c[0] is var  # the variable was not taken


def test_a_lookup_does_not_bring_back_a_variable_being_freed() -> None:
    # Once the collector has let go of a container's variables, a subclass's attributes go
    # before the variable object reaches the library; a finalizer among them that looks the
    # handle up gets a new object, not the dying one. (The finalizer's object and its weak
    # reference to the container are made while the collector finalizes, so that it neither
    # counts as holding the container nor has its weak reference cleared; the container, made
    # first, is cleared first.)
    out = run("""
        seen = []
        class Looker:
            def __init__(self, c):
                self.c = weakref.ref(c)
            def __del__(self):
                c = self.c()
                if c is not None:
                    seen.append(c.get(0))
        class Planter:
            def __init__(self, c):
                self.c = c
            def __del__(self):
                self.c.get(0).looker = Looker(self.c)
        class Sub(krstv.UserDefinedVariable):
            pass
        c = krstv.StorageVariableContainer()
        v = Sub(P)
        c.add(v)
        v.planter = Planter(c)
        del v, c
        gc.collect()
        print([(type(s).__name__, s.name) for s in seen])
    """)
    assert out == "[('UserDefinedVariable', 'x')]\n"

"""Random sequences of container and variable calls against a model of who owns what: every
object either works or raises ValueError exactly when the model says that its variable has
left. Run under ASan, this is the check that no sequence touches freed memory."""

import gc
from typing import Optional

import pytest
from hypothesis import settings, strategies as st
from hypothesis.stateful import RuleBasedStateMachine, invariant, precondition, rule

import krstv

FREE, LEFT = "free", "left"


class Ownership(RuleBasedStateMachine):
    def __init__(self) -> None:
        super().__init__()
        self.containers: list[Optional[krstv.StorageVariableContainer]] = [
            krstv.StorageVariableContainer(), krstv.StorageVariableContainer()]
        self.handles: list[set[int]] = [set(), set()]
        self.held: list[tuple[krstv.StorageVariable, object]] = []  # (object, state)

    def state_at(self, cid: int, h: int) -> list[int]:
        return [i for i, (_, s) in enumerate(self.held) if s == (cid, h)]

    def leave(self, cid: int, h: int) -> None:
        for i in self.state_at(cid, h):
            self.held[i] = (self.held[i][0], LEFT)

    @rule(name=st.text(max_size=3))
    def new_variable(self, name: str) -> None:
        self.held.append((krstv.create_user_defined_variable(
            krstv.Properties(name, "", 1, krstv.ValueType.INT)), FREE))

    @precondition(lambda self: self.held)
    @rule(data=st.data(), cid=st.integers(0, 1))
    def add(self, data: st.DataObject, cid: int) -> None:
        c = self.containers[cid]
        if c is None:
            return
        i = data.draw(st.integers(0, len(self.held) - 1))
        var, state = self.held[i]
        if state == FREE:
            h = c.add(var)
            assert h not in self.handles[cid]
            self.handles[cid].add(h)
            self.held[i] = (var, (cid, h))
        else:
            with pytest.raises(ValueError, match="left" if state == LEFT else "belongs"):
                c.add(var)

    @precondition(lambda self: self.held)
    @rule(data=st.data(), cid=st.integers(0, 1), h=st.integers(0, 6))
    def set(self, data: st.DataObject, cid: int, h: int) -> None:
        c = self.containers[cid]
        if c is None:
            return
        i = data.draw(st.integers(0, len(self.held) - 1))
        var, state = self.held[i]
        if state == (cid, h):
            assert c.set(h, var)
        elif state == FREE:
            assert c.set(h, var)
            self.leave(cid, h)
            self.handles[cid].add(h)
            self.held[i] = (var, (cid, h))
        else:
            with pytest.raises(ValueError):
                c.set(h, var)

    @rule(cid=st.integers(0, 1), h=st.integers(0, 6))
    def delete(self, cid: int, h: int) -> None:
        c = self.containers[cid]
        if c is not None:
            assert c.delete(h) is (h in self.handles[cid])
            self.handles[cid].discard(h)
            self.leave(cid, h)

    @rule(cid=st.integers(0, 1))
    def clear(self, cid: int) -> None:
        c = self.containers[cid]
        if c is not None:
            c.clear()
            for h in self.handles[cid]:
                self.leave(cid, h)
            self.handles[cid].clear()

    @rule(cid=st.integers(0, 1), h=st.integers(0, 6))
    def look_up(self, cid: int, h: int) -> None:
        c = self.containers[cid]
        if c is None:
            return
        got = c.get(h)
        if h not in self.handles[cid]:
            assert got is None
            return
        assert got is not None
        same = self.state_at(cid, h)
        if same:
            assert got is self.held[same[0]][0]
        else:
            self.held.append((got, (cid, h)))

    @precondition(lambda self: self.held)
    @rule(data=st.data())
    def drop(self, data: st.DataObject) -> None:
        del self.held[data.draw(st.integers(0, len(self.held) - 1))]  # freed by its count

    @rule(cid=st.integers(0, 1))
    def drop_container(self, cid: int) -> None:
        self.containers[cid] = None  # its variables keep it alive
        gc.collect()

    @invariant()
    def every_object_works_or_says_it_left(self) -> None:
        for var, state in self.held:
            if state == LEFT:
                with pytest.raises(ValueError, match="left its container"):
                    var.name
            else:
                assert isinstance(var.name, str)
                assert krstv.check_text(var, "1")[0] == krstv.CheckResult.ACCEPTED
        for cid, c in enumerate(self.containers):
            if c is not None:
                assert c.handles() == sorted(self.handles[cid])


TestOwnership = Ownership.TestCase
TestOwnership.settings = settings(max_examples=40, stateful_step_count=30, deadline=None)

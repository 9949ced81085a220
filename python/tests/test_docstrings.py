"""Every public name of the package and every public member of its classes
says what it does in a docstring of its own (the manual's API pages are
made from them), and the manual's API page lists every public name."""

from __future__ import annotations

import inspect
import re
from pathlib import Path
from typing import NamedTuple

import pytest

import kestrel

API_PAGE = Path(__file__).resolve().parents[2] / "docs" / "manual" / "api.rst"

# What pybind11 and NamedTuple write when the code gives no docstring.
GENERATED = re.compile(r"(\d+\. )?[\w.]+\(.*\)( -> .*)?|Overloaded function\.|Alias for field number \d+")

# Constants, which hold no docstring: the manual's API page describes them.
CONSTANTS = {name for name in kestrel.__all__ if isinstance(getattr(kestrel, name), (str, int))}


def own_doc(value) -> bool:
    if isinstance(value, (staticmethod, classmethod)):
        value = value.__func__
    lines = [line.strip() for line in (getattr(value, "__doc__", None) or "").splitlines() if line.strip()]
    return any(not GENERATED.fullmatch(line) for line in lines)


def members(cls):
    """The public members that the package's own classes define."""
    for owner in cls.__mro__:
        if owner.__module__.startswith("kestrel"):
            for name, value in vars(owner).items():
                if not name.startswith("_"):
                    yield f"{cls.__name__}.{name}", value


def documented_objects():
    for name in sorted(set(kestrel.__all__) - CONSTANTS):
        value = getattr(kestrel, name)
        yield name, value
        if inspect.isclass(value):
            yield from members(value)


def test_own_doc_tells_generated_from_written():
    class Point(NamedTuple):
        x: int

    def bare():
        pass

    assert not own_doc(bare) and not own_doc(Point.x)
    bare.__doc__ = "bare(arg0: int) -> str"
    assert not own_doc(bare)
    bare.__doc__ = "bare(arg0: int) -> str\n\nThe text of the frame."
    assert own_doc(bare)


@pytest.mark.parametrize("name, value", list(documented_objects()), ids=lambda v: v if isinstance(v, str) else "")
def test_every_public_name_and_member_has_its_own_docstring(name, value):
    assert own_doc(value), f"{name} has no docstring of its own"


def test_the_api_page_names_every_public_name():
    page = API_PAGE.read_text()
    listed = set(re.findall(r"^\.\. auto\w+:: kestrel\.(\w+)|^\.\. data:: (\w+)", page, re.M))
    names = {a or b for a, b in listed}
    assert names == set(kestrel.__all__)

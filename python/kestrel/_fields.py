"""Docstrings for the fields of the package's named tuples."""

from __future__ import annotations

from typing import Dict


def document_fields(cls: type, docs: Dict[str, str]) -> None:
    """Gives each field of a NamedTuple its docstring (help() and the
    manual show it instead of "Alias for field number 0")."""
    missing = set(getattr(cls, "_fields")) ^ set(docs)
    assert not missing, f"{cls.__name__}: fields without a docstring or unknown: {sorted(missing)}"
    for field, doc in docs.items():
        getattr(cls, field).__doc__ = doc

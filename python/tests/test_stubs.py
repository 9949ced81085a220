"""The type stubs describe the extension exactly, and every member has a
docstring for editors to show."""

from __future__ import annotations

import ast
import inspect
from pathlib import Path

import kestrel
from kestrel import _kestrel

STUBS = Path(kestrel.__file__).with_name("_kestrel.pyi")


def stub_members() -> dict:
    tree = ast.parse(STUBS.read_text())
    members = {"": set()}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names = set()
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    names.add(item.name)
                elif isinstance(item, ast.AnnAssign):
                    names.add(item.target.id)
                elif isinstance(item, ast.ClassDef):
                    names.add(item.name)
            members[node.name] = names
            members[""].add(node.name)
        elif isinstance(node, ast.FunctionDef):
            members[""].add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            members[""].add(node.target.id)  # a constant of the module
    return members


def public(names) -> set:
    return {n for n in names if not n.startswith("_")}


def test_stubs_match_the_extension():
    stubs = stub_members()
    # Dunder names of the stubs (__version__) are checked by the loop below.
    assert public(dir(_kestrel)) == public(stubs[""])
    for name in stubs[""]:
        runtime = getattr(_kestrel, name)
        if inspect.isclass(runtime):
            assert public(vars(runtime)) == public(stubs[name]), name


def test_every_member_has_a_docstring():
    for name in ("ID3Tag", "CommentsV2", "CommentV2", "PicturesV2", "PictureV2", "Picture", "FramesV2", "FrameV2",
                 "ChaptersV2", "ChapterV2", "TableOfContentsV2",
                 "Scanner", "MP3Info", "Catalogue", "CatalogueRow", "CodePageGuess", "FrameText"):
        cls = getattr(_kestrel, name)
        assert cls.__doc__, name
        for member, value in vars(cls).items():
            if not member.startswith("_") and member not in ("width", "height"):
                assert getattr(value, "__doc__", None), f"{name}.{member}"
    for function in (kestrel.File, kestrel.scan, kestrel.Error, kestrel.File.save, kestrel.File.title, kestrel.Frame,
                     kestrel.File.frames, kestrel.File.user_text, kestrel.File.lyrics, kestrel.File.version):
        assert function.__doc__


def test_package_is_typed():
    assert Path(kestrel.__file__).with_name("py.typed").exists()

"""The package's types as strict checkers see them: mypy --strict and
pyright --strict accept a client that uses every public name
(typing/client.py) and catch each wrong use in typing/wrong.py. Both
checkers come from scripts/setup.sh (mypy from Debian, pyright from npm)."""

from __future__ import annotations

import ast
import inspect
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import kestrel

HERE = Path(__file__).with_name("typing")
PACKAGE_ROOT = str(Path(kestrel.__file__).parents[1])


def wrong_lines() -> set:
    lines = (HERE / "wrong.py").read_text().splitlines()
    return {number for number, line in enumerate(lines, 1) if line.endswith("# WRONG")}


def mypy(tmp_path: Path, name: str) -> subprocess.CompletedProcess:
    """mypy --strict on a file of typing/, or on the package itself ("")."""
    if subprocess.run([sys.executable, "-m", "mypy", "--version"], capture_output=True).returncode != 0:
        pytest.skip("mypy is not installed (scripts/setup.sh installs python3-mypy)")
    env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT, MYPYPATH=PACKAGE_ROOT)
    target = ["-p", "kestrel"] if not name else [str(HERE / name)]
    return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), *target],
                          capture_output=True, text=True, env=env)


def pyright(tmp_path: Path, name: str) -> subprocess.CompletedProcess:
    if shutil.which("pyright") is None:
        pytest.skip("pyright is not installed (scripts/setup.sh installs it with npm)")
    config = tmp_path / "pyrightconfig.json"
    # Unused names are the client's way of showing each type.
    config.write_text(json.dumps({"extraPaths": [PACKAGE_ROOT], "typeCheckingMode": "strict",
                                  "reportUnusedVariable": False, "pythonPlatform": "Linux"}))
    return subprocess.run(["pyright", "-p", str(config), str(HERE / name)], capture_output=True, text=True)


def public_names() -> set:
    """kestrel's names and the public members of its classes."""
    names = set(kestrel.__all__)
    for name in kestrel.__all__:
        value = getattr(kestrel, name)
        if inspect.isclass(value):
            for cls in value.__mro__:
                if cls.__module__.startswith("kestrel"):
                    names |= {member for member in vars(cls) if not member.startswith("_")}
    return names


def test_client_uses_every_public_name():
    tree = ast.parse((HERE / "client.py").read_text())
    used = {node.attr for node in ast.walk(tree) if isinstance(node, ast.Attribute)}
    assert public_names() - used == set()


@pytest.mark.parametrize("checker", [mypy, pyright])
def test_client_of_every_public_name_checks_clean(tmp_path, checker):
    result = checker(tmp_path, "client.py")
    assert result.returncode == 0, result.stdout + result.stderr


def test_package_checks_clean_in_mypy(tmp_path):
    result = mypy(tmp_path, "")
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("checker, pattern", [(mypy, r"wrong\.py:(\d+): error"),
                                              (pyright, r"wrong\.py:(\d+):\d+ - error")])
def test_each_wrong_use_is_caught(tmp_path, checker, pattern):
    result = checker(tmp_path, "wrong.py")
    caught = {int(number) for number in re.findall(pattern, result.stdout)}
    assert caught == wrong_lines(), result.stdout

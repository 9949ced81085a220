"""Sphinx configuration of Kestrel's Python manual.

The manual documents the module it imports: build the module first and put
its folder on PYTHONPATH (<build>/python), as the CMake target manual does.
"""

import os

from sphinx.util import logging

import kestrel  # the module documented: fail early when it is not on the path

project = "Kestrel"
# The project's version, as the module documented reports it (CMakeLists.txt
# is its one source).
version = release = kestrel.__version__
author = "The Kestrel developers"
copyright = "2026, The Kestrel developers"

extensions = ["sphinx.ext.autodoc", "sphinx.ext.doctest"]
try:
    import myst_parser  # noqa: F401  (Debian's python3-myst-parser)

    extensions.append("myst_parser")
    source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
    myst_heading_anchors = 3
except ImportError:
    myst_parser = None

root_doc = "index"
exclude_patterns = ["_build"]

html_theme = "sphinx_rtd_theme"
html_static_path = ["_static"]
html_css_files = ["side_by_side.css"]
html_title = "Kestrel for Python"

autodoc_default_options = {"members": True, "undoc-members": False, "show-inheritance": False}
autodoc_member_order = "bysource"
autodoc_typehints = "description"

# Every snippet of the tutorial runs on a small library made here: real MP3
# streams by lame (as the tests make them), a PNG cover, in a folder that
# the snippets name relatively.
doctest_global_setup = r'''
import os, shutil, subprocess, tempfile
_home = os.getcwd()
_work = tempfile.mkdtemp(prefix="kestrel-manual-")
os.chdir(_work)
with open("cover.png", "wb") as _out:  # one red pixel
    _out.write(bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
                             "53de0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082"))
subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                "-ac", "2", "-ar", "44100", "tone.wav"], check=True)
def _song(name, *tags):
    os.makedirs(os.path.dirname(name) or ".", exist_ok=True)
    subprocess.run(["lame", "--quiet", "-b", "128", "--id3v2-only", *tags, "tone.wav", name], check=True)
_song("song.mp3", "--tt", "Blue", "--ta", "The Band", "--tl", "Colours", "--ty", "2024", "--tn", "1",
      "--ti", "cover.png")
_song("library/Colours/01.mp3", "--tt", "Blue", "--ta", "The Band", "--tl", "Colours")
_song("library/Colours/02.mp3", "--tt", "Green", "--ta", "The Band", "--tl", "Colours")
_song("library/Singles/01.mp3", "--tt", "Grey", "--ta", "Someone")
'''
doctest_global_cleanup = r'''
os.chdir(_home)
shutil.rmtree(_work)
'''

# Pages that another part of the project writes in Markdown; the toctree
# of the index names them only when they are there and can be read, so that
# the manual builds (with -W) before they land or without myst-parser.
MARKDOWN_PAGES = ["design", "guarantees", "library"]
_here = os.path.dirname(os.path.abspath(__file__))


def _markdown_pages_present():
    return [page for page in MARKDOWN_PAGES if os.path.exists(os.path.join(_here, page + ".md"))]


def _only_present_pages(app, docname, source):
    if docname != "index":
        return
    present = _markdown_pages_present() if myst_parser else []
    for page in MARKDOWN_PAGES:
        if page not in present:
            reason = "is not there" if not os.path.exists(os.path.join(_here, page + ".md")) else \
                "needs myst-parser (python3-myst-parser)"
            logging.getLogger(__name__).info("manual: %s.md %s; left out of the contents", page, reason)
    lines = source[0].split("\n")
    source[0] = "\n".join(line for line in lines if line.strip() not in MARKDOWN_PAGES or line.strip() in present)


def setup(app):
    if not myst_parser:
        exclude_patterns.extend(page + ".md" for page in MARKDOWN_PAGES)
    app.connect("source-read", _only_present_pages)

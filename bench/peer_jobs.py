# The writing jobs of bench/show_vs_peers.sh that no peer tool has a command
# for, done with mutagen as a user's script would do them: the peer that
# kestrel is measured against there.
#
#   python3 peer_jobs.py auto-number FILE...        tracks 1..n/total by file order in each folder
#   python3 peer_jobs.py covers-from-folders FILE... each file takes its folder's cover.jpg as front cover
#   python3 peer_jobs.py replace FIELD REGEX REPLACEMENT FILE...   re.sub over a text frame
import os
import re
import sys
from collections import defaultdict

from mutagen.id3 import APIC, ID3, ID3NoHeaderError, TRCK

FRAMES = {"title": "TIT2", "artist": "TPE1", "album": "TALB"}


def tags(path):
    try:
        return ID3(path)
    except ID3NoHeaderError:
        return ID3()


def auto_number(files):
    folders = defaultdict(list)
    for path in files:
        folders[os.path.dirname(path)].append(path)
    for songs in folders.values():
        for number, path in enumerate(songs, 1):
            tag = tags(path)
            tag.setall("TRCK", [TRCK(encoding=3, text=f"{number}/{len(songs)}")])
            tag.save(path, v2_version=tag.version[1] if tag.version[1] in (3, 4) else 4)


def covers_from_folders(files):
    covers = {}
    for path in files:
        folder = os.path.dirname(path)
        if folder not in covers:
            with open(os.path.join(folder, "cover.jpg"), "rb") as f:
                covers[folder] = f.read()
        tag = tags(path)
        if any(frame.type == 3 for frame in tag.getall("APIC")):
            continue
        tag.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=covers[folder]))
        tag.save(path, v2_version=tag.version[1] if tag.version[1] in (3, 4) else 4)


def replace(field, expression, replacement, files):
    frame_id = FRAMES.get(field, field)
    regex = re.compile(expression)
    for path in files:
        tag = tags(path)
        frame = tag.get(frame_id)
        if frame is None:
            continue
        texts = [regex.sub(replacement, str(text)) for text in frame.text]
        if texts != [str(text) for text in frame.text]:
            frame.text = texts
            tag.save(path, v2_version=tag.version[1] if tag.version[1] in (3, 4) else 4)


job = sys.argv[1]
if job == "auto-number":
    auto_number(sys.argv[2:])
elif job == "covers-from-folders":
    covers_from_folders(sys.argv[2:])
elif job == "replace":
    replace(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
else:
    sys.exit(f"unknown job {job}")

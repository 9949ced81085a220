"""Every public class and free member of the reference belongs to a subject
(a \\defgroup of docs/reference/groups.dox, joined with \\addtogroup in the
header): prints those that do not and fails.

Usage: check_groups.py XML_DIR (Doxygen's XML output)"""

import glob
import sys
import xml.etree.ElementTree as ET


def main(xml_dir: str) -> int:
    grouped = set()
    for path in glob.glob(f"{xml_dir}/group__*.xml"):
        root = ET.parse(path).getroot()
        grouped.update(inner.text for inner in root.iter("innerclass"))
        grouped.update(member.findtext("name") for member in root.iter("memberdef"))
    index = ET.parse(f"{xml_dir}/index.xml").getroot()
    loose = []
    for compound in index:
        name = compound.findtext("name")
        if compound.get("kind") in ("class", "struct"):
            # A nested class goes with the class that holds it.
            if name not in grouped and not any(name.startswith(g + "::") for g in grouped):
                loose.append(name)
        elif compound.get("kind") == "namespace":
            for member in compound.findall("member"):
                if member.get("kind") in ("function", "enum", "variable", "typedef"):
                    if member.findtext("name") not in grouped:
                        loose.append(f"{name}::{member.findtext('name')}")
    for name in loose:
        print(f"{name}: in no subject (\\addtogroup in its header)", file=sys.stderr)
    return 1 if loose else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

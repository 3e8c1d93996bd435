#!/usr/bin/env python3
"""Counts the memory-checker reports that concern our modules.

    module_memory_reports.py valgrind MODULE_DIR LOG.xml
    module_memory_reports.py asan MODULE_DIR LOG...

A report counts when one of its stacks has a frame in a module file (a
.mex file of MODULE_DIR): an invalid read or write, a use of an
uninitialised value, an invalid free, or a leaked block (definitely,
indirectly or possibly lost) that a module allocated.  Octave's own errors
and leaks, whose stacks never enter a module, are left out.  Prints each
counted report and exits with status 1 when there is any.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

def in_module(path, module_dir):
    path = os.path.realpath(path)
    return path.endswith(".mex") and os.path.dirname(path) == module_dir


def concerns_module(stack, module_dir):
    """stack: (function, object file) pairs."""
    return any(in_module(obj, module_dir) for _, obj in stack)


def describe(stack):
    return "\n".join(f"    {function}  ({os.path.basename(obj)})" for function, obj in stack[:12])


def frame_name(frame):
    name = frame.findtext("fn", "?")
    if frame.findtext("file"):
        name += f" {frame.findtext('file')}:{frame.findtext('line', '?')}"
    return name


def valgrind_reports(module_dir, log):
    root = ElementTree.parse(log).getroot()
    reports = []
    for error in root.iter("error"):
        kind = error.findtext("kind", "")
        if kind == "Leak_StillReachable":
            continue
        stacks = []
        for stack in error.findall("stack"):
            stacks.append([(frame_name(frame), frame.findtext("obj", ""))
                           for frame in stack.findall("frame")])
        if any(concerns_module(stack, module_dir) for stack in stacks):
            what = error.findtext("what") or error.findtext("xwhat/text") or ""
            reports.append(f"{kind}: {what}\n{describe(stacks[0])}")
    return reports


# The format that module_memory_check.sh sets: "#n pc in function file <module>".
FRAME = re.compile(r"^\s*#\d+ 0x[0-9a-f]+ in (.*) <(.*)>\s*$")
HEADER = re.compile(r"^==\d+==ERROR: (\w+Sanitizer): (.*)$")
LEAK = re.compile(r"^(Direct|Indirect) leak of .*")


def asan_blocks(lines):
    """Splits a log into (title, stacks): one block per leaked allocation,
    one per other error report."""
    blocks = []
    title, stacks = None, []
    for line in lines:
        header = HEADER.match(line)
        if header or LEAK.match(line):
            if title is not None:
                blocks.append((title, stacks))
            # A LeakSanitizer header only announces the leaks that follow.
            title = None if header and header.group(1) == "LeakSanitizer" else line.strip()
            stacks = [[]]
            continue
        if title is None:
            continue
        frame = FRAME.match(line)
        if frame:
            stacks[-1].append((frame.group(1), frame.group(2)))
        elif stacks[-1]:
            stacks.append([])
    if title is not None:
        blocks.append((title, stacks))
    return blocks


def asan_reports(module_dir, logs):
    reports = []
    for log in logs:
        with open(log, errors="replace") as text:
            for title, stacks in asan_blocks(text):
                stacks = [stack for stack in stacks if stack]
                if any(concerns_module(stack, module_dir) for stack in stacks):
                    reports.append(f"{title}\n{describe(stacks[0])}")
    return reports


def main(argv):
    if len(argv) < 4 or argv[1] not in ("valgrind", "asan"):
        sys.exit(__doc__)
    module_dir = os.path.realpath(argv[2])
    if argv[1] == "valgrind":
        reports = valgrind_reports(module_dir, argv[3])
    else:
        reports = asan_reports(module_dir, argv[3:])
    for report in reports:
        print(report)
    print(f"{argv[1]}: {len(reports)} reports through the modules in {module_dir}")
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

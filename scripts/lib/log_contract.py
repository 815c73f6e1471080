#!/usr/bin/env python3
"""Every log line a shell script reads is listed in kit/log.h.

A script reads a line where a command that names Log.txt or stderr.txt (or
calls wait_for_line, ends_without_display, count) gives grep, awk, sed or
such a helper a quoted text: that text must fit a line of log.h's list,
whose upper-case words (N, PATH, WHY, ...) and "..." stand for anything.

Usage: log_contract.py LOG_H SCRIPT...   (exit 0 = every text listed)
"""
import re
import sys

# The words of log.h's list that stand for a part that varies.
PLACEHOLDERS = r"\b(?:[A-Z]+|WxH)\b|\.\.\."
# Helpers whose quoted argument is a log line (real_window.sh, the scripts).
READERS = r"\b(?:wait_for_line|ends_without_display|count)\b"
LOGS = r"Log\.txt|stderr\.txt|\$monitor_log"


def listed_lines(log_h):
    """The quoted texts of log.h's opening list, each as a regex."""
    text = open(log_h, encoding="utf-8").read()
    block = text[text.index("Lines that scripts"): text.index("#ifndef")]
    lines = re.findall(r'"([^"]+)"', block)
    patterns = []
    for line in lines:
        parts = re.split(PLACEHOLDERS, line)
        if len("".join(parts).strip()) < 3:
            continue  # a line of mere placeholders would fit anything
        patterns.append((line, re.compile(".*".join(re.escape(p) for p in parts))))
    return patterns


def commands(path):
    """Each command of a script, continuation lines joined, with its line number."""
    joined, start = "", 0
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if not joined:
            start = number
        stripped = line.rstrip("\n")
        if stripped.lstrip().startswith("#"):
            continue
        if stripped.endswith("\\"):
            joined += stripped[:-1]
            continue
        if stripped.rstrip().endswith(("||", "&&", "|")):
            joined += stripped + " "
            continue
        joined += stripped
        yield start, joined
        joined = ""


def words(text):
    """A command cut into shell words: (word, quoted) pairs, with the operators
    (| || && ; < > ( )) as words of their own. A quoted word's text is
    without its quotes; $(...) stays inside the word that holds it."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
            continue
        if text.startswith(("||", "&&"), i):
            out.append((text[i:i + 2], False))
            i += 2
            continue
        if c in "|;<>()&":
            out.append((c, False))
            i += 1
            continue
        word, quoted = "", False
        while i < n and not text[i].isspace() and text[i] not in "|;<>()&":
            c = text[i]
            if c == "'":
                end = text.find("'", i + 1)
                end = n if end < 0 else end
                # Nothing is expanded between single quotes.
                word += text[i + 1:end].replace("$(", "$\x01(")
                quoted, i = True, end + 1
            elif c == '"':
                i += 1
                depth = 0
                while i < n and (text[i] != '"' or depth):
                    if text[i] == "\\" and i + 1 < n:
                        word += text[i:i + 2]
                        i += 2
                        continue
                    if text.startswith("$(", i):
                        depth += 1
                    elif text[i] == ")" and depth:
                        depth -= 1
                    elif text[i] == '"' and depth:
                        # A quote inside $(...): keep it to its end.
                        end = text.find('"', i + 1)
                        end = n if end < 0 else end
                        word += text[i:end + 1]
                        i = end + 1
                        continue
                    word += text[i]
                    i += 1
                quoted, i = True, i + 1
            elif text.startswith("$(", i):
                depth, j = 0, i
                while j < n:
                    depth += text[j] == "("
                    depth -= text[j] == ")"
                    j += 1
                    if depth == 0:
                        break
                word += text[i:j]
                i = j
            elif c == "\\" and i + 1 < n:
                word += text[i + 1]
                i += 2
            else:
                word += c
                i += 1
        out.append((word, quoted))
    return out


def substitutions(text):
    """The commands inside each $(...) of text."""
    found, i = [], text.find("$(")
    while i >= 0:
        depth, j = 0, i + 1
        while j < len(text):
            depth += text[j] == "("
            depth -= text[j] == ")"
            if depth == 0:
                break
            j += 1
        found.append(text[i + 2:j])
        i = text.find("$(", j)
    return found


def read_texts(command):
    """The texts a command looks for in a log, if it reads one."""
    # What comes after || or && is the verdict, not the read.
    ws = words(command)
    for k, (w, _) in enumerate(ws):
        if w in ("||", "&&"):
            ws = ws[:k]
            break
    texts = []
    for w, _ in ws:
        for inner in substitutions(w):
            texts += read_texts(inner)
    reads_log = any(re.search(LOGS, w) for w, _ in ws)
    for k, (w, _) in enumerate(ws):
        args = []
        for a, quoted in ws[k + 1:]:
            if a in ("|", ";", "<", ">", "(", ")", "&"):
                break
            args.append((a, quoted))
        plain = [a for a, _ in args if not a.startswith("-")]
        if w == "grep" and reads_log and plain:
            texts.append(plain[0])
        elif w == "wait_for_line" and len(plain) >= 2 and re.search(LOGS, plain[0]):
            texts.append(plain[1])
        elif w == "count" and len(plain) >= 2 and re.search(LOGS, plain[1]):
            texts.append(plain[0])
        elif w == "ends_without_display" and len(plain) >= 3:
            texts.append(plain[2])
        elif w in ("awk", "sed") and reads_log and plain:
            program = plain[0]
            if w == "sed":
                texts += re.findall(r"^s/((?:[^/\\]|\\.)*)/", program)
            else:
                texts += re.findall(r"(?:^|[\s;{])/((?:[^/\\]|\\.)+)/", program)
    return [t for t in texts if not re.fullmatch(r"\$\{?\w+\}?|\$\{[^}]*\}", t)]


def as_line(text):
    """A grep pattern as the plain text it looks for: anchors, escapes and the
    shell's own expansions taken out."""
    text = text.strip("^$")
    text = re.sub(r"\$\{[^}]*\}|\$\w+|\$\(.*?\)", "\x00", text)
    # A group of alternatives matches some of several lines: any text here.
    text = re.sub(r"(?<!\\)\([^()]*\|[^()]*\)", "\x00", text)
    text = re.sub(r"\.[*+]|\.\\\{[0-9,]*\\\}|\[[^]]*\][*+]?|\\[dws][*+]?|\\[()]|[*+]", "\x00", text)
    return re.sub(r"\\(.)", r"\1", text)


def alternatives(text):
    """A pattern's alternatives at the top level, outside any (...)."""
    out, depth, part = [], 0, ""
    for c in text:
        depth += c == "("
        depth -= c == ")"
        if c == "|" and depth == 0:
            out.append(part)
            part = ""
        else:
            part += c
    return out + [part]


def is_listed(text, patterns):
    for alternative in alternatives(text):
        line = as_line(alternative)
        pieces = [p for p in line.split("\x00") if p.strip()]
        if not pieces:
            continue
        sample = line.replace("\x00", "X")
        if not any(rx.search(sample) or all(p in listed for p in pieces)
                   for listed, rx in patterns):
            return False
    return True


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    patterns = listed_lines(sys.argv[1])
    unlisted = 0
    for path in sys.argv[2:]:
        for number, command in commands(path):
            for text in dict.fromkeys(read_texts(command)):
                if not is_listed(text, patterns):
                    print(f"{path}:{number}: reads \"{text}\" from the log, which kit/log.h does not list")
                    unlisted += 1
    return 1 if unlisted else 0


if __name__ == "__main__":
    sys.exit(main())

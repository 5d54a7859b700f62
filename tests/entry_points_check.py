#!/usr/bin/env python3
"""Every place where Qt calls into the form layer goes through the handler
dispatch point (RunHandler), so that an exception -- a failed allocation
above all -- shows the error box instead of ending the program.

Entry points found in app/, drawing/, selection/, documents/ and practice/:
- the lambda of every QTimer::singleShot and QObject::connect call (a connect
  straight to a slot of one of Qt's own classes, "&QWidget::close", is Qt
  calling Qt and passes);
- the body of every virtual override (event handlers, event filters, Qt's
  other virtual hooks), destructors aside.
Each must call RunHandler or one of WRAPPERS, and each wrapper must itself
call RunHandler.

Usage: entry_points_check.py SOURCE_DIR
"""
import pathlib
import re
import sys

FOLDERS = ["app", "drawing", "selection", "documents", "practice"]
# Functions of ours that run what they are given through RunHandler.
WRAPPERS = {"Dispatch": "THanshi::Dispatch"}
CALLS_WRAPPER = re.compile(r"\b(RunHandler|" + "|".join(WRAPPERS) + r")\s*\(")


def strip(text):
    """Comments and string and character literals blanked out, line breaks kept."""
    pattern = re.compile(
        r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S
    )
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def matching(text, start, open_char, close_char):
    """Index just past the bracket that closes the one at `start`."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_char:
            depth += 1
        elif text[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def line_of(text, index):
    return text.count("\n", 0, index) + 1


def lambdas(args):
    """Bodies of the outermost lambdas within a call's argument text."""
    bodies = []
    end = 0
    for m in re.finditer(r"\[[^\[\]]*\]\s*(\([^()]*\))?\s*(mutable\s*)?\{", args):
        if m.start() < end:
            continue  # a lambda within the previous one
        brace = m.end() - 1
        end = matching(args, brace, "{", "}")
        bodies.append(args[brace:end])
    return bodies


def check_calls(path, text, problems):
    for m in re.finditer(r"\b(QTimer::singleShot|connect)\s*\(", text):
        open_paren = m.end() - 1
        args = text[open_paren : matching(text, open_paren, "(", ")")]
        where = f"{path}:{line_of(text, m.start())}: {m.group(1)}"
        bodies = lambdas(args)
        if not bodies:
            # The receiving function is the last argument: a slot of one of
            # Qt's own classes is Qt calling Qt.
            last = args[1:-1].split(",")[-1].strip()
            if re.fullmatch(r"&Q[A-Z]\w*::\w+", last):
                continue
            # A lambda kept in a local variable: its definition is checked.
            named = re.search(r"\bauto\s+" + re.escape(last) + r"\s*=\s*(\[[^\]]*\][^{]*\{)", text)
            if re.fullmatch(r"\w+", last) and named and named.start() < m.start():
                brace = named.end(1) - 1
                if not CALLS_WRAPPER.search(text[brace : matching(text, brace, "{", "}")]):
                    problems.append(f"{where}: the lambda {last} does not go through RunHandler")
                continue
            problems.append(f"{where} calls no lambda through RunHandler")
            continue
        for body in bodies:
            if not CALLS_WRAPPER.search(body):
                problems.append(f"{where}: its lambda does not go through RunHandler")


def override_names(texts):
    names = set()
    for text in texts:
        for m in re.finditer(r"(~?\w+)\s*\([^;{}]*\)\s*(const\s*)?override\b", text):
            if not m.group(1).startswith("~"):
                names.add(m.group(1))
    return names


def check_overrides(path, text, names, problems):
    for name in sorted(names):
        # Inline in the class, or defined out of it as Class::name.
        pattern = re.compile(
            r"(\b\w+::)?\b" + name + r"\s*\(([^;{}()]|\([^()]*\))*\)\s*(const\s*)?(override\s*)?\{"
        )
        for m in pattern.finditer(text):
            inline = m.group(4) is not None
            if not inline and not m.group(1):
                continue  # a call or a plain function of the same name
            brace = m.end() - 1
            body = text[brace : matching(text, brace, "{", "}")]
            # Handing over to another entry point of ours, checked itself.
            delegates = re.search(r"(?<![:\w])(" + "|".join(names) + r")\s*\(", body)
            if not CALLS_WRAPPER.search(body) and not delegates:
                where = f"{path}:{line_of(text, m.start())}"
                problems.append(f"{where}: override {name} does not go through RunHandler")


def check_wrappers(texts, problems):
    for name, qualified in WRAPPERS.items():
        found = False
        for path, text in texts.items():
            for m in re.finditer(re.escape(qualified) + r"\s*\([^{;]*\)\s*\{", text):
                found = True
                brace = m.end() - 1
                if "RunHandler(" not in text[brace : matching(text, brace, "{", "}")]:
                    problems.append(f"{path}: wrapper {qualified} does not call RunHandler")
        if not found:
            problems.append(f"wrapper {qualified} is not defined")


def main():
    root = pathlib.Path(sys.argv[1])
    texts = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix in (".cpp", ".h"):
                texts[path.relative_to(root)] = strip(path.read_text(encoding="utf-8"))
    problems = []
    names = override_names(texts.values())
    for path, text in texts.items():
        check_calls(path, text, problems)
        check_overrides(path, text, names, problems)
    check_wrappers(texts, problems)
    if problems:
        print("\n".join(problems))
        return 1
    print(f"{len(texts)} files: every entry point from Qt goes through RunHandler")
    return 0


if __name__ == "__main__":
    sys.exit(main())

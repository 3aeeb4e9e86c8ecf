#!/usr/bin/env python3
"""Cases for scripts/sizes: each writes a small C++ file to a temporary
folder and says whether the size rules must refuse it."""

import os
import subprocess
import sys
import tempfile


def statements(n, indent="  "):
    return "".join("%sx += %d;\n" % (indent, i) for i in range(n))


def function(name, body_lines, head="int %s(int x)"):
    # The head, the body and the closing brace: body_lines + 2 lines in all.
    return (head % name) + " {\n" + statements(body_lines - 1) + "  return x;\n}\n"


def table(rows):
    return "".join("      {%d, \"row %d\", %d.5f},\n" % (i, i, i) for i in range(rows))


CASES = [
    # (name, text, refused, what the message names)
    ("short function", function("small", 100), False, None),
    ("function of 120 lines", function("edge", 118), False, None),
    ("function of 121 lines", function("over", 119), True, "over is 121 lines"),
    ("member function", "struct S {\n  int f(int x);\n};\n" +
     function("S::f", 130, "int %s(int x) const"), True, "S::f is 132 lines"),
    ("lambdas count with their function",
     "void outer() {\n  auto f = [](int x) {\n" + statements(70, "    ") + "    return x;\n  };\n"
     "  auto g = [](int x) {\n" + statements(70, "    ") + "    return x;\n  };\n  f(1);\n  g(2);\n}\n",
     True, "outer is"),
    ("a lambda with a trailing return type is code",
     "void outer() {\n  auto f = [](int x) -> int {\n" + statements(130, "    ") +
     "    return x;\n  };\n  f(1);\n}\n", True, "outer is"),
    ("a table of cases is data",
     "struct Row { int a; const char* b; float c; };\nint count() {\n"
     "  static const Row kRows[] = {\n" + table(300) + "  };\n  return sizeof kRows;\n}\n",
     False, None),
    ("a call with a braced list is data",
     "#include <vector>\nstd::vector<int> many() {\n  return std::vector<int>{\n" +
     "".join("      %d,\n" % i for i in range(200)) + "  };\n}\n", False, None),
    ("a file of 600 lines", "int a;\n" * 600, False, None),
    ("a file of 601 lines", "int a;\n" * 601, True, "601 lines"),
    ("braces in strings and comments",
     "const char* s = \"{{{{\";\n// }}}}\n/* { */\n" + function("fine", 100), False, None),
]


def main():
    sizes = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, text, refused, named) in enumerate(CASES):
            path = os.path.join(tmp, "case%d.cpp" % i)
            with open(path, "w") as f:
                f.write(text)
            proc = subprocess.run([sys.executable, sizes, path], capture_output=True, text=True)
            got = proc.returncode != 0
            ok = got == refused and (named is None or named in proc.stdout)
            print("%s: %s%s" % ("ok" if ok else "FAILED", name, "" if ok else
                                " (exit %d, said %r)" % (proc.returncode, proc.stdout.strip())))
            failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

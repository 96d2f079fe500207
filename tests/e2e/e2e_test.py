#!/usr/bin/env python3
"""End-to-end tests: run the built qarvel on small files and check the exit
status, every byte of standard output and the files left on disk.

    e2e_test.py --qarvel PATH [--prefix "wine"] [unittest options]

With --prefix, each run goes through that command (a Windows build under
wine). A failure status is compared by its low 8 bits, which is what a
POSIX parent sees of a negative exit status (-51 arrives as 205).

A failure prints its status line, exactly as it has always read, then a
line that says what was wrong, in the user's language, then the usage text
where the arguments are at fault. The Messages class holds the table of
every status with its second line.
"""

import argparse
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
import under_emulator  # noqa: E402

QARVEL = None
PREFIX = []
# Windows' cmd through the prefix, where there is one: 64-bit where 64-bit
# wine is installed, as 64-bit Windows runs batch files.
CMD = []
# (seconds, runs of the tool, tries of those runs, test) of each test, for
# the report of where the time went.
TIMES = []

TAB = "\t"


def sjis(text):
    """The Shift_JIS bytes of a message, each line ending CR LF."""
    return text.replace("\n", "\r\n").encode("cp932")


USAGE = sjis(
    "usage：qarvel input_file output_file {s|l|d|t|j}{U|D}フィールド名・・\n"
    "　　　　　s：文字列、l：整数、d：浮動小数点、t：日付、j：日本語順\n"
    "　　　　　U：昇順  、D：降順\n"
    "\n"
)

# The statuses whose message the usage text follows: the arguments' faults.
ARGUMENT_FAULTS = (-51, -31, -32, -33)


def status_line(code, path=""):
    """The first line of a failure's message, CR LF included."""
    texts = {
        -51: "-51:引数エラー\n",
        -52: "-52:QARVEL_MEMORY設定エラー[{path}]\n",
        -53: "-53:QARVEL_QUOTING設定エラー[{path}]\n",
        -54: "-54:QARVEL_THREADS設定エラー[{path}]\n",
        -11: "-11:インプットファイルオープンエラー[{path}]\n",
        -12: "{code}:タイトル行チェックエラー\n",
        -17: "-17:インプットファイル文字コードエラー[{path}]\n",
        -18: "-18:インプットファイル形式エラー[{path}]\n",
        -31: "{code}:ソート引数チェックエラー\n",
        -32: "{code}:ソート引数チェックエラー\n",
        -33: "{code}:ソート引数チェックエラー\n",
        -13: "{code}:インプットファイルチェックエラー\n",
        -14: "{code}:インプットファイルチェックエラー\n",
        -15: "{code}:インプットファイルチェックエラー\n",
        -16: "{code}:アウトプットファイルチェック既存在[{path}]\n",
        -21: "-21:アウトプットファイルオープンエラー[{path}]\n",
        -22: "-22:アウトプットファイル書込エラー[{path}]\n",
        -23: "-23:作業ファイル作成エラー[{path}]\n",
        -90: "-90:内部エラー\n",
    }
    # A path is spliced in as bytes: a str is taken in code page 932.
    if isinstance(path, str):
        path = path.encode("cp932")
    return sjis(texts[code].format(code=code, path="\0")).replace(b"\0", path)


def message_problem(out, code, path=""):
    """What is wrong with `out` as the message of `code`, or None: its
    status line exactly, then one line that is not empty, then the usage
    text where the arguments are at fault, and nothing else."""
    first = status_line(code, path)
    if not out.startswith(first):
        return "status line %r" % out[:200]
    second, end, rest = out[len(first):].partition(b"\r\n")
    if not second or not end or b"\n" in second:
        return "no second line: %r" % out[len(first):][:200]
    if rest != (USAGE if code in ARGUMENT_FAULTS else b""):
        return "after the second line: %r" % rest[:200]
    return None


def second_line(out):
    """The second line of a message, without its CR LF."""
    return out.split(b"\r\n")[1]


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


class QarvelCase(unittest.TestCase):
    """Each test runs in a fresh directory and names its files relative to
    it, so that the same paths work for a native and a Windows build."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qarvel-e2e-")
        self.started = time.monotonic()
        self.runs = 0
        self.tries = under_emulator.tries

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        TIMES.append((time.monotonic() - self.started, self.runs,
                      under_emulator.tries - self.tries, self.id().split(".", 1)[1]))

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def remove(self, name):
        if os.path.lexists(self.path(name)):
            os.remove(self.path(name))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_qarvel(self, *args, preexec_fn=None, env=None, notes=False, stdin=None):
        """Runs the tool; returns its status and standard output, and keeps
        standard error in last_stderr. A native run writes nothing to
        standard error unless `notes` (a key that read nothing). `stdin`:
        the bytes of standard input, none where not given."""
        command = PREFIX + [QARVEL] + list(args)
        env = dict(os.environ, **(env or {}))
        self.runs += 1
        if PREFIX:
            # A run under wine takes seconds, even emulated; one the
            # emulator ended or hung is tried again. qarvel exits 0 or
            # negative, never 1: status 1 with nothing said is wine failing
            # to start it.
            output = os.path.join(os.fsencode(self.dir), os.fsencode(args[1])) \
                if len(args) > 1 else None
            status, stdout, stderr = under_emulator.run(
                command, cwd=self.dir, env=env, timeout=120, output=output,
                fails_with_1=True, preexec_fn=preexec_fn, restart=restart_server,
                stdin=stdin)
        else:
            status, stdout, stderr = under_emulator.run_once(
                command, self.dir, env, 300, preexec_fn, stdin)
            if not notes:
                self.assertEqual(stderr, b"", "nothing goes to stderr")
        self.last_stderr = stderr
        return status, stdout

    def assert_fails(self, code, path, *args, preexec_fn=None, env=None):
        """Runs the tool, which must fail with `code` and its message;
        returns the message's second line."""
        status, out = self.run_qarvel(*args, preexec_fn=preexec_fn, env=env)
        self.assertIsNone(message_problem(out, code, path), self.last_stderr)
        self.assertEqual(status, code & 0xFF)
        return second_line(out)

    def run_on_terminal(self, args, env, command=None, all_on_terminal=False):
        """Runs the tool with standard input and output on a terminal, and
        standard error too with `all_on_terminal`; returns its status, what
        the terminal showed and what standard error had apart from it."""
        import pty
        import tty
        master, slave = pty.openpty()
        tty.setraw(slave)  # the bytes as written: no CR added before LF
        try:
            proc = subprocess.Popen(command or [QARVEL] + args, cwd=self.dir, stdin=slave,
                                    stdout=slave,
                                    stderr=slave if all_on_terminal else subprocess.PIPE,
                                    env=dict(os.environ, **env))
            os.close(slave)
            slave = None
            out = b""
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the terminal closed with the tool
                    break
                if not chunk:
                    break
                out += chunk
            proc.wait(timeout=300)
            if all_on_terminal:
                return proc.returncode & 0xFF, out, b""
            with proc.stderr:
                return proc.returncode & 0xFF, out, proc.stderr.read()
        finally:
            os.close(master)
            if slave is not None:
                os.close(slave)

    def sort(self, data, *keys, name="in.txt"):
        """Sorts `data` from `name` into a new out.txt; returns its bytes."""
        self.write(name, data)
        self.remove("out.txt")
        status, out = self.run_qarvel(name, "out.txt", *keys)
        self.assertEqual((status, out), (0, b""), self.last_stderr)
        self.assertEqual(self.read(name), data, "the input is untouched")
        return self.read("out.txt")


class ArgumentsAndKeys(QarvelCase):
    def test_too_few_arguments(self):
        for args in ([], ["in.txt"], ["in.txt", "out.txt"]):
            with self.subTest(args=args):
                self.assert_fails(-51, "", *args)
                self.assertEqual(os.listdir(self.dir), [])

    def test_input_that_cannot_be_opened(self):
        os.mkdir(self.path("folder"))
        self.write("out.txt", b"keep")
        for name in ("missing.txt", "folder"):
            with self.subTest(input=name):
                self.assert_fails(-11, name, name, "out.txt", "sUk")
        self.assertEqual(self.read("out.txt"), b"keep")

    def test_no_title_line(self):
        for data in (b"", b"\r\nid\r\n", b"\n\r\r\nid\n", b"\x1aid\n"):
            with self.subTest(data=data):
                self.write("in.txt", data)
                self.assert_fails(-12, "", "in.txt", "out.txt", "sUid")

    def test_the_first_failing_key_is_reported(self):
        self.write("in.txt", b"id\tname\tage\r\n1\tx\t2\r\n")
        self.write("exists.txt", b"keep")
        cases = [
            (-31, ["sUnope"]),
            (-31, ["SuName"]),
            (-31, ["sUname", "lUnope"]),
            (-32, ["xUname"]),
            (-32, ["sXname"]),
            (-32, ["s"]),
            (-32, [""]),
            (-31, ["sUnope", "xUname"]),
            (-32, ["sUname", "xUnope", "sUnope"]),
            (-33, ["sUname"] * 11),
            (-33, ["sUname"] * 10 + ["?"]),
        ]
        for code, keys in cases:
            with self.subTest(keys=keys):
                # The output path is looked at only after every key passed.
                self.assert_fails(code, "", "in.txt", "exists.txt", *keys)
        self.assertEqual(self.read("exists.txt"), b"keep")

    def test_ten_keys_are_allowed(self):
        out = self.sort(b"a\tb\nx\t2\nx\t1\n", *(["sUa"] * 9 + ["lUb"]))
        self.assertEqual(out, b"a\tb\r\nx\t1\r\nx\t2\r\n")

    def test_wildcards_and_blanks_reach_the_tool_unchanged(self):
        title = b"a*b\tc?d\tp q\r\n"
        data = title + b"2\ty\tm\r\n1\tz\tn\r\n"
        self.assertEqual(self.sort(data, "sDp q"), crlf(title[:-2], b"1\tz\tn", b"2\ty\tm"))
        self.write("in2.txt", data)
        for key in ("lUa*b", "sUc?d"):
            with self.subTest(key=key):
                self.remove("out.txt")
                status, out = self.run_qarvel("in2.txt", "out.txt", key)
                self.assertEqual((status, out), (0, b""), self.last_stderr)
        self.assert_fails(-31, "", "in.txt", "new.txt", "sU*")

    def test_double_byte_names_in_quoted_arguments(self):
        # On Windows the runtime splits the command line in the system code
        # page: the second byte of 表 (0x95 0x5C) is a backslash, which must
        # not escape the closing quote. Wine takes code page 932 from a
        # Japanese locale.
        if not PREFIX or not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("needs a Windows build under wine in a Japanese locale")
        name = "一覧 表"
        data = b"id\t" + name.encode("cp932") + b"\n1\tb\n2\ta\n"
        self.write("in.txt", data)
        status, out = self.run_qarvel("in.txt", "out.txt", ("sU" + name).encode("utf-8"))
        self.assertEqual((status, out), (0, b""), self.last_stderr)
        self.assertEqual(self.read("out.txt"), crlf(data.split(b"\n")[0], b"2\ta", b"1\tb"))

    def test_shift_jis_field_names(self):
        name = "名前".encode("cp932")
        data = b"id\t" + name + b"\n1\t\x83\x41\n2\tB\n"
        self.write("in.txt", data)
        # Arguments are bytes on POSIX; a Windows build receives them in
        # the system code page, so this case runs natively only.
        if not PREFIX:
            status, out = self.run_qarvel("in.txt", "out.txt", b"sU" + name)
            self.assertEqual((status, out), (0, b""))
            self.assertEqual(self.read("out.txt"), b"id\t" + name + b"\r\n2\tB\r\n1\t\x83\x41\r\n")


class Conventions(QarvelCase):
    """The tool answers the usual questions about itself, given alone."""

    def test_help(self):
        for question in ("/?", "-h", "--help"):
            with self.subTest(question=question):
                status, out = self.run_qarvel(question, env={"LC_ALL": "en_US.UTF-8"})
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(USAGE), out)
                lines = out[len(USAGE):].split(b"\r\n")
                self.assertIn(b"#3", lines[0])
                self.assertIn(b"j Japanese order", lines[0])
                for setting in (b"QARVEL_MEMORY", b"QARVEL_QUOTING", b"QARVEL_THREADS",
                                b"QARVEL_TEMP"):
                    self.assertEqual(sum(setting + b" " in line for line in lines), 1, setting)
                self.assertIn(b"README.txt", out)
                self.assertIn(b"man qarvel", out)
                self.assertEqual(out.count(b"\n"), out.count(b"\r\n"))

    def test_version(self):
        status, out = self.run_qarvel("--version")
        self.assertEqual((status, out), (0, b"qarvel 1.1.0\r\n"))

    def test_only_alone(self):
        for code, path, args in ((-51, "", ("--version", "x")), (-51, "", ("x", "--help")),
                                 (-11, "-h", ("-h", "out.txt", "sUa"))):
            with self.subTest(args=args):
                self.assert_fails(code, path, *args)


class DropMode(QarvelCase):
    """qarvel --drop input_file: the headings listed, the keys read from
    standard input one a line, the output beside the input."""

    def english(self):
        """English texts natively; wine keeps its locale (its code page)."""
        return {} if PREFIX else {"LC_ALL": "en_US.UTF-8"}

    def japanese_code_page(self):
        return not PREFIX or os.environ.get("LC_ALL", "").startswith("ja_JP")

    def drop(self, name, answers):
        status, out = self.run_qarvel("--drop", name, stdin=answers, env=self.english())
        return status, out

    def test_sorts_each_kind_of_file(self):
        tsv = "社員番号\t氏名\t入社 日\r\n2\tb\t2020/1/2\r\n10\ta\t2019/5/1\r\n1\tc\t2021/3/3\r\n"
        csv = tsv.replace("\t", ",")
        sorted_tsv = ("社員番号\t氏名\t入社 日\r\n10\ta\t2019/5/1\r\n2\tb\t2020/1/2\r\n"
                      "1\tc\t2021/3/3\r\n")
        # Answers from a pipe are in the code page on Windows: Japanese
        # words where it is Japanese (and natively, Shift_JIS bytes).
        japanese = self.japanese_code_page()
        name_answer = "入社 日 日付 昇順\n".encode("cp932") if japanese else b"3 t\n"
        date_answer = "3 日付\n".encode("cp932") if japanese else b"3 t\n"
        cases = (
            ("社員 名簿.txt", tsv.encode("utf-8"), "1 l D\n\n".encode(),
             "社員番号\t氏名\t入社 日\r\n10\ta\t2019/5/1\r\n2\tb\t2020/1/2\r\n"
             "1\tc\t2021/3/3\r\n".encode("utf-8")),
            ("社員 名簿.csv", csv.encode("cp932"),
             name_answer,
             sorted_tsv.replace("\t", ",").encode("cp932")),
            ("Unicode 名簿.txt", b"\xff\xfe" + tsv.encode("utf-16-le"), date_answer,
             b"\xff\xfe" + sorted_tsv.encode("utf-16-le")),
        )
        for name, data, answers, expected in cases:
            with self.subTest(name=name):
                self.write(name, data)
                status, out = self.drop(name, answers)
                self.assertEqual(status, 0, out)
                stem, extension = os.path.splitext(name)
                output = stem + "_sorted" + extension
                self.assertEqual(self.read(output), expected)
                self.assertIn(b"  1  ", out)
                self.assertIn(b"  3  ", out)
                if not PREFIX:
                    self.assertTrue(out.endswith(b"sorted: " + output.encode() + b"\r\n"), out)

    def test_a_second_drop_makes_a_second_output(self):
        self.write("a b.txt", b"k\n2\n1\n")
        self.assertEqual(self.drop("a b.txt", b"k\n")[0], 0)
        self.assertEqual(self.drop("a b.txt", b"1 D\n")[0], 0)
        self.assertEqual(self.read("a b_sorted.txt"), b"k\r\n1\r\n2\r\n")
        self.assertEqual(self.read("a b_sorted2.txt"), b"k\r\n2\r\n1\r\n")

    def test_an_answer_naming_no_column_is_asked_again(self):
        self.write("in.txt", b"name\tage\nb\t3\na\t20\n")
        status, out = self.drop("in.txt", b"nmae\n9\nage l D\n\n")
        self.assertEqual(status, 0, out)
        self.assertEqual(self.read("in_sorted.txt"), b"name\tage\r\na\t20\r\nb\t3\r\n")
        if not PREFIX:
            self.assertIn(b"key 1> ", out)
            self.assertEqual(out.count(b"key 1> "), 3)
            self.assertIn(b"key 2> ", out)

    def test_no_key_writes_nothing(self):
        self.write("in.txt", b"name\nb\na\n")
        for answers in (b"", b"\n", b"  \r\n"):
            with self.subTest(answers=answers):
                status, out = self.drop("in.txt", answers)
                self.assertEqual(status, 0, out)
                self.assertEqual(sorted(os.listdir(self.dir)), ["in.txt"])

    def test_failures_keep_their_messages(self):
        self.assert_fails(-11, "missing.txt", "--drop", "missing.txt")
        self.write("in.txt", b"a\n" + b"x\n" * 3)
        status, out = self.run_qarvel("--drop", "in.txt", stdin=b"a\n",
                                      env=dict(self.english(), QARVEL_MEMORY="nonsense"))
        self.assertEqual(status, -52 & 0xFF)
        self.assertFalse(os.path.exists(self.path("in_sorted.txt")))

    def test_a_failed_sort_says_so(self):
        # A name that "_sorted" makes too long for the file system.
        name = "n" * (250 - len(".txt")) + ".txt"
        self.write(name, b"a\nx\n")
        output = "n" * (250 - len(".txt")) + "_sorted.txt"
        status, out = self.drop(name, b"a\n")
        self.assertEqual(status, -21 & 0xFF)
        self.assertIn(status_line(-21, output), out)
        if not PREFIX:
            self.assertTrue(
                out.endswith(b"not sorted (status -21): see the message above\r\n"), out)
        self.assertEqual(os.listdir(self.dir), [name])


class UnicodePaths(QarvelCase):
    """Every path reaches exactly the file named. On Windows the names below
    lie outside code page 932, and each has a twin that the code page's
    look-alikes would turn it into; the twin must stay as it is."""

    DATA = b"k\nb\na\n"
    SORTED = crlf(b"k", b"a", b"b")

    def windows_japanese(self):
        return PREFIX and os.environ.get("LC_ALL", "").startswith("ja_JP")

    def test_inputs_and_outputs_outside_the_code_page(self):
        cases = [
            # (input, its look-alike twin, output, its twin); Korean and
            # emoji have no look-alike, they turned into ? before.
            ("na\u00efve.txt", "naive.txt", "caf\u00e9.txt", "cafe.txt"),
            ("in\u00a5.txt", "in.txt", "yen\u00a5o.txt", os.path.join("yen", "o.txt")),
            ("\ud55c\uad6d.txt", None, "\U0001F600.txt", None),
        ]
        os.mkdir(self.path("yen"))
        for source, source_twin, target, target_twin in cases:
            with self.subTest(source=source, target=target):
                self.write(source, self.DATA)
                for twin in (source_twin, target_twin):
                    if twin:
                        self.write(twin, b"k\ntwin\n")
                status, out = self.run_qarvel(source, target, "sUk")
                self.assertEqual((status, out), (0, b""), self.last_stderr)
                self.assertEqual(self.read(target), self.SORTED)
                for twin in (source_twin, target_twin):
                    if twin:
                        self.assertEqual(self.read(twin), b"k\ntwin\n")
                        self.remove(twin)
                # The output exists under its own name now.
                self.assert_fails(-16, self.shown(target), source, target, "sUk")

    def shown(self, path):
        """A path as a message shows it: a Windows build writes the system
        code page, with ? for what it lacks."""
        if not PREFIX:
            return os.fsencode(path)
        if not self.windows_japanese():
            return None
        return path.encode("cp932", errors="replace")

    def assert_fails(self, code, path, *args, preexec_fn=None):
        if path is None:  # a message in an unknown code page
            status, _ = self.run_qarvel(*args, preexec_fn=preexec_fn)
            self.assertEqual(status, code & 0xFF)
            return
        super().assert_fails(code, path, *args, preexec_fn=preexec_fn)

    def test_messages_name_the_path_as_typed(self):
        for name in ("na\u00efve.txt", "\ud55c\uad6d.txt", "\u4e00\u89a7.txt"):
            with self.subTest(name=name):
                self.assert_fails(-11, self.shown(name), name, "out.txt", "sUk")

    def test_paths_longer_than_260_characters(self):
        folder = os.path.join(*(["folder-%02d-" % i + "x" * 40 for i in range(7)]))
        os.makedirs(self.path(folder))
        source = os.path.join(folder, "in.txt")
        target = os.path.join(folder, "out-\u00e9.txt")
        self.assertGreater(len(self.path(target)), 300)
        self.write(source, self.DATA)
        status, out = self.run_qarvel(source, target, "sUk")
        self.assertEqual((status, out), (0, b""), self.last_stderr)
        self.assertEqual(self.read(target), self.SORTED)
        self.assert_fails(-16, self.shown(target), source, target, "sUk")

    def test_a_utf8_title_named_by_its_characters(self):
        # A UTF-8 file on a code-page-932 system: the key matches in the
        # code page's bytes if it can, else in UTF-8.
        title = "\u540d\u524d\t\u5e74\u9f62".encode("utf-8")
        data = title + b"\nb\t2\na\t10\n"
        out = self.sort(data, "lD\u5e74\u9f62", "sU\u540d\u524d")
        self.assertEqual(out, crlf(title, b"a\t10", b"b\t2"))

    def test_a_title_with_a_byte_order_mark(self):
        bom = b"\xef\xbb\xbf"
        cases = [
            # The first field matches without the mark ...
            (bom + b"id\tname", [b"1\ty", b"2\tx"]),
            # ... unless a field equals the name exactly: here the second.
            (bom + b"id\tid", [b"2\tx", b"1\ty"]),
        ]
        for title, lines in cases:
            with self.subTest(title=title):
                out = self.sort(title + b"\r\n2\tx\r\n1\ty\r\n", "sUid")
                # The mark stays in the output, like every byte.
                self.assertEqual(out, crlf(title, *lines))


class Ordering(QarvelCase):
    def test_worked_example(self):
        out = self.sort(b"name\tage\r\nbob\t30\r\n\r\namy\t25", "sUname")
        self.assertEqual(out, b"name\tage\r\namy\t25\r\nbob\t30\r\n")

    def test_name_then_age_descending(self):
        data = b"id\tname\tage\n1\tbob\t30\n2\tamy\t25\n3\tbob\t41\n4\tamy\t-7\n5\tcat\t0\n"
        self.assertEqual(
            self.sort(data, "sUname", "lDage"),
            crlf(b"id\tname\tage", b"2\tamy\t25", b"4\tamy\t-7", b"3\tbob\t41",
                 b"1\tbob\t30", b"5\tcat\t0"),
        )

    def test_key_types_and_directions(self):
        cases = [
            ("text is unsigned bytes", ["sUk"],
             [b"a", b"B", b"abc", b"ab", b"\tempty", b"\x83\x41", b"z"],
             [b"\tempty", b"B", b"a", b"ab", b"abc", b"z", b"\x83\x41"]),
            ("text descending", ["sDk"], [b"a", b"b", b"c"], [b"c", b"b", b"a"]),
            ("integers", ["lUk"],
             [b"3", b"-5", b"2147483647", b"-2147483648", b"0", b"x", b"99999999999"],
             [b"-2147483648", b"-5", b"0", b"x", b"3", b"2147483647", b"99999999999"]),
            ("integers descending", ["LDk"], [b"1", b"10", b"2"], [b"10", b"2", b"1"]),
            ("reals", ["dUk"],
             [b"1e300", b"-1e300", b"2.5", b"0x10", b"-inf", b"1e999"],
             [b"-inf", b"-1e300", b"2.5", b"0x10", b"1e300", b"1e999"]),
        ]
        for name, keys, values, expected in cases:
            with self.subTest(name):
                data = b"k\n" + b"".join(v + b"\n" for v in values)
                out = self.sort(data, *keys)
                self.assertEqual(out, crlf(b"k", *expected))

    def test_reals_are_rounded_correctly(self):
        # Pairs one unit in the last place apart, where a conversion that
        # rounds twice (x87 arithmetic) makes them equal.
        values = [b"5.2736873115597144e+35", b"5273687311559714e20",
                  b"6317728625844855e11", b"6.3177286258448543e+26"]
        out = self.sort(b"v\n" + b"\n".join(values) + b"\n", "dUv")
        self.assertEqual(out, crlf(b"v", values[3], values[2], values[1], values[0]))

    def test_signed_zeros_tie_and_the_next_key_decides(self):
        data = b"r\tt\n-0.0\tb\n0\ta\n0.0\tc\n"
        self.assertEqual(self.sort(data, "dUr", "sUt"),
                         crlf(b"r\tt", b"0\ta", b"-0.0\tb", b"0.0\tc"))

    def test_nan_values_do_not_stop_the_run(self):
        rows = [b"%d\t%s" % (i, b"nan" if i % 3 == 0 else str(i % 17).encode())
                for i in range(3000)]
        out = self.sort(b"i\tv\n" + b"\n".join(rows) + b"\n", "dUv", "lUi")
        lines = out.split(b"\r\n")
        self.assertEqual(lines[0], b"i\tv")
        self.assertEqual(sorted(lines[1:-1]), sorted(rows))
        self.assertEqual(lines[-1], b"")

    def test_a_nan_moves_only_its_own_record(self):
        # The NaN lies beyond what the sort packs of the leading keys; the
        # records without one still keep their order, and NaN goes above
        # every number.
        data = b"a\tt\tv\n0\tx\t1\n0\tx\tnan\n0\tx\t0\n"
        text = b"s" * 30
        cases = [
            (["dUa", "dUa", "dUa", "dUv"], [b"0\tx\t0", b"0\tx\t1", b"0\tx\tnan"]),
            (["dUa", "dUa", "dUa", "dDv"], [b"0\tx\tnan", b"0\tx\t1", b"0\tx\t0"]),
            (["sU" + text.decode(), "dUv"], None),
        ]
        for keys, expected in cases:
            with self.subTest(keys=keys):
                if expected is None:
                    # A text value too long to be packed whole.
                    title, y = b"a\t" + text + b"\tv", b"y" * 30
                    rows = [b"0\t%s\t%s" % (y, v) for v in (b"1", b"nan", b"0")]
                    out = self.sort(title + b"\n" + b"\n".join(rows) + b"\n", *keys)
                    self.assertEqual(out, crlf(title, rows[2], rows[0], rows[1]))
                else:
                    self.assertEqual(self.sort(data, *keys), crlf(b"a\tt\tv", *expected))

    def test_numbers_as_office_files_write_them(self):
        # An Excel "Text (Tab delimited)" export in Shift_JIS: amounts and
        # rates as the cells display them. The yen sign is the byte 0x5C
        # there (a backslash here).
        if PREFIX and not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("Japanese field names need a Windows build in a Japanese locale")
        title = "品名\t金額\t増減率"
        rows = {
            "りんご": ("\\1,234", "12.5%"),
            "みかん": ("▲500", "▲3.5%"),
            "ぶどう": ("１２３", "０．５％"),
            "もも": ("(2,000)", "(1.25%)"),
            "なし": ("1,000,000円", "-0.75%"),
            "かき": ("￥－１，５００", "３％"),
            "すいか": ("\\ 2,500", "100%"),
            "くり": ("未定", "未定"),
        }
        lines = {name: "\t".join((name,) + values).encode("cp932")
                 for name, values in rows.items()}
        data = title.encode("cp932") + b"\r\n" + b"\r\n".join(lines.values()) + b"\r\n"
        cases = [
            ("l", "金額", ["もも", "かき", "みかん", "くり", "ぶどう", "りんご", "すいか", "なし"]),
            ("d", "増減率", ["みかん", "もも", "なし", "くり", "ぶどう", "かき", "りんご", "すいか"]),
        ]
        for letter, name, order in cases:
            with self.subTest(key=letter + "U" + name):
                # Arguments are bytes on POSIX; a Windows build receives
                # them in the system code page.
                key = letter + "U" + name
                out = self.sort(data, key if PREFIX else key.encode("cp932"))
                self.assertEqual(out, crlf(title.encode("cp932"), *(lines[n] for n in order)))

    def test_equal_records_keep_input_order(self):
        data = b"k\tv\n" + b"".join(b"%d\t%d\n" % (i % 3, i) for i in range(30))
        out = self.sort(data, "lUk")
        expected = [b"%d\t%d" % (k, i) for k in range(3) for i in range(30) if i % 3 == k]
        self.assertEqual(out, crlf(b"k\tv", *expected))


class JapaneseOrder(QarvelCase):
    """The j key orders text as a Japanese reader expects it: width folded,
    kana by the gojuon with hiragana and katakana alike, voiced and small
    kana as plain ones at first, kanji in the JIS order; the same for a
    sheet in Shift_JIS, UTF-8 and UTF-16, in memory and in runs."""

    TITLE = "番号\tフリガナ\t氏名\t備考"
    # (フリガナ, 氏名, 備考), in the order of the フリガナ key; the 氏名 and
    # 備考 keys give their own orders, below.
    ROWS = [
        ("アオキ", "青木", "apple"),
        ("いとう", "伊藤", "APPLE"),
        ("オータ", "太田", "Ｂａｎａｎａ"),   # the long vowel reads as オ
        ("おおの", "大野", "cherry"),
        ("ｶﾄｳ", "加藤", "ＤＡＴＥ"),
        ("ｺﾞﾄｳ", "後藤", "Egg"),            # voiced: as コ at first
        ("コバヤシ", "小林", "ｆｉｇ"),
        ("サトウ", "佐藤", "Grape"),
        ("ｻﾄﾞｳ", "佐道", "kiwi"),           # after サトウ: the voiced mark decides
        ("スズキ", "鈴木", "ＬＥＭＯＮ"),
        ("チョウ", "長", "mango"),           # small ョ as ヨ: before チヨダ
        ("ちよだ", "千代田", "Nut"),
    ]
    # The input's rows: shuffled, so that no order is the input's.
    INPUT_ORDER = [7, 2, 11, 0, 9, 4, 1, 10, 5, 3, 8, 6]

    def sheet(self, copies):
        """The sheet's text: its title, then `copies` times each row in the
        input's order, numbered."""
        lines = [self.TITLE]
        for copy in range(copies):
            for i in self.INPUT_ORDER:
                lines.append("\t".join((str(copy * 100 + i),) + self.ROWS[i]))
        return "".join(line + "\r\n" for line in lines)

    ENCODINGS = (
        ("Shift_JIS", lambda text: text.encode("cp932"), lambda data: data.decode("cp932")),
        ("UTF-8", lambda text: text.encode("utf-8"), lambda data: data.decode("utf-8")),
        ("UTF-8 with its mark", lambda text: b"\xef\xbb\xbf" + text.encode("utf-8"),
         lambda data: data.decode("utf-8-sig")),
        ("UTF-16", lambda text: b"\xff\xfe" + text.encode("utf-16-le"),
         lambda data: data[2:].decode("utf-16-le")),
    )

    def key(self, letters, column, encoding):
        """A key on `column`, by its name in the sheet's bytes (natively,
        where arguments are bytes), or by its number."""
        if PREFIX:
            return letters + "#%d" % (self.TITLE.split("\t").index(column) + 1)
        return (letters + column).encode("cp932" if encoding == "Shift_JIS" else "utf-8")

    def sorted_rows(self, text):
        """The rows of an output, as (フリガナ, 氏名, 備考), its title checked."""
        lines = text.split("\r\n")
        self.assertEqual(lines[0], self.TITLE)
        self.assertEqual(lines[-1], "")
        return [tuple(line.split("\t")[1:]) for line in lines[1:-1]]

    def test_the_same_order_in_each_encoding_in_memory_and_in_runs(self):
        by_reading = [row for row in self.ROWS]
        by_name = sorted(self.ROWS, key=lambda row: row[1].encode("cp932"))  # the JIS order
        by_note = [row for row in self.ROWS]
        cases = (
            ("フリガナ, then 氏名", [("jU", "フリガナ"), ("jU", "氏名")], by_reading),
            ("フリガナ descending", [("ｊＤ", "フリガナ")], by_reading[::-1]),
            ("氏名", [("JU", "氏名")], by_name),
            ("備考", [("jU", "備考")], by_note),
        )
        for copies, budget in ((1, None), (2000, "256K")):
            env = {"QARVEL_MEMORY": budget} if budget else {}
            for name, keys, expected in cases:
                outputs = {}
                for encoding, encode, decode in self.ENCODINGS:
                    with self.subTest(case=name, encoding=encoding, runs=bool(budget)):
                        data = encode(self.sheet(copies))
                        self.write("in.txt", data)
                        self.remove("out.txt")
                        args = [self.key(letters, column, encoding) for letters, column in keys]
                        status, out = self.run_qarvel("in.txt", "out.txt", *args, env=env)
                        self.assertEqual((status, out), (0, b""), self.last_stderr)
                        output = self.read("out.txt")
                        if encoding != "UTF-8":
                            # The file's form kept: its mark, its code units.
                            self.assertEqual(output[:3], data[:3])
                        text = decode(output)
                        outputs[encoding] = text
                        # Each row `copies` times together (told without a
                        # diff of the whole, which takes long).
                        rows = self.sorted_rows(text)
                        self.assertEqual(rows[::copies], expected)
                        self.assertTrue(rows == [row for row in expected for _ in range(copies)],
                                        "each row's copies together")
                with self.subTest(case=name, runs=bool(budget)):
                    self.assertEqual(len(set(outputs.values())), 1, "the encodings agree")


class ReadingRules(QarvelCase):
    def test_line_ends_and_special_bytes(self):
        cases = [
            ("lf only", b"k\nb\na\n", crlf(b"k", b"a", b"b")),
            ("cr anywhere", b"k\r\nb\rx\r\na\r\r\n", crlf(b"k", b"a", b"bx")),
            ("crs around lines", b"k\n\rc\r\r\nb\n\ra\r", crlf(b"k", b"a", b"b", b"c")),
            ("no final line end", b"k\r\nb\r\na", crlf(b"k", b"a", b"b")),
            ("empty lines anywhere", b"k\n\n\nb\r\n\r\n\na\n\n", crlf(b"k", b"a", b"b")),
            ("0x1a ends the data", b"k\nc\nb\x1ax\na\n", crlf(b"k", b"b", b"c")),
            ("nul ends a line's text", b"k\nb\x00zz\na\n\x00x\n", crlf(b"k", b"a", b"b")),
            ("blank lines are data", b"k\n \nb\n\t\n", crlf(b"k", b"\t", b" ", b"b")),
            ("title only", b"k", crlf(b"k")),
            ("title then empty lines", b"k\r\n\r\n\n", crlf(b"k")),
            ("tabs and high bytes pass", b"k\tv\n\x83\x5c\t\xfc\n", crlf(b"k\tv", b"\x83\x5c\t\xfc")),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.sort(data, "sUk"), expected)

    def test_long_lines_stay_whole(self):
        # Remarks of Japanese text: a line is one record however long, and
        # no character is split.
        remark = "備考".encode("cp932") * 1250  # 5000 bytes
        cases = [
            ("1000 bytes", [b"b" * 1000, b"a" * 999 + b"z"]),
            ("5000 bytes, a character per two", [b"b\t" + remark, b"a\t" + remark]),
            ("100000 bytes, crs inside", [b"c" + b"x\r" * 50000, b"a" * 100000]),
        ]
        for name, lines in cases:
            with self.subTest(name):
                data = b"k\r\n" + b"\r\n".join(lines) + b"\r\n"
                expected = sorted(line.replace(b"\r", b"") for line in lines)
                self.assertEqual(self.sort(data, "sUk"), crlf(b"k", *expected))

    def test_long_title_lines(self):
        # A title of 6000 bytes, its key field last, comes back whole.
        title = b"t" * 5990 + b"\tk"
        self.assertEqual(self.sort(title + b"\r\nx\tb\r\ny\ta\r\n", "sUk"),
                         crlf(title, b"y\ta", b"x\tb"))


class OutputPath(QarvelCase):
    def test_existing_paths_are_refused_and_kept(self):
        self.write("in.txt", b"k\nb\na\n")
        self.write("exists.txt", b"keep")
        os.mkdir(self.path("folder"))
        for out in ("exists.txt", "folder", "in.txt"):
            with self.subTest(output=out):
                self.assert_fails(-16, out, "in.txt", out, "sUk")
        self.assertEqual(self.read("exists.txt"), b"keep")
        self.assertEqual(self.read("in.txt"), b"k\nb\na\n")
        self.assertEqual(os.listdir(self.path("folder")), [])

    def test_missing_input_wins_over_existing_output(self):
        self.write("exists.txt", b"keep")
        self.assert_fails(-11, "missing.txt", "missing.txt", "exists.txt", "sUk")

    def test_output_in_a_missing_directory(self):
        self.write("in.txt", b"k\nb\na\n")
        out = "no/such/out.txt"
        self.assert_fails(-21, out, "in.txt", out, "sUk")

    def test_write_failure_leaves_no_output(self):
        if PREFIX or os.name != "posix":
            self.skipTest("a file size limit needs a native POSIX run")
        self.write("in.txt", b"k\n" + b"".join(b"line %06d\n" % i for i in range(20000)))
        # Whether or not the caller ignores the signal of the limit.
        for action in (signal.SIG_DFL, signal.SIG_IGN):
            with self.subTest(action=action):
                def small_file_limit():
                    signal.signal(signal.SIGXFSZ, action)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

                self.assert_fails(-22, "out.txt", "in.txt", "out.txt", "sUk",
                                  preexec_fn=small_file_limit)
                self.assertFalse(os.path.exists(self.path("out.txt")))


class Faults(QarvelCase):
    """Failures that must be reported, never passed off as success."""

    def test_unreadable_input(self):
        if PREFIX or os.name != "posix" or os.geteuid() == 0:
            self.skipTest("needs a native run by a user who cannot read everything")
        self.write("in.txt", b"k\nb\n")
        os.chmod(self.path("in.txt"), 0)
        self.assert_fails(-11, "in.txt", "in.txt", "out.txt", "sUk")

    def test_line_beyond_a_32_bit_offset(self):
        if PREFIX:
            self.skipTest("a sparse file of 4 GiB is made and read natively only")
        # A title, then a hole of NUL bytes (lines that start with NUL are
        # empty; an LF every 64 MiB keeps them that long), then records
        # alike in their key at 2147483647 (the last offset a signed 32-bit
        # number holds), 2147483651 (past it) and beyond 4 GiB: one file,
        # read once. Written in input order, a cut offset would show as a
        # record out of place or one that is not there.
        lines = {2147483647: b"x\t1\n", 2147483651: b"x\t2\n", 4294967296 + 5: b"x\t3\n"}
        with open(self.path("in.txt"), "wb") as f:
            f.write(b"k\tv\n")
            for at in range(64 << 20, 4294967296, 64 << 20):
                if not any(start - 1 <= at < start + len(line)
                           for start, line in lines.items()):
                    f.seek(at)
                    f.write(b"\n")
            for start, line in lines.items():
                f.seek(start - 1)
                f.write(b"\n" + line)
        status, out = self.run_qarvel("in.txt", "out.txt", "sUk")
        self.assertEqual((status, out), (0, b""))
        self.assertEqual(self.read("out.txt"), b"k\tv\r\nx\t1\r\nx\t2\r\nx\t3\r\n")


class Streams(QarvelCase):
    """The input must be a file that can be read twice; standard output may
    be gone."""

    def test_pipes_and_fifos_are_refused_at_once(self):
        if PREFIX or os.name != "posix":
            self.skipTest("POSIX pipes and FIFOs")
        data = b"id\nb\na\n"
        self.write("in.txt", data)
        # A pipe behind /dev/stdin.
        result = subprocess.run([QARVEL, "/dev/stdin", "out.txt", "sUid"], cwd=self.dir,
                                input=data, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, -11 & 0xFF)
        self.assertIsNone(message_problem(result.stdout, -11, "/dev/stdin"))
        # A FIFO that no one writes to.
        os.mkfifo(self.path("fifo"))
        self.assert_fails(-11, "fifo", "fifo", "out.txt", "sUid")
        self.assertFalse(os.path.exists(self.path("out.txt")))
        # A regular file behind /dev/stdin is a file like any other.
        with open(self.path("in.txt"), "rb") as stdin:
            result = subprocess.run([QARVEL, "/dev/stdin", "out.txt", "sUid"], cwd=self.dir,
                                    stdin=stdin, capture_output=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout), (0, b""))
        self.assertEqual(self.read("out.txt"), crlf(b"id", b"a", b"b"))

    def test_closed_standard_output_keeps_the_status(self):
        if PREFIX or os.name != "posix":
            self.skipTest("a POSIX pipe without a reader")
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = subprocess.run([QARVEL, "missing.txt", "out.txt", "sUk"], cwd=self.dir,
                                    stdout=write_end, stderr=subprocess.PIPE, timeout=60)
        finally:
            os.close(write_end)
        self.assertEqual((result.returncode, result.stderr), (-11 & 0xFF, b""))


class Terminal(QarvelCase):
    """On a terminal that shows UTF-8 the texts are UTF-8; anywhere else
    their Shift_JIS bytes."""

    def test_messages_on_a_windows_console(self):
        # Wine gives a program on a terminal a console: the texts go in as
        # characters and read right whatever the console's code page.
        if not PREFIX or not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("a Windows build under wine in a Japanese locale")
        exe = "Z:" + QARVEL.replace("/", "\\")
        # In a console of code page 932, and of UTF-8 (chcp 65001).
        self.write("utf8.bat", b"@chcp 65001 >nul\r\n@\"" + exe.encode() +
                   b"\" missing.txt out.txt sUk\r\n")
        for path, command in (("\ud55c\uad6d.txt", PREFIX + [QARVEL, "\ud55c\uad6d.txt", "out.txt", "sUk"]),
                              ("missing.txt", CMD + ["/c", "utf8.bat"])):
            # The status line, then what the system said, in Japanese.
            expected = (status_line(-11, b"").decode("cp932").replace("[]", "[" + path + "]") +
                        "入力ファイルを開けません：ファイルかフォルダがありません\r\n")
            with self.subTest(command=command[len(PREFIX):][:2]):
                status, out, _ = self.run_on_terminal([], {}, command)
                shown = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", out.decode("utf-8", "replace"))
                self.assertIn(expected, shown)
        # Redirected, the bytes are Shift_JIS, the path in the code page.
        path = "\ud55c\uad6d.txt"
        self.assert_fails(-11, path.encode("cp932", errors="replace"), path, "out.txt", "sUk")

    def test_messages_on_a_terminal(self):
        if PREFIX or os.name != "posix":
            self.skipTest("a POSIX terminal")
        cases = [
            (-51, "", []),
            (-11, "\u4e00\u89a7.txt", ["\u4e00\u89a7.txt", "out.txt", "sUk"]),
        ]
        utf8 = {"LC_ALL": "", "LC_CTYPE": "", "LC_MESSAGES": "", "LANG": "ja_JP.UTF-8"}
        for code, path, args in cases:
            with self.subTest(code=code):
                # Redirected, the bytes are Shift_JIS whatever the locale.
                result = subprocess.run([QARVEL] + args, cwd=self.dir, capture_output=True,
                                        env=dict(os.environ, **utf8), timeout=60)
                sjis_bytes = result.stdout
                named = path.encode("utf-8")
                self.assertIsNone(message_problem(sjis_bytes, code, named))
                expected = sjis_bytes.replace(named, b"\0").decode("cp932").replace(
                    "\0", path).encode("utf-8") if named else sjis_bytes.decode("cp932").encode()
                self.assertEqual(self.run_on_terminal(args, utf8), (code & 0xFF, expected, b""))
                for env in ({"LC_ALL": "C"}, {"LC_ALL": "ja_JP.SJIS"}):
                    self.assertEqual(self.run_on_terminal(args, env)[1], sjis_bytes)


class WindowsProcess(QarvelCase):
    def test_cmd_sees_the_whole_32_bit_status(self):
        if not PREFIX:
            self.skipTest("runs a Windows build through its prefix")
        # A batch file reads ERRORLEVEL after the run, line by line.
        exe = "Z:" + QARVEL.replace("/", "\\")
        self.write("status.bat", b"@\"" + exe.encode() + b"\"\r\n@echo status=%ERRORLEVEL%\r\n")
        with tempfile.TemporaryFile() as out:
            subprocess.run(CMD + ["/c", "status.bat"], cwd=self.dir,
                           stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=300)
            out.seek(0)
            stdout = out.read()
        self.assertTrue(stdout.startswith(status_line(-51)), stdout)
        self.assertIn(b"status=-51", stdout)


    def test_a_run_killed_while_writing_leaves_nothing(self):
        if not PREFIX:
            self.skipTest("the Windows build's hidden file; tests/faults ends native runs")
        # Wide lines, about 40 MB, so that writing the output takes a while.
        self.write("in.txt", b"k\n" + b"".join(b"%06d%s\n" % (i * 7919 % 80000, b"n" * 500)
                                               for i in range(80000)))
        killed = 0
        for attempt in range(3):
            self.remove("out.txt")
            proc = subprocess.Popen(PREFIX + [QARVEL, "in.txt", "out.txt", "sUk"], cwd=self.dir,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            # Killed once its hidden file holds part of the output.
            while proc.poll() is None:
                partial = [name for name in os.listdir(self.dir) if name.startswith(".qarvel-")
                           and 0 < os.stat(self.path(name)).st_size]
                if partial:
                    proc.kill()
                    killed += 1
                    break
                time.sleep(0.002)
            proc.wait(timeout=300)
            # The wine server closes a killed process's handles soon after.
            deadline = time.monotonic() + 20
            while set(os.listdir(self.dir)) != {"in.txt"} and time.monotonic() < deadline:
                time.sleep(0.1)
            if killed:
                break
        self.assertTrue(killed, "every run finished before it could be killed")
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.txt"])


class Utf16Files(QarvelCase):
    """A file that starts with a UTF-16 byte-order mark is sorted in its
    UTF-8 form and written back in UTF-16 of its byte order."""

    @staticmethod
    def utf16(text, order):
        mark = b"\xff\xfe" if order == "le" else b"\xfe\xff"
        return mark + text.encode("utf-16-" + order, "surrogatepass")

    def test_sorts_as_the_utf8_form_does(self):
        # Supplementary characters, lone surrogates, a CR alone and before
        # LF, a 0x1A that ends the data, long lines and ties; large enough
        # that a small budget sorts it in runs.
        names = ["amy", "\U00020BB7\u91ce", "\ud800x", "z\udc00", "", "\u2460\u2461",
                 "\U0001F600", "\uac00"]
        rows = ["name\tage\tnote"]
        for i in range(30000):
            note = "n" * (i % 7) + ("\r" if i % 11 == 0 else "") + ("x" * 3000 if i % 997 == 0 else "")
            rows.append("%s\t%d\t%s" % (names[i * 5 % len(names)], (i * 31) % 97 - 40, note))
        text = "\r\n".join(rows) + "\r\n\x1ahidden\r\n"
        self.write("in8.txt", text.encode("utf-8", "surrogatepass"))
        self.remove("out.txt")
        status, out = self.run_qarvel("in8.txt", "out8.txt", "sUname", "lDage")
        self.assertEqual((status, out), (0, b""))
        sorted_text = self.read("out8.txt").decode("utf-8", "surrogatepass")
        for order in ("le", "be"):
            for budget in (None, "1M"):
                with self.subTest(order=order, budget=budget):
                    data = self.utf16(text, order)
                    if budget:
                        os.environ["QARVEL_MEMORY"] = budget
                    try:
                        got = self.sort(data, "sUname", "lDage")
                    finally:
                        os.environ.pop("QARVEL_MEMORY", None)
                    self.assertEqual(got, self.utf16(sorted_text, order))

    def test_lines_ending_cr_lf_come_back_byte_for_byte(self):
        text = "name\tamount\r\n伊藤\t300\r\n\U00020BB7田\t100\r\n佐藤\t200\r\n"
        got = self.sort(self.utf16(text, "le"), "lUamount")
        self.assertEqual(got, self.utf16("name\tamount\r\n\U00020BB7田\t100\r\n佐藤\t200\r\n"
                                         "伊藤\t300\r\n", "le"))

    def test_an_odd_length_is_refused(self):
        self.write("in.txt", b"\xff\xfek\x00\n\x00b")
        self.assert_fails(-17, "in.txt", "in.txt", "out.txt", "sUk")
        self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_excel_unicode_text_on_a_japanese_system(self):
        if PREFIX and not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("keys typed in Japanese reach a Windows build under a Japanese locale")
        # As a spreadsheet saves "Unicode Text": the mark, a Japanese
        # title, CR LF; a key in Japanese, and one that code page 932 lacks.
        text = ("氏名\t\U00020BB7数\t都市\r\n"
                "吉田\t3\t京都\r\n①さん\t1\t大阪\r\n김\t2\t東京\r\n")
        data = self.utf16(text, "le")
        self.assertEqual(self.sort(data, "lD\U00020BB7数"),
                         self.utf16("氏名\t\U00020BB7数\t都市\r\n吉田\t3\t京都\r\n"
                                    "김\t2\t東京\r\n①さん\t1\t大阪\r\n", "le"))
        self.assertEqual(self.sort(data, "sU都市"),
                         self.utf16("氏名\t\U00020BB7数\t都市\r\n吉田\t3\t京都\r\n"
                                    "①さん\t1\t大阪\r\n김\t2\t東京\r\n", "le"))


class Messages(QarvelCase):
    """Every status with its cause: the status line exactly, and what the
    second line must hold, in Japanese and in English."""

    TITLE = b"id\tname\tcity\tage\r\n1\tx\tz\t2\r\n"

    def small_file_limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    # (cause, status, input bytes or "folder", arguments after the input and
    # the output, environment, path in the status line, bytes the second
    # line holds in any language, its words in Japanese, in English).
    # "out.txt" is the output unless the arguments start with another.
    CASES = [
        ("two arguments", -51, None, None, {}, "",
         [], "引数が2個です", "2 arguments given"),
        ("a memory setting that is no size", -52, None, ["sUk"], {"QARVEL_MEMORY": "1.5G"}, "1.5G",
         [b"256M", b"2G"], "バイト数で指定します", "takes a number of bytes"),
        ("a memory setting of 0", -52, None, ["sUk"], {"QARVEL_MEMORY": "0"}, "0",
         [b"256K"], "0は指定できません", "cannot be 0"),
        ("more memory than the machine has", -52, None, ["sUk"], {"QARVEL_MEMORY": "1000T"},
         "1000T", [b"MiB"], "この機械のメモリ", "more than the machine's memory"),
        ("a quoting setting", -53, None, ["sUk"], {"QARVEL_QUOTING": "yes"}, "yes",
         [b"on", b"off"], "onかoff", "takes on or off"),
        ("a threads setting", -54, None, ["sUk"], {"QARVEL_THREADS": "0"}, "0",
         [b"1"], "1以上の整数", "takes a whole number, 1 or more"),
        ("a missing input", -11, None, ["sUk"], {}, "in.txt",
         [], "開けません：ファイルかフォルダがありません", "cannot open the input file: no such file"),
        ("an input that is a folder", -11, "folder", ["sUk"], {}, "in.txt",
         [], "ファイルではありません", "it is not a file"),
        ("an empty input", -12, b"", ["sUid"], {}, "",
         [], "データがありません", "holds no data"),
        ("an empty first line", -12, b"\r\nid\r\n", ["sUid"], {}, "",
         [], "1行目（タイトル行）が空です", "the first line (the title line) is empty"),
        ("UTF-16 without its mark", -12, "id\tname\r\n".encode("utf-16-be"), ["sUid"], {}, "",
         [], "NULバイトで始まり", "starts with a NUL byte"),
        ("old Mac line ends", -12, b"id\tcity\r1\tx\r2\ty\r", ["sUid"], {}, "",
         [b"CR"], "古いMacの形式", "end in CR alone"),
        ("an Excel workbook", -18, b"PK\x03\x04\x14\x00\x06\x00" + b"\x00" * 22 + b"[Content_Types].xml",
         ["sUk"], {}, "in.txt", [b".xlsx", b".xls"], "Excelのブック（.xlsx、.xls）は読めません",
         "an Excel workbook (.xlsx, .xls) cannot be read"),
        ("a PDF", -18, b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", ["sUk"], {}, "in.txt",
         [b"CSV"], "PDFのファイルは読めません", "a PDF file cannot be read"),
        ("UTF-16 of an odd length", -17, b"\xff\xfek\x00\n\x00b", ["sUk"], {}, "in.txt",
         [b"7"], "奇数です（7バイト）", "this one has 7"),
        ("a field that is not there", -31, TITLE, ["sUtown"], {}, "",
         [b"sUtown", b"town", b"id", b"city", b"age"],
         "3番目の引数「sUtown」：タイトル行にフィールド「town」がありません",
         'argument 3, "sUtown": the title line has no field "town"'),
        ("a field in another case", -31, TITLE, ["lDage", "sUCity"], {}, "",
         [b"sUCity"], "「city」のことですか", 'argument 4, "sUCity"'),
        ("a field in full-width letters", -31, TITLE, ["sU\uff43\uff49\uff54\uff59"], {}, "",
         [], "「city」のことですか", 'did you mean "city"'),
        ("a letter that is no type", -32, TITLE, ["xUname"], {}, "",
         [b"xUname", b'x'], "1文字目の「x」は型の文字ではありません", 'its first letter, "x", is no type'),
        ("the date type listed", -32, TITLE, ["?Uname"], {}, "",
         [], "t（日付）", "t (date)"),
        ("a letter that is no order", -32, TITLE, ["sXname"], {}, "",
         [b"sXname"], "2文字目の「X」は順序の文字ではありません", 'its second letter, "X", is no order'),
        ("a key too short", -32, TITLE, ["s"], {}, "",
         [], "短すぎます", "is too short"),
        ("a blank inside the key's name", -31, TITLE, ["sUna me"], {}, "",
         [b"sUna me"], "「name」のことですか（空白が違います）",
         'did you mean "name" (it differs in blanks)?'),
        ("a key split in two by a blank", -31, TITLE, ["sU", "city"], {}, "",
         [b"sUcity"], "「sU」にフィールド名がなく、次の引数が「city」です",
         'the next argument is "city": write the key with no blank after its letters'),
        ("a column past the title", -31, TITLE, ["sU#5"], {}, "",
         [b"#5"], "タイトル行のフィールドは4個です（#1から#4まで）",
         "there is no column #5; the title line has 4 fields (#1 to #4)"),
        ("a heading of two lines", -31, b'id\t"a\r\nb"\r\n1\t2\r\n', ["sUc"], {}, "",
         [b"a\x81\xabb"], "フィールド：id、a↓b", "its fields: id, a"),
        ("eleven keys", -33, TITLE, ["sUname"] * 11, {}, "",
         [], "キーが11個指定されています。キーは10個までです", "11 keys given; there can be at most 10"),
        ("an output that exists", -16, TITLE, ["in.txt", "sUname"], {}, "in.txt",
         [], "上書きはしません", "never replaces it"),
        ("an output in a missing folder", -21, TITLE, ["no/such/out.txt", "sUname"], {},
         "no/such/out.txt", [], "作れません：ファイルかフォルダがありません",
         "cannot create the output file: no such file or folder"),
        # Past the least budget the lines are sorted in runs, here in a
        # folder that is not there.
        ("runs in a missing QARVEL_TEMP folder", -23,
         TITLE + b"".join(b"%d\tname %06d\tz\t2\r\n" % (i, i) for i in range(20000)),
         ["sUname"], {"QARVEL_MEMORY": "256K", "QARVEL_TEMP": " no/such/folder "},
         "no/such/folder", [b"QARVEL_TEMP"],
         "作業ファイルをこのフォルダに作れません：ファイルかフォルダがありません",
         "cannot make the sort's work files in this folder: no such file or folder"),
    ]

    def languages(self):
        """The environments of the runs and the language each gives: both
        natively; under wine, the one its locale gives."""
        if not PREFIX:
            return [({"LC_ALL": "ja_JP.UTF-8"}, "ja"), ({"LC_ALL": "en_US.UTF-8"}, "en")]
        return [({}, "ja" if os.environ.get("LC_ALL", "").startswith("ja_JP") else "en")]

    def arguments(self, code, data, keys):
        if data is None and keys is None:
            return ["in.txt", "out.txt"]
        if keys and ("/" in keys[0] or keys[0].endswith(".txt")):
            return ["in.txt"] + keys
        return ["in.txt", "out.txt"] + keys

    def test_every_status_and_its_second_line(self):
        for cause, code, data, keys, env, path, holds, japanese, english in self.CASES:
            if PREFIX and code == -31 and "\uff43" in "".join(keys) and not \
                    os.environ.get("LC_ALL", "").startswith("ja_JP"):
                continue  # full-width letters reach a Windows build in code page 932
            self.remove("in.txt")
            if data == "folder":
                os.mkdir(self.path("in.txt"))
            elif data is not None:
                self.write("in.txt", data)
            args = self.arguments(code, data, keys)
            for language_env, language in self.languages():
                with self.subTest(cause, language=language):
                    line = self.assert_fails(code, path, *args, env=dict(env, **language_env))
                    for part in holds:
                        self.assertIn(part, line)
                    if language == "ja":
                        self.assertIn(japanese, line.decode("cp932", "replace"))
                    else:
                        self.assertIn(english.encode(), line)
                    self.assertFalse(os.path.exists(self.path("out.txt")))
            if data == "folder":
                os.rmdir(self.path("in.txt"))

    def test_a_full_disk_or_size_limit(self):
        if PREFIX or os.name != "posix":
            self.skipTest("a file size limit needs a native POSIX run")
        self.write("in.txt", b"k\n" + b"".join(b"line %06d\n" % i for i in range(20000)))
        line = self.assert_fails(-22, "out.txt", "in.txt", "out.txt", "sUk",
                                 preexec_fn=Messages.small_file_limit, env={"LC_ALL": "en_US.UTF-8"})
        self.assertEqual(line, b"cannot write the output file: the file would pass its size limit")

    def test_the_terminal_reads_the_same_words(self):
        # The Shift_JIS bytes redirected and the UTF-8 on a terminal are
        # one text, for every second line the table makes of ASCII names.
        if PREFIX or os.name != "posix":
            self.skipTest("a POSIX terminal")
        utf8 = {"LC_ALL": "", "LC_CTYPE": "", "LC_MESSAGES": "", "LANG": "ja_JP.UTF-8"}
        for cause, code, data, keys, env, path, holds, japanese, english in self.CASES:
            if any(not k.isascii() for k in keys or []) or data == "folder":
                continue
            self.remove("in.txt")
            if data is not None:
                self.write("in.txt", data)
            args = self.arguments(code, data, keys)
            with self.subTest(cause):
                _, redirected = self.run_qarvel(*args, env=dict(env, **utf8))
                _, shown, _ = self.run_on_terminal(args, dict(env, **utf8))
                self.assertEqual(shown.decode("utf-8"), redirected.decode("cp932"))


class NotText(QarvelCase):
    """A workbook or a PDF given as the input is refused by its first
    bytes, whatever its name and whatever follows them; a text that merely
    starts alike is sorted."""

    WORKBOOKS = [
        ("in.xlsx", b"PK\x03\x04\x14\x00\x06\x00\x08\x00" + b"\x00" * 20 + b"[Content_Types].xml"),
        ("in.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 504),
        ("in.csv", b"PK\x03\x04" + b"k\r\nb\r\na\r\n"),
        ("in.txt", b"%PDF-1.7\nk\nb\na\n"),
    ]

    def test_refused_before_the_title_is_read(self):
        # The title would name the field k, and a key on PK would fail as
        # -31: the file is refused before either.
        for name, data in self.WORKBOOKS:
            with self.subTest(name):
                self.write(name, data)
                self.assert_fails(-18, name, name, "out.txt", "sUPK",
                                  env={"LC_ALL": "en_US.UTF-8"})
                self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_text_that_starts_alike_is_text(self):
        for field in ["PK", "PKG", "%PDF"]:
            with self.subTest(field):
                title = field.encode() + b"\tname\r\n"
                self.assertEqual(self.sort(title + b"2\tb\r\n1\ta\r\n", "lU" + field),
                                 title + b"1\ta\r\n2\tb\r\n")


class KeysThatReadNothing(QarvelCase):
    """A date or number key that read no value in any record leaves the
    run standing (status 0), and a note on standard error names it and
    shows a field it could not read, in memory and in runs on disk alike."""

    def run_with_notes(self, data, keys, env):
        self.write("in.txt", data)
        self.remove("out.txt")
        status, out = self.run_qarvel("in.txt", "out.txt", *keys, env=env, notes=True)
        self.assertEqual((status, out), (0, b""), self.last_stderr)
        return self.read("out.txt"), self.last_stderr

    def test_the_note_names_the_key_and_a_field(self):
        # UTF-8, so that the field shows as it is on a POSIX terminal.
        rows = ["%d\t\t2024年%d月末\t東京%d" % (i % 97, i % 12 + 1, i) for i in range(20000)]
        data = ("番号\t金額\t入社日\t支店\r\n" + "".join(r + "\r\n" for r in rows)).encode()
        expected = sorted(rows, key=lambda r: int(r.split("\t")[0]))
        english = {"LC_ALL": "en_US.UTF-8"}
        # In English on POSIX alone: under wine an English locale takes a
        # code page without these Japanese keys.
        for memory in ([] if PREFIX else ["", "256K"]):  # in memory, and in runs
            with self.subTest(memory=memory):
                env = dict(english, QARVEL_MEMORY=memory) if memory else english
                out, err = self.run_with_notes(data, ["tU入社日", "dD金額", "lU番号"], env)
                self.assertEqual(out.decode().split("\r\n")[1:-1], expected)
                self.assertIn('note: key "tU入社日" read no date in any record (one it could '
                              'not read: "2024年1月末"); the sort took no order from it\r\n'
                              .encode(), err)
                self.assertIn(b'note: the fields of key "dD\xe9\x87\x91\xe9\xa1\x8d" are all '
                              b'empty; the sort took no order from it\r\n', err)
                self.assertNotIn("番号".encode(), err)
        # In Japanese, and in standard error's form: Shift_JIS where it is no
        # UTF-8 terminal, the key and the field as the system and the input
        # give them.
        _, err = self.run_with_notes(data, ["tU入社日"], {"LC_ALL": "ja_JP.UTF-8"})
        self.assertTrue(err.startswith("注意：キー「tU".encode("cp932")), err)
        for part in ["」はどのレコードからも日付を読めませんでした（読めなかった例：「",
                     "」）。このキーでは並べ替えていません\r\n"]:
            self.assertIn(part.encode("cp932"), err)

    def test_an_integer_key_over_a_text_column(self):
        data = b"code\tname\r\nB-2\tx\r\nA-1\ty\r\n"
        out, err = self.run_with_notes(data, ["lUcode"], {"LC_ALL": "en_US.UTF-8"})
        self.assertEqual(out, data)
        self.assertIn(b'note: key "lUcode" read no number in any record (one it could not read: '
                      b'"B-2")', err)

    def test_no_note_where_a_key_reads_a_value_or_there_are_no_records(self):
        for data in [b"d\tname\r\nsoon\ta\r\n2024/4\tb\r\n", b"d\tname\r\n"]:
            with self.subTest(data):
                out, err = self.run_with_notes(data, ["tDd"], {"LC_ALL": "en_US.UTF-8"})
                self.assertNotIn(b"note", err)


class Progress(QarvelCase):
    def test_each_stages_figure_goes_only_forward_through_rounds_of_merges(self):
        # About 160 MB within a 256K budget: over a thousand runs, merged
        # in rounds of 16, which take long enough for the progress line to
        # show (here some 2 seconds of merging after a second of reading).
        if PREFIX or os.name != "posix":
            self.skipTest("a POSIX terminal")
        rows = b"".join(b"%07d\t%s\n" % (i * 7919 % 4000037, b"n" * 30) for i in range(4000000))
        self.write("in.txt", b"k\tnote\n" + rows)
        # The stages named in Japanese, as the messages' second lines are,
        # in UTF-8 as the terminal's locale says.
        env = {"QARVEL_MEMORY": "256K", "LC_ALL": "ja_JP.UTF-8"}
        status, shown, _ = self.run_on_terminal(["in.txt", "out.txt", "lUk"], env,
                                                all_on_terminal=True)
        self.assertEqual(status, 0)
        stages = [s.encode("utf-8") for s in ("読み込み", "並べ替え", "マージ", "書き出し")]
        last = (0, 0)
        pattern = rb"qarvel: (" + b"|".join(stages) + rb")(?: (\d+)%)?"
        seen = re.findall(pattern, shown)
        self.assertIn(stages[2], [stage for stage, _ in seen], shown[-2000:])
        for stage, figure in seen:
            # Each stage's figure starts again at 0 and only goes forward.
            now = (stages.index(stage), int(figure or 0))
            self.assertGreaterEqual(now, last, shown[-2000:])
            last = now
        self.assertEqual(os.path.getsize(self.path("out.txt")), len(rows) + 8 + 4000000)


def with_environment(name, value, run):
    """Runs `run` with the environment variable `name` set to `value`."""
    old = os.environ.get(name)
    os.environ[name] = value
    try:
        return run()
    finally:
        if old is None:
            del os.environ[name]
        else:
            os.environ[name] = old


def japanese_key(key):
    """A key argument in Japanese: Shift_JIS bytes on POSIX, where the
    files are Shift_JIS; a Windows build receives it in its code page."""
    return key if PREFIX else key.encode("cp932")


class SpreadsheetFiles(QarvelCase):
    """Files as spreadsheets save them: a well-formed quoted cell keeps its
    separators, quotes and line ends; a .csv file is comma-separated."""

    # Records by id, each showing one rule; S stands for the separator.
    # The note and amount keys read the cells' text unquoted.
    RECORDS = [
        (1, '1S"東京都港区\n芝公園1-1"S"1,234"', '1S"東京都港区\n芝公園1-1"S"1,234"'),
        (2, '2S"a\r\nb"S5', '2S"a\nb"S5'),                # CR dropped, LF kept
        (3, '3S"x\ty"S"\\1,000"', '3S"x\ty"S"\\1,000"'),  # yen as 0x5C
        (4, '4S"say ""hi"""S7', '4S"say ""hi"""S7'),
        (5, '5S""S8', '5S""S8'),
        (6, '6Sa"bS9', '6Sa"bS9'),                          # a quote inside plain text
        (7, '7S"openS10', '7S"openS10'),                    # never closed: text
        (8, '8S"ab"cS11', '8S"ab"cS11'),                    # text after the close: text
        (9, '9SxS"1\n2"', '9SxS"1\n2"'),                  # the last field spans lines
        (10, '10SzS"3\n4"', '10SzS"3\n4"'),               # the last record, no line end
    ]
    TITLE = '"id"S"note"S"amount"'
    ORDERS = {
        "lDid": [10, 9, 8, 7, 6, 5, 4, 3, 2, 1],
        "lUamount": [9, 10, 2, 4, 5, 6, 7, 8, 3, 1],
        "sUnote": [5, 8, 7, 2, 6, 4, 9, 3, 10, 1],
    }

    def file_of(self, separator):
        text = lambda t: t.replace("S", separator).encode("cp932")
        data = text(self.TITLE) + b"\r\n" + b"\r\n".join(text(r[1]) for r in self.RECORDS)
        written = {r[0]: text(r[2]) for r in self.RECORDS}
        return data, text(self.TITLE), written

    def test_quoted_cells_in_tab_and_comma_separated_files(self):
        for separator, name in (("\t", "in.txt"), (",", "in.csv"), (",", "IN.CSV")):
            data, title, written = self.file_of(separator)
            for key, order in self.ORDERS.items():
                with self.subTest(name=name, key=key):
                    self.assertEqual(self.sort(data, key, name=name),
                                     crlf(title, *(written[i] for i in order)))
                self.remove(name)

    def test_nul_and_0x1a_inside_a_quoted_cell(self):
        # NUL ends the record's text, which is then no quoted cell; 0x1A
        # ends the data, so the quote it cuts short is not closed.
        data = b'k\r\n"b\0\nx"\r\n"a\r\nz"\r\n"c\x1ay"\r\n'
        self.assertEqual(self.sort(data, "sUk"), crlf(b"k", b'"b', b'"c', b'"a\nz"'))

    def test_quoting_off_reads_lines(self):
        data = b'k\tv\n"b\n"\ta\n'
        self.assertEqual(with_environment("QARVEL_QUOTING", "OFF", lambda: self.sort(data, "sUk")),
                         crlf(b"k\tv", b'"\ta', b'"b'))
        self.assertEqual(with_environment("QARVEL_QUOTING", "on", lambda: self.sort(data, "sUk")),
                         crlf(b"k\tv", b'"b\n"\ta'))

    def test_a_quoting_setting_that_is_neither_on_nor_off_is_refused(self):
        for value in ("no", "0", "of"):
            with self.subTest(value):
                with_environment("QARVEL_QUOTING", value, lambda: self.assert_fails(
                    -53, value, "missing.txt", "out.txt", "sUk"))
                self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_in_runs_as_in_memory(self):
        # Many records of every kind above, in an order far from sorted:
        # a small budget sorts them in runs, to the same bytes.
        for separator, name in (("\t", "in.txt"), (",", "in.csv")):
            _, title, written = self.file_of(separator)
            rows = [title]
            for i in range(12000):
                record = self.RECORDS[i * 7 % len(self.RECORDS)][1]
                rows.append(record.replace("S", separator).encode("cp932")
                            .replace(b"\n", b"\n%d" % (i * 7919 % 12000), 1))
            data = b"\r\n".join(rows) + b"\r\n"
            with self.subTest(name):
                expected = self.sort(data, "sUnote", "lDamount", name=name)
                self.assertEqual(with_environment("QARVEL_MEMORY", "256K", lambda: self.sort(
                    data, "sUnote", "lDamount", name=name)), expected)
                self.assertEqual(expected.count(b"\r\n"), 12001)
            self.remove(name)
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.txt"])

    def test_excel_csv_in_shift_jis(self):
        if PREFIX and not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("keys typed in Japanese reach a Windows build under a Japanese locale")
        # "CSV (comma separated)" on a Japanese system: the yen sign and
        # the second byte of 表 and ソ are 0x5C inside quoted cells.
        title = "氏名,金額,住所"
        rows = {
            "山田": '"\\1,234","東京都港区\n芝公園1-1"',
            "表ソ": '"12,000","大阪府""表""\nソ町"',
            "佐藤": '800,札幌',
            "鈴木": '"(2,000)","名古屋,中区"',
        }
        lines = {n: (n + "," + v).encode("cp932") for n, v in rows.items()}
        data = title.encode("cp932") + b"\r\n" + b"\r\n".join(lines.values()) + b"\r\n"
        for key, order in (("lD金額", ["表ソ", "山田", "佐藤", "鈴木"]),
                           ("sU住所", ["佐藤", "表ソ", "山田", "鈴木"])):
            with self.subTest(key):
                got = self.sort(data, japanese_key(key), name="in.csv")
                self.assertEqual(got, crlf(title.encode("cp932"), *(lines[n] for n in order)))

    def test_excel_csv_utf8_with_its_mark(self):
        # "CSV UTF-8": the byte-order mark, a quoted title cell after it.
        data = ("\ufeff\"name\",amount\r\n\"b\nb\",\"1,000\"\r\na,\"2,000\"\r\n").encode("utf-8")
        self.assertEqual(self.sort(data, "sUname", name="in.csv"),
                         data[:data.index(b"\r\n") + 2] + crlf(b'a,"2,000"', b'"b\nb","1,000"'))
        self.assertEqual(self.sort(data, "lDamount", name="in.csv"),
                         data[:data.index(b"\r\n") + 2] + crlf(b'a,"2,000"', b'"b\nb","1,000"'))

    def test_excel_unicode_text_with_a_cell_on_two_lines(self):
        text = "name\tnote\r\nb\t\"1行目\n2行目\"\r\na\t\"x\ty\"\r\n"
        data = b"\xff\xfe" + text.encode("utf-16-le")
        self.assertEqual(self.sort(data, "sUname"),
                         b"\xff\xfe" + "name\tnote\r\na\t\"x\ty\"\r\nb\t\"1行目\n2行目\"\r\n"
                         .encode("utf-16-le"))


class KeysAsUsersMeanThem(QarvelCase):
    """Text keys take the whole field, integer keys every number form, and
    date keys the dates spreadsheets write."""

    def sort_values(self, key, values, name="in.txt", encode=lambda v: v):
        data = b"k\ti\r\n" + b"".join(
            encode(v) + b"\t%d\r\n" % i for i, v in enumerate(values))
        out = self.sort(data, key, name=name)
        return [int(line.split(b"\t")[-1]) for line in out.split(b"\r\n")[1:-1]]

    def test_text_keys_compare_the_whole_field(self):
        cases = [
            ("past byte 49", "東京都千代田区丸の内一丁目九番一号 ビル", ["3階", "2階", "1階"]),
            ("past byte 96", "x" * 96, ["b", "a", "c"]),
            ("at byte 999", "y" * 998, ["b", "a"]),
        ]
        for name, prefix, ends in cases:
            for direction in "UD":
                with self.subTest(name, direction=direction):
                    values = [(prefix + e).encode() for e in ends]
                    order = sorted(range(len(ends)), key=lambda i: values[i],
                                   reverse=direction == "D")
                    self.assertEqual(self.sort_values("s%sk" % direction, values), order)
        # Alike in their first 999 bytes, the text a key reads: ties, in
        # input order either way.
        values = [b"z" * 999 + b"b", b"z" * 999 + b"a", b"z" * 999]
        self.assertEqual(self.sort_values("sUk", values), [0, 1, 2])
        self.assertEqual(self.sort_values("sDk", values), [0, 1, 2])

    def test_integer_keys_read_every_number_form(self):
        # Each value and the integer it reads as; equal ones keep input order.
        cases = [
            (b"1.5e3", 1500), (b"7.25e1", 72), (b"0x1p6", 64), (b"-0.5", 0),
            (b"1.23457E+11", 2147483647), (b"-1e10", -2147483648), (b"2147483647.9", 2147483647),
            (b"-2147483648.9", -2147483648), (b"0x10", 16), (b"64.0", 64), (b"-7.9", -7),
            (b"1,234", 1234), (b"\xa2\xa4\xa1e2", 0), ("１．５e２".encode(), 150),
            ("▲1,234.5".encode(), -1234), (b"(12.9)", -12), (b"nan", 0), (b"inf", 2147483647),
            (b"-inf", -2147483648), (b"+15", 15), (b"text", 0), (b" 99 ", 99),
        ]
        values = [v for v, _ in cases]
        expected = sorted(range(len(cases)), key=lambda i: cases[i][1])
        self.assertEqual(self.sort_values("lUk", values), expected)

    DATES_IN_ORDER = [
        # (text, the same instant's group): equal groups are one instant.
        ("9:05", 0), ("午後1:00", 1), ("13:00:00", 1), ("1:00 PM", 1),
        ("明治45年7月29日", 2), ("大正元年7月30日", 3), ("昭和64年1月7日", 4),
        ("平成元年1月8日", 5), ("H1.1.9", 6), ("1996/2/29", 7), ("平成31年4月30日", 8),
        ("令和元年5月1日", 9), ("R1/5/2", 10), ("2024/4/1", 11), ("2024-04-01", 11),
        ("2024年4月1日(月)", 11), ("令和6年4月1日", 11), ("R6.4.1", 11),
        ("２０２４／４／１", 11), ("2024/4/1 9:05", 12), ("2024-04-01T09:05:00", 12),
        ("2024/4/1 午前9:05", 12), ("2024-04-01T09:05:00+09:00", 11.5),
        ("2024-04-01T00:05:00Z", 11.5), ("2024/4/1 9:05:30.125", 13), ("2024/10/1", 14),
    ]
    UNREADABLE = ["2024/2/30", "4/1/2024", "01.04.2024", "昭和64年1月8日", "", "未定", "2023/2/29"]

    def test_date_keys_in_both_encodings_and_orders(self):
        texts = [t for t, _ in self.DATES_IN_ORDER] + self.UNREADABLE
        groups = [g for _, g in self.DATES_IN_ORDER]
        dated = range(len(self.DATES_IN_ORDER))
        unreadable = list(range(len(self.DATES_IN_ORDER), len(texts)))
        # Shuffled, so that input order is not the answer.
        shuffled = texts[::2] + texts[1::2]
        position = {t: i for i, t in enumerate(shuffled)}
        for encoding in ("utf-8", "cp932"):
            for direction in "UD":
                with self.subTest(encoding=encoding, direction=direction):
                    got = self.sort_values("t%sk" % direction,
                                           [t.encode(encoding) for t in shuffled])
                    # Dates by instant, ties in input order; unreadable last
                    # in input order, in both directions.
                    order = sorted(dated, key=lambda i: (
                        -groups[i] if direction == "D" else groups[i], position[texts[i]]))
                    order += sorted(unreadable, key=lambda i: position[texts[i]])
                    self.assertEqual([shuffled[i] for i in got], [texts[i] for i in order])

    def test_date_keys_in_runs_as_in_memory(self):
        days = ["2024/%d/%d" % (1 + i * 7 % 12, 1 + i * 13 % 28) for i in range(6000)]
        days[::17] = ["未定"] * len(days[::17])
        rows = [b"k\ti"] + [("%s\t%d" % (d, i)).encode("cp932") for i, d in enumerate(days)]
        data = b"\r\n".join(rows) + b"\r\n"
        expected = self.sort(data, "tDk", "lUi")
        self.assertEqual(with_environment("QARVEL_MEMORY", "128K", lambda: self.sort(
            data, "tDk", "lUi")), expected)
        self.assertTrue(expected.endswith(("未定\t%d\r\n" % (len(days) - 1 - (len(days) - 1) % 17))
                                          .encode("cp932")))

    def test_an_excel_sheet_by_its_hire_date(self):
        if PREFIX and not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            self.skipTest("keys typed in Japanese reach a Windows build under a Japanese locale")
        # "Text (Tab delimited)" from a Japanese Excel: dates as the cells
        # show them, in Shift_JIS.
        title = "氏名\t入社日\t部署"
        rows = {
            "山田": "2019/4/1\t営業",
            "佐藤": "平成30年10月1日\t総務",
            "鈴木": "令和2年4月1日\t開発",
            "田中": "2019/10/1\t営業",
            "高橋": "\t未定",
            "伊藤": "H31.4.30\t開発",
        }
        lines = {n: (n + "\t" + v).encode("cp932") for n, v in rows.items()}
        data = title.encode("cp932") + b"\r\n" + b"\r\n".join(lines.values()) + b"\r\n"
        for key, order in (("tU入社日", ["佐藤", "山田", "伊藤", "田中", "鈴木", "高橋"]),
                           ("tD入社日", ["鈴木", "田中", "伊藤", "山田", "佐藤", "高橋"])):
            with self.subTest(key):
                got = self.sort(data, japanese_key(key))
                self.assertEqual(got, crlf(title.encode("cp932"), *(lines[n] for n in order)))


class HeadingsAsSheetsWriteThem(QarvelCase):
    """A heading of two lines in its cell, one with a blank at an end, keys
    typed with the input method on or with blanks, and columns named by
    position."""

    def test_a_two_line_heading_by_its_text_and_by_position(self):
        # Excel's "CSV (comma separated)" in Shift_JIS, the hire date's
        # heading in two lines (Alt+Enter). The CR in the cell is dropped,
        # as in every quoted cell.
        title = '氏名,"入社\r\n年月日",部署'.encode("cp932")
        rows = {
            "山田": "山田,2019/4/1,営業",
            "佐藤": "佐藤,平成30年10月1日,総務",
            "鈴木": "鈴木,令和2年4月1日,開発",
        }
        data = title + b"\r\n" + b"\r\n".join(r.encode("cp932") for r in rows.values()) + b"\r\n"
        expected = crlf(title.replace(b"\r", b""),
                        *(rows[n].encode("cp932") for n in ("佐藤", "山田", "鈴木")))
        self.assertEqual(self.sort(data, "tU#2", name="in.csv"), expected)
        if PREFIX and not os.environ.get("LC_ALL", "").startswith("ja_JP"):
            return  # keys typed in Japanese reach a Windows build under a Japanese locale
        for key in ("tU入社年月日", "tU入社 年月日", "tU入社　年月日", "ｔＵ入社年月日", "tU 入社年月日"):
            with self.subTest(key):
                self.assertEqual(self.sort(data, japanese_key(key), name="in.csv"), expected)

    def test_blanks_at_the_ends_of_a_heading_or_a_key(self):
        data = b"id\tname \tcode\r\n1\tb\t#2\r\n2\ta\t#1\r\n"
        expected = crlf(b"id\tname \tcode", b"2\ta\t#1", b"1\tb\t#2")
        for key in ("sUname", "sU name", "sUname ", "sUname  ", "sU#2", "lD#1"):
            with self.subTest(key):
                self.assertEqual(self.sort(data, key), expected)

    def test_a_heading_that_reads_like_a_position_is_named_by_its_text(self):
        data = b"#2\tk\r\n1\tb\r\n2\ta\r\n"
        self.assertEqual(self.sort(data, "lD#2"), crlf(b"#2\tk", b"2\ta", b"1\tb"))
        self.assertEqual(self.sort(data, "sU#2 "), crlf(b"#2\tk", b"1\tb", b"2\ta"))

    def test_settings_with_blanks_around_them(self):
        # cmd's "set QARVEL_MEMORY=256K & qarvel ..." leaves the blank.
        data = b"k\r\n" + b"".join(b"%05d\r\n" % (i * 7919 % 20000) for i in range(20000))
        expected = self.sort(data, "sUk")
        for name, value in (("QARVEL_MEMORY", "256K "), ("QARVEL_THREADS", " 1\t"),
                            ("QARVEL_QUOTING", "off ")):
            with self.subTest(name):
                self.assertEqual(with_environment(name, value, lambda: self.sort(data, "sUk")),
                                 expected)
        with_environment("QARVEL_MEMORY", " 8X ", lambda: self.assert_fails(
            -52, "8X", "in.txt", "out.txt", "sUk"))


class MemoryBudget(QarvelCase):
    """QARVEL_MEMORY sets the memory budget; past it the lines are sorted
    in runs on disk, with the same output."""

    def with_budget(self, value, run):
        old = os.environ.get("QARVEL_MEMORY")
        os.environ["QARVEL_MEMORY"] = value
        try:
            return run()
        finally:
            if old is None:
                del os.environ["QARVEL_MEMORY"]
            else:
                os.environ["QARVEL_MEMORY"] = old

    def test_a_budget_that_is_no_size_is_refused_first(self):
        self.write("in.txt", b"k\nb\na\n")
        for value in ("lots", "1.5G", "-1", "256 M"):
            with self.subTest(value):
                # Before the input is looked at: even a missing one.
                self.with_budget(value, lambda: self.assert_fails(
                    -52, value, "missing.txt", "out.txt", "sUk"))
                self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_small_budgets_give_the_same_output(self):
        rows = [b"id\tname\tage\tnote"]
        names = [b"amy", b"bob", "伊藤".encode("cp932"), b"", b"same-long-prefix-of-thirty-bytes"]
        for i in range(200001):
            rows.append(b"%d\t%s\t%d\t%s" % (i, names[i * 7 % 5], (i * 31) % 97 - 40,
                                              b"n" * (i % 13)))
        rows.append(b"x\tlong\t1\t" + b"r" * 3000000)  # a line longer than the budget
        data = b"\r\n".join(rows) + b"\r\n"
        expected = self.sort(data, "sUname", "lDage")
        # In memory and in runs, on two threads and held to one.
        for budget, threads in (("1M", "2"), ("3m", "2"), (None, "1"), ("1M", "1")):
            with self.subTest(budget=budget, threads=threads):
                self.assertEqual(with_environment("QARVEL_THREADS", threads, lambda: (
                    self.with_budget(budget, lambda: self.sort(data, "sUname", "lDage"))
                    if budget else self.sort(data, "sUname", "lDage"))), expected)
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.txt", "out.txt"])

    def test_runs_in_the_folder_QARVEL_TEMP_names(self):
        data = b"k\r\n" + b"".join(b"line %06d\r\n" % (i * 7919 % 30011) for i in range(30011))
        expected = self.sort(data, "sUk")
        os.mkdir(self.path("work"))
        self.remove("out.txt")
        # Blanks around the folder are no part of it; empty means the
        # output's folder.
        for folder in (" work ", "", "  "):
            with self.subTest(folder=folder):
                self.assertEqual(with_environment("QARVEL_TEMP", folder, lambda: self.with_budget(
                    "256K", lambda: self.sort(data, "sUk"))), expected)
                self.assertEqual(os.listdir(self.path("work")), [])
                self.assertEqual(sorted(os.listdir(self.dir)), ["in.txt", "out.txt", "work"])

    def test_runs_in_a_missing_folder_of_the_output_fail_as_the_output(self):
        # With QARVEL_TEMP unset the runs go to the output's folder: where it
        # is missing, the output could not be made either.
        self.write("in.txt", b"k\r\n" + b"".join(b"line %06d\r\n" % i for i in range(30000)))
        line = self.assert_fails(-21, "no/such/out.txt", "in.txt", "no/such/out.txt", "sUk",
                                 env={"LC_ALL": "en_US.UTF-8", "QARVEL_MEMORY": "256K"})
        if not PREFIX:
            self.assertEqual(line, b"cannot create the output file: no such file or folder")


def memory_group(limit):
    """A new control group of this process's memory hierarchy, limited to
    `limit` bytes: its folder, or None where none can be made here (not
    Linux, not root, no memory controller, or no right to make one)."""
    try:
        with open("/proc/self/cgroup") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in lines:
        _, controllers, path = line.split(":", 2)
        if "memory" in controllers.split(","):
            folder, limit_file = "/sys/fs/cgroup/memory" + path, "memory.limit_in_bytes"
        elif controllers == "" and os.path.exists("/sys/fs/cgroup%s/memory.max" % path.rstrip("/")):
            folder, limit_file = "/sys/fs/cgroup" + path.rstrip("/"), "memory.max"
        else:
            continue
        group = os.path.join(folder, "qarvel-e2e-%d" % os.getpid())
        try:
            os.mkdir(group)
            with open(os.path.join(group, limit_file), "w") as f:
                f.write(str(limit))
            return group
        except OSError:
            if os.path.isdir(group):
                os.rmdir(group)
    return None


class ControlGroups(QarvelCase):
    def test_a_memory_limit_below_the_input_is_kept_by_the_default_budget(self):
        """A container's memory limit bounds the default budget: an input
        that the machine's free memory would take whole but the limit does
        not is sorted in runs, not ended by the kernel."""
        if PREFIX or os.name != "posix" or os.geteuid() != 0:
            self.skipTest("a control group of our own needs root on Linux")
        with open(QARVEL, "rb") as f:
            binary = f.read()
        if b"__asan_init" in binary or b"__tsan_init" in binary:
            self.skipTest("a sanitizer's own memory is not the tool's")
        limit = 96 << 20
        group = memory_group(limit)
        if group is None:
            self.skipTest("no memory control group can be made here")
        try:
            rows = b"".join(b"%07d\tname-%d\n" % ((i * 7919) % 2000003, i % 97)
                            for i in range(2000000))
            self.write("in.txt", b"k\tname\n" + rows)  # 44 MB: in memory, 100 MB and more
            expected = b"k\tname\r\n" + b"".join(sorted(
                line + b"\r\n" for line in rows.split(b"\n")[:-1]))

            def join_group():
                with open(os.path.join(group, "cgroup.procs"), "w") as f:
                    f.write(str(os.getpid()))
            status, out = self.run_qarvel("in.txt", "out.txt", "sUk", preexec_fn=join_group)
            self.assertEqual((status, out), (0, b""))
            self.assertEqual(self.read("out.txt"), expected)
        finally:
            os.rmdir(group)


class Capacity(QarvelCase):
    def test_more_than_200000_records(self):
        lines = b"".join(b"%06d\n" % (200000 - i) for i in range(200001))
        out = self.sort(b"k\n" + lines, "lUk")
        self.assertEqual(out, b"k\r\n" + b"".join(b"%06d\r\n" % i for i in range(200001)))


# The wine server this suite keeps up, where it keeps its own.
SERVER = None


def start_server():
    """Keeps a wine server up for the whole suite (a server that shuts down
    on its own between two runs can race with the next start), and has
    wine set up its prefix and services, away from any test."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, timeout=600)
    if SERVER:
        subprocess.run([SERVER, "-p"], **quiet)
    subprocess.run(under_emulator.wine64_of(PREFIX) + ["cmd", "/c", "exit"], **quiet)


def restart_server():
    """A fresh wine server in place of one that lost its clients, where
    this suite keeps its own."""
    if SERVER:
        subprocess.run([SERVER, "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        start_server()


def main():
    global QARVEL, PREFIX, CMD, SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--qarvel", required=True, help="the qarvel binary")
    parser.add_argument("--prefix", default="", help="command to run it through, e.g. wine")
    parser.add_argument("--shard", default="0/1",
                        help="K/N: only every Nth test (of those named, or of all), "
                             "from the Kth (counted from 0)")
    parser.add_argument("--slowest", type=int, default=0, metavar="N",
                        help="at the end, the N slowest tests and how often each ran the tool")
    args, rest = parser.parse_known_args()
    QARVEL = os.path.abspath(args.qarvel)
    PREFIX = shlex.split(args.prefix)
    CMD = under_emulator.wine64_of(PREFIX) + ["cmd"]
    server = None
    if PREFIX:
        runner = shutil.which(PREFIX[0]) or PREFIX[0]
        server = os.path.join(os.path.dirname(runner), "wineserver")
        if not os.path.exists(server):
            server = None
        SERVER = server
        start_server()
    try:
        shard, shards = (int(n) for n in args.shard.split("/"))
        if shards > 1:
            def flat(suite):
                for item in suite:
                    yield from flat(item) if isinstance(item, unittest.TestSuite) else [item]
            # Of the tests named after the options, or of them all.
            loader, module = unittest.defaultTestLoader, sys.modules[__name__]
            chosen = (loader.loadTestsFromNames(rest, module) if rest
                      else loader.loadTestsFromModule(module))
            tests = list(flat(chosen))
            result = unittest.TextTestRunner(verbosity=2).run(
                unittest.TestSuite(tests[shard::shards]))
        else:
            result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    finally:
        if server:
            subprocess.run([server, "-k"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if args.slowest:
        print("The %d slowest tests (seconds, runs of the tool, tries of them):" % args.slowest)
        for seconds, runs, tries, test in sorted(TIMES, reverse=True)[:args.slowest]:
            print("%8.1f %4d %4d  %s" % (seconds, runs, tries, test))
        print("In all, %d runs of the tool in %d tries." % (
            sum(t[1] for t in TIMES), sum(t[2] for t in TIMES)))
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

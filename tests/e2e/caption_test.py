"""The real program shows its untitled main window, as a screen reader reads it."""

import sys

import quonda_e2e as e2e

PROGRAM = sys.argv[1]


def test_main_window_reads_as_quonda_untitled():
    program = e2e.Program(PROGRAM)
    try:
        window = program.window("Quonda - 無題")
        assert e2e.role_name(window) == "frame", e2e.role_name(window)
        assert e2e.is_showing(window)
        x, y, width, height = e2e.extents(window)
        assert width > 0 and height > 0, (width, height)
    finally:
        program.kill()


e2e.run_tests(test_main_window_reads_as_quonda_untitled)

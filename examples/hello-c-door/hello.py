#!/usr/bin/env python3
"""The same door in Python, on the toolkit's C interface through ctypes.

Run it as a board runs a door, in the node's folder: python3 hello.py HELLO.CFG.
It loads the C interface's shared library, whose path pkg-config gives (a door
installed on a board may name the path itself)."""
import ctypes
import os
import subprocess
import sys

LIBRARY = subprocess.run(["pkg-config", "--variable=sharedlibrary", "morvane-c"],
                         capture_output=True, text=True, check=True).stdout.strip()
kit = ctypes.CDLL(LIBRARY)

MV_ENDED = -1  # what a call returns once the run has ended
MV_GREEN, MV_YELLOW, MV_CYAN = 2, 3, 6  # enum mv_colour
MV_AS_TYPED = 2  # enum mv_letters


class Identity(ctypes.Structure):  # struct mv_identity
    _fields_ = [("name", ctypes.c_char_p), ("short_name", ctypes.c_char_p),
                ("version", ctypes.c_char_p), ("any_number_of_nodes", ctypes.c_int),
                ("about", ctypes.c_char_p)]


class Answer(ctypes.Structure):  # struct mv_answer
    _fields_ = [("max_length", ctypes.c_int), ("letters", ctypes.c_int),
                ("colour", ctypes.c_int)]


DOOR = ctypes.c_void_p  # struct mv_door*
DOOR_FUNCTION = ctypes.CFUNCTYPE(None, DOOR, ctypes.c_void_p)  # mv_door_function
kit.mv_run.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(Identity),
                       DOOR_FUNCTION, ctypes.c_void_p]
kit.mv_clear.argtypes = [DOOR]
kit.mv_line.argtypes = [DOOR, ctypes.c_char_p, ctypes.c_int]
kit.mv_ask.argtypes = [DOOR, ctypes.c_char_p, ctypes.POINTER(Answer), ctypes.c_char_p,
                       ctypes.c_size_t]
kit.mv_caller_full_name.argtypes = [DOOR]
kit.mv_caller_full_name.restype = ctypes.c_char_p


def cp437(text):
    """A text as the toolkit's bytes, in code page 437."""
    return text.encode("cp437")


@DOOR_FUNCTION
def hello(door, data):
    kit.mv_clear(door)
    name = kit.mv_caller_full_name(door).decode("cp437")
    kit.mv_line(door, cp437(f"Hello, {name}!"), MV_CYAN)
    kit.mv_line(door, b"", MV_YELLOW)
    word = ctypes.create_string_buffer(21)  # at most 20 characters, and the NUL
    how = Answer(20, MV_AS_TYPED, MV_YELLOW)
    if kit.mv_ask(door, b"Your favourite word? ", how, word, len(word)) == MV_ENDED:
        return
    kit.mv_line(door, cp437(f'You said "{word.value.decode("cp437")}". A fine word.'), MV_GREEN)


who = Identity(b"Hello Python Door", b"HELLOPY", b"1.0", 1,
               b"greets the caller and asks for a favourite word.")
arguments = (ctypes.c_char_p * (len(sys.argv) + 1))(*map(os.fsencode, sys.argv), None)
sys.exit(kit.mv_run(len(sys.argv), arguments, who, hello, None))

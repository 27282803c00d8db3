# The output row of bench/run.sh: 1 MiB of 80-column text written by OUT_PUT
# line by line to a reader as fast as it reads, beside cat writing the file.
import os

import bench_lib as b
from bench_lib import add_row


def measure_output():
    title = "1 MiB of 80-column lines through OUT_PUT to a fast reader"
    print(title, flush=True)
    if not os.path.exists(b.OUTPUT_DOOR):
        add_row(title, "FAILED: no bench door program", ">= 20 MiB/s", "", False)
        return

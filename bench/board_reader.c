/* The benchmark's reference for a door's least work and memory: reads each
 * file named on the command line (the configuration file, PCBOARD.SYS,
 * PCBOARD.DAT, USERS) whole into memory, writes "r" to standard output once
 * they are read, then blocks in read() on standard input until it ends or
 * the process is ended. bench/run.sh compiles it with cc in each run.
 * Exits 1 when a file cannot be read. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static char* read_whole(const char* name) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return NULL;
  size_t size = 0, room = 4096;
  char* text = malloc(room);
  for (;;) {
    if (size == room) text = realloc(text, room *= 2);
    ssize_t got = read(fd, text + size, room - size);
    if (got <= 0) break;
    size += (size_t)got;
  }
  close(fd);
  return text;
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!read_whole(argv[i])) return 1; /* kept, as a door keeps what it read */
  if (write(1, "r", 1) != 1) return 1;
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  return 0;
}

/* Takes kestrin.exe's place in a package made only to test how the package starts Kestrin:
 * it appends its arguments, one "arg=" line each after a "run" line, then each line of its
 * standard input as an "in=" line (the values the package hands over), to stand-in.txt
 * beside itself, and ends with the status that a server address "status-N" asks for (0
 * otherwise), as Kestrin reports a written, refused or failed configuration by its exit
 * status. The input is recorded byte for byte, UTF-8 as it came. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv) {
  char path[MAX_PATH + 16];
  DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
  char *folder_end = strrchr(path, '\\');
  FILE *record;
  int status = 0;
  static char input[1 << 17];
  size_t got = 0;
  DWORD n = 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (length == 0 || length >= MAX_PATH || folder_end == NULL) return 90;
  strcpy(folder_end + 1, "stand-in.txt");
  record = fopen(path, "ab");
  if (record == NULL) return 91;
  fputs("run\n", record);
  for (int i = 1; i < argc; ++i) fprintf(record, "arg=%s\n", argv[i]);
  while (in != NULL && in != INVALID_HANDLE_VALUE && got < sizeof input - 1 &&
         ReadFile(in, input + got, (DWORD)(sizeof input - 1 - got), &n, NULL) && n > 0) {
    got += n;
  }
  input[got] = '\0';
  for (char *line = input; *line != '\0';) {
    char *end = strchr(line, '\n');
    if (end != NULL) *end = '\0';
    fprintf(record, "in=%s\n", line);
    if (strncmp(line, "servidor=status-", 16) == 0) status = atoi(line + 16);
    if (end == NULL) break;
    line = end + 1;
  }
  fclose(record);
  return status;
}

/* Takes kestrin.exe's place in a package made only to test how the package starts Kestrin:
 * it appends its arguments, one "arg=" line each after a "run" line, to stand-in.txt beside
 * itself and ends with the status that a server address "status-N" asks for (0 otherwise),
 * as Kestrin reports a written, refused or failed configuration by its exit status. */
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
  if (length == 0 || length >= MAX_PATH || folder_end == NULL) return 90;
  strcpy(folder_end + 1, "stand-in.txt");
  record = fopen(path, "ab");
  if (record == NULL) return 91;
  fputs("run\n", record);
  for (int i = 1; i < argc; ++i) {
    fprintf(record, "arg=%s\n", argv[i]);
    if (strncmp(argv[i], "/servidor=status-", 17) == 0) status = atoi(argv[i] + 17);
  }
  fclose(record);
  return status;
}

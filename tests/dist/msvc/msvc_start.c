/* What Visual C++'s runtime library gives a console program and this test build does without:
 * the entry point, which hands main its arguments and passes its result to exit (which
 * flushes stdout, read through a pipe here), and the stream table's accessor that
 * mingw-w64's stdio.h refers to for stdin, stdout and stderr. Windows' own msvcrt.dll does the
 * rest. A Visual C++ user links its runtime instead and none of this. */
#include <stdio.h>

extern int main(int argc, char **argv);
extern void __cdecl __getmainargs(int *argc, char ***argv, char ***env, int expandWildcards, int *startInfo);
extern void __cdecl exit(int status);

FILE *__cdecl __acrt_iob_func(unsigned index) { return &__iob_func()[index]; }

void mainCRTStartup(void) {
  int argc = 0, startInfo = 0;
  char **argv = NULL, **env = NULL;
  __getmainargs(&argc, &argv, &env, 0, &startInfo);
  exit(main(argc, argv));
}

/* A client built only from what the zip holds: include/velpra.h and one of its import
 * libraries. It prints the results of a few calls and what Windows reads from the version
 * resource of the velpra.dll it loaded, one "key=value" line each. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "velpra.h"

static void PrintFixedVersion(const char *file) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT length = 0;
  void *info = size ? malloc(size) : NULL;
  if (info != NULL && GetFileVersionInfoA(file, 0, size, info) &&
      VerQueryValueA(info, "\\", (void **)&fixed, &length) && length >= sizeof *fixed)
    printf("FixedFileVersion=%lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS));
  else
    printf("FixedFileVersion=(missing)\n");
  free(info);
}

static void PrintVersionString(const char *file, const char *key) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  char query[64];
  char *value = NULL;
  UINT length = 0;
  void *info;
  if (size == 0) {
    printf("%s=(no version resource)\n", key);
    return;
  }
  info = malloc(size);
  if (info == NULL || !GetFileVersionInfoA(file, 0, size, info)) {
    printf("%s=(unreadable)\n", key);
    free(info);
    return;
  }
  snprintf(query, sizeof query, "\\StringFileInfo\\041604E4\\%s", key);
  if (VerQueryValueA(info, query, (void **)&value, &length) && length > 0)
    printf("%s=%s\n", key, value);
  else
    printf("%s=(missing)\n", key);
  free(info);
}

int main(void) {
  char path[MAX_PATH];
  HMODULE library = GetModuleHandleA("velpra.dll");
  if (library == NULL || GetModuleFileNameA(library, path, sizeof path) == 0) {
    printf("velpra.dll is not loaded\n");
    return 1;
  }
  printf("ConfiguraTaxaSerial=%d\n", ConfiguraTaxaSerial(115200));
  printf("ImprimeCodigoBarrasMSI=%d\n", ImprimeCodigoBarrasMSI("0123"));
  printf("IoControl=%d\n", IoControl(7));
  PrintFixedVersion(path);
  PrintVersionString(path, "ProductName");
  PrintVersionString(path, "FileVersion");
  PrintVersionString(path, "FileDescription");
  return 0;
}
